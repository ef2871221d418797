// The one routine that decides for both `orvmsg check` and `orvmsg repair` what an area
// holds: its files are read whole, what one unfinished store left is taken back in
// memory through the writers' own take-back, every check runs on the result, and what
// the checks call damage is mended in memory and checked again. So check calls damage
// exactly what repair either mends or refuses, and the verdict follows from the
// findings: sound, an incomplete last message only, damage repair mends, damage it
// refuses, or an area that cannot be read.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace orv::orvmsg {

struct Finding {
  enum Kind {
    kNote,        // no damage (a counter that counts deleted messages)
    kWarning,     // no damage, but worth a look (a text past what readers show)
    kIncomplete,  // what an unfinished store left; the next store takes it back
    kDamage,
  };
  Kind kind = kDamage;
  std::string what;  // naming the file
};

// The files of an area by name ("MSGHDR.BBS", or ".JHR" for a JAM area), whole; a file
// the area lacks is not among them.
using AreaFiles = std::map<std::string, std::string>;

struct Diagnosis {
  enum Verdict { kSound, kIncomplete, kMendable, kRefused, kUnreadable };
  Verdict verdict = kSound;
  std::vector<Finding> findings;
  std::string refused;  // kRefused: the damage repair cannot explain; kUnreadable: why
  std::string counts;   // the messages found, for the verdict line
  std::string prefix;   // the DOS path the file names follow (base directory, JAM path)
  AreaFiles before;     // the files as read
  AreaFiles after;      // as repair leaves them (changed and new files differ)
};

// `id` is a checked area identifier.
Diagnosis Diagnose(Platform& platform, const std::string& id);

}  // namespace orv::orvmsg
