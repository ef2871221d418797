// What a sysop installs: the manual pages render without groff warnings, and the
// install rule puts the programs and pages under DESTDIR + PREFIX.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/e2e/e2e_support.h"
#include "tools/fixture/temp_dir.h"

namespace orv::e2e {
namespace {

namespace fs = std::filesystem;

const char* const kPages[] = {"orvane.1", "orvsetup.1", "orvmsg.1"};

TEST(ReleaseTest, ManualPagesRenderWithoutWarnings) {
  if (RunProgram("/usr/bin/groff", {"--version"}, {}, "/").exit_code != 0) {
    GTEST_SKIP() << "groff is not installed";
  }
  for (const char* page : kPages) {
    SCOPED_TRACE(page);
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

}  // namespace
}  // namespace orv::e2e
