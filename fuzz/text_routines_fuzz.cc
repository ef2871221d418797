// The shared text and number routines over arbitrary bytes, each held to its promise:
// TextToInteger and TextToLong agree and stay in range, a number written back reads
// back, texts are cut at 255, case changes touch only ASCII letters, and the two CRC-32
// implementations agree.
#include <cstdint>
#include <string>

#include "common/text_routines.h"
#include "fuzz/fuzz_support.h"
#include "msgbase/jam_name_crc.h"

namespace {

using namespace orv;

bool IsLower(char c) { return c >= 'a' && c <= 'z'; }

void CheckNumbers(const std::string& text) {
  // Starts at -1, so a failing TextToLong that left its output alone would break the check for 0
  // below.
  int64_t value = -1;
  bool ok = TextToLong(text, &value);
  int16_t word = TextToInteger(text);
  if (!ok) {
    FUZZ_CHECK(value == 0);
    FUZZ_CHECK(word == 0);
  } else {
    FUZZ_CHECK(value >= INT32_MIN && value <= INT32_MAX);
    // The short form must be the low 16 bits of the long one, not a clamped value: 70000 has to
    // give 4464 and 65535 has to give -1.
    FUZZ_CHECK(static_cast<uint16_t>(word) == (static_cast<uint64_t>(value) & 0xFFFF));
    int64_t again = 0;
    FUZZ_CHECK(TextToLong(LongToText(static_cast<int32_t>(value)), &again) && again == value);
  }
  int32_t number = 7;
  bool parsed = ParseNumber(text, &number);
  // The parsed number counts only after success, so its starting 7 never stands in for the 0 that
  // TextToNumber owes on failure.
  FUZZ_CHECK(TextToNumber(text) == (parsed ? number : 0));
  if (parsed) FUZZ_CHECK(TextToNumber(LongToText(number)) == number);
}

void CheckTexts(const std::string& text) {
  std::string cut = CutText(text);
  FUZZ_CHECK(cut.size() == std::min<size_t>(text.size(), kMaxText));
  FUZZ_CHECK(text.compare(0, cut.size(), cut) == 0);

  std::string upper = UpperCaseText(text);
  FUZZ_CHECK(upper.size() == cut.size());
  for (size_t i = 0; i < upper.size(); ++i) {
    char c = cut[i];
    // The two cases of an ASCII letter lie 32 apart ('a' is 97, 'A' is 65); bytes above 0x7F must
    // come back as they were.
    FUZZ_CHECK(upper[i] == (IsLower(c) ? static_cast<char>(c - 32) : c));
  }

  std::string centred = CentreText(text);
  FUZZ_CHECK(centred.size() <= kMaxText);
  // Half the text length is taken off 40: 10 characters get 35 blanks, 79 get one, and from 80 on
  // there are none.
  int blanks = 40 - static_cast<int>(text.size() / 2);
  if (blanks < 1) {
    FUZZ_CHECK(centred == cut);
  } else {
    FUZZ_CHECK(centred == CutText(std::string(blanks, ' ') + text));
  }

  std::string proper = ProperName(text);
  FUZZ_CHECK(proper.size() == text.size());
  std::string trimmed = TrimChar(text, ' ');
  FUZZ_CHECK(trimmed.empty() || (trimmed.front() != ' ' && trimmed.back() != ' '));
  // An empty result is found at position 0, so this also holds for a text of blanks only.
  FUZZ_CHECK(text.find(trimmed) != std::string::npos);
  FUZZ_CHECK(PadLeft(text, '0', 20).size() == 20);
}

void CheckCrc(const std::string& text) {
  // Both sums start from all ones and are compared without a final inversion, so the routines must
  // return the raw register.
  uint32_t crc = 0xFFFFFFFFu;
  uint32_t lowered = 0xFFFFFFFFu;
  for (char c : text) {
    crc = Crc32Update(static_cast<uint8_t>(c), crc);
    lowered = Crc32Update(static_cast<uint8_t>(LowerCaseChar(c)), lowered);
  }
  FUZZ_CHECK(TextCrc32(text) == crc);
  FUZZ_CHECK(JamNameCrc(text) == lowered);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  CheckNumbers(text);
  CheckTexts(text);
  CheckCrc(text);
  LocalTime t{static_cast<int>(size % 10000), static_cast<int>(size % 13),
              static_cast<int>(size % 32),    static_cast<int>(size % 24),
              static_cast<int>(size % 60),    static_cast<int>(size % 61)};
  FUZZ_CHECK(TodayText(t).size() >= 10 && ClockText(t).size() >= 8);
  // The length is cut to 16 bits on both sides: 65537 must print as 1.
  FUZZ_CHECK(WordToText(static_cast<uint16_t>(size)) ==
             std::to_string(static_cast<uint16_t>(size)));
  return 0;
}
