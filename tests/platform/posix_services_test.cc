/*
 * Checks the platform built by NewPosixPlatform against real process state: environment variables,
 * the working directory and the executable's own path. Each test puts its settings in place before
 * it builds the platform, then compares DOS-style results with the host side. The scoped helpers
 * undo themselves in reverse order, so the working directory leaves the scratch tree before that
 * tree is deleted.
 */
#include <gtest/gtest.h>
#include <limits.h>
#include <unistd.h>

#include <filesystem>

#include "platform/posix_platform.h"
#include "tests/platform/scratch_dir.h"

namespace orv {
namespace {

using testing::EnvSetting;
using testing::ScratchDir;
using testing::WorkingDir;

TEST(PosixServicesTest, CurrentDirectoryFullPathAndChangeDirectory) {
  ScratchDir tree;
  tree.Dir("Bbs/Node1");
  EnvSetting drives("ORVN_DRIVES", "C=" + tree.path());
  auto p = NewPosixPlatform();
  WorkingDir cwd(tree.Host("Bbs"));
  std::string text;
  ASSERT_TRUE(p->CurrentDirectory(&text).ok());
  EXPECT_EQ(text, "C:\\BBS");
  // From C:\BBS the leading .. drops BBS. Neither X nor Y.CFG exists in the tree, so resolving a
  // path must not depend on its presence.
  ASSERT_TRUE(p->FullPath("..\\x\\y.cfg", &text).ok());
  EXPECT_EQ(text, "C:\\X\\Y.CFG");
  ASSERT_TRUE(p->FullPath("node1\\..\\Z", &text).ok());
  EXPECT_EQ(text, "C:\\BBS\\Z");
  // NODE1 matches the existing Node1 and takes its spelling on disk, while new.log does not exist
  // and keeps the case it was given.
  ASSERT_TRUE(p->HostPath("NODE1\\new.log", &text).ok());
  EXPECT_EQ(text, tree.Host("Bbs/Node1/new.log"));

  ASSERT_TRUE(p->ChangeDirectory("node1").ok());
  ASSERT_TRUE(p->CurrentDirectory(&text).ok());
  EXPECT_EQ(text, "C:\\BBS\\NODE1");
  ASSERT_TRUE(p->ChangeDirectory("C:\\").ok());
  ASSERT_TRUE(p->CurrentDirectory(&text).ok());
  EXPECT_EQ(text, "C:\\");
  EXPECT_EQ(p->ChangeDirectory("C:\\NOPE").code(), dos::kPathNotFound);
  EXPECT_EQ(p->ChangeDirectory("Q:\\").code(), dos::kInvalidDrive);
}

TEST(PosixServicesTest, WorkingDirectoryOffEveryDriveIsReportedNotGuessed) {
  ScratchDir tree;
  tree.Dir("c");
  tree.Dir("elsewhere");
  EnvSetting drives("ORVN_DRIVES", "C=" + tree.Host("c"));
  auto p = NewPosixPlatform();
  WorkingDir cwd(tree.Host("elsewhere"));
  std::string text;
  Status s = p->CurrentDirectory(&text);
  EXPECT_EQ(s.code(), dos::kInvalidDrive);
  EXPECT_NE(s.path().find(tree.Host("elsewhere")), std::string::npos) << s.path();
  std::unique_ptr<File> f;
  s = p->Open("ORVANE.CFG", OpenMode::kReadOnly, &f);
  EXPECT_EQ(s.code(), dos::kInvalidDrive);
  // A search limited to position 0 is a prefix test. A relative name is reported together with the
  // working directory that could not be mapped; the name with a drive below is reported alone.
  EXPECT_EQ(s.path().rfind("ORVANE.CFG (working directory " + tree.Host("elsewhere"), 0), 0u)
      << s.path();
  s = p->Open("Q:\\ORVANE.CFG", OpenMode::kReadOnly, &f);
  EXPECT_EQ(s.path(), "Q:\\ORVANE.CFG");
  EXPECT_TRUE(p->FullPath("C:\\ORVANE.CFG", &text).ok());
}

TEST(PosixServicesTest, EnvironmentNamesAreUpperCased) {
  EnvSetting set("ORVTEST_NAME", "Value As Is");
  EnvSetting unset("ORVTEST_UNSET", std::nullopt);
  auto p = NewPosixPlatform();
  EXPECT_EQ(p->GetEnv("orvtest_name"), "Value As Is");
  EXPECT_EQ(p->GetEnv("ORVTEST_UNSET"), "");
}

TEST(PosixServicesTest, ProgramNameIsTheReverseMappedExecutable) {
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
  EnvSetting drives("ORVN_DRIVES", "D=" + exe.parent_path().string());
  EXPECT_EQ(NewPosixPlatform()->ProgramName(), "D:\\TEST_PLATFORM.EXE");
  // Both settings stay alive: this one puts back the D= value first, then the earlier one restores
  // what was there before the test.
  EnvSetting c_only("ORVN_DRIVES", std::nullopt);
  std::string name = NewPosixPlatform()->ProgramName();
  EXPECT_EQ(name.rfind("C:\\", 0), 0u) << name;
  EXPECT_NE(name.find("\\TESTS\\TEST_PLATFORM.EXE"), std::string::npos) << name;
}

TEST(PosixServicesTest, ClockStartsAtOrvnClockAndRunsOn) {
  EnvSetting clock("ORVN_CLOCK", "2024-02-29 23:59:58");
  LocalTime now = NewPosixPlatform()->Now();
  EXPECT_EQ(now.year, 2024);
  EXPECT_EQ(now.month, 2);
  EXPECT_EQ(now.day, 29);
  EXPECT_EQ(now.hour, 23);
  EXPECT_EQ(now.minute, 59);
  EXPECT_GE(now.second, 58);
  // 29 February 2024 was a Thursday, which is 4 when Sunday counts as 0.
  EXPECT_EQ(now.weekday, 4);
  EXPECT_LT(now.hundredths, 100);
  EnvSetting bad("ORVN_CLOCK", "tomorrow");
  EXPECT_GE(NewPosixPlatform()->Now().year, 2024);
}

TEST(PosixServicesTest, PausesAreSkippedWithOrvnPauseZeroDelaysNever) {
  struct Case {
    std::optional<std::string> orvn_pause;
    std::vector<uint32_t> expected;
  } cases[] = {
      {"0", {5}},
      {std::nullopt, {1000, 5}},
      {"1", {1000, 5}},
  };
  for (const Case& c : cases) {
    EnvSetting pause("ORVN_PAUSE", c.orvn_pause);
    std::vector<uint32_t> slept;
    // The sleeper records milliseconds instead of waiting. With "0" the Pause of 1000 is missing
    // from the list, but the Delay of 5 remains.
    auto p = NewPosixPlatformWithSleeper([&](uint32_t ms) { slept.push_back(ms); });
    p->Pause(1000);
    p->Delay(5);
    EXPECT_EQ(slept, c.expected) << c.orvn_pause.value_or("unset");
  }
}

}  // namespace
}  // namespace orv
