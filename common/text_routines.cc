/*
 * Cuts, pads, trims and converts short texts, without state beyond a constant CRC table. Numbers
 * are read by two separate rules: TextToLong, with TextToInteger on top, accepts hexadecimal and
 * refuses trailing blanks, while ParseNumber, with TextToNumber on top, trims blanks at both ends
 * and takes decimal only. Swapping one reader for the other changes which input counts as a
 * number.
 */
#include "common/text_routines.h"

#include <array>
#include <cstdint>
#include <cstdio>

namespace orv {

std::string CutText(std::string_view text) { return std::string(text.substr(0, kMaxText)); }

std::string CentreText(const std::string& text) {
  // Centres on 80 columns: 10 characters get 35 blanks, 79 still get one, and from 80 on the text
  // goes out without padding.
  int blanks = 40 - static_cast<int>(text.size() / 2);
  if (blanks < 1) return CutText(text);
  return CutText(std::string(blanks, ' ') + text);
}

std::string UpperCaseText(std::string_view text) {
  std::string out = CutText(text);
  for (char& c : out) c = UpperCaseChar(c);
  return out;
}

namespace {

// The reflected CRC-32 table of polynomial EDB88320, built once by the compiler.
constexpr std::array<uint32_t, 256> MakeCrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    // Each round shifts out one bit and folds in the polynomial if that bit was 1. Entry 128
    // shifts down to 1 in seven rounds, and the eighth makes it EDB88320.
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    table[n] = c;
  }
  return table;
}

constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

int DigitValue(char c, int base) {
  int v = -1;
  if (c >= '0' && c <= '9')
    v = c - '0';
  else if (c >= 'a' && c <= 'f')
    v = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F')
    v = c - 'A' + 10;
  // One test covers both refusals: -1 passes through, and "A" under base 10 has the value 10,
  // which is not below the base.
  return v < base ? v : -1;
}

}  // namespace

bool TextToLong(std::string_view text, int64_t* value) {
  *value = 0;
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  // The sign comes before the "$": "-$10" reads as -16, while "$-10" fails at the minus.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  }
  if (i == text.size()) return false;           // no digits at all
  constexpr int64_t kLimit = int64_t{1} << 31;  // magnitude allowed for a negative value
  int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    int d = DigitValue(text[i], base);
    if (d < 0) return false;
    magnitude = magnitude * base + d;
    // Checking after each digit keeps the next multiplication far inside 64 bits, however long the
    // text is.
    if (magnitude > kLimit) return false;
  }
  // 2147483648 is valid only with a minus sign; *value is still 0 on this and the earlier
  // failures.
  if (!negative && magnitude == kLimit) return false;
  *value = negative ? -magnitude : magnitude;
  return true;
}

int16_t TextToInteger(std::string_view text) {
  int64_t value;
  if (!TextToLong(text, &value)) return 0;
  // Keeps the low 16 bits and reads them as signed: "65535" gives -1 and "40000" gives -25536.
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(value) & 0xFFFF));
}

std::string WordToText(uint16_t value) { return std::to_string(value); }

std::string LongToText(int32_t value) { return std::to_string(value); }

std::string NumberText(uint64_t value) { return std::to_string(value); }

std::string TodayText(const LocalTime& now) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", now.month, now.day, now.year);
  return buf;
}

std::string ClockText(const LocalTime& now) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", now.hour, now.minute, now.second);
  return buf;
}

uint32_t Crc32Update(uint8_t byte, uint32_t crc) {
  // The low byte of crc, combined with the new byte, picks the table entry; the other 24 bits move
  // down. Feeding the result back in continues the sum over further bytes.
  return kCrcTable[(crc ^ byte) & 0xFF] ^ (crc >> 8);
}

uint32_t TextCrc32(std::string_view text) {
  uint32_t r = 0xFFFFFFFFu;
  for (char ch : text) r = Crc32Update(static_cast<uint8_t>(ch), r);
  return r;
}

std::string ProperName(const std::string& text) {
  std::string out = text;
  bool word_start = true;
  for (char& ch : out) {
    // Digits and apostrophes also end a word: "o'neil 2ND" becomes "O'Neil 2Nd".
    if (!IsLetter(ch)) {
      word_start = true;
    } else if (word_start) {
      ch = UpperCaseChar(ch);
      word_start = false;
    } else {
      ch = LowerCaseChar(ch);
    }
  }
  return out;
}

std::string PadLeft(const std::string& text, char fill, size_t width) {
  // Without this return the unsigned subtraction below would wrap for a longer text. With width 3,
  // "7" filled with "0" becomes "007" and "12345" becomes "123".
  if (text.size() >= width) return text.substr(0, width);
  return std::string(width - text.size(), fill) + text;
}

std::string StripLeading(const std::string& text, char c) {
  size_t start = text.find_first_not_of(c);
  // A text made up of c alone yields npos, on which substr would throw.
  return start == std::string::npos ? std::string() : text.substr(start);
}

std::string StripTrailing(const std::string& text, char c) {
  size_t end = text.find_last_not_of(c);
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

std::string TrimChar(const std::string& text, char c) {
  return StripTrailing(StripLeading(text, c), c);
}

bool ParseNumber(const std::string& text, int32_t* value) {
  std::string t = TrimChar(text, ' ');
  size_t i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  if (i == t.size()) return false;
  int64_t v = 0;
  for (; i < t.size(); ++i) {
    if (t[i] < '0' || t[i] > '9') return false;
    v = v * 10 + (t[i] - '0');
    // Lets 2147483648 through so that its negative survives; the range test after the sign refuses
    // the positive one. On failure *value stays untouched, unlike in TextToLong.
    if (v > 2147483648LL) return false;
  }
  if (negative) v = -v;
  if (v > INT32_MAX || v < INT32_MIN) return false;
  *value = static_cast<int32_t>(v);
  return true;
}

int32_t TextToNumber(const std::string& text) {
  int32_t v = 0;
  return ParseNumber(text, &v) ? v : 0;
}

void AddBackslash(std::string* text) {
  if (!text->empty() && text->back() != '\\') text->push_back('\\');
}

std::string WithBackslash(const std::string& text) {
  std::string out = text;
  AddBackslash(&out);
  return out;
}

std::string ShownArgument(const std::string& arg) {
  std::string shown = arg;
  for (char& c : shown) {
    // The cast keeps bytes from 0x80 up: as a signed char they would be negative and turn into
    // "?".
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return shown;
}

}  // namespace orv
