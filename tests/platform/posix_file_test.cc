/*
 * Runs the file, directory and locking calls of the POSIX platform against a real directory tree
 * and checks both the returned DOS error codes and the bytes left on the host. The fixture builds
 * a fresh tree for each test and maps it as drive C, so a DOS path given to the platform and a
 * host path given to the tree reach the same file. Where a test needs a second process, it forks:
 * InChild brings back a result as an exit code, and LockHolder keeps a lock in place while the
 * parent tries its own.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "platform/platform.h"
#include "tests/platform/scratch_dir.h"

namespace orv {
namespace {

using testing::ScratchDir;
using testing::WorkingDir;

class PosixFileTest : public ::testing::Test {
 protected:
  // The host name is in mixed case while the tests ask for USERS.BBS or bbs, so nearly every test
  // also depends on names being matched without regard to case. The ten digits make each byte
  // equal to its offset.
  PosixFileTest() {
    tree_.File("BBS/Users.Bbs", "0123456789");
    tree_.Dir("BBS/NODE1");
    platform_ = NewPosixPlatform(testing::OnDrives("C=" + tree_.path()));
  }

  // ASSERT_ macros work only in functions returning void, so a failed open is recorded here and
  // the test carries on with whatever Open left in f.
  std::unique_ptr<File> OpenOk(const std::string& path, OpenMode mode = OpenMode::kReadWrite) {
    std::unique_ptr<File> f;
    Status s = platform_->Open(path, mode, &f);
    EXPECT_TRUE(s.ok()) << s.ToString();
    return f;
  }

  // Declared before platform_ because members are destroyed in reverse order: the platform goes
  // first, then the tree is removed from disk.
  ScratchDir tree_;
  std::unique_ptr<Platform> platform_;
};

TEST_F(PosixFileTest, ReadsWritesSeeksAndTruncates) {
  auto f = OpenOk("C:\\bbs\\USERS.BBS");
  char buf[16] = {};
  uint32_t got = 0;
  // Offset 6 of a ten-byte file leaves four bytes, so a request for 16 gives 4, and the next read
  // gives 0 and still succeeds.
  ASSERT_TRUE(f->Seek(6).ok());
  ASSERT_TRUE(f->Read(buf, sizeof buf, &got).ok());
  EXPECT_EQ(std::string(buf, got), "6789");  // short at the end, no error
  ASSERT_TRUE(f->Read(buf, sizeof buf, &got).ok());
  EXPECT_EQ(got, 0u);
  ASSERT_TRUE(f->Seek(2).ok());
  ASSERT_TRUE(f->Write("ab", 2).ok());
  EXPECT_EQ(f->Tell(), 4u);
  // Truncate cuts at the current position: Seek(2) plus two written bytes is 4, which leaves
  // "01ab".
  ASSERT_TRUE(f->Truncate().ok());
  uint32_t size = 0;
  ASSERT_TRUE(f->Size(&size).ok());
  EXPECT_EQ(size, 4u);
  ASSERT_TRUE(f->Flush().ok());
  EXPECT_EQ(f->Name(), "C:\\bbs\\USERS.BBS");
  ASSERT_TRUE(f->Close().ok());
  // Closing twice is allowed, while reading after the close is an error.
  EXPECT_TRUE(f->Close().ok());
  EXPECT_EQ(f->Read(buf, 1, &got).code(), dos::kInvalidHandle);
  EXPECT_EQ(tree_.Contents("BBS/Users.Bbs"), "01ab");
}

TEST_F(PosixFileTest, OpenAndDeleteErrorsCarryTheDosPath) {
  // The third case uses a file as if it were a directory, which counts as a missing path, not a
  // missing file. The fourth names a real directory, which neither Open nor Delete accepts.
  struct Case {
    const char* path;
    uint16_t open_code;
    uint16_t delete_code;
  } cases[] = {
      {"C:\\BBS\\MISSING.DAT", dos::kFileNotFound, dos::kFileNotFound},
      {"C:\\NODIR\\USERS.BBS", dos::kPathNotFound, dos::kPathNotFound},
      {"C:\\BBS\\USERS.BBS\\X", dos::kPathNotFound, dos::kPathNotFound},
      {"C:\\BBS\\NODE1", dos::kAccessDenied, dos::kAccessDenied},
      {"Q:\\USERS.BBS", dos::kInvalidDrive, dos::kInvalidDrive},
  };
  for (const Case& c : cases) {
    std::unique_ptr<File> f;
    Status s = platform_->Open(c.path, OpenMode::kReadOnly, &f);
    EXPECT_EQ(s.code(), c.open_code) << c.path;
    EXPECT_EQ(s.path(), c.path);
    EXPECT_EQ(platform_->Delete(c.path).code(), c.delete_code) << c.path;
  }
  EXPECT_TRUE(platform_->Delete("C:\\BBS\\USERS.BBS").ok());
  EXPECT_EQ(platform_->Delete("C:\\BBS\\USERS.BBS").code(), dos::kFileNotFound);
}

TEST_F(PosixFileTest, ReadOnlyHandlesAndFilesAreNotWritten) {
  auto f = OpenOk("C:\\BBS\\USERS.BBS", OpenMode::kReadOnly);
  EXPECT_EQ(f->Write("x", 1).code(), dos::kAccessDenied);
  EXPECT_EQ(f->Truncate().code(), dos::kAccessDenied);
  EXPECT_EQ(tree_.Contents("BBS/Users.Bbs"), "0123456789");

  // Mode 0444 takes away write permission. On POSIX, unlink looks at the directory's permissions
  // and not the file's, so the refusal to delete expected below has to come from the platform
  // itself.
  tree_.File("BBS/LOCKED.DAT", "keep", 0444);
  std::unique_ptr<File> g;
  EXPECT_EQ(platform_->Open("C:\\BBS\\LOCKED.DAT", OpenMode::kReadWrite, &g).code(),
            dos::kAccessDenied);
  EXPECT_EQ(platform_->Create("C:\\BBS\\LOCKED.DAT", &g).code(), dos::kAccessDenied);
  EXPECT_EQ(platform_->Delete("C:\\BBS\\LOCKED.DAT").code(), dos::kAccessDenied);
  EXPECT_TRUE(platform_->Open("C:\\BBS\\LOCKED.DAT", OpenMode::kReadOnly, &g).ok());
  EXPECT_EQ(tree_.Contents("BBS/LOCKED.DAT"), "keep");
}

TEST_F(PosixFileTest, CreateEmptiesOrMakesTheFileWithTheNameAsGiven) {
  std::unique_ptr<File> f;
  // An existing file is found whatever its case and emptied under its host name; no second file
  // called USERS.BBS is made.
  ASSERT_TRUE(platform_->Create("C:\\BBS\\USERS.BBS", &f).ok());
  ASSERT_TRUE(f->Close().ok());
  EXPECT_EQ(tree_.Contents("BBS/Users.Bbs"), "");
  // The directory resolves to the existing BBS, but the new file keeps the spelling New.Log.
  ASSERT_TRUE(platform_->Create("C:\\bbs\\New.Log", &f).ok());
  ASSERT_TRUE(f->Write("x", 1).ok());
  f.reset();
  EXPECT_EQ(tree_.Contents("BBS/New.Log"), "x");
  EXPECT_EQ(platform_->Create("C:\\NODIR\\NEW.LOG", &f).code(), dos::kPathNotFound);
}

TEST_F(PosixFileTest, CreateTempMakesDistinctFilesInTheDirectory) {
  std::string first, second;
  std::unique_ptr<File> f1, f2;
  // The directory may be given with or without its closing backslash.
  ASSERT_TRUE(platform_->CreateTemp("C:\\BBS\\", &first, &f1).ok());
  ASSERT_TRUE(platform_->CreateTemp("C:\\BBS", &second, &f2).ok());
  EXPECT_NE(first, second);
  EXPECT_EQ(first.rfind("C:\\BBS\\", 0), 0u) << first;
  // The name is eight characters plus .TMP, so 7 + 8 + 4 = 19 characters in all.
  EXPECT_EQ(first.size(), std::string("C:\\BBS\\12345678.TMP").size()) << first;
  EXPECT_EQ(f1->Name(), first);
  ASSERT_TRUE(f1->Write("t", 1).ok());
  f1.reset();
  auto again = OpenOk(first);
  uint32_t size = 0;
  ASSERT_TRUE(again->Size(&size).ok());
  EXPECT_EQ(size, 1u);
  {
    WorkingDir cwd(tree_.Host("BBS/NODE1"));
    std::string here;
    ASSERT_TRUE(platform_->CreateTemp("", &here, &f2).ok());
    EXPECT_EQ(here.rfind("C:\\BBS\\NODE1\\", 0), 0u) << here;
  }
  EXPECT_EQ(platform_->CreateTemp("C:\\NODIR", &first, &f1).code(), dos::kPathNotFound);
}

// A file put in place under another name replaces the old one whole and keeps its
// permission bits; a new file is never more open than the directory it is made in.
TEST_F(PosixFileTest, RenameReplacesAndNewFilesAreNoMoreOpenThanTheirDirectory) {
  // The two modes differ so that the result shows whose bits survive. A bare rename would carry
  // over 0600 from NEW.TMP; 0640 is expected, from the file replaced.
  tree_.File("BBS/OLD.DAT", "old", 0640);
  tree_.File("BBS/NEW.TMP", "new", 0600);
  ASSERT_TRUE(platform_->Rename("C:\\BBS\\NEW.TMP", "C:\\bbs\\old.dat").ok());
  EXPECT_EQ(tree_.Contents("BBS/OLD.DAT"), "new");
  EXPECT_FALSE(std::filesystem::exists(tree_.Host("BBS/NEW.TMP")));
  uint16_t bits = 0;
  ASSERT_TRUE(platform_->Permissions("C:\\BBS\\OLD.DAT", &bits).ok());
  EXPECT_EQ(bits, 0640);
  EXPECT_FALSE(platform_->Rename("C:\\BBS\\NONE.TMP", "C:\\BBS\\X.DAT").ok());
  EXPECT_EQ(platform_->Rename("C:\\BBS\\OLD.DAT", "C:\\BBS\\NODE1").code(), dos::kAccessDenied);

  ASSERT_TRUE(platform_->MakeDirectory("C:\\BBS\\PRIVATE").ok());
  EXPECT_EQ(platform_->MakeDirectory("C:\\BBS\\PRIVATE").code(), dos::kAccessDenied);
  ASSERT_TRUE(platform_->Permissions("C:\\BBS\\PRIVATE", &bits).ok());
  EXPECT_EQ(bits, 0700);
  std::unique_ptr<File> f;
  ASSERT_TRUE(platform_->Create("C:\\BBS\\PRIVATE\\A.DAT", &f).ok());
  f.reset();
  ASSERT_TRUE(platform_->Permissions("C:\\BBS\\PRIVATE\\A.DAT", &bits).ok());
  EXPECT_EQ(bits, 0600);
  // Widened to 0640 first, so that the rename to an unused name has something to take away: B.DAT
  // must come out as 0600, limited by the 0700 directory.
  ASSERT_TRUE(platform_->SetPermissions("C:\\BBS\\PRIVATE\\A.DAT", 0640).ok());
  ASSERT_TRUE(platform_->Rename("C:\\BBS\\PRIVATE\\A.DAT", "C:\\BBS\\PRIVATE\\B.DAT").ok());
  ASSERT_TRUE(platform_->Permissions("C:\\BBS\\PRIVATE\\B.DAT", &bits).ok());
  EXPECT_EQ(bits, 0600);  // a new name: as a file made there
  // A directory that still holds a file is refused, so B.DAT has to be deleted first.
  EXPECT_EQ(platform_->RemoveDirectory("C:\\BBS\\PRIVATE").code(), dos::kAccessDenied);
  ASSERT_TRUE(platform_->Delete("C:\\BBS\\PRIVATE\\B.DAT").ok());
  ASSERT_TRUE(platform_->RemoveDirectory("C:\\BBS\\PRIVATE").ok());
  EXPECT_FALSE(std::filesystem::exists(tree_.Host("BBS/PRIVATE")));
}

// Runs `body` in a child process and returns its exit code.
template <typename Body>
int InChild(Body body) {
  // The child works on a copy of the parent's memory and leaves through _exit, so no destructor
  // runs there and the scratch tree is not removed under the parent. Only the low eight bits of
  // the result come back; a child ended by a signal gives -1.
  pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(PosixFileTest, WriteBeyondFileSizeLimitIsDiskFull) {
  int code = InChild([&] {
    // Set in the child because the limit holds for a whole process and would otherwise affect
    // later tests. Going over it raises SIGXFSZ, whose default action ends the process, so the
    // expected code also shows that the signal did not kill the child.
    struct rlimit limit = {16, 16};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::unique_ptr<File> f;
    if (!platform_->Create("C:\\BBS\\BIG.DAT", &f).ok()) return 1;
    char block[64] = {};
    return static_cast<int>(f->Write(block, sizeof block).code());
  });
  EXPECT_EQ(code, dos::kDiskFull);
  EXPECT_EQ(tree_.Contents("BBS/BIG.DAT").size(), 16u);  // what was written stays
}

// A child process holds a lock on byte 406 of USERS.BBS until told to go.
class LockHolder {
 public:
  LockHolder(const std::string& host, bool ofd) {
    // The child reports on ready whether it got the lock, then blocks reading go until the parent
    // closes its end.
    int ready[2], go[2];
    EXPECT_EQ(pipe(ready), 0);
    EXPECT_EQ(pipe(go), 0);
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      // With its own copy of this end open, the child would never see end of file on go, and the
      // destructor would wait forever.
      close(go[1]);
      int fd = open(host.c_str(), O_RDWR);
      // Zeroed because open file description locks require l_pid to be 0.
      struct flock fl = {};
      fl.l_type = F_WRLCK;
      fl.l_whence = SEEK_SET;
      fl.l_start = 406;
      fl.l_len = 1;
      int rc = fcntl(fd, ofd ? F_OFD_SETLK : F_SETLK, &fl);
      char c = rc == 0 ? 'y' : 'n';
      (void)!write(ready[1], &c, 1);
      (void)!read(go[0], &c, 1);
      _exit(0);
    }
    close(ready[1]);
    close(go[0]);
    char c = 0;
    EXPECT_EQ(read(ready[0], &c, 1), 1);
    EXPECT_EQ(c, 'y');
    close(ready[0]);
    go_ = go[1];
  }
  // Closing go_ ends the child's read and so its lock. Waiting for the exit ensures that the lock
  // is gone before the caller tries to take it.
  ~LockHolder() {
    close(go_);
    waitpid(pid_, nullptr, 0);
  }

 private:
  pid_t pid_;
  int go_;
};

TEST_F(PosixFileTest, LockConflictsWithOtherProcessesLocks) {
  for (bool ofd : {true, false}) {
    auto f = OpenOk("C:\\BBS\\USERS.BBS");
    {
      LockHolder holder(tree_.Host("BBS/Users.Bbs"), ofd);
      // Byte 406 is far past the ten bytes of the file; a lock range need not lie within it. The
      // neighbouring byte 407 stays free.
      Status s = f->Lock(406, 1);
      EXPECT_EQ(s.code(), dos::kLockViolation) << (ofd ? "OFD" : "classic");
      EXPECT_EQ(s.path(), "C:\\BBS\\USERS.BBS");
      EXPECT_TRUE(f->Lock(407, 1).ok());
      EXPECT_TRUE(f->Unlock(407, 1).ok());
    }
    EXPECT_TRUE(f->Lock(406, 1).ok());
  }
}

// Classic fcntl locks belong to the process, so two handles within it would not conflict. This
// test requires each handle to own its locks.
TEST_F(PosixFileTest, LockConflictsBetweenHandlesOfOneProcess) {
  auto first = OpenOk("C:\\BBS\\USERS.BBS");
  auto second = OpenOk("C:\\BBS\\USERS.BBS");
  ASSERT_TRUE(first->Lock(0, 1).ok());
  EXPECT_EQ(second->Lock(0, 1).code(), dos::kLockViolation);
  ASSERT_TRUE(first->Unlock(0, 1).ok());
  EXPECT_TRUE(second->Lock(0, 1).ok());
  second.reset();  // closing releases the lock
  EXPECT_TRUE(first->Lock(0, 1).ok());
}

}  // namespace
}  // namespace orv
