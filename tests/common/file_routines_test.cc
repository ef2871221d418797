/*
 * Tests lookups of environment variables, files and directories against a scratch drive. Files are
 * made under host names, in mixed case too, and then sought by DOS path.
 */
#include "common/file_routines.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include "tools/fixture/scratch_drive.h"

namespace orv {
namespace {

TEST(GetEnvVarTest, NameIsUpperCasedAndCut) {
  fixture::ScratchDrive drive;
  setenv("ORVN", "C:\\BBS", 1);
  EXPECT_EQ(GetEnvVar(drive.platform(), "orvn"), "C:\\BBS");
  EXPECT_EQ(GetEnvVar(drive.platform(), "ORVN"), "C:\\BBS");
  // Names are cut to 31 characters before the lookup, so the 34-character name below finds this
  // variable.
  const std::string long_name(31, 'Q');
  setenv(long_name.c_str(), "found", 1);
  EXPECT_EQ(GetEnvVar(drive.platform(), long_name + "XYZ"), "found");
  unsetenv(long_name.c_str());
  unsetenv("ORVN");
  EXPECT_EQ(GetEnvVar(drive.platform(), "orvn"), "");
}

TEST(FilePresentTest, OrdinaryFilesAndWildcards) {
  fixture::ScratchDrive drive;
  drive.Write("FD/INBOUND.HIS", "x");
  drive.Write("FD/ReadOnly.Txt", "x");
  chmod(drive.Host("FD/ReadOnly.Txt").c_str(), 0444);
  fixture::MakeHostDirs(drive.Host("FD/SUBDIR"));
  Platform& p = drive.platform();
  // A directory is no match, either by name or by wildcard, while a read-only file is, and letter
  // case is ignored.
  struct Case {
    const char* path;
    bool present;
  } cases[] = {
      {"C:\\FD\\INBOUND.*", true},    {"C:\\FD\\inbound.his", true}, {"C:\\FD\\INBOUND.BBS", false},
      {"C:\\FD\\READONLY.TXT", true}, {"C:\\FD\\SUBDIR", false},     {"C:\\FD\\SUB*.*", false},
      {"C:\\NOWHERE\\X.DAT", false},  {"C:\\FD\\*.*", true},
  };
  for (const Case& c : cases) EXPECT_EQ(FilePresent(p, c.path), c.present) << c.path;
}

TEST(DirectoryExistsTest, Cases) {
  fixture::ScratchDrive drive;
  fixture::MakeHostDirs(drive.Host("RA/TXT"));
  drive.Write("RA/CONFIG.RA", "x");
  Platform& p = drive.platform();
  // A trailing backslash makes no difference. The bare root and the empty path give false, and an
  // existing plain file gives true.
  struct Case {
    const char* path;
    bool exists;
  } cases[] = {
      {"C:\\", false},
      {"C:\\RA", true},
      {"C:\\RA\\", true},
      {"c:\\ra\\txt\\", true},
      {"C:\\RA\\CONFIG.RA", true},
      {"C:\\RA\\NONE\\", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(DirectoryExists(p, c.path), c.exists) << c.path;
}

}  // namespace
}  // namespace orv
