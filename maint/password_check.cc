#include "maint/password_check.h"

#include "common/fatal_error.h"
#include "common/file_routines.h"
#include "common/text_routines.h"
#include "maint/composer.h"
#include "maint/event_message.h"
#include "maint/progress.h"

namespace orv {
namespace {

// The next log line, or "" at the end of the log (a read failure is fatal).
std::string_view NextLine(LogReader& log) {
  std::string_view line;
  if (!log.ReadLine(&line)) Check(log.status());
  return line;
}

// Warns the caller when found in USERS.BBS and the template exists; the event is
// recorded as begun before the message is stored. False when the warning was kept for
// the next run, or nothing could be recorded.
bool WarnOwner(Run& run, const std::string& caller, const MacroContext& left, LogEvent& event) {
  bool found = false;
  Check(run.users.FindUserByName(caller, &found));
  if (!found) return true;
  const UserRecord& user = run.users.record();
  const std::string template_name = "PASSWORD." + WordToText(user.Language());
  Show(run, " \xFA " + caller + " exceeded maximum password failures.");
  if (!TemplateFound(run, template_name, "password warning message", caller)) return true;
  const EventIntent* begun = event.begun();
  EventIntent intent;
  if (begun != nullptr) {
    intent = *begun;
  } else {
    intent.high = AreaHighMark(run);
    intent.recipient = RecipientCrc(caller);
    if (!event.Begin(intent)) return false;
  }
  Show(run, " \xFA Sending warning message. (" + template_name + ").");
  if (begun != nullptr && intent.stored) {
    Show(run, " \xFA The run before stored it.");
    return true;
  }
  const Posted posted = PostTemplateMessage(run, run.home_dir + template_name, "Password Failure!",
                                            run.config.SenderName(), caller,
                                            run.config.BoardNumber(), left.For(user.UserName()));
  if (posted.stored > 0) Log(run, "\xFA Sending watchdog message to " + caller + ".");
  return !posted.kept_for_later();
}

}  // namespace

void AppendPassword(std::string* list, const std::string& entry) {
  *list = CutText(*list + entry + ";");
}

void CheckPasswordFailures(Run& run, LogReader& log, const std::string& caller,
                           std::string_view* current, MacroContext* left, LogProgress* progress) {
  if (!run.config.PasswordWatchdog() || !IsIncorrectPassword(*current)) return;
  std::string* list = &left->password_list;
  AppendPassword(list, PasswordText(*current));
  for (;;) {
    *current = NextLine(log);
    // The line that ends the run, and any other line inside it, is no password tried.
    if (IsIncorrectPassword(*current)) AppendPassword(list, PasswordText(*current));
    if (IsExceededMaximum(*current) || current->empty() || IsSecurityLevel(*current)) break;
  }
  if (!IsExceededMaximum(*current)) return;
  LogEvent event(progress, log.LineStart(), kIncorrectPasswordForm);
  if (!event.due()) return;
  event.Handled(WarnOwner(run, caller, *left, event));
  run.platform.Pause(1000);
}

}  // namespace orv
