// The base lock against other processes: a program that locks byte 406 alone or byte
// 407 alone makes the store wait and retry; a lock held for good makes it give up
// with the base untouched. And many processes storing at once lose nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "msgbase/hudson_message_base.h"
#include "tests/msgbase/msgbase_ground.h"

namespace orv::mbtest {
namespace {

// Another program holding a classic POSIX lock on one byte of a file, in a child
// process, until told to let go.
class ForeignLock {
 public:
  ForeignLock(const std::string& host_path, off_t offset) {
    if (pipe(to_child_) != 0 || pipe(from_child_) != 0) abort();
    pid_ = fork();
    if (pid_ == 0) Child(host_path, offset);
    char c = 0;
    if (read(from_child_[0], &c, 1) != 1 || c != 'L') abort();  // it holds the lock now
  }
  ~ForeignLock() {
    Release();
    int st = 0;
    waitpid(pid_, &st, 0);
    for (int fd : {to_child_[0], to_child_[1], from_child_[0], from_child_[1]}) close(fd);
  }
  // Tells the child to unlock and waits until it has.
  void Release() {
    if (released_) return;
    released_ = true;
    char c = 'R';
    if (write(to_child_[1], &c, 1) != 1 || read(from_child_[0], &c, 1) != 1) abort();
  }

 private:
  [[noreturn]] void Child(const std::string& host_path, off_t offset) {
    int fd = open(host_path.c_str(), O_RDWR);
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = offset;
    fl.l_len = 1;
    if (fd < 0 || fcntl(fd, F_SETLK, &fl) != 0) _exit(1);
    char c = 'L';
    if (write(from_child_[1], &c, 1) != 1) _exit(1);
    if (read(to_child_[0], &c, 1) != 1) _exit(1);
    fl.l_type = F_UNLCK;
    fcntl(fd, F_SETLK, &fl);
    c = 'U';
    if (write(from_child_[1], &c, 1) != 1) _exit(1);
    _exit(0);
  }

  pid_t pid_ = -1;
  int to_child_[2] = {-1, -1}, from_child_[2] = {-1, -1};
  bool released_ = false;
};

TEST(HudsonLockTest, ForeignLockOnEitherByteMakesTheStoreWait) {
  const struct {
    off_t byte;
    int release_after;  // delays; 0: never
  } cases[] = {{406, 3}, {407, 5}, {406, 0}, {407, 0}};
  for (const auto& c : cases) {
    Ground g;
    std::unique_ptr<MessageBase> area;
    ASSERT_TRUE(OpenArea(*g.platform, &area, kBoard1).ok());
    const std::string info_before = g.Bytes("MSGBASE/MSGINFO.BBS");
    ForeignLock other(g.Host("MSGBASE/MSGINFO.BBS"), c.byte);
    g.platform->on_delay = [&] {
      if (c.release_after != 0 && static_cast<int>(g.platform->delays.size()) == c.release_after) {
        other.Release();
      }
    };
    const uint16_t status = PostLikeComposer(*area, Post{});
    const size_t expected_delays = c.release_after != 0 ? c.release_after : kRetryCount;
    EXPECT_EQ(g.platform->delays, std::vector<uint32_t>(expected_delays, kLockRetryDelay))
        << c.byte;
    if (c.release_after != 0) {
      EXPECT_EQ(status, 0) << c.byte;
      EXPECT_EQ(area->GetMsgNumber(), 1);
    } else {
      EXPECT_EQ(status, HudsonMessageBase::kLockFailed) << c.byte;
      EXPECT_EQ(g.Bytes("MSGBASE/MSGINFO.BBS"), info_before);
      EXPECT_EQ(g.Bytes("MSGBASE/MSGHDR.BBS"), "");
      EXPECT_EQ(g.Bytes("MSGBASE/MSGTXT.BBS"), "");
    }
    g.platform->on_delay = nullptr;
    EXPECT_TRUE(CloseArea(&area).ok());
  }
}

constexpr int kWriters = 8;
constexpr int kPostsEach = 200;
// Lock attempts of a writer: a millisecond each, enough for a sanitizer build on a busy
// machine, where a store may hold the lock longer than the usual attempts last.
constexpr int kPatientAttempts = 10000;

// One writer process: its own platform, every message through the composer's road
// with its own open and close. Lock waits are scaled down to 1 ms.
[[noreturn]] void Writer(const Ground& g, int id) {
  fixture::TestPlatform platform(g.NewPlatform());
  platform.delay_us = 1000;
  for (int n = 0; n < kPostsEach; ++n) {
    std::unique_ptr<MessageBase> area;
    if (!OpenArea(platform, &area, kBoard1).ok()) _exit(10);
    area->SetLockAttempts(kPatientAttempts);
    Post post;
    post.subject = "W" + std::to_string(id) + " M" + std::to_string(n);
    post.body = {post.subject, std::string(n % 300, static_cast<char>('a' + id))};
    if (PostLikeComposer(*area, post) != 0) _exit(11);
    if (!CloseArea(&area).ok()) _exit(12);
  }
  _exit(0);
}

TEST(HudsonConcurrencyTest, WritersAtOnceLoseNothing) {
  Ground g;
  {
    std::unique_ptr<MessageBase> area;  // the base exists before the writers start
    ASSERT_TRUE(OpenArea(*g.platform, &area, kBoard1).ok());
    ASSERT_TRUE(CloseArea(&area).ok());
  }
  std::vector<pid_t> pids;
  for (int id = 0; id < kWriters; ++id) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) Writer(g, id);
    pids.push_back(pid);
  }
  for (pid_t pid : pids) {
    int st = 0;
    ASSERT_EQ(waitpid(pid, &st, 0), pid);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << "writer status " << st;
  }
  constexpr int kTotal = kWriters * kPostsEach;
  HudsonMessageBase base(*g.platform);
  base.SetPath("001C:\\MSGBASE\\");
  ASSERT_EQ(base.Open().code(), 0);
  EXPECT_EQ(base.CheckFiles(), HudsonMessageBase::FileState::kComplete);
  EXPECT_EQ(base.Info().HighMsg(), kTotal);
  EXPECT_EQ(base.Info().TotalMsgs(), kTotal);
  EXPECT_EQ(base.Info().ActiveMsgs(1), kTotal);
  EXPECT_EQ(base.IndexCount(), kTotal);
  EXPECT_EQ(g.Bytes("MSGBASE/MSGHDR.BBS").size(), kTotal * hudson::kHeaderSize);
  EXPECT_EQ(g.Bytes("MSGBASE/MSGTOIDX.BBS").size(), kTotal * hudson::kToIdxSize);
  std::set<std::string> subjects;
  std::set<int32_t> numbers;
  int32_t expected_number = 1;
  uint32_t next_block = 0;
  for (base.SeekFirst(1); base.SeekFound(); base.SeekNext()) {
    base.ReadHeader();
    ASSERT_EQ(base.ReadError().code(), 0);
    EXPECT_EQ(base.GetMsgNumber(), expected_number++);  // stored in number order
    EXPECT_EQ(base.GetPosition() + 1, base.GetMsgNumber());
    EXPECT_EQ(base.Header().StartBlock(), next_block);  // text ranges follow each other
    next_block += base.Header().NumBlocks();
    const std::string subject = base.GetSubject();
    EXPECT_TRUE(subjects.insert(subject).second) << "twice: " << subject;
    numbers.insert(base.GetMsgNumber());
    int id = 0, n = 0;
    ASSERT_EQ(sscanf(subject.c_str(), "W%d M%d", &id, &n), 2) << subject;
    Post post;
    post.body = {subject, std::string(n % 300, static_cast<char>('a' + id))};
    EXPECT_EQ(ReadAllText(base), ComposedText(post)) << subject;
    EXPECT_EQ(base.ReadError().code(), 0);
  }
  EXPECT_EQ(subjects.size(), static_cast<size_t>(kTotal));
  EXPECT_EQ(numbers.size(), static_cast<size_t>(kTotal));
  EXPECT_EQ(next_block * 256, g.Bytes("MSGBASE/MSGTXT.BBS").size());
}

}  // namespace
}  // namespace orv::mbtest
