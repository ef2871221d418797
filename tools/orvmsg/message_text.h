// Turning CP437 message texts into what orvmsg prints: UTF-8, lines ended by LF,
// control lines shown as ^A..., tabs expanded to the next multiple of 8 columns, ANSI
// colour sequences passed to a terminal or dropped, every other control byte shown as
// its CP437 glyph. And the way back for what the user types.
#pragma once

#include <string>

namespace orv::orvmsg {

// A header field (name, subject): CP437 to UTF-8, control bytes as glyphs.
std::string FieldText(const std::string& cp437);

// A whole message text (lines end with CR; LF and soft CR 0x8D are skipped). With
// `colour` the sequences ESC [ digits/semicolons m pass unchanged and a reset ends the
// text; without it they are dropped. Any other ESC shows as its glyph.
std::string MessageText(const std::string& cp437, bool colour);

// UTF-8 typed by the user to CP437; a character CP437 has not becomes '?'.
std::string ArgumentText(const std::string& utf8);

// `utf8` padded with blanks to `width` characters (not bytes).
std::string PadText(const std::string& utf8, size_t width);

// A JSON string of CP437 bytes: ASCII and control bytes as themselves (escaped where
// JSON asks), bytes from 0x7F on as their CP437 characters, so that every byte can be
// had back.
std::string JsonString(const std::string& cp437);

}  // namespace orv::orvmsg
