// Taking back what one unfinished store left in a JAM area (a writer killed part-way):
// the one routine that the writer runs under the area's lock before it appends and that
// `orvmsg repair` runs on its copies of the files. It carries the .JDT, .JHR and .JDX
// and the base header's counters; anything more than one store can have written is
// refused, named, and nothing is changed.
#pragma once

#include <string>

#include "msgbase/jam_append_check.h"
#include "msgbase/jam_layout.h"
#include "msgbase/store_files.h"

namespace orv {

struct JamTakeBack {
  enum Kind {
    kSound,      // nothing to take back
    kTakenBack,  // the leftovers of one store are gone, or its whole message deleted
    kRefused,    // damage that no single store leaves; nothing changed
    kFailed,     // a file could not be changed (`status`)
  };
  Kind kind = kSound;
  // What was taken back or refused, naming the file; empty when sound.
  std::string what;
  Status status;
  // The base header as the area now has it.
  JamBaseHeader base;
};

// The area as `jhr` and `jdx` (the whole files) and the .JDT's length show it, changed
// through `files` (names ".JHR", ".JDT", ".JDX"). The base header is written last.
JamTakeBack TakeBackJamStore(const std::string& jhr, const std::string& jdx, uint32_t jdt_size,
                             StoreFiles& files);

}  // namespace orv
