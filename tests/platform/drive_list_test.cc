/*
 * Checks DriveListProblem, which returns an empty string for a usable drive list and a refusal
 * text for a bad one. The lists name real directories in a ScratchDir, because an entry whose host
 * path is missing or is a plain file is refused too.
 */
#include "platform/drive_list.h"

#include <gtest/gtest.h>

#include "tests/platform/scratch_dir.h"

namespace orv {
namespace {

using testing::ScratchDir;

TEST(DriveListTest, SoundListsPass) {
  ScratchDir tree;
  tree.Dir("c");
  tree.Dir("d");
  const std::string c = tree.Host("c"), d = tree.Host("d");
  // A lower-case letter, a trailing slash, a closing semicolon and the empty entry in ";;" are
  // accepted, as is a list with no entries.
  for (const std::string& list :
       {std::string(), "C=" + c, "c=" + c + "/;D=" + d + ";", "D=" + d + ";;C=" + c}) {
    EXPECT_EQ(DriveListProblem(list), "") << list;
  }
}

TEST(DriveListTest, RefusalQuotesTheListNamesTheFaultAndShowsTheForm) {
  ScratchDir tree;
  tree.Dir("c");
  tree.File("file");
  const std::string c = tree.Host("c");
  struct Case {
    std::string list, fault;
  };
  const Case cases[] = {
      {"C:" + c, "entry \"C:" + c + "\" is not LETTER=/host/dir"},
      {"C=relative/dir", "entry \"C=relative/dir\" is not LETTER=/host/dir"},
      {"CC=" + c, "is not LETTER=/host/dir"},
      {"C=", "entry \"C=\" is not LETTER=/host/dir"},
      {"C=" + c + ",D=/b", "holds a \",\" where \";\" separates"},
      {"C=" + c + ";c=/", "drive C: is mapped twice"},
      {"C=" + c + "/missing", c + "/missing is no directory"},
      {"C=" + tree.Host("file"), tree.Host("file") + " is no directory"},
  };
  for (const Case& k : cases) {
    const std::string problem = DriveListProblem(k.list);
    // rfind with start 0 can match only at the front, so 0 means the problem begins with this
    // text.
    EXPECT_EQ(problem.rfind("ORVN_DRIVES='" + k.list + "' is refused: ", 0), 0u) << problem;
    EXPECT_NE(problem.find(k.fault), std::string::npos) << problem;
    EXPECT_NE(problem.find(kDriveListForm), std::string::npos) << problem;
    EXPECT_EQ(problem.find('\n'), std::string::npos) << problem;
  }
}

}  // namespace
}  // namespace orv
