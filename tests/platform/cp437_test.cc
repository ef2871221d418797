/*
 * Checks the table between CP437 bytes and Unicode in both directions and the UTF-8 conversion of
 * whole strings. Control bytes count as drawable glyphs, and in the reverse direction 0 means that
 * a character has no CP437 form.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/screen.h"

namespace orv {
namespace {

TEST(Cp437Test, EveryGlyphFromBlankUpRoundTrips) {
  // The counter is an int because a uint8_t could never pass 0xFF and the loop would not end.
  // Bytes below 0x20 stay out because 0x00 also shows as a blank, and a blank comes back as 0x20.
  for (int b = 0x20; b <= 0xFF; ++b) {
    const char32_t glyph = Cp437ToUnicode(static_cast<uint8_t>(b));
    EXPECT_EQ(UnicodeToCp437(glyph), b) << std::hex << b;
  }
}

TEST(Cp437Test, ControlBytesHaveVisibleGlyphs) {
  EXPECT_EQ(Cp437ToUnicode(0x1B), U'←');
  EXPECT_EQ(Cp437ToUnicode(0x07), U'•');
  EXPECT_EQ(Cp437ToUnicode(0x00), U' ');
  // A result of 0x80 or more proves that no control byte passes through as an ASCII character.
  for (int b = 1; b < 0x20; ++b) EXPECT_GE(Cp437ToUnicode(static_cast<uint8_t>(b)), 0x80u) << b;
  EXPECT_EQ(Cp437ToUnicode(0x7F), U'⌂');
}

TEST(Cp437Test, Utf8Output) {
  const struct {
    std::string cp437;
    std::string utf8;
  } cases[] = {
      {"Done 1.00", "Done 1.00"},
      {"\xFA\xF9\xFE", "\u00B7\u2219\u25A0"},  // · ∙ ■
      {"\x1B[0m\x07", "\u2190[0m\u2022"},      // ← [0m •
      {"\xC9\xCD\xBB", "\u2554\u2550\u2557"},  // ╔═╗
      {"\x80\xE1\xFF", "\u00C7\u00DF\u00A0"},  // Ç ß nbsp
  };
  for (const auto& c : cases) EXPECT_EQ(Cp437ToUtf8(c.cp437), c.utf8) << c.cp437;
}

TEST(Cp437Test, CharactersWithoutAGlyphGiveZero) {
  EXPECT_EQ(UnicodeToCp437(U'€'), 0);
  EXPECT_EQ(UnicodeToCp437(U'中'), 0);
  EXPECT_EQ(UnicodeToCp437(U'β'), 0xE1);  // the usual look-alike
}

}  // namespace
}  // namespace orv
