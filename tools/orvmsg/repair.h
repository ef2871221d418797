// orvmsg repair AREAID: takes back what unfinished stores left (as the next store
// would), and rebuilds the files that other files determine: for a Hudson base
// MSGIDX.BBS, MSGTOIDX.BBS and the counts of MSGINFO.BBS from MSGHDR.BBS, for a JAM area
// the .JDX and ActiveMsgs from the .JHR. It refuses what it cannot explain, and copies
// every file before it changes it, naming the copy.
#pragma once

#include <string>

#include "platform/platform.h"

namespace orv::orvmsg {

// Exit code: 0 repaired or nothing to repair, 1 refused (the damage named), 2 cannot be
// read or written.
int Repair(Platform& platform, const std::string& area_id);

}  // namespace orv::orvmsg
