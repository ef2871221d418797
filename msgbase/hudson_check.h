// A soundness check of a Hudson base directory for the operator: the files, the
// counters of MSGINFO.BBS against the index, headers against the index and text ranges
// against MSGTXT.BBS. Reads only; never creates or changes a file.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

namespace orv {

struct BaseCheckReport {
  enum Result { kSound = 0, kDamaged = 1, kUnreadable = 2 };
  Result result = kSound;
  std::vector<std::string> damage;  // one line per finding, naming the file
  int messages = 0;                 // headers found
};

// `base_dir` is the DOS directory of the base, with or without its backslash.
BaseCheckReport CheckHudsonBase(Platform& platform, const std::string& base_dir);

}  // namespace orv
