#include "common/text_routines.h"

#include <array>
#include <cstdio>

namespace orv {

std::string CutText(std::string_view text) { return std::string(text.substr(0, kMaxText)); }

std::string CentreText(const std::string& text) {
  int blanks = 40 - static_cast<int>(text.size() / 2);
  if (blanks < 1) return CutText(text);
  return CutText(std::string(blanks, ' ') + text);
}

std::string UpperCaseText(std::string_view text) {
  std::string out = CutText(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

namespace {

int DigitValue(char c, int base) {
  int v = -1;
  if (c >= '0' && c <= '9')
    v = c - '0';
  else if (c >= 'a' && c <= 'f')
    v = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F')
    v = c - 'A' + 10;
  return v < base ? v : -1;
}

}  // namespace

bool TextToLong(const std::string& text, int64_t* value) {
  *value = 0;
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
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
    if (magnitude > kLimit) return false;
  }
  if (!negative && magnitude == kLimit) return false;
  *value = negative ? -magnitude : magnitude;
  return true;
}

int16_t TextToInteger(const std::string& text) {
  int64_t value;
  if (!TextToLong(text, &value)) return 0;
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(value) & 0xFFFF));
}

std::string WordToText(uint16_t value) { return std::to_string(value); }

std::string LongToText(int32_t value) { return std::to_string(value); }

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

uint32_t TextCrc32(std::string_view text) {
  // The table is rebuilt on every call: nothing survives between calls.
  std::array<uint32_t, 256> table;
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    table[n] = c;
  }
  uint32_t r = 0xFFFFFFFFu;
  for (char ch : text) {
    r = (r >> 8) ^ table[(r ^ static_cast<uint8_t>(ch)) & 0xFF];
  }
  return r;
}

}  // namespace orv
