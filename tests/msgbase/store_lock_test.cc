// The store's lock in both formats: a lock the system refuses (not held by another
// program) stores nothing and says so; a lock another program keeps is retried as long
// as the base was told, and named as the cause.
#include <gtest/gtest.h>

#include "msgbase/hudson_message_base.h"
#include "msgbase/jam_message_base.h"
#include "tests/msgbase/msgbase_ground.h"

namespace orv::mbtest {
namespace {

struct Format {
  const char* area_id;
  const char* lock_file;  // DOS path of the file that carries the lock
  std::vector<std::string> files;
};

const Format kFormats[] = {
    {kBoard1,
     "C:\\MSGBASE\\MSGINFO.BBS",
     {"MSGINFO.BBS", "MSGHDR.BBS", "MSGIDX.BBS", "MSGTOIDX.BBS", "MSGTXT.BBS"}},
    {"JC:\\MSGBASE\\AREA", "C:\\MSGBASE\\AREA.JHR", {"AREA.JHR", "AREA.JDT", "AREA.JDX"}},
};

// Joins each listed file as its name and bytes into one string, so a single comparison shows a
// change in any of them, and the name tells which file differs.
std::string AllBytes(const Ground& g, const Format& f) {
  std::string all;
  for (const std::string& name : f.files) all += name + "=" + g.Bytes("MSGBASE/" + name) + ";";
  return all;
}

// The base made, one message stored, and the area open again.
std::unique_ptr<MessageBase> AreaWithOneMessage(Ground& g, const Format& f) {
  // The JAM files are made here first, by an object that is gone before OpenArea opens the same
  // area; the Hudson board goes straight to OpenArea on the empty directory.
  if (f.area_id[0] == 'J') {
    JamMessageBase jam(*g.platform);
    jam.SetPath("C:\\MSGBASE\\AREA");
    if (!jam.Create(0, 0).ok()) return nullptr;
  }
  std::unique_ptr<MessageBase> area;
  if (!OpenArea(*g.platform, &area, f.area_id).ok() || PostLikeComposer(*area, Post{}) != 0) {
    return nullptr;
  }
  return area;
}

TEST(StoreLockTest, RefusedLockStoresNothingAndIsNamed) {
  for (const Format& f : kFormats) {
    for (uint16_t code : {dos::kInvalidFunction, uint16_t{31}, dos::kInvalidHandle}) {
      Ground g;
      // Declared after the ground, so it is destroyed first: the base works through the ground's
      // platform.
      std::unique_ptr<MessageBase> area = AreaWithOneMessage(g, f);
      ASSERT_TRUE(area) << f.area_id;
      const std::string before = AllBytes(g, f);
      // Cleared after the setup's own store, so the attempts and delays checked below belong to
      // the refused store alone.
      g.platform->ClearRecords();
      g.platform->lock_refusals = 1000;
      g.platform->lock_code = code;
      EXPECT_NE(PostLikeComposer(*area, Post{}), 0) << f.area_id << " " << code;
      EXPECT_EQ(g.platform->lock_attempts, 1) << "a refusal is not retried";
      EXPECT_TRUE(g.platform->delays.empty());
      EXPECT_FALSE(area->LockWasHeld());
      EXPECT_EQ(area->FailureCause(), std::string("lock refused: ") + f.lock_file + " (error " +
                                          std::to_string(code) + ", " + DosErrorText(code) +
                                          "); nothing stored");
      EXPECT_EQ(AllBytes(g, f), before) << f.area_id << " " << code;
      g.platform->lock_refusals = 0;
      // The same object must recover once the lock is granted: the cause is emptied, and high
      // number 2 shows that the refused store used up no number.
      EXPECT_EQ(PostLikeComposer(*area, Post{}), 0);
      EXPECT_EQ(area->FailureCause(), "");
      EXPECT_EQ(area->GetHighMsgNumber(), 2);
      (void)CloseArea(&area);
    }
  }
}

TEST(StoreLockTest, HeldLockIsRetriedAsToldAndNamed) {
  const struct {
    int attempts;  // 0: as the base starts
    size_t delays;
    const char* waited;
  } cases[] = {{0, kRetryCount, "15 s"}, {10, 10, "1 s"}, {1, 1, "100 ms"}};
  for (const Format& f : kFormats) {
    for (const auto& c : cases) {
      Ground g;
      std::unique_ptr<MessageBase> area = AreaWithOneMessage(g, f);
      ASSERT_TRUE(area) << f.area_id;
      const std::string before = AllBytes(g, f);
      if (c.attempts != 0) area->SetLockAttempts(c.attempts);
      g.platform->ClearRecords();
      // lock_code stays at the platform's default here, which the base must take as held by
      // another program; 1000 refusals outlast the longest retry, so the lock is never granted.
      g.platform->lock_refusals = 1000;
      EXPECT_NE(PostLikeComposer(*area, Post{}), 0);
      // Each attempt is followed by one delay, the last one too: 10 attempts give 10 delays of 100
      // ms, hence "1 s", and a single attempt still waits 100 ms before giving up.
      EXPECT_EQ(g.platform->delays, std::vector<uint32_t>(c.delays, kLockRetryDelay));
      EXPECT_TRUE(area->LockWasHeld());
      EXPECT_EQ(area->FailureCause(), std::string("lock held by another program: ") + f.lock_file +
                                          " (gave up after " + c.waited + ")");
      EXPECT_EQ(AllBytes(g, f), before);
      (void)CloseArea(&area);
    }
  }
}

// MBUNLOCK.NOW that another program made while it waits is its own: a wait here leaves
// it, and so does the start of a run, which removes only one this system left.
TEST(StoreLockTest, AnotherProgramsUnlockRequestIsLeftToIt) {
  Ground g;
  std::unique_ptr<MessageBase> area = AreaWithOneMessage(g, kFormats[0]);
  ASSERT_TRUE(area);
  g.Put("MSGBASE/MBUNLOCK.NOW", "");
  g.platform->ClearRecords();
  g.platform->lock_refusals = 3;
  EXPECT_EQ(PostLikeComposer(*area, Post{}), 0);
  EXPECT_EQ(g.platform->delays.size(), 3u);
  EXPECT_TRUE(g.HostExists("MSGBASE/MBUNLOCK.NOW"));
  RemoveStaleUnlockRequest(*g.platform, "C:\\MSGBASE");
  EXPECT_TRUE(g.HostExists("MSGBASE/MBUNLOCK.NOW"));
  g.Put("MSGBASE/MBUNLOCK.NOW", "ORVANE\r\n");  // as a run killed in its wait leaves it
  RemoveStaleUnlockRequest(*g.platform, "C:\\MSGBASE");
  EXPECT_FALSE(g.HostExists("MSGBASE/MBUNLOCK.NOW"));
  (void)CloseArea(&area);
}

}  // namespace
}  // namespace orv::mbtest
