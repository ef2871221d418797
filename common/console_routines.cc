#include "common/console_routines.h"

#include <algorithm>

namespace orv {

namespace {

constexpr int ClassOf(uint8_t b) {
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

constexpr Screen::ColourTable MakeClassTable() {
  Screen::ColourTable table{};
  for (int b = 0; b < 256; ++b) table[b] = static_cast<int8_t>(ClassOf(static_cast<uint8_t>(b)));
  return table;
}

constexpr Screen::ColourTable kClasses = MakeClassTable();

}  // namespace

int ColourClass(uint8_t b) { return kClasses[b]; }

// The colour of a class is set again at each of its characters, which leaves the screen
// as setting it once at the first does.
void WriteColour(Screen& screen, std::string_view text) { screen.WriteColoured(text, kClasses); }

void SaveScreen(const Screen& screen, ScreenBuffer* buffer) {
  std::copy_n(screen.Video(), Screen::kVideoSize, buffer->begin());
}

void RestoreScreen(Screen& screen, const ScreenBuffer& buffer) {
  std::copy_n(buffer.begin(), Screen::kVideoSize, screen.Video());
  screen.Present();
}

}  // namespace orv
