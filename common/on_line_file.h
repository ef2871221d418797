// USERON.BBS in RemoteAccess's system directory (beside LASTCALL.BBS): who is on line.
// One 214-byte record per line (node), record n-1 for line n: the caller's name and
// handle (strings of 35), the line, baud, city, status and attribute bytes, a status
// text and the call count in the last two bytes. An empty name is a free line.
#pragma once

#include <cstddef>
#include <string>

#include "platform/platform.h"

namespace orv {

struct OnLineRecord {
  static constexpr size_t kSize = 214;
  static constexpr size_t kNameOffset = 0;  // string of 35
  static constexpr size_t kHandleOffset = 36;
  static constexpr size_t kNameCapacity = 35;
  static constexpr size_t kLineOffset = 72;
  static constexpr size_t kBaudOffset = 73;  // u16
  static constexpr size_t kCityOffset = 75;  // string of 25
  static constexpr size_t kStatusOffset = 101;
  static constexpr size_t kAttributeOffset = 102;  // bit 0: hidden
  static constexpr size_t kStatDescOffset = 103;   // string of 10
  static constexpr size_t kCallsOffset = kSize - 2;
  static_assert(kStatDescOffset + 11 <= kCallsOffset);
};

// True in *on_line when a used line of the file names the user (by name or handle,
// compared without regard to case). A missing file, or one too short for a line,
// means nobody is on line.
Status IsOnLine(Platform& platform, const std::string& dos_path, const std::string& name,
                bool* on_line);

}  // namespace orv
