/*
 * Checks how a TerminalPage turns a stream of ANSI terminal bytes into rows of character cells.
 * Most tests write one string to a fresh page and compare the glyphs or the colour attribute of
 * the resulting cells. The rest split a sequence over several writes, erase part of a line, or
 * push the cursor far past the end of the page.
 */
#include "maint/terminal_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orv {
namespace {

const std::string kEsc = "\x1B[";

// The page's rows as CP437 text (cells as written, blanks kept).
std::vector<std::string> Rows(const TerminalPage& page) {
  std::vector<std::string> rows;
  for (const auto& row : page.rows()) {
    std::string r;
    for (const PageCell& c : row) r.push_back(static_cast<char>(c.glyph));
    rows.push_back(r);
  }
  return rows;
}

// Three kinds of limit are covered. A final CR LF adds no empty row. The wrap waits for the 81st
// character, so 80 characters and CR LF make one row. Erasing from column 3 fills the remaining 78
// cells with blanks. String literals are split after \x07 and \x1A because the letter that follows
// would be read as another hex digit.
TEST(TerminalPageTest, TextAndCursorMovement) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> rows;
  } cases[] = {
      {"lines ended CR LF", "ab\r\ncd\r\n", {"ab", "cd"}},
      {"LF alone starts a line too", "ab\ncd", {"ab", "cd"}},
      {"cursor forward", "ab" + kEsc + "5Ccd", {"ab     cd"}},
      {"cursor back overwrites", "abcdef" + kEsc + "3DXY", {"abcXYf"}},
      {"column", "ab" + kEsc + "10GX", {"ab       X"}},
      {"forward stops at the last column", kEsc + "200CX", {std::string(79, ' ') + "X"}},
      {"up and down", "a\r\nb" + kEsc + "AX" + kEsc + "BY", {"aX", "b Y"}},
      {"position", "abc" + kEsc + "2;4HX" + kEsc + "HY", {"Ybc", "   X"}},
      {"save and restore", "ab" + kEsc + "s\r\ncd" + kEsc + "uX", {"abX", "cd"}},
      {"erase to the end of the line",
       "abcdef\r" + kEsc + "2C" + kEsc + "K",
       {"ab" + std::string(78, ' ')}},
      {"a cleared screen starts the page again", "old\r\n" + kEsc + "2Jnew", {"new"}},
      {"form feed clears too", "old\r\n\x0Cnew", {"new"}},
      {"80 columns then CR LF: one row",
       std::string(80, 'x') + "\r\ny",
       {std::string(80, 'x'), "y"}},
      {"the 81st column wraps", std::string(81, 'x'), {std::string(80, 'x'), "x"}},
      {"tab", "a\tb", {"a       b"}},
      {"backspace", "ab\bX", {"aX"}},
      {"bell shows nothing",
       "a\x07"
       "b",
       {"ab"}},
      {"Ctrl-Z ends the page",
       "ab\x1A"
       "cd\r\nef",
       {"ab"}},
      {"a lone Esc is a glyph", "\x1Bx", {"\x1Bx"}},
      {"control bytes are glyphs",
       std::string("\x01\x02\x00\x7F", 4),
       {std::string("\x01\x02\x00\x7F", 4)}},
      {"private and unknown sequences show nothing", kEsc + "?7h" + kEsc + "1;2zok", {"ok"}},
      {"a sequence broken off by a control byte", kEsc + "1\r\nab", {"", "ab"}},
  };
  for (const Case& c : cases) {
    TerminalPage page;
    page.Write(c.bytes);
    EXPECT_EQ(Rows(page), c.rows) << c.what;
  }
}

// The cuts fall after Esc and inside the number 33, so the parser must keep its half-read
// parameter between writes. The whole is 1;33, bright yellow on black: 0x0E.
TEST(TerminalPageTest, ASequenceSplitOverTwoWrites) {
  TerminalPage page;
  page.Write("a\x1B");
  page.Write("[1;3");
  page.Write("3mb");
  ASSERT_EQ(page.rows().size(), 1u);
  EXPECT_EQ(page.rows()[0][1], (PageCell{'b', 0x0E}));
}

// ANSI and DOS number red and blue the other way round: 31 gives 0x04 and 34 gives 0x01. In
// 1;5;32;45, bold green is 0xA and blinking magenta background 0xD, hence 0xDA. Reverse drops the
// bold: 1;31;7 gives 0x40.
TEST(TerminalPageTest, ColoursAsOnTheDosScreen) {
  struct Case {
    std::string sgr;
    uint8_t attr;
  } cases[] = {
      {"", 0x07},          {"0", 0x07},     {"1", 0x0F},      {"1;34", 0x09},  {"31", 0x04},
      {"33;1", 0x0E},      {"36", 0x03},    {"44", 0x17},     {"41;37", 0x47}, {"5", 0x87},
      {"1;5;32;45", 0xDA}, {"7", 0x70},     {"1;31;7", 0x40}, {"1;22", 0x07},  {"5;25", 0x07},
      {"34;39", 0x07},     {"44;49", 0x07}, {"1;33;0", 0x07},
  };
  for (const Case& c : cases) {
    TerminalPage page;
    page.Write(kEsc + c.sgr + "mX");
    EXPECT_EQ(page.rows()[0][0].attr, c.attr) << c.sgr;
  }
}

TEST(TerminalPageTest, ErasedCellsKeepTheBackground) {
  TerminalPage page;
  page.Write(kEsc + "1;33;44m" + kEsc + "K");
  ASSERT_EQ(page.rows()[0].size(), 80u);
  // The colours set are 0x1E, but an erased cell takes only the background, 0x10.
  EXPECT_EQ(page.rows()[0][79], (PageCell{' ', 0x10}));
}

TEST(TerminalPageTest, MovesFarDownKeepTheRowsBounded) {
  TerminalPage page;
  // Unbounded, these moves would ask for nearly three million rows.
  for (int i = 0; i < 30; ++i) page.Write(kEsc + "99999Bx");
  EXPECT_LE(page.rows().size(), static_cast<size_t>(TerminalPage::kMaxRows));
}

}  // namespace
}  // namespace orv
