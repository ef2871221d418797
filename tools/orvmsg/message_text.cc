/*
 * Converts a message in one pass over its bytes. Ordinary bytes gather in a pending run, and each
 * line end, control line mark or colour sequence flushes that run first, so the output keeps the
 * order of the input.
 */
#include "tools/orvmsg/message_text.h"

#include "platform/screen.h"

namespace orv::orvmsg {
namespace {

constexpr char kEsc = 0x1B;
constexpr char kCtrlA = 0x01;

// Length of an SGR sequence ESC [ [0-9;]* m starting at `at`, or 0.
size_t ColourSequence(const std::string& s, size_t at) {
  if (at + 1 >= s.size() || s[at] != kEsc || s[at + 1] != '[') return 0;
  for (size_t i = at + 2; i < s.size(); ++i) {
    if (s[i] == 'm') return i - at + 1;
    if (!(s[i] == ';' || (s[i] >= '0' && s[i] <= '9'))) return 0;
  }
  return 0;
}

}  // namespace

std::string FieldText(const std::string& cp437) { return Cp437ToUtf8(cp437); }

std::string MessageText(const std::string& cp437, bool colour) {
  std::string out;
  std::string pending;  // CP437 bytes of the current run, converted in one go
  auto flush = [&] {
    out += Cp437ToUtf8(pending);
    pending.clear();
  };
  bool line_start = true;
  for (size_t i = 0; i < cp437.size(); ++i) {
    const char c = cp437[i];
    if (c == '\r') {
      flush();
      out += '\n';
      line_start = true;
      continue;
    }
    if (c == '\n' || static_cast<uint8_t>(c) == 0x8D) continue;
    // Ctrl-A becomes ^A only at the start of a line; further in, it joins the run and is converted
    // like other bytes.
    if (c == kCtrlA && line_start) {
      flush();
      out += "^A";
      line_start = false;
      continue;
    }
    line_start = false;
    if (const size_t n = ColourSequence(cp437, i); n > 0) {
      flush();
      if (colour) out += cp437.substr(i, n);
      // The loop adds the last step: ESC [ 3 1 m has n = 5, so i moves 4 here and 1 there.
      i += n - 1;
      continue;
    }
    pending += c;
  }
  flush();
  if (!out.empty() && out.back() != '\n') out += '\n';
  // The reset goes before the closing LF; an empty text has no LF, so it goes at 0.
  if (colour) out.insert(out.empty() ? 0 : out.size() - 1, "\x1B[0m");
  return out;
}

}  // namespace orv::orvmsg
