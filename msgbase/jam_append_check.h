// What a writer finds in a JAM area before it appends, under the area's lock: the area
// as the last complete store left it, the area plus the leftovers of one store that did
// not finish (a killed writer), or damage that no store leaves.
//
// Writers append the text (.JDT), the header (.JHR), the index record (.JDX) and write
// the base header's counters last. So an unfinished store leaves bytes at the ends of
// the .JDT and .JHR that no index record points at, perhaps part of an index record, or
// a whole message that ActiveMsgs does not count yet.
#pragma once

#include <cstdint>
#include <string>

#include "msgbase/jam_layout.h"

namespace orv {

struct JamAppendFinding {
  enum Kind { kSound, kIncomplete, kDamaged };
  Kind kind = kSound;
  // What is incomplete or damaged, naming the file; empty when sound.
  std::string what;
  // kIncomplete: the lengths the files are cut back to (a whole message that was not
  // counted goes with its index record).
  uint32_t jhr_size = 0, jdt_size = 0, jdx_records = 0;
  // More than one store's leftovers (a writer refuses these; a repair takes them back).
  bool several = false;
  // The messages that are not deleted, as the headers say.
  uint32_t active = 0;
};

// `jhr` and `jdx` are the whole .JHR and .JDX files, `jdt_size` the length of the .JDT.
JamAppendFinding InspectJamAppends(const std::string& jhr, const std::string& jdx,
                                   uint32_t jdt_size);

}  // namespace orv
