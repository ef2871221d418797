// The colour pulse: while the editor waits for a key, palette entry 5 sweeps between
// red and blue, so everything drawn in colour 5 glows. The working colour and phase
// persist between waits, so the sweep resumes where a key stopped it. The sweep keeps
// the DOS pace (two steps a timer tick) but is drawn a few times a second, and not at
// all where nothing would show it: then the wait for a key does not wake.
#pragma once

#include <cstdint>

#include "platform/keyboard.h"
#include "platform/platform.h"
#include "platform/screen.h"

namespace orv::setup {

class PalettePulse {
 public:
  static constexpr int kPulseEntry = 5;
  static constexpr int kHigh = 60;
  static constexpr int kLow = 1;
  // The longest wait for a key between two drawings of the pulse.
  static constexpr int kWakeMs = 250;

  PalettePulse(Platform& platform, Screen& screen, Keyboard& keyboard)
      : platform_(platform), screen_(screen), keyboard_(keyboard) {}

  // Keeps entry 5 for Restore, starts the working colour at entry 1's colour, writes it
  // into entry 5 and sets the phase to rising.
  void Start();
  // Puts entry 5 back as it was at Start.
  void Restore();
  // Pulses entry 5 until a key is waiting; the caller then reads it.
  void WaitKey();
  // True when the pulse would be seen: the screen shows palette changes and a cell
  // shows colour 5.
  bool Shown() const;

  Rgb colour() const { return colour_; }
  bool rising() const { return rising_; }

 private:
  // The sweep moved on by `steps`, then drawn once.
  void Advance(int64_t steps);

  Platform& platform_;
  Screen& screen_;
  Keyboard& keyboard_;
  Rgb saved_{};
  Rgb colour_{};
  bool rising_ = true;
};

}  // namespace orv::setup
