/*
 * Checks the two ways to a home directory, from a variable's value and from the program's path, as
 * tables of input and result.
 */
#include "maint/start_up.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

// A value without a drive stays relative: "bbs" gains only capitals and the backslash.
TEST(StartUpTest, HomeDirFromTheVariableIsUpperCasedWithOneBackslash) {
  const std::pair<const char*, const char*> cases[] = {
      {"d:\\bbs", "D:\\BBS\\"},
      {"D:\\BBS\\", "D:\\BBS\\"},
      {"c:\\Orvane\\home", "C:\\ORVANE\\HOME\\"},
      {"bbs", "BBS\\"},
  };
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(HomeDirFromVariable(value), expected) << value;
  }
}

// The program name is found in either case, and the text before it is returned in capitals;
// without a match the result is a single backslash.
TEST(StartUpTest, ProgramDirectoryIsTheTextBeforeTheProgramName) {
  const std::pair<const char*, const char*> cases[] = {
      {"D:\\BBS\\ORVANE.EXE", "D:\\BBS\\"},
      {"c:\\bbs\\orvane.exe", "C:\\BBS\\"},
      {"C:\\ORVANE.EXE", "C:\\"},
      {"C:\\OPT\\BBS\\ORVN.EXE", "\\"},  // another name: the root of the current drive
      {"", "\\"},
      {"C:\\ORVANE.EXE\\ORVANE.EXE", "C:\\"},  // the first occurrence counts
  };
  for (const auto& [name, expected] : cases) {
    EXPECT_EQ(ProgramDirectory(name), expected) << name;
  }
}

}  // namespace
}  // namespace orv
