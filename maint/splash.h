// The splash screen of a run: a 24-row picture held in the program (a block-character
// logo, two bars and the window area), the banner, and the progress window inside which
// every later console line scrolls.
#pragma once

#include <array>
#include <cstdint>

#include "platform/screen.h"

namespace orv {

inline constexpr int kSplashRows = 24;
inline constexpr int kSplashCells = kSplashRows * Screen::kColumns;  // 1920

// The progress window: rows 16 to 22, columns 1 to 79.
inline constexpr int kProgressTop = 16;
inline constexpr int kProgressBottom = 22;
inline constexpr int kProgressRight = 79;

// The picture as character and attribute per cell, row by row.
using SplashPicture = std::array<uint8_t, kSplashCells * 2>;
const SplashPicture& TheSplashPicture();

// Clears the whole screen to black, shows the picture and the banner "Orvane 1.00"
// centred on row 13, then opens the progress window (white on blue) and clears it.
void DrawSplash(Screen& screen);

}  // namespace orv
