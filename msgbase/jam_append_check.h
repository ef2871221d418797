// What a writer finds in a JAM area before it appends, under the area's lock: the area
// as the last complete store left it, the area plus the leftovers of one store that did
// not finish (a killed writer), or damage that no store leaves.
//
// Writers append the text (.JDT), the header with its subfields (.JHR), the index record
// (.JDX) and write the base header's counters last. So one unfinished store leaves at
// the ends of the files: text that its header names (or, before the header, at most
// kJamUnnamedText bytes), at most one header, part of one index record; or one whole
// message that ActiveMsgs does not count yet. More than that is damage.
#pragma once

#include <cstdint>
#include <string>

#include "msgbase/jam_layout.h"

namespace orv {

// Text at the end of the .JDT that no header names yet is an unfinished store's up to
// this length; more is text whose headers are gone.
inline constexpr uint32_t kJamUnnamedText = 1 << 20;

struct JamAppendFinding {
  enum Kind { kSound, kIncomplete, kDamaged };
  Kind kind = kSound;
  // What is incomplete or damaged, naming the file; empty when sound.
  std::string what;
  // kIncomplete: the lengths the files are cut back to.
  uint32_t jhr_size = 0, jdt_size = 0, jdx_records = 0;
  // kIncomplete with a whole message that was not counted: the .JHR offset of its
  // header. Its number may have been seen, so it is kept used: the message is marked
  // deleted in place, and the files are not cut.
  bool uncounted = false;
  uint32_t uncounted_header = 0;
  // The messages that are not deleted, as the headers say (the uncounted one left out).
  uint32_t active = 0;
};

// `jhr` and `jdx` are the whole .JHR and .JDX files, `jdt_size` the length of the .JDT.
JamAppendFinding InspectJamAppends(const std::string& jhr, const std::string& jdx,
                                   uint32_t jdt_size);

}  // namespace orv
