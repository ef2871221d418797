#include "maint/finish_run.h"

#include <string>
#include <vector>

#include "common/config_record.h"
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
  (void)run.platform.FullPath(log_path, &shown);  // else named as configured
  std::vector<std::string> lines;
  const Status read = ReadTextLines(run.platform, log_path, &lines);
  if (!read.ok()) {
    Show(run, " \xFA No maintenance report sent: " + shown + " could not be read (error " +
                  WordToText(read.code()) + ").");
    return false;
  }
  const std::string today = TodayText(run.platform.Now());
  // Before the store the log says what is being posted: when a run is stopped between the
  // store and the log's deletion, the next report shows these lines as an earlier
  // report's, not as events of its own.
  const bool can_store =
      !run.messages_refused && BoardTakesMessages(run.config, run.config.BoardNumber());
  if (can_store) {
    Check(WithRunLogLock(run, [&] {
      return RunLog::Append(run.platform, log_path,
                            "\xF9 The lines above are being posted as the maintenance report "
                            "of " +
                                today + ".");
    }));
  }
  const bool stored = PostTextMessage(run, shown, lines, "Maintenance report for " + today,
                                      "Orvane", run.config.SysOpName(), run.config.BoardNumber())
                          .failed == 0;
  if (can_store && !stored) {
    Check(WithRunLogLock(run, [&] {
      return RunLog::Append(run.platform, log_path,
                            "\xFA That report could not be posted: its lines come again here.");
    }));
  }
  return stored;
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
