// The real platform with its sleeping replaceable, so that tests can see which waits a
// caller makes (Delay always sleeps; Pause only when ORVN_PAUSE is not "0") without
// waiting for them. NewPosixPlatform() is this with nanosleep.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/platform.h"

namespace orv {

using SleepFunction = std::function<void(uint32_t ms)>;

std::unique_ptr<Platform> NewPosixPlatformWithSleeper(SleepFunction sleep);

}  // namespace orv
