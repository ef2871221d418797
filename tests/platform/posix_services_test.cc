/*
 * Checks the platform's services other than file contents: directories and path mapping,
 * environment, program name, clock, pacing and the options read from the environment. Each test
 * builds its own platform from a PlatformOptions value. The working directory and the environment
 * belong to the whole process, so tests change them through WorkingDir and EnvSetting, which put
 * the old state back at the end of their scope.
 */
#include <gtest/gtest.h>
#include <limits.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/platform/scratch_dir.h"

namespace orv {
namespace {

using testing::EnvSetting;
using testing::OnDrives;
using testing::ScratchDir;
using testing::WorkingDir;

TEST(PosixServicesTest, CurrentDirectoryFullPathAndChangeDirectory) {
  ScratchDir tree;
  tree.Dir("Bbs/Node1");
  auto p = NewPosixPlatform(OnDrives("C=" + tree.path()));
  // Declared after tree, so the process leaves this directory before the tree is removed.
  WorkingDir cwd(tree.Host("Bbs"));
  std::string text;
  ASSERT_TRUE(p->CurrentDirectory(&text).ok());
  EXPECT_EQ(text, "C:\\BBS");
  // Neither X nor Y.CFG exists: the path is worked out from the text alone, starting at C:\BBS,
  // and upper-cased.
  ASSERT_TRUE(p->FullPath("..\\x\\y.cfg", &text).ok());
  EXPECT_EQ(text, "C:\\X\\Y.CFG");
  ASSERT_TRUE(p->FullPath("node1\\..\\Z", &text).ok());
  EXPECT_EQ(text, "C:\\BBS\\Z");
  // Mapping to the host goes the other way: the existing directory takes its spelling on disk,
  // Node1, and the missing file keeps the one given.
  ASSERT_TRUE(p->HostPath("NODE1\\new.log", &text).ok());
  EXPECT_EQ(text, tree.Host("Bbs/Node1/new.log"));

  ASSERT_TRUE(p->ChangeDirectory("node1").ok());
  ASSERT_TRUE(p->CurrentDirectory(&text).ok());
  EXPECT_EQ(text, "C:\\BBS\\NODE1");
  // The root keeps its backslash, while other directories are reported without one.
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
  // Drive C covers only c, so its sibling elsewhere has no DOS name.
  auto p = NewPosixPlatform(OnDrives("C=" + tree.Host("c")));
  WorkingDir cwd(tree.Host("elsewhere"));
  std::string text;
  Status s = p->CurrentDirectory(&text);
  EXPECT_EQ(s.code(), dos::kInvalidDrive);
  EXPECT_NE(s.path().find(tree.Host("elsewhere")), std::string::npos) << s.path();
  std::unique_ptr<File> f;
  s = p->Open("ORVANE.CFG", OpenMode::kReadOnly, &f);
  EXPECT_EQ(s.code(), dos::kInvalidDrive);
  // For a relative name the error adds the working directory, since that is what has no drive. A
  // path with its own drive letter is reported unchanged, and on a mapped drive it resolves even
  // from here.
  EXPECT_EQ(s.path().rfind("ORVANE.CFG (working directory " + tree.Host("elsewhere"), 0), 0u)
      << s.path();
  s = p->Open("Q:\\ORVANE.CFG", OpenMode::kReadOnly, &f);
  EXPECT_EQ(s.path(), "Q:\\ORVANE.CFG");
  EXPECT_TRUE(p->FullPath("C:\\ORVANE.CFG", &text).ok());
}

TEST(PosixServicesTest, EnvironmentNamesAreUpperCased) {
  EnvSetting set("ORVTEST_NAME", "Value As Is");
  EnvSetting unset("ORVTEST_UNSET", std::nullopt);
  auto p = NewPosixPlatform(PlatformOptions{});
  EXPECT_EQ(p->GetEnv("orvtest_name"), "Value As Is");
  EXPECT_EQ(p->GetEnv("ORVTEST_UNSET"), "");
}

TEST(PosixServicesTest, ProgramNameIsTheReverseMappedExecutable) {
  // On Linux this link leads to the running binary. With its directory mapped as D, the name is
  // just the root and the upper-cased file name, so the test depends on the binary being called
  // test_platform.
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
  EXPECT_EQ(NewPosixPlatform(OnDrives("D=" + exe.parent_path().string()))->ProgramName(),
            "D:\\TEST_PLATFORM.EXE");
  std::string name = NewPosixPlatform(OnDrives(""))->ProgramName();
  EXPECT_EQ(name.rfind("C:\\", 0), 0u) << name;
  EXPECT_NE(name.find("\\TESTS\\TEST_PLATFORM.EXE"), std::string::npos) << name;
}

TEST(PosixServicesTest, ClockStartsAtTheGivenStartAndRunsOn) {
  PlatformOptions options;
  // Two seconds before midnight on a leap day. The clock keeps running, so the seconds may already
  // be 59 and are only checked from below.
  options.clock_start = LocalClockStart("2024-02-29 23:59:58");
  ASSERT_TRUE(options.clock_start.has_value());
  LocalTime now = NewPosixPlatform(options)->Now();
  EXPECT_EQ(now.year, 2024);
  EXPECT_EQ(now.month, 2);
  EXPECT_EQ(now.day, 29);
  EXPECT_EQ(now.hour, 23);
  EXPECT_EQ(now.minute, 59);
  EXPECT_GE(now.second, 58);
  // Weekdays count from Sunday as 0; this day was a Thursday.
  EXPECT_EQ(now.weekday, 4);
  EXPECT_LT(now.hundredths, 100);
  EXPECT_GE(NewPosixPlatform(PlatformOptions{})->Now().year, 2024);
}

TEST(PosixServicesTest, PausesAreSkippedWithoutPacingDelaysNever) {
  for (bool pauses : {false, true}) {
    std::vector<uint32_t> slept;
    PlatformOptions options;
    options.pauses = pauses;
    // Records the time instead of waiting. It holds a reference to slept, which is therefore
    // declared before the platform that calls it.
    options.sleep = [&](uint32_t ms) { slept.push_back(ms); };
    auto p = NewPosixPlatform(options);
    p->Pause(1000);
    p->Delay(5);
    const std::vector<uint32_t> expected =
        pauses ? std::vector<uint32_t>{1000, 5} : std::vector<uint32_t>{5};
    EXPECT_EQ(slept, expected) << pauses;
  }
}

// The programs' settings: ORVN_DRIVES as it stands, ORVN_PAUSE=0 alone turns pacing
// off, and ORVN_CLOCK fixes the clock only when it is a whole date and time.
TEST(PosixServicesTest, OptionsFromTheEnvironment) {
  // An empty optional means that the variable is unset. Near misses count as well: "00" does not
  // turn pacing off, and a date without a time or with a trailing x leaves the clock unset. Drives
  // are passed on even when malformed.
  struct Case {
    std::optional<std::string> drives, pause, clock;
    std::string expected_drives;
    bool expected_pauses;
    std::optional<std::time_t> expected_clock;
  } cases[] = {
      {std::nullopt, std::nullopt, std::nullopt, "", true, std::nullopt},
      {"C=/srv/bbs;D=/x", "0", "2024-02-29 23:59:58", "C=/srv/bbs;D=/x", false,
       LocalClockStart("2024-02-29 23:59:58")},
      {"c:/wrong", "1", "tomorrow", "c:/wrong", true, std::nullopt},
      {"", "", "2024-02-29 23:59:58x", "", true, std::nullopt},
      {std::nullopt, "00", "2024-02-29", "", true, std::nullopt},
  };
  for (const Case& c : cases) {
    // These three end with each pass of the loop, so no case sees the settings of the one before.
    EnvSetting drives("ORVN_DRIVES", c.drives);
    EnvSetting pause("ORVN_PAUSE", c.pause);
    EnvSetting clock("ORVN_CLOCK", c.clock);
    const PlatformOptions options = PlatformOptionsFromEnvironment();
    const std::string label = c.drives.value_or("unset") + " / " + c.pause.value_or("unset") +
                              " / " + c.clock.value_or("unset");
    EXPECT_EQ(options.drives, c.expected_drives) << label;
    EXPECT_EQ(options.pauses, c.expected_pauses) << label;
    EXPECT_EQ(options.clock_start, c.expected_clock) << label;
    EXPECT_FALSE(options.sleep) << label;
  }
}

}  // namespace
}  // namespace orv
