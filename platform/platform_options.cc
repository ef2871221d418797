/*
 * Builds the platform options from environment variables; a clock text that does not parse leaves
 * the start unset.
 */
#include "platform/platform_options.h"

#include <cstdio>
#include <cstdlib>

namespace orv {

std::optional<std::time_t> LocalClockStart(std::string_view text) {
  const std::string s(text);
  struct tm tm = {};
  char tail = 0;
  // The tail matches only when text follows the seconds: "2024-05-06 07:08:09x" yields 7 and is
  // refused.
  if (sscanf(s.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &tm.tm_year, &tm.tm_mon, &tm.tm_mday,
             &tm.tm_hour, &tm.tm_min, &tm.tm_sec, &tail) != 6) {
    return std::nullopt;
  }
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  // Lets mktime decide whether daylight saving applies on that date.
  tm.tm_isdst = -1;
  const std::time_t t = mktime(&tm);
  if (t == static_cast<std::time_t>(-1)) return std::nullopt;
  return t;
}

PlatformOptions PlatformOptionsFromEnvironment() {
  PlatformOptions options;
  if (const char* drives = getenv("ORVN_DRIVES")) options.drives = drives;
  const char* pause = getenv("ORVN_PAUSE");
  options.pauses = pause == nullptr || std::string(pause) != "0";
  if (const char* clock = getenv("ORVN_CLOCK")) options.clock_start = LocalClockStart(clock);
  return options;
}

}  // namespace orv
