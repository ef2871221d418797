/*
 * Hashes a name byte by byte, so that ASCII case makes no difference.
 */
#include "msgbase/jam_name_crc.h"

#include "common/text_routines.h"

namespace orv {

uint32_t JamNameCrc(const std::string& text) {
  uint32_t crc = 0xFFFFFFFFu;
  for (char c : text) crc = Crc32Update(static_cast<uint8_t>(LowerCaseChar(c)), crc);
  return crc;
}

}  // namespace orv
