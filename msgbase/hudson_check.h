// A soundness check of a Hudson base directory for the operator: the files, the
// counters of MSGINFO.BBS against the index, headers against the index and text ranges
// against MSGTXT.BBS. Reads only; never creates or changes a file.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace orv {

struct BaseCheckReport {
  enum Result { kSound = 0, kDamaged = 1, kUnreadable = 2 };
  Result result = kSound;
  std::vector<std::string> damage;  // one line per finding, naming the file
  std::vector<std::string> notes;   // findings that are no damage
  int messages = 0;                 // headers found
  int deleted = 0;                  // of them marked deleted
  // Per board 1..200: messages not deleted, and deleted ones.
  std::array<int, 201> board_messages{}, board_deleted{};
};

// `base_dir` is the DOS directory of the base, with or without its backslash.
BaseCheckReport CheckHudsonBase(Platform& platform, const std::string& base_dir);

}  // namespace orv
