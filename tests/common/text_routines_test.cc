/*
 * Pins down the text helpers with literal inputs and results: number parsing and formatting,
 * centring, case changes, dates, CRC-32, padding and trimming. The helpers work on bytes, not on
 * locale-aware characters, so CP437 letters pass through unchanged. The number parsers differ in
 * the blanks they accept and in how they report bad input, so one cannot stand in for another.
 */
#include "common/text_routines.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

// The text is read as a 32-bit number and its low 16 bits are kept: 65537 gives 1, and 2147483647
// ends in FFFF and gives -1. Text outside 32 bits gives 0, not its low bits: 99999999999 would
// otherwise leave E7FF. Leading blanks are skipped, but a trailing blank, a tab or a stray letter
// makes the result 0.
TEST(TextToIntegerTest, Cases) {
  struct Case {
    const char* text;
    int16_t expected;
  } cases[] = {
      {"12", 12},
      {" 12", 12},
      {"12 ", 0},
      {"08", 8},
      {"", 0},
      {"   ", 0},
      {"$1F", 31},
      {"$1f", 31},
      {"-$1F", -31},
      {"65537", 1},
      {"65535", -1},
      {"-1", -1},
      {"+7", 7},
      {"-", 0},
      {"$", 0},
      {"1a", 0},
      {"99999999999", 0},
      {"2147483647", -1},
      {"2147483648", 0},
      {"-2147483648", 0},
      {"-2147483649", 0},
      {"$FFFF", -1},
      {"$10000", 0},
      {"\t5", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(TextToInteger(c.text), c.expected) << '"' << c.text << '"';
}

TEST(TextToLongTest, KeepsTheFullValueAndRejectsNonNumbers) {
  struct Case {
    const char* text;
    bool ok;
    int64_t value;
  } cases[] = {
      {"99999", true, 99999},
      {"70000", true, 70000},
      {"-5", true, -5},
      {" 300", true, 300},
      {"$1F", true, 31},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, -2147483648LL},
      {"2147483648", false, 0},
      {"", false, 0},
      {"12 ", false, 0},
      {"abc", false, 0},
  };
  for (const Case& c : cases) {
    // The preset 42 shows that a rejected text stores 0 and does not leave the old value.
    int64_t v = 42;
    EXPECT_EQ(TextToLong(c.text, &v), c.ok) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
}

TEST(TextRoutinesTest, NumbersToText) {
  EXPECT_EQ(WordToText(0), "0");
  EXPECT_EQ(WordToText(65535), "65535");
  EXPECT_EQ(LongToText(-1), "-1");
  // Written as a subtraction because 2147483648 does not fit an int, so the minimum has no plain
  // int literal.
  EXPECT_EQ(LongToText(-2147483647 - 1), "-2147483648");
  EXPECT_EQ(LongToText(2147483647), "2147483647");
  // 4294967296 is 2 to the 32nd, one more than 32 bits can hold.
  EXPECT_EQ(NumberText(4294967296), "4294967296");
}

TEST(TextRoutinesTest, CentreText) {
  // Eleven characters get 40 - 11 / 2 = 35 blanks, with the half rounded down. Results end at 255
  // characters.
  EXPECT_EQ(CentreText("Hello World"), std::string(35, ' ') + "Hello World");
  EXPECT_EQ(CentreText(""), std::string(40, ' '));
  EXPECT_EQ(CentreText(std::string(78, 'x')), " " + std::string(78, 'x'));
  EXPECT_EQ(CentreText(std::string(80, 'x')), std::string(80, 'x'));
  EXPECT_EQ(CentreText(std::string(300, 'x')), std::string(255, 'x'));
  // 240 characters get 40 - 120 < 1 blanks; 30 characters get 25 and stay whole.
  EXPECT_EQ(CentreText(std::string(30, 'y')).size(), 55u);
}

TEST(TextRoutinesTest, UpperCaseTouchesOnlyAsciiLetters) {
  EXPECT_EQ(UpperCaseText("John Smith-z{}"), "JOHN SMITH-Z{}");
  EXPECT_EQ(UpperCaseText("\x81\xA4\xE1"), "\x81\xA4\xE1");  // CP437 letters stay
  EXPECT_EQ(UpperCaseText(std::string(300, 'a')), std::string(255, 'A'));
}

TEST(TextRoutinesTest, DateAndClockText) {
  LocalTime t;
  t.year = 1996;
  t.month = 3;
  t.day = 5;
  t.hour = 9;
  t.minute = 7;
  t.second = 3;
  EXPECT_EQ(TodayText(t), "03-05-1996");
  EXPECT_EQ(ClockText(t), "09:07:03");
  t.month = 12;
  t.day = 31;
  t.year = 2031;
  t.hour = 23;
  t.minute = 59;
  t.second = 59;
  EXPECT_EQ(TodayText(t), "12-31-2031");
  EXPECT_EQ(ClockText(t), "23:59:59");
}

TEST(TextRoutinesTest, TextCrc32WithoutFinalInversion) {
  // With no bytes to work on, the starting value of all ones comes back.
  EXPECT_EQ(TextCrc32(""), 0xFFFFFFFFu);
  EXPECT_EQ(TextCrc32("abc"), 0xCADBBE3Du);
  EXPECT_NE(TextCrc32("ABC"), TextCrc32("abc"));
  // The complement of the common CRC-32 ("123456789" -> CBF43926).
  EXPECT_EQ(TextCrc32("123456789"), ~0xCBF43926u);
  // The length is given because the zero byte would end a C string. The FF byte must count as 255,
  // not as a negative char.
  EXPECT_EQ(TextCrc32(std::string_view("\xFF\x00", 2)), 0x2D021072u);  // high and zero bytes
}

// The byte comes first, then the running value. Starting from all ones, one step equals the
// checksum of a one-letter text.
TEST(TextRoutinesTest, Crc32UpdateIsOneTableStep) {
  EXPECT_EQ(Crc32Update(0, 0), 0u);
  EXPECT_EQ(Crc32Update(1, 0), 0x77073096u);  // table entry 1
  EXPECT_EQ(Crc32Update('a', 0xFFFFFFFFu), TextCrc32("a"));
}

TEST(TextRoutinesTest, VersionText) { EXPECT_STREQ(kVersionText, "1.00"); }

TEST(TextRoutinesTest, ProperName) {
  // A letter is a capital unless a letter stands right before it, so digits, apostrophes and CP437
  // bytes all start a new word. The last literals are split because B and E would be read as part
  // of the hex escape.
  const std::pair<const char*, const char*> cases[] = {
      {"JOHN o'BRIEN", "John O'Brien"},
      {"mcDONALD", "Mcdonald"},
      {"", ""},
      {"SYSTEM OPERATOR", "System Operator"},
      {"r2d2 x", "R2D2 X"},
      {"\x81"
       "BER",
       "\x81"
       "Ber"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(ProperName(in), out) << in;
}

TEST(TextRoutinesTest, SmallRoutines) {
  // Text longer than the width is cut to its first characters.
  EXPECT_EQ(PadLeft("1996", ' ', 2), "19");
  EXPECT_EQ(PadLeft("7", '0', 2), "07");
  EXPECT_EQ(PadLeft("12", '0', 2), "12");
  EXPECT_EQ(StripLeading("00100", '0'), "100");
  EXPECT_EQ(StripTrailing("00100", '0'), "001");
  EXPECT_EQ(TrimChar("  a b  ", ' '), "a b");
  EXPECT_EQ(TrimChar("    ", ' '), "");
  std::string dir = "C:\\RA";
  AddBackslash(&dir);
  EXPECT_EQ(dir, "C:\\RA\\");
  // A second call changes nothing, as the backslash is already there.
  AddBackslash(&dir);
  EXPECT_EQ(dir, "C:\\RA\\");
  // An empty path stays empty; a lone backslash would mean the root directory.
  EXPECT_EQ(WithBackslash(""), "");
}

// Unlike TextToInteger, this accepts blanks on both sides and keeps the full 32-bit value. Bad or
// too large text gives 0, which the caller cannot tell from a real zero.
TEST(TextRoutinesTest, TextToNumber) {
  const std::pair<const char*, int32_t> cases[] = {
      {"42", 42},        {" 42 ", 42},
      {"-7", -7},        {"+3", 3},
      {"001", 1},        {"", 0},
      {"4x", 0},         {"x", 0},
      {"-", 0},          {"2147483647", 2147483647},
      {"2147483648", 0}, {"-2147483648", INT32_MIN},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(TextToNumber(text), value) << text;
}

}  // namespace
}  // namespace orv
