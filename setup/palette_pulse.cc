#include "setup/palette_pulse.h"

namespace orv::setup {

void PalettePulse::Start() {
  saved_ = screen_.Palette(kPulseEntry);
  colour_ = screen_.Palette(1);
  screen_.SetPalette(kPulseEntry, colour_);
  rising_ = true;
}

void PalettePulse::Restore() { screen_.SetPalette(kPulseEntry, saved_); }

void PalettePulse::WaitTick() {
  divider_ = !divider_;
  if (!divider_) return;
  int start = platform_.Now().hundredths;
  while (!keyboard_.KeyPressed()) {
    if (platform_.Now().hundredths != start) return;
    platform_.Delay(1);  // keeps the wait from spinning the processor
  }
}

void PalettePulse::Step() {
  if (rising_) {
    if (colour_.r != kHigh) ++colour_.r;
    if (colour_.b != kLow) --colour_.b;
  } else {
    if (colour_.r != kLow) --colour_.r;
    if (colour_.b != kHigh) ++colour_.b;
  }
  screen_.SetPalette(kPulseEntry, colour_);
  WaitTick();
}

void PalettePulse::WaitKey() {
  screen_.Present();
  while (!keyboard_.KeyPressed()) {
    const int goal = rising_ ? kHigh : kLow;
    do {
      Step();
    } while (colour_.r != goal && !keyboard_.KeyPressed());
    if (!keyboard_.KeyPressed()) rising_ = !rising_;
  }
}

}  // namespace orv::setup
