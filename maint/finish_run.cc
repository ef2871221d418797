#include "maint/finish_run.h"

#include <string>

#include "common/fatal_error.h"
#include "common/text_routines.h"
#include "maint/composer.h"
#include "maint/progress.h"
#include "maint/run_lock.h"

namespace orv {

void FinishRun(Run& run, const MacroContext& left) {
  EndLine(run);
  Log(run, "");
  Log(run, "\xF9 Process Completed at " + ClockText(run.platform.Now()));
  Check(run.log.Close());
  const std::string log_path = run.home_dir + "ORVANE.LOG";
  bool report_stored = true;
  if (run.config.MaintenanceReport()) {
    report_stored = PostTemplateMessage(run, log_path,
                                        "Maintenance report for " + TodayText(run.platform.Now()),
                                        "Orvane", run.config.SysOpName(), run.config.BoardNumber(),
                                        left.For(run.users.record().UserName()))
                        .failed == 0;
  }
  // A report that could not be posted stays on disk, with the messages it names as not
  // sent; the next run appends to it.
  if (!report_stored) Show(run, " \xFA The run log stays in " + log_path + ".");
  Show(run, " \xFE Process Completed! Thanks for using Orvane!");
  run.platform.Pause(3000);
  run.screen.Window(1, 1, Screen::kColumns, Screen::kRows);
  run.screen.TextBackground(0);
  run.screen.ClrScr();
  if (report_stored) Check(WithRunLogLock(run, [&] { return run.platform.Delete(log_path); }));
}

}  // namespace orv
