#include "maint/node_log_scan.h"

#include <string>
#include <string_view>

#include "common/fatal_error.h"
#include "common/file_routines.h"
#include "common/node_log.h"
#include "common/text_routines.h"
#include "maint/carrier_check.h"
#include "maint/event_message.h"
#include "maint/log_progress.h"
#include "maint/new_user.h"
#include "maint/password_check.h"
#include "maint/progress.h"

namespace orv {
namespace {

// A read that found no line: a read failure is fatal.
bool LogEnded(const LogReader& log) {
  Check(log.status());
  return false;
}

// The next log line into *line; false, with *line empty, at the end of the log.
bool NextLine(LogReader& log, std::string_view* line) {
  return log.ReadLine(line) || LogEnded(log);
}

// What the pass carries from call to call: what the run has read of NEWUSER.DAT and
// the values the macros show.
struct PassState {
  NewUserIndex new_users;
  MacroContext* left;
  LogProgress* progress = nullptr;  // of the log being read
  std::string caller;  // of the call being read; kept so that a long name is not allocated anew
};

// One call, from the line after its "on-line" line up to and including the first empty
// line (or the end of the log). A call whose log-on line yields no name has nobody to
// charge its events to: its lines are read past without checks. The lines are views
// into the reader, valid through one more read: the line before the current one is
// copied only where a password run reads on past it.
void RunCall(Run& run, LogReader& log, std::string_view on_line, size_t on_line_at,
             PassState& pass) {
  MacroContext* left = pass.left;
  left->password_list.clear();
  pass.caller.assign(CallerNameIn(on_line, on_line_at));
  const std::string& caller = pass.caller;
  std::string_view current = caller, previous;
  std::string held;  // the previous line over a password run
  do {
    previous = current;  // the line read last becomes the previous one
    NextLine(log, &current);
    if (caller.empty()) continue;
    // Each check acts only on a line of its form; the forms are found in one look.
    unsigned forms = CallLineForms(current);
    if (forms & kIncorrectPasswordForm) {
      held.assign(previous);
      previous = held;
      CheckPasswordFailures(run, log, caller, &current, left, pass.progress);
      forms = CallLineForms(current);  // a password run reads on
    }
    const uint32_t at = log.LineStart();
    if (forms & kLostCarrierForm) {
      CheckCarrierDrop(run, caller, current, previous, left,
                       LogEvent(pass.progress, at, kLostCarrierForm));
    }
    if ((forms & kNewUserForm) && run.config.WelcomeMessages()) {
      WelcomeNewUser(run, pass.new_users, caller, *left, LogEvent(pass.progress, at, kNewUserForm));
    }
  } while (!current.empty());
}

void ScanLog(Run& run, unsigned node, const std::string& path, PassState& pass) {
  EndLine(run);
  Show(run, " \xFA Working with " + UpperCaseText(path));
  Show(run, "");
  LogReader log;
  Check(log.Open(run.platform, path));
  LogProgress progress(&run.state, node, path);
  progress.Start(run.platform, log);
  pass.progress = &progress;
  std::string_view line;
  while (!progress.stopped() && NextLine(log, &line)) {
    run.screen.GotoXY(1, run.screen.WhereY());
    const size_t on_line_at = CallStartAt(line);
    if (on_line_at == std::string_view::npos) continue;
    progress.CallStarts(log.LineStart());
    RunCall(run, log, line, on_line_at, pass);
    progress.CallEnds(log.Offset(), !log.at_end());
  }
  if (progress.stopped()) {
    const std::string rest = "The rest of " + UpperCaseText(path) + " is left for the next run.";
    Show(run, " \xFA " + rest);
    Show(run, "");
    Log(run, "\xFA " + rest);
  } else {
    // A last line without its line end may be one a node is writing: read it again.
    progress.Finish(log.line_ended() ? log.Offset() : log.LineStart());
  }
  pass.progress = nullptr;
  Check(log.Close());
}

}  // namespace

void ScanNodeLogs(Run& run, MacroContext* left) {
  const ConfigRecord& config = run.config;
  PassState pass{NewUserIndex(), left, nullptr, {}};
  for (unsigned node = 1; node <= config.SystemNodes(); ++node) {
    // Nothing of a log is done that cannot be recorded (said once).
    if (!EventsRecordable(run)) return;
    std::string path = NodeLogPath(config.SystemLogPath(), node);
    bool any_check =
        config.WelcomeMessages() || config.PasswordWatchdog() || config.HangupTracking();
    if (!any_check || !FilePresent(run.platform, path)) continue;
    ScanLog(run, node, path, pass);
  }
}

}  // namespace orv
