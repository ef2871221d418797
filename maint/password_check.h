// The password watchdog of the node log pass: a run of "Incorrect password :" lines is
// collected into PasswordList, and when it ends in "EXCEEDED MAXIMUM" the account's
// owner is warned with PASSWORD.<language>.
#pragma once

#include <string>
#include <string_view>

#include "common/node_log.h"
#include "maint/log_progress.h"
#include "maint/macro_context.h"
#include "maint/run.h"

namespace orv {

// Applies to the current line of a call by `caller` (when PasswordWatchdog is on and the
// line is an incorrect-password line). Reads the rest of the run from the log, so
// *current moves on to the line that ended it ("" at the end of the log). The passwords
// of the run are added to left->password_list, the call's list, which the warning and
// the later messages show. The warning is an event of `progress` (may be null) on the
// line that ended the run.
void CheckPasswordFailures(Run& run, LogReader& log, const std::string& caller,
                           std::string_view* current, MacroContext* left, LogProgress* progress);

// Appends the entry and ";" to the list, keeping at most 255 characters.
void AppendPassword(std::string* list, const std::string& entry);

}  // namespace orv
