// Console routines over the emulated text screen: the character-class colour writer and
// the whole-screen save and restore.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/screen.h"

namespace orv {

// An image of the 80 x 25 colour text screen: character and attribute per cell.
using ScreenBuffer = std::array<uint8_t, Screen::kVideoSize>;

// Writes the text at the cursor without a line end, setting the text colour (foreground
// only) whenever the class of a character differs from that of the previous classified
// one: punctuation and high characters 9, digits 11, capitals 7, small letters 15;
// control characters, blank, 0x7F and 0xFF keep the colour in force.
void WriteColour(Screen& screen, std::string_view text);

// The text colour WriteColour gives a byte, or -1 for a byte that takes none.
int ColourClass(uint8_t byte);

void SaveScreen(const Screen& screen, ScreenBuffer* buffer);
// Copies the image back into video memory and shows it.
void RestoreScreen(Screen& screen, const ScreenBuffer& buffer);

}  // namespace orv
