#include "common/console_routines.h"

#include <algorithm>

namespace orv {

namespace {

int ClassOf(uint8_t b) {
  if (b >= '0' && b <= '9') return 11;
  if (b >= 'A' && b <= 'Z') return 7;
  if (b >= 'a' && b <= 'z') return 15;
  if ((b >= 0x21 && b <= 0x2F) || (b >= 0x3A && b <= 0x40) || (b >= 0x5B && b <= 0x60) ||
      (b >= 0x7B && b <= 0x7E)) {
    return 9;
  }
  if (b >= 0x80 && b <= 0xFE) return 9;
  return -1;
}

struct ClassTable {
  int8_t of[256];
  ClassTable() {
    for (int b = 0; b < 256; ++b) of[b] = static_cast<int8_t>(ClassOf(static_cast<uint8_t>(b)));
  }
};

const ClassTable kClasses;

}  // namespace

int ColourClass(uint8_t b) { return kClasses.of[b]; }

void WriteColour(Screen& screen, std::string_view text) {
  // Punctuation and high characters share a colour but are separate classes; both set
  // colour 9, so tracking the colour rather than the class gives the same screen.
  int previous = -2;
  size_t run_start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    int colour = ColourClass(static_cast<uint8_t>(text[i]));
    if (colour < 0 || colour == previous) continue;
    screen.Write(text.substr(run_start, i - run_start));
    screen.TextColor(static_cast<uint8_t>(colour));
    previous = colour;
    run_start = i;
  }
  screen.Write(text.substr(run_start));
}

void SaveScreen(const Screen& screen, ScreenBuffer* buffer) {
  std::copy_n(screen.Video(), Screen::kVideoSize, buffer->begin());
}

void RestoreScreen(Screen& screen, const ScreenBuffer& buffer) {
  std::copy_n(buffer.begin(), Screen::kVideoSize, screen.Video());
  screen.Present();
}

}  // namespace orv
