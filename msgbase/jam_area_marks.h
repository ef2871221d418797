// How this process left each JAM area after its last store or check there: the base
// header's counters and the ends of the three files. A store that finds an area as it
// was left knows that no other writer has stored since, and reads only what other
// writers' whole stores added rather than the whole area. Whoever stores messages
// through one area object after another (a maintenance run, the composer's road) keeps
// one of these for all of them.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace orv {

struct JamAreaMark {
  uint32_t mod_counter = 0, active = 0, base_num = 0, jhr = 0, jdt = 0, jdx = 0;
  bool operator==(const JamAreaMark&) const = default;
};

// By the area's path as set on the area object.
using JamAreaMarks = std::map<std::string, JamAreaMark>;

}  // namespace orv
