/*
 * Byte-text helpers for the message base: the name hash, ASCII case changes, padding, trimming,
 * number parsing and path endings. The trimming and parsing functions build on each other, and
 * TextToNumber turns a ParseNumber failure into 0.
 */
#include "msgbase/text_utils.h"

#include <array>

namespace orv {
namespace {

constexpr std::array<uint32_t, 256> MakeCrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    // Eight shift steps, one per bit of the index; the table then lets Crc32Update take a whole
    // byte at a time.
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

bool IsLetter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

uint32_t Crc32Update(uint8_t byte, uint32_t crc) {
  return kCrcTable[(crc ^ byte) & 0xFF] ^ (crc >> 8);
}

uint32_t JamNameCrc(const std::string& text) {
  uint32_t crc = 0xFFFFFFFFu;
  // Lowering first makes "Bob" and "BOB" hash alike; CP437 letters above 127 are hashed as they
  // stand.
  for (char c : text) crc = Crc32Update(static_cast<uint8_t>(LowerCaseChar(c)), crc);
  return crc;
}

char LowerCaseChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// "o'neil mcKAY" becomes "O'Neil Mckay", since the apostrophe starts a new word.
std::string ProperName(const std::string& text) {
  std::string out = text;
  bool word_start = true;
  for (char& ch : out) {
    uint8_t c = static_cast<uint8_t>(ch);
    if (!IsLetter(c)) {
      word_start = true;
    } else if (word_start) {
      if (c >= 'a') ch = static_cast<char>(c - 32);
      word_start = false;
    } else {
      ch = LowerCaseChar(ch);
    }
  }
  return out;
}

std::string PadLeft(const std::string& text, char fill, size_t width) {
  // PadLeft("7", '0', 3) gives "007", but "1234" gives "123": the end is lost, not the front.
  if (text.size() >= width) return text.substr(0, width);
  return std::string(width - text.size(), fill) + text;
}

std::string StripLeading(const std::string& text, char c) {
  size_t start = text.find_first_not_of(c);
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
  // Empty text and a lone sign are refused here.
  if (i == t.size()) return false;
  int64_t v = 0;
  for (; i < t.size(); ++i) {
    if (t[i] < '0' || t[i] > '9') return false;
    v = v * 10 + (t[i] - '0');
    // Stops long digit strings before v can overflow. 2147483648 itself must pass, because with a
    // minus sign it is the lowest int32_t; the range check below refuses it without one.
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
  // Empty text stays empty, because a lone "\" would mean the root directory.
  if (!text->empty() && text->back() != '\\') text->push_back('\\');
}

std::string WithBackslash(const std::string& text) {
  std::string out = text;
  AddBackslash(&out);
  return out;
}

}  // namespace orv
