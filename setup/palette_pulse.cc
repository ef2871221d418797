#include "setup/palette_pulse.h"

#include <cstdint>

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
  return hundredths * 182 / 10000;
}

}  // namespace

void PalettePulse::WaitTick() {
  divider_ = !divider_;
  if (!divider_) return;
  const int64_t start = TimerTick(platform_.Now());
  while (!keyboard_.KeyPressed()) {
    if (TimerTick(platform_.Now()) != start) return;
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
