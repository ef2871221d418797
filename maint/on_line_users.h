// Callers on line are left alone: RemoteAccess keeps the record of a caller in memory
// and writes it back whole when the call ends, so a level changed during the call would
// be lost, while the message about it went out.
#pragma once

#include <string>

#include "maint/run.h"

namespace orv {

// True when the user is on a used line of USERON.BBS (RaPath): the console and the run
// log then say that the user is left for the next run.
bool LeftWhileOnLine(Run& run, const std::string& name);

}  // namespace orv
