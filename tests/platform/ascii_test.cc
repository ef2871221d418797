/*
 * Checks the character-case, comparison and splitting helpers against inputs with known results.
 * The helpers work on bytes and know only the letters A to Z in either case: CP437 letters pass
 * through unchanged and do not match their other case. Splitting takes a set of separator
 * characters and yields only the non-empty parts, in order.
 */
#include "platform/ascii.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orv {
namespace {

TEST(AsciiTest, OnlyAsciiLettersChangeCase) {
  // The characters just outside A to Z and a to z are listed, so a range off by one at either end
  // fails.
  const struct {
    char c;
    bool letter;
    char upper, lower;
  } cases[] = {
      {'a', true, 'A', 'a'},           {'z', true, 'Z', 'z'},           {'A', true, 'A', 'a'},
      {'Q', true, 'Q', 'q'},           {'Z', true, 'Z', 'z'},           {'[', false, '[', '['},
      {'@', false, '@', '@'},          {'`', false, '`', '`'},          {'{', false, '{', '{'},
      {'5', false, '5', '5'},          {'\x81', false, '\x81', '\x81'},  // CP437 u-umlaut
      {'\x9A', false, '\x9A', '\x9A'},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsLetter(c.c), c.letter) << int(c.c);
    EXPECT_EQ(UpperCaseChar(c.c), c.upper) << int(c.c);
    EXPECT_EQ(LowerCaseChar(c.c), c.lower) << int(c.c);
  }
}

TEST(AsciiTest, SameIgnoringCase) {
  EXPECT_TRUE(SameIgnoringCase("Users.Bbs", "USERS.BBS"));
  EXPECT_TRUE(SameIgnoringCase("", ""));
  EXPECT_FALSE(SameIgnoringCase("USERS.BBS", "USERS.BB"));
  EXPECT_FALSE(SameIgnoringCase("\x81", "\x9A"));  // CP437 letters stay apart
}

TEST(AsciiTest, SplitAtDropsEmptyRuns) {
  const struct {
    const char* text;
    const char* separators;
    std::vector<std::string> parts;
  } cases[] = {
      {"", ":", {}},
      {":::", ":", {}},
      {"/usr/bin::/bin:", ":", {"/usr/bin", "/bin"}},
      {" -a\t B  c ", " \t", {"-a", "B", "c"}},
      {"C:\\RA/MSG", "\\/", {"C:", "RA", "MSG"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> got;
    for (std::string_view p : SplitAt(c.text, c.separators)) got.emplace_back(p);
    EXPECT_EQ(got, c.parts) << c.text;
  }
}

}  // namespace
}  // namespace orv
