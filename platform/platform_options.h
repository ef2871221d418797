// What the real platform is made with: the drive map, whether pacing pauses are made, a
// fixed start of the clock and the sleeper of its waits. The programs take them from the
// environment at start-up (PlatformOptionsFromEnvironment, the one reader of ORVN_DRIVES,
// ORVN_PAUSE and ORVN_CLOCK); tests and tools fill them in directly.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace orv {

using SleepFunction = std::function<void(uint32_t ms)>;

struct PlatformOptions {
  // "C=/srv/bbs/c;D=/srv/d" (drive_list.h judges it); without an entry for it drive C
  // is the host root, any other letter is an invalid drive.
  std::string drives;
  // Pauses that only pace the console are made (Delay always waits).
  bool pauses = true;
  // The clock starts at this time and runs on from it; none: the system clock.
  std::optional<std::time_t> clock_start;
  // Makes every wait; empty: nanosleep.
  SleepFunction sleep;
};

// ORVN_DRIVES as it stands (unset: empty), ORVN_PAUSE ("0": no pacing pauses) and
// ORVN_CLOCK ("YYYY-MM-DD HH:MM:SS" local time; unset or malformed: the system clock).
PlatformOptions PlatformOptionsFromEnvironment();

// "YYYY-MM-DD HH:MM:SS" as a local time; none when malformed.
std::optional<std::time_t> LocalClockStart(std::string_view text);

}  // namespace orv
