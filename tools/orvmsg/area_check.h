// The test an area identifier passes before orvmsg touches anything: a known format, a
// Hudson board that a node can show (1 to 200), a path, and a drive that is mapped.
#pragma once

#include <string>

#include "platform/platform.h"

namespace orv::orvmsg {

// Empty when the identifier can be used, else what is wrong with it.
std::string AreaIdProblem(Platform& platform, const std::string& id);

// Where an identifier's files are, and the lock that guards them.
struct AreaPlace {
  bool hudson = false;
  std::string where;      // Hudson: the base directory with its backslash; JAM: path and name
  std::string lock_file;  // MSGINFO.BBS or the .JHR
  uint32_t lock_offset = 0, lock_length = 0;
};
AreaPlace PlaceOf(const std::string& id);

// A failure of the file or message base layer in words, naming the file (`id` when the
// status names none): "C:\RA\JAM\AUTO.JDT: file not found (open)".
std::string InWords(const Status& st, const std::string& id);

}  // namespace orv::orvmsg
