// The node log pass: every node's RemoteAccess system log is read call by call for
// password failures, carrier drops and completed new-user procedures: from its start,
// or, with the run state loaded, on from where the runs before left off.
#pragma once

#include "maint/macro_context.h"
#include "maint/run.h"

namespace orv {

// Reads the logs of nodes 1 to SystemNodes (none when SystemNodes is 0). A node is
// skipped when its log is missing or none of WelcomeMessages, PasswordWatchdog and
// HangupTracking is on. The messages' macros show *left as the pass goes on; the pass
// leaves in it the password list of the last call and the drop count of the last drop
// counted.
void ScanNodeLogs(Run& run, MacroContext* left);

}  // namespace orv
