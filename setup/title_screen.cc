// The title screen: two random-coloured lines, the shaded background, the logo drawn in
// the pulsing colour 5, and the program name on its bright-background plate.
#include <array>
#include <string>

#include "common/text_routines.h"
#include "setup/editor.h"

namespace orv::setup {
namespace {

// A fixed linear congruential sequence: the lines look the same on every run.
class TitleRandom {
 public:
  int Next99() {  // 1..99
    state_ = state_ * 1103515245u + 12345u;
    return static_cast<int>((state_ >> 16) % 99) + 1;
  }

 private:
  uint32_t state_ = 0x4F52;
};

void RandomLine(Screen& screen, int row, TitleRandom& random) {
  uint8_t attr = 0x01;
  for (int col = 1; col <= Screen::kColumns; ++col) {
    if (col % 2 == 0) attr = random.Next99() > 64 ? 0x09 : 0x01;
    screen.PutCell(row, col, 0xC4, attr);
  }
}

void FillRows(Screen& screen, int first, int last, uint8_t ch, uint8_t attr) {
  for (int row = first; row <= last; ++row) {
    for (int col = 1; col <= Screen::kColumns; ++col) screen.PutCell(row, col, ch, attr);
  }
}

// Block letters, five cells high; '#' is a lit cell.
constexpr std::array<const char*, 5> kLogo = {
    " ###  ####  #   #  ###  #   # #####", "#   # #   # #   # #   # ##  # #    ",
    "#   # ####  #   # ##### # # # #### ", "#   # #  #   # #  #   # #  ## #    ",
    " ###  #   #   #   #   # #   # #####",
};

bool Lit(int r, int c) {
  if (r < 0 || r >= static_cast<int>(kLogo.size()) || c < 0) return false;
  const std::string_view line = kLogo[r];
  return c < static_cast<int>(line.size()) && line[c] == '#';
}

// Rows 7 to 14: the letters doubled in width, a dark shadow below and to the right, a
// white rule underneath.
void DrawLogo(Screen& screen) {
  const int width = static_cast<int>(std::string_view(kLogo[0]).size()) * 2;
  const int left = (Screen::kColumns - width) / 2 + 1;
  FillRows(screen, 7, 14, 0xB1, 0x07);
  for (int r = 0; r < 6; ++r) {
    for (int c = 0; c < width + 2; ++c) {
      int row = 8 + r, col = left + c;
      if (Lit(r, c / 2)) {
        screen.PutCell(row, col, 0xDB, 0x05);
      } else if (Lit(r - 1, (c - 2) / 2) && c >= 2) {
        screen.PutCell(row, col, 0xB2, 0x08);
      }
    }
  }
  for (int col = left - 2; col < left + width + 2; ++col) screen.PutCell(14, col, 0xC4, 0x0F);
}

}  // namespace

void Editor::ShowTitleScreen() {
  screen_.Window(1, 1, Screen::kColumns, Screen::kRows);
  screen_.SetTextAttr(0x07);
  screen_.ClrScr();
  TitleRandom random;
  RandomLine(screen_, 1, random);
  FillRows(screen_, 2, 2, ' ', 0x10);
  RandomLine(screen_, 3, random);
  FillRows(screen_, 4, 6, 0xB1, 0x07);
  DrawLogo(screen_);
  FillRows(screen_, 15, 23, 0xB1, 0x07);
  FillRows(screen_, 24, 24, 0xDF, 0x01);
  screen_.GotoXY(22, 16);
  screen_.SetTextAttr(0x8F);
  prim_.ColourWriteBright(std::string(" Orvane; Configuration Utility ") + kVersionText + " ");
  screen_.SetTextAttr(0x07);
  screen_.Present();
}

}  // namespace orv::setup
