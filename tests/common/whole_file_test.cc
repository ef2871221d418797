// Files replaced whole: the new bytes or the old ones, whatever stops the replacement,
// with no temporary file left after a failure, and the replaced file's permissions kept.
#include "common/whole_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "common/data_records.h"
#include "tools/fixture/installation.h"
#include "tools/fixture/scratch_drive.h"
#include "tools/fixture/test_platform.h"

namespace orv {
namespace {

constexpr char kPath[] = "C:\\BBS\\HANGMGR.DAT";

// Counts the directory's entries, so that a temporary file left behind shows up whatever its name
// is.
size_t FilesIn(const std::string& host_dir) {
  size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(host_dir)) ++n;
  return n;
}

TEST(WholeFileTest, ReplacesOrCreatesAndKeepsPermissions) {
  fixture::ScratchDrive drive;
  drive.Write("BBS/HANGMGR.DAT", "old");
  ASSERT_EQ(chmod(drive.Host("BBS/HANGMGR.DAT").c_str(), 0640), 0);
  ASSERT_TRUE(ReplaceWholeFile(drive.platform(), kPath, "new bytes").ok());
  EXPECT_EQ(drive.Read("BBS/HANGMGR.DAT"), "new bytes");
  struct stat st;
  ASSERT_EQ(stat(drive.Host("BBS/HANGMGR.DAT").c_str(), &st), 0);
  // The mask drops the file type bits that stat returns along with the permissions.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  // A target that does not exist is created, and empty content is valid.
  ASSERT_TRUE(ReplaceWholeFile(drive.platform(), "C:\\BBS\\NEW.DAT", "").ok());
  EXPECT_EQ(drive.Read("BBS/NEW.DAT"), "");
  EXPECT_EQ(FilesIn(drive.Host("BBS")), 2u);
}

TEST(WholeFileTest, FailuresLeaveTheOldFileAndNoTemporaryOne) {
  fixture::ScratchDrive drive;
  drive.Write("BBS/HANGMGR.DAT", "old");
  fixture::TestPlatform platform(&drive.platform());
  // The error names the file being written, whichever that is, but the caller must see the path it
  // asked to replace.
  platform.fail_write = [](File& f) { return Status::Error(dos::kDiskFull, f.Name()); };
  Status s = ReplaceWholeFile(platform, kPath, "new");
  EXPECT_EQ(s.code(), dos::kDiskFull);
  EXPECT_EQ(s.path(), kPath);
  // Writes must succeed again, or the rename would never be reached.
  platform.fail_write = nullptr;
  platform.on_rename = [](const std::string&, const std::string& to) {
    return Status::Error(dos::kAccessDenied, to);
  };
  EXPECT_EQ(ReplaceWholeFile(platform, kPath, "new").code(), dos::kAccessDenied);
  EXPECT_EQ(drive.Read("BBS/HANGMGR.DAT"), "old");
  EXPECT_EQ(FilesIn(drive.Host("BBS")), 1u);
  // A read-only file is not replaced.
  platform.on_rename = nullptr;
  // On POSIX a rename needs write permission on the directory, not on the target, so a read-only
  // target has to be refused explicitly.
  ASSERT_EQ(chmod(drive.Host("BBS/HANGMGR.DAT").c_str(), 0444), 0);
  EXPECT_EQ(ReplaceWholeFile(platform, kPath, "new").code(), dos::kAccessDenied);
  EXPECT_EQ(drive.Read("BBS/HANGMGR.DAT"), "old");
  EXPECT_EQ(FilesIn(drive.Host("BBS")), 1u);
}

// The sort of HANGMGR.DAT stopped (the process ended) before each of its writes and
// before its rename, and after half of a write: the file holds the old records or the
// sorted ones.
TEST(WholeFileTest, SortStoppedAnywhereLeavesOldOrSorted) {
  const std::vector<fixture::Offender> offenders = {
      {"Old Timer", 1, 2}, {"Mary Jones", 2, 6}, {"Nasty Nick", 5, 9}};
  std::string old_bytes, sorted_bytes;
  {
    // One undisturbed run supplies the two allowed contents. They must differ, or the checks below
    // would prove nothing.
    fixture::ScratchDrive drive;
    fixture::WriteOffenders(drive.Host("BBS/HANGMGR.DAT"), offenders);
    old_bytes = drive.Read("BBS/HANGMGR.DAT");
    ASSERT_TRUE(SortOffenders(drive.platform(), kPath).ok());
    sorted_bytes = drive.Read("BBS/HANGMGR.DAT");
    ASSERT_NE(old_bytes, sorted_bytes);
  }
  // Stop 0 ends the process before the first write, stop 1 after half of it, and stop 2 lets the
  // writes pass and ends at the rename.
  for (int stop = 0; stop < 3; ++stop) {
    fixture::ScratchDrive drive;
    fixture::WriteOffenders(drive.Host("BBS/HANGMGR.DAT"), offenders);
    // The sort runs in a child so that it can really end midway. _exit runs no destructors, so
    // nothing in the process tidies up.
    const pid_t pid = fork();
    if (pid == 0) {
      fixture::TestPlatform platform(&drive.platform());
      platform.on_write = [stop](File& f, const void* b, uint32_t n) {
        if (stop == 1) (void)f.Write(b, n / 2);
        if (stop < 2) _exit(0);
      };
      platform.on_rename = [](const std::string&, const std::string&) -> Status { _exit(0); };
      (void)SortOffenders(platform, kPath);
      // Reached only if no hook ended the child; the status 1 then fails the check below.
      _exit(1);
    }
    int st = 0;
    ASSERT_EQ(waitpid(pid, &st, 0), pid);
    ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << "stop " << stop;
    // Every stop comes before the rename, so the old records must still be there.
    EXPECT_EQ(drive.Read("BBS/HANGMGR.DAT"), old_bytes) << "stop " << stop;
    fixture::TestPlatform platform(&drive.platform());
    // Whatever the stopped run left behind must not hinder the next sort.
    ASSERT_TRUE(SortOffenders(platform, kPath).ok());
    EXPECT_EQ(drive.Read("BBS/HANGMGR.DAT"), sorted_bytes) << "stop " << stop;
  }
}

}  // namespace
}  // namespace orv
