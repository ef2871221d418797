// A platform whose files skip their flushes, so that filling a message base for a
// benchmark does not wait for the disk. The clock and the waits stay the target's.
#pragma once

#include "platform/platform.h"
#include "tools/fixture/test_platform.h"

namespace orv::bench {

inline void SkipFlushes(fixture::TestPlatform* platform) {
  platform->skip_flushes = true;
  platform->clock = [target = platform->target()] { return target->Now(); };
  platform->real_delays = true;
}

}  // namespace orv::bench
