// The host side of find-first/find-next: the entries of one host directory that match
// a DOS mask and attribute mask, as DOS reports them.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace orv {

// Appends to *out the entries of `host_dir` whose names match `mask` (DOS wildcards,
// no case), in byte order of the host names, with names upper-cased. Of several host
// names with one DOS name only the one an open of that name takes is reported (see
// name_choice.h); when it is no file or directory (a dangling link), none is. A directory has
// attribute 0x10 and qualifies only when attr_mask holds 0x10; a regular file has 0x20,
// plus 0x01 when nobody may write it, and always qualifies. "." and "..", entries that
// cannot be inspected and entries that are neither files nor directories are left out.
// Returns errno of opening the directory, 0 on success (even when nothing matched).
int SearchHostDirectory(const std::string& host_dir, std::string_view mask, uint8_t attr_mask,
                        std::vector<DirEntry>* out);

// A host time as a DOS packed date (high word) and time (low word) in local time,
// clamped to the DOS range 1980-2107.
uint32_t PackDosTime(time_t t);
// The same of calendar fields (year as 1996, month 1-12).
uint32_t PackDosFields(int year, int month, int day, int hour, int minute, int second);

}  // namespace orv
