// The node log pass: every node's RemoteAccess system log is read from its start, call
// by call, for password failures, carrier drops and completed new-user procedures.
#pragma once

#include "maint/run.h"

namespace orv {

// Reads the logs of nodes 1 to SystemNodes (none when SystemNodes is 0). A node is
// skipped when its log is missing or none of WelcomeMessages, PasswordWatchdog and
// HangupTracking is on.
void ScanNodeLogs(Run& run);

}  // namespace orv
