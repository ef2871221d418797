// The name hash of the JAM index and the MSGID/REPLY CRCs of JAM headers.
#pragma once

#include <cstdint>
#include <string>

namespace orv {

// CRC-32 of the text with A-Z lowered, starting at 0xFFFFFFFF, without the final
// inversion. Empty text gives 0xFFFFFFFF.
uint32_t JamNameCrc(const std::string& text);

}  // namespace orv
