/*
 * Runs real host programs and checks the 16-bit result word, whose high byte tells how the run
 * ended and whose low byte carries the detail. A normal exit gives 0 and the exit code, so "exit
 * 3" is 0x0003.
 */
#include <gtest/gtest.h>

#include "platform/program_launch.h"
#include "tests/platform/scratch_dir.h"

namespace orv {
namespace {

using testing::EnvSetting;
using testing::ScratchDir;

TEST(LaunchTest, ResultWords) {
  ScratchDir tree;
  // This script is valid but has no execute bit, so it gives 0x0305. The next file has the bit but
  // no format the kernel can run, which gives 0x030B.
  tree.File("plain.sh", "#!/bin/sh\nexit 4\n", 0644);
  tree.File("noformat", "just text\n", 0755);
  tree.Dir("adir");
  EnvSetting env("ORVTEST_LAUNCH", "inherited");
  // SIGTERM is signal 15 and gives 0x020F, while SIGINT has a high byte of its own, 0x0102. In the
  // "a b" row the shell takes "sh" as $0, so $1 is the argument with its space intact.
  struct Case {
    std::string program;
    std::vector<std::string> args;
    uint16_t expected;
  } cases[] = {
      {"/bin/sh", {"-c", "exit 3"}, 0x0003},
      {"/bin/sh", {"-c", "exit 0"}, 0x0000},
      {"/bin/sh", {"-c", "[ \"$1\" = 'a b' ] && exit 7", "sh", "a b"}, 0x0007},
      {"/bin/sh", {"-c", "[ \"$ORVTEST_LAUNCH\" = inherited ] && exit 9"}, 0x0009},
      {"/bin/sh", {"-c", "kill -TERM $$"}, 0x020F},
      {"/bin/sh", {"-c", "kill -INT $$"}, 0x0102},
      {tree.Host("missing"), {}, 0x0200},
      {tree.Host("nodir/missing"), {}, 0x0200},
      {tree.Host("plain.sh"), {}, 0x0305},
      {tree.Host("adir"), {}, 0x0305},
      {tree.Host("noformat"), {}, 0x030B},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunHostProgram(c.program, c.args), c.expected)
        << c.program << " " << (c.args.empty() ? "" : c.args.back());
  }
}

}  // namespace
}  // namespace orv
