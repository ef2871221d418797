// The colour pulse: while the editor waits for a key, palette entry 5 sweeps between
// red and blue, so everything drawn in colour 5 glows. The working colour and phase
// persist between waits, so the sweep resumes where a key stopped it.
#pragma once

#include "platform/keyboard.h"
#include "platform/platform.h"
#include "platform/screen.h"

namespace orv::setup {

class PalettePulse {
 public:
  static constexpr int kPulseEntry = 5;
  static constexpr int kHigh = 60;
  static constexpr int kLow = 1;

  PalettePulse(Platform& platform, Screen& screen, Keyboard& keyboard)
      : platform_(platform), screen_(screen), keyboard_(keyboard) {}

  // Keeps entry 5 for Restore, starts the working colour at entry 1's colour, writes it
  // into entry 5 and sets the phase to rising.
  void Start();
  // Puts entry 5 back as it was at Start.
  void Restore();
  // Every second call returns at once; the others wait until the clock's hundredths
  // change once, at DOS timer-tick granularity (18.2 per second), or a key is waiting.
  void WaitTick();
  // Pulses entry 5 until a key is waiting; the caller then reads it.
  void WaitKey();

  Rgb colour() const { return colour_; }
  bool rising() const { return rising_; }

 private:
  void Step();

  Platform& platform_;
  Screen& screen_;
  Keyboard& keyboard_;
  Rgb saved_{};
  Rgb colour_{};
  bool rising_ = true;
  bool divider_ = false;
};

}  // namespace orv::setup
