#include "maint/finish_run.h"

#include <string>
#include <vector>

#include "common/fatal_error.h"
#include "common/text_routines.h"
#include "maint/composer.h"
#include "maint/progress.h"
#include "maint/run_lock.h"

namespace orv {
namespace {

// The report: the run log's lines as text, to the system operator. False when it was
// not stored whole, and the log is then to be kept.
bool PostReport(Run& run, const std::string& log_path) {
  std::string shown = log_path;
  (void)run.platform.FullPath(log_path, &shown);
  std::vector<std::string> lines;
  const Status read = ReadTextLines(run.platform, log_path, &lines);
  if (!read.ok()) {
    Show(run, " \xFA No maintenance report sent: " + shown + " could not be read (error " +
                  WordToText(read.code()) + ").");
    return false;
  }
  const std::string subject = "Maintenance report for " + TodayText(run.platform.Now());
  return PostTextMessage(run, shown, lines, subject, "Orvane", run.config.SysOpName(),
                         run.config.BoardNumber())
             .failed == 0;
}

}  // namespace

void FinishRun(Run& run) {
  EndLine(run);
  Log(run, "");
  Log(run, "\xF9 Process Completed at " + ClockText(run.platform.Now()));
  Check(run.log.Close());
  const std::string log_path = run.home_dir + "ORVANE.LOG";
  const bool report_stored = !run.config.MaintenanceReport() || PostReport(run, log_path);
  // The log goes as soon as its report is stored. One that could not be posted stays on
  // disk, with the messages it names as not sent, and the next run appends to it; kept
  // for good it would grow without end, so only its last part stays.
  if (report_stored) {
    Check(WithRunLogLock(run, [&] { return run.platform.Delete(log_path); }));
  } else {
    Check(WithRunLogLock(
        run, [&] { return RunLog::KeepLast(run.platform, log_path, RunLog::kKeptSize); }));
    Show(run, " \xFA The run log stays in " + log_path + ".");
  }
  Show(run, " \xFE Process Completed! Thanks for using Orvane!");
  run.platform.Pause(3000);
  run.screen.Window(1, 1, Screen::kColumns, Screen::kRows);
  run.screen.TextBackground(0);
  run.screen.ClrScr();
}

}  // namespace orv
