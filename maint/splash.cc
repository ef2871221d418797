#include "maint/splash.h"

#include <string>
#include <string_view>

#include "common/console_routines.h"
#include "common/text_routines.h"

namespace orv {
namespace {

constexpr uint8_t kBlack = 0, kBlue = 1, kGrey = 7, kDarkGrey = 8, kLightBlue = 9, kLightCyan = 11,
                  kWhite = 15;
constexpr uint8_t kFull = 0xDB, kLower = 0xDC, kUpper = 0xDF, kLeft = 0xDD, kRight = 0xDE,
                  kSquare = 0xFE;

// The letters O R V A N E, 7 rows of 5 pixels each; a pixel is two cells wide.
constexpr std::string_view kLetters[6][7] = {
    {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."},
    {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"},
    {"#...#", "#...#", "#...#", "#...#", ".#.#.", ".#.#.", "..#.."},
    {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"},
    {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"},
    {"#####", "#....", "#....", "####.", "#....", "#....", "#####"},
};
constexpr int kLogoLeft = 6;     // column of the first letter
constexpr int kLetterStep = 12;  // 10 cells of letter and 2 of gap
constexpr int kLetterTop = 3;    // rows 3..9 hold the letters

void Put(SplashPicture& p, int row, int col, uint8_t ch, uint8_t attr) {
  int i = ((row - 1) * Screen::kColumns + (col - 1)) * 2;
  p[i] = ch;
  p[i + 1] = attr;
}

bool Pixel(int letter, int row, int col) {
  if (row < 0 || row >= 7 || col < 0 || col >= 5) return false;
  return kLetters[letter][row][col] == '#';
}

// Top rows white, the middle light cyan, the lower rows light blue.
uint8_t LetterColour(int row) { return row < 2 ? kWhite : row < 5 ? kLightCyan : kLightBlue; }

void DrawLogo(SplashPicture& p) {
  for (int col = kLogoLeft; col < kLogoLeft + 6 * kLetterStep - 2; ++col) {
    Put(p, 2, col, kLower, kDarkGrey);
  }
  for (int l = 0; l < 6; ++l) {
    for (int r = 0; r < 7; ++r) {
      for (int c = 0; c < 5; ++c) {
        int col = kLogoLeft + l * kLetterStep + 2 * c;
        if (!Pixel(l, r, c)) continue;
        Put(p, kLetterTop + r, col, kFull, LetterColour(r));
        Put(p, kLetterTop + r, col + 1, kFull, LetterColour(r));
      }
    }
    // A shadow under the letters' feet, one cell to the right.
    for (int c = 0; c < 5; ++c) {
      if (!Pixel(l, 6, c)) continue;
      int col = kLogoLeft + l * kLetterStep + 2 * c;
      Put(p, kLetterTop + 7, col + 1, kUpper, kDarkGrey);
      Put(p, kLetterTop + 7, col + 2, kUpper, kDarkGrey);
    }
  }
  // Row 11: a line of small squares with bracket ends.
  Put(p, 11, kLogoLeft, kRight, kGrey);
  for (int col = kLogoLeft + 1; col < kLogoLeft + 6 * kLetterStep - 3; col += 2) {
    Put(p, 11, col, kSquare, (col / 2) % 6 == 0 ? kWhite : kDarkGrey);
  }
  Put(p, 11, kLogoLeft + 6 * kLetterStep - 3, kLeft, kGrey);
}

// A bar of half blocks over two rows: light blue ends, blue with white highlights.
void DrawBar(SplashPicture& p, int top) {
  for (int col = 1; col <= kProgressRight; ++col) {
    uint8_t colour = kBlue;
    if (col <= 3 || col >= kProgressRight - 2) {
      colour = kLightBlue;
    } else if (col == 4 || col == kProgressRight - 3 || col % 19 == 0) {
      colour = kWhite;
    }
    Put(p, top, col, kLower, colour);
    Put(p, top + 1, col, kUpper, colour);
  }
}

SplashPicture MakePicture() {
  SplashPicture p{};
  for (int row = 1; row <= kSplashRows; ++row) {
    for (int col = 1; col <= Screen::kColumns; ++col) Put(p, row, col, ' ', kGrey);
  }
  DrawLogo(p);
  DrawBar(p, 14);
  DrawBar(p, 23);
  for (int row = kProgressTop; row <= kProgressBottom; ++row) {
    for (int col = 1; col <= kProgressRight; ++col) {
      Put(p, row, col, ' ', (kBlue << 4) | kWhite);
    }
  }
  return p;
}

}  // namespace

const SplashPicture& TheSplashPicture() {
  static const SplashPicture picture = MakePicture();
  return picture;
}

void DrawSplash(Screen& screen) {
  screen.Window(1, 1, Screen::kColumns, Screen::kRows);
  screen.TextBackground(kBlack);
  screen.ClrScr();
  const SplashPicture& p = TheSplashPicture();
  for (int i = 0; i < kSplashCells; ++i) {
    uint8_t ch = p[2 * i], attr = p[2 * i + 1];
    // An attribute with a background is shown as its colour, blinking, on black.
    if (attr & 0xF0) attr = static_cast<uint8_t>((attr & 0x0F) | 0x80);
    screen.PutCell(i / Screen::kColumns + 1, i % Screen::kColumns + 1, ch, attr);
  }
  screen.Present();
  screen.GotoXY(1, 13);
  WriteColour(screen, CentreText(std::string("Orvane ") + kVersionText));
  screen.TextColor(kWhite);
  screen.TextBackground(kBlue);
  screen.Window(1, kProgressTop, kProgressRight, kProgressBottom);
  screen.ClrScr();
}

}  // namespace orv
