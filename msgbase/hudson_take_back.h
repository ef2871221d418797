// Taking back what one unfinished store left in a Hudson base (a writer killed part-way):
// the one routine that the writer runs under the base lock before it appends and that
// `orvmsg repair` runs on its copies of the files. It carries every file a store
// writes: MSGTXT.BBS, MSGHDR.BBS, MSGTOIDX.BBS, MSGIDX.BBS, the ECHOMAIL.BBS and
// NETMAIL.BBS export lists and the counters of MSGINFO.BBS. Anything more than one store
// can have written is refused, named, and nothing is changed.
#pragma once

#include <string>

#include "msgbase/hudson_append_check.h"
#include "msgbase/hudson_records.h"
#include "msgbase/store_files.h"

namespace orv {

struct HudsonTakeBack {
  enum Kind {
    kSound,      // nothing to take back
    kTakenBack,  // the leftovers of one store are gone
    kRefused,    // damage that no single store leaves; nothing changed
    kFailed,     // a file could not be read or changed (`status`)
  };
  Kind kind = kSound;
  // What was taken back or refused, naming the file; empty when sound.
  std::string what;
  Status status;
  // The counters as the base now has them (the view's when nothing was written).
  hudson::MsgInfo info;
};

// The base as `view` shows it (sizes, counters and records of the open files), changed
// through `files`. When the files are changed the counters are written last.
HudsonTakeBack TakeBackHudsonStore(const HudsonAppendView& view, StoreFiles& files);

}  // namespace orv
