/*
 * Converts text between the CP437 of the message bases and the UTF-8 of the terminal and of JSON.
 * MessageText walks a message byte by byte, gathering ordinary bytes into a run and handling line
 * ends, tabs, Ctrl-A and colour sequences itself. ArgumentText goes the other way, decoding UTF-8
 * by hand and putting '?' where nothing fits. The functions share no state, but PadText expects
 * text that is already UTF-8.
 */
#include "tools/orvmsg/message_text.h"

#include <cstdio>

#include "platform/screen.h"

namespace orv::orvmsg {
namespace {

constexpr char kEsc = 0x1B;
constexpr char kCtrlA = 0x01;
constexpr size_t kTabWidth = 8;

// Length of an SGR sequence ESC [ [0-9;]* m starting at `at`, or 0.
size_t ColourSequence(const std::string& s, size_t at) {
  // ESC [ 1 ; 3 1 m gives 7, counting both the ESC and the m.
  if (at + 1 >= s.size() || s[at] != kEsc || s[at + 1] != '[') return 0;
  for (size_t i = at + 2; i < s.size(); ++i) {
    if (s[i] == 'm') return i - at + 1;
    if (!(s[i] == ';' || (s[i] >= '0' && s[i] <= '9'))) return 0;
  }
  // The text ended before an m came, so the ESC is treated as an ordinary byte and shows as its
  // glyph.
  return 0;
}

}  // namespace

std::string FieldText(const std::string& cp437) { return Cp437ToUtf8(cp437); }

std::string MessageText(const std::string& cp437, bool colour) {
  std::string out;
  std::string pending;  // CP437 bytes of the current run, converted in one go
  // Must run before anything is added to `out` directly, or the waiting run would land after it.
  auto flush = [&] {
    out += Cp437ToUtf8(pending);
    pending.clear();
  };
  bool line_start = true;
  size_t column = 0;  // characters shown on the line so far
  for (size_t i = 0; i < cp437.size(); ++i) {
    const char c = cp437[i];
    if (c == '\r') {
      flush();
      out += '\n';
      line_start = true;
      column = 0;
      continue;
    }
    if (c == '\t') {
      // A tab moves on by at least one column: from column 3 to 8, from column 8 to 16.
      const size_t to = (column / kTabWidth + 1) * kTabWidth;
      pending.append(to - column, ' ');
      column = to;
      line_start = false;
      continue;
    }
    // Skipped before `line_start` is touched, so a Ctrl-A after CR LF still counts as the start of
    // a line.
    if (c == '\n' || static_cast<uint8_t>(c) == 0x8D) continue;
    if (c == kCtrlA && line_start) {
      flush();
      out += "^A";
      column += 2;
      line_start = false;
      continue;
    }
    line_start = false;
    if (const size_t n = ColourSequence(cp437, i); n > 0) {
      flush();
      if (colour) out += cp437.substr(i, n);
      // The loop's own ++i takes the last byte of the sequence. `column` stays as it is, since a
      // sequence takes no room on the screen and must not shift later tabs.
      i += n - 1;
      continue;
    }
    pending += c;
    ++column;
  }
  flush();
  if (!out.empty() && out.back() != '\n') out += '\n';
  // The reset goes in front of the final LF, so the colour ends on the text's last line. For an
  // empty text it is the whole output.
  if (colour) out.insert(out.empty() ? 0 : out.size() - 1, "\x1B[0m");
  return out;
}

std::string ArgumentText(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<uint8_t>(utf8[i]);
    // The lead byte gives the length of the sequence; 0 marks a byte that cannot start one, such
    // as a stray continuation byte.
    const size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > utf8.size()) {
      out += '?';
      ++i;
      continue;
    }
    // The mask keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07
    // for four.
    char32_t c = n == 1 ? b : b & (0x7F >> n);
    bool valid = true;
    for (size_t k = 1; k < n; ++k) {
      const auto next = static_cast<uint8_t>(utf8[i + k]);
      valid = valid && (next & 0xC0) == 0x80;
      c = (c << 6) | (next & 0x3F);
    }
    const uint8_t mapped = n == 1 ? b : UnicodeToCp437(c);
    // A mapping of 0 means that CP437 lacks the character. A sequence with a bad continuation byte
    // gives one '?' for all its n bytes.
    out += valid && (n == 1 || mapped != 0) ? static_cast<char>(mapped) : '?';
    i += n;
  }
  return out;
}

std::string PadText(const std::string& utf8, size_t width) {
  size_t chars = 0;
  // Continuation bytes (binary 10xxxxxx) are not counted, so each character counts once.
  for (char c : utf8) chars += (static_cast<uint8_t>(c) & 0xC0) != 0x80;
  return chars >= width ? utf8 : utf8 + std::string(width - chars, ' ');
}

std::string JsonString(const std::string& cp437) {
  std::string out = "\"";
  for (char c : cp437) {
    const auto b = static_cast<uint8_t>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (b >= 0x20 && b < 0x7F) {
      out += c;
    } else if (b >= 0x7F) {
      out += Cp437ToUtf8(std::string_view(&c, 1));
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else {
      char escaped[8];
      snprintf(escaped, sizeof escaped, "\\u%04x", b);
      out += escaped;
    }
  }
  return out + "\"";
}

}  // namespace orv::orvmsg
