// Keys as DOS reports them: an ordinary key is its CP437 code; an extended key is 0
// followed by its scan code (so ReadKey returns 0, then the scan code).
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

namespace key {
inline constexpr uint8_t kBackspace = 8;
inline constexpr uint8_t kTab = 9;
inline constexpr uint8_t kEnter = 13;
inline constexpr uint8_t kEsc = 27;
inline constexpr uint8_t kCtrlY = 25;
// Scan codes of extended keys (after a 0).
inline constexpr uint8_t kHome = 71;
inline constexpr uint8_t kUp = 72;
inline constexpr uint8_t kPgUp = 73;
inline constexpr uint8_t kLeft = 75;
inline constexpr uint8_t kRight = 77;
inline constexpr uint8_t kEnd = 79;
inline constexpr uint8_t kDown = 80;
inline constexpr uint8_t kPgDn = 81;
inline constexpr uint8_t kInsert = 82;
inline constexpr uint8_t kDelete = 83;
inline constexpr uint8_t kF1 = 59;
}  // namespace key

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // A key is waiting, or the input has closed (does not block).
  virtual bool KeyPressed() = 0;
  // Waits until a key is waiting or `timeout_ms` passed (-1: no limit); true when a key
  // is waiting. It may return early (a signal, a resize); callers look again. Keys that
  // are never waited for (a script) answer at once.
  virtual bool WaitForKey(int timeout_ms) { return KeyPressed(); }
  // The next key code, waiting for one when none is there. Esc once the input has
  // closed.
  virtual uint8_t ReadKey() = 0;
  // Every key typed has been read and the input they came from has ended (the terminal
  // went away): no key will come, and a program waiting for one is to end.
  virtual bool InputClosed() const { return false; }
};

// Keys from a script, for tests. Reading past the end of the script returns Esc, so a
// runaway test ends instead of hanging; after CloseInput the end of the script is the
// end of the input.
class ScriptedKeyboard : public Keyboard {
 public:
  ScriptedKeyboard() = default;
  void Type(std::string_view cp437);  // ordinary keys
  void Press(uint8_t code) { keys_.push_back(code); }
  void Extended(uint8_t scan) {
    keys_.push_back(0);
    keys_.push_back(scan);
  }
  void CloseInput() { closed_ = true; }
  bool KeyPressed() override { return !keys_.empty() || closed_; }
  uint8_t ReadKey() override;
  bool InputClosed() const override { return closed_ && keys_.empty(); }
  size_t Remaining() const { return keys_.size(); }

 private:
  std::deque<uint8_t> keys_;
  bool closed_ = false;
};

// Decodes the bytes a terminal sends into DOS key codes. `timeout_passed` tells that no
// further byte arrived within the escape time, so a pending lone ESC is the Esc key.
// Bytes that may begin a longer sequence stay pending in the decoder.
class KeyDecoder {
 public:
  // Feeds bytes; appends the DOS key codes that are complete.
  void Feed(std::string_view bytes, std::vector<uint8_t>* keys);
  // The escape time passed with bytes pending: flush them as keys.
  void Timeout(std::vector<uint8_t>* keys);
  bool Pending() const { return !pending_.empty(); }

 private:
  std::string pending_;
};

}  // namespace orv
