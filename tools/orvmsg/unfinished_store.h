// What a store that did not finish left in an area (a writer killed part-way), apart
// from other damage: the next store takes it back, and so does `orvmsg repair`.
#pragma once

#include <string>

#include "platform/platform.h"

namespace orv::orvmsg {

inline constexpr int kExitIncomplete = 3;

struct StoreFinding {
  bool incomplete = false;  // else damage, when `what` is not empty
  std::string what;
};

// The finding at the ends of the area's files ("incomplete last message: ...", or the
// damage a writer would refuse); empty when they are as complete stores leave them, or
// the area cannot be read (the other checks say so).
StoreFinding UnfinishedStore(Platform& platform, const std::string& area_id);

}  // namespace orv::orvmsg
