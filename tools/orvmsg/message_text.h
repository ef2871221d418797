// Turning CP437 message texts into what orvmsg prints: UTF-8, lines ended by LF,
// control lines shown as ^A..., ANSI colour sequences passed to a terminal or dropped,
// every other control byte shown as its CP437 glyph.
#pragma once

#include <string>

namespace orv::orvmsg {

// A header field (name, subject): CP437 to UTF-8, control bytes as glyphs.
std::string FieldText(const std::string& cp437);

// A whole message text (lines end with CR; LF and soft CR 0x8D are skipped). With
// `colour` the sequences ESC [ digits/semicolons m pass unchanged and a reset ends the
// text; without it they are dropped. Any other ESC shows as its glyph.
std::string MessageText(const std::string& cp437, bool colour);

}  // namespace orv::orvmsg
