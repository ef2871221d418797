#include "setup/palette_pulse.h"

#include <algorithm>

namespace orv::setup {

void PalettePulse::Start() {
  saved_ = screen_.Palette(kPulseEntry);
  colour_ = screen_.Palette(1);
  screen_.SetPalette(kPulseEntry, colour_);
  rising_ = true;
}

void PalettePulse::Restore() { screen_.SetPalette(kPulseEntry, saved_); }

namespace {

// The clock as DOS reads it: its hundredths move on with the timer tick, 18.2 times a
// second, so the pulse keeps the pace it has on DOS.
int64_t TimerTick(const LocalTime& t) {
  const int64_t hundredths = ((t.hour * 60 + t.minute) * 60 + t.second) * 100 + t.hundredths;
  return hundredths * 182 / 1000;
}

// On DOS one step is taken per call of the tick wait, and every second call waits.
constexpr int64_t kStepsPerTick = 2;

bool ShowsColour(uint8_t ch, uint8_t attr, bool blink, int colour) {
  const bool blank = ch == 0x00 || ch == 0x20 || ch == 0xFF;
  const int background = (attr >> 4) & 7;
  const bool bright_background = (attr & 0x80) != 0 && !blink;
  return (!blank && (attr & 15) == colour) || (!bright_background && background == colour);
}

}  // namespace

bool PalettePulse::Shown() const {
  if (!screen_.PaletteShown()) return false;
  for (int row = 1; row <= Screen::kRows; ++row) {
    for (int col = 1; col <= Screen::kColumns; ++col) {
      if (ShowsColour(screen_.CharAt(row, col), screen_.AttrAt(row, col), screen_.Blink(),
                      kPulseEntry)) {
        return true;
      }
    }
  }
  return false;
}

void PalettePulse::Advance(int64_t steps) {
  steps = std::min<int64_t>(steps, 1000);  // a clock that jumped is not replayed in full
  for (int64_t k = 0; k < steps; ++k) {
    if (rising_) {
      if (colour_.r != kHigh) ++colour_.r;
      if (colour_.b != kLow) --colour_.b;
    } else {
      if (colour_.r != kLow) --colour_.r;
      if (colour_.b != kHigh) ++colour_.b;
    }
    if (colour_.r == (rising_ ? kHigh : kLow)) rising_ = !rising_;
  }
  screen_.SetPalette(kPulseEntry, colour_);
}

void PalettePulse::WaitKey() {
  screen_.Present();
  int64_t last = TimerTick(platform_.Now());
  while (!keyboard_.KeyPressed()) {
    if (!Shown()) {
      keyboard_.WaitForKey(-1);
    } else {
      keyboard_.WaitForKey(kWakeMs);
      const int64_t now = TimerTick(platform_.Now());
      if (now > last) Advance(kStepsPerTick * (now - last));
    }
    last = TimerTick(platform_.Now());  // also across midnight, where the tick starts over
  }
}

}  // namespace orv::setup
