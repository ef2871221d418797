// What a sysop installs: the manual pages render without groff warnings, the install
// rule puts the programs and pages under DESTDIR + PREFIX, and the Debian package's
// units run the programs as the README says.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tests/e2e/e2e_support.h"
#include "tools/fixture/temp_dir.h"

namespace orv::e2e {
namespace {

namespace fs = std::filesystem;

// Shared by two tests: each page is rendered from doc/ and looked for under man1 after the
// install, so a name added here has to be in both places.
const char* const kPages[] = {"orvane.1", "orvsetup.1", "orvmsg.1"};

TEST(ReleaseTest, ManualPagesRenderWithoutWarnings) {
  // A trial run decides whether to skip, so a groff that is there but does not work skips the test
  // too.
  if (RunProgram("/usr/bin/groff", {"--version"}, {}, "/").exit_code != 0) {
    GTEST_SKIP() << "groff is not installed";
  }
  for (const char* page : kPages) {
    SCOPED_TRACE(page);
    // -ww turns on all warnings and -z drops the formatted output, which leaves standard error as
    // the result. It has to be empty because a warning alone does not make the exit code nonzero.
    ProgramResult r =
        RunProgram("/usr/bin/groff", {"-ww", "-z", "-man", "-Tutf8", std::string("doc/") + page},
                   {"PATH=/usr/bin:/bin"}, ORV_SOURCE_DIR);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.err, "");
  }
}

TEST(ReleaseTest, InstallHonoursDestdirAndPrefix) {
  fixture::TempDir dir;
  const std::string cmake =
      fs::exists("/usr/bin/cmake") ? "/usr/bin/cmake" : "/usr/local/bin/cmake";
  // DESTDIR is put before the prefix, so /opt/bbs ends up as <dir>/stage/opt/bbs and the real /opt
  // is not written. The programs must already be built, as --install only copies.
  ProgramResult r =
      RunProgram(cmake, {"--install", ORV_BUILD_DIR, "--prefix", "/opt/bbs"},
                 {"PATH=/usr/bin:/bin", "DESTDIR=" + dir.path() + "/stage"}, dir.path());
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  const std::string root = dir.path() + "/stage/opt/bbs";
  for (const char* program : {"orvane", "orvsetup", "orvmsg"}) {
    fs::path p = root + "/bin/" + program;
    EXPECT_TRUE(fs::exists(p)) << p;
    EXPECT_NE(fs::status(p).permissions() & fs::perms::owner_exec, fs::perms::none) << p;
  }
  for (const char* page : kPages) {
    EXPECT_TRUE(fs::exists(root + "/share/man/man1/" + page)) << page;
  }
}

std::vector<std::string> UnitLines(const std::string& name) {
  return SplitLines(fixture::ReadHostFile(std::string(ORV_SOURCE_DIR) + "/debian/" + name));
}

// Compares whole lines, so a setting that is commented out or has something added does not count.
bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(ReleaseTest, PackageUnitsRunTheProgramsHardenedAndOnTime) {
  const struct {
    const char* file;
    std::vector<std::string> lines;
  } cases[] = {
      {"orvane.service",
       {"Type=oneshot", "EnvironmentFile=/etc/default/orvane", "ExecStart=/usr/bin/orvane",
        "NoNewPrivileges=yes", "PrivateTmp=yes", "ProtectSystem=full", "ProtectHome=yes"}},
      {"orvane.timer", {"OnCalendar=*-*-* 04:30:00", "Persistent=true"}},
      {"orvane.orvane-bulletins.timer", {"OnCalendar=*:0/10"}},
      {"orvane.default", {"ORVN_DRIVES='C=/srv/bbs/c'", "ORVN='C:\\BBS'", "ORVN_PAUSE=0"}},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> lines = UnitLines(c.file);
    // Order is free and further lines are allowed; just the listed ones must be there.
    for (const std::string& line : c.lines) EXPECT_TRUE(Has(lines, line)) << c.file << ": " << line;
  }
  // The bulletin service is the maintenance service but for what it is and runs.
  std::vector<std::string> maintenance = UnitLines("orvane.service");
  std::vector<std::string> bulletins = UnitLines("orvane.orvane-bulletins.service");
  // The loop below indexes both files by the same number, so it must not start with unequal
  // lengths.
  ASSERT_EQ(bulletins.size(), maintenance.size());
  for (size_t i = 0; i < maintenance.size(); ++i) {
    // rfind from position 0 matches only at the start of the line.
    if (maintenance[i].rfind("Description=", 0) == 0) continue;
    // "ExecStart=/usr/bin/orvane" becomes "ExecStart=/usr/bin/orvane /C /I"; other lines must be
    // equal, in the same order.
    const std::string expected =
        maintenance[i] == "ExecStart=/usr/bin/orvane" ? maintenance[i] + " /C /I" : maintenance[i];
    EXPECT_EQ(bulletins[i], expected);
  }
}

}  // namespace
}  // namespace orv::e2e
