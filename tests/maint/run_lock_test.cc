/*
 * Plays two runs against each other in one process, over one platform and one home directory, to
 * pin down which of them TakeRunLock lets in. A run holds its lock through its lock_file member,
 * so resetting that member stands for the end of the run. WithRunLogLock is tested on top of that:
 * it guards an action with a short lock at offset 2 of the same file, which a test takes by hand
 * to play the other run. Delays are recorded instead of waited, and on_delay lets the other run
 * act during them.
 */
#include "maint/run_lock.h"

#include <gtest/gtest.h>

#include "common/fatal_error.h"
#include "tests/maint/run_test_support.h"

namespace orv {
namespace {

// Members are initialised in the order they are declared, so h has to stand before the platform
// reference and the two runs that are built on it.
struct LockHarness {
  LockHarness()
      : platform(h.platform),
        first(platform, h.screen, nullptr),
        second(platform, h.screen, nullptr) {
    h.Write("BBS/ORVANE.CFG", "");
    first.home_dir = second.home_dir = "C:\\BBS\\";
  }
  runtest::RunHarness h;
  fixture::TestPlatform& platform;
  Run first, second;
};

TEST(RunLockTest, EachKindExcludesOnlyItself) {
  const RunKind kMaint = RunKind::kMaintenance, kBull = RunKind::kBulletin;
  const struct {
    RunKind held, wanted;
    bool granted;
  } cases[] = {
      {kMaint, kMaint, false}, {kBull, kBull, false}, {kMaint, kBull, true}, {kBull, kMaint, true}};
  for (const auto& c : cases) {
    LockHarness l;
    ASSERT_TRUE(TakeRunLock(l.first, c.held));
    EXPECT_EQ(TakeRunLock(l.second, c.wanted), c.granted);
    // The lock ends with the run that held it.
    l.first.lock_file.reset();
    // In the mixed cases second already holds the other kind here, so this also shows one run
    // taking both kinds, one after the other.
    EXPECT_TRUE(TakeRunLock(l.second, c.held));
  }
}

TEST(RunLockTest, TheLockFileIsMadeOnceAndStaysEmpty) {
  LockHarness l;
  ASSERT_TRUE(TakeRunLock(l.first, RunKind::kMaintenance));
  l.first.lock_file.reset();
  l.h.Write("BBS/ORVANE.LCK", "");
  // The file exists and has no bytes: taking a lock must neither need content nor add some.
  ASSERT_TRUE(TakeRunLock(l.second, RunKind::kBulletin));
  EXPECT_EQ(l.h.Read("BBS/ORVANE.LCK"), "");
}

TEST(RunLockTest, ALockThatFailsOtherwiseEndsTheRunNamingTheFile) {
  LockHarness l;
  l.platform.lock_refusals = -1;
  // This code does not mean that another run holds the lock, so it must end in a FatalError and
  // not in a plain false.
  l.platform.lock_code = dos::kInvalidFunction;
  l.h.Write("BBS/ORVANE.LCK", "");
  try {
    TakeRunLock(l.first, RunKind::kMaintenance);
    FAIL() << "no run-time error";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.status.code(), dos::kInvalidFunction);
    EXPECT_EQ(e.status.path(), "C:\\BBS\\ORVANE.LCK");
  }
}

TEST(RunLockTest, TheRunLogWaitsForAnotherRunsCreateOrDelete) {
  LockHarness l;
  ASSERT_TRUE(TakeRunLock(l.first, RunKind::kMaintenance));
  ASSERT_TRUE(TakeRunLock(l.second, RunKind::kBulletin));
  // Held by the other run for three waits: this one waits, then acts.
  ASSERT_TRUE(l.first.lock_file->Lock(2, 1).ok());
  int ran = 0;
  // The delay is recorded before the hook is called, so size 3 is the third wait; the try after it
  // finds offset 2 free.
  l.platform.on_delay = [&] {
    EXPECT_EQ(ran, 0);
    if (l.platform.delays.size() == 3) {
      EXPECT_TRUE(l.first.lock_file->Unlock(2, 1).ok());
    }
  };
  EXPECT_TRUE(WithRunLogLock(l.second, [&] {
                ++ran;
                return Status::Ok();
              }).ok());
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(l.platform.delays.size(), 3u);
}

TEST(RunLockTest, AHolderThatNeverLetsGoCostsABoundedWait) {
  LockHarness l;
  ASSERT_TRUE(TakeRunLock(l.first, RunKind::kMaintenance));
  ASSERT_TRUE(TakeRunLock(l.second, RunKind::kBulletin));
  ASSERT_TRUE(l.first.lock_file->Lock(2, 1).ok());
  int ran = 0;
  EXPECT_TRUE(WithRunLogLock(l.second, [&] {
                ++ran;
                return Status::Ok();
              }).ok());
  // The lock was not to be had, yet the action runs once and its Ok comes back: the wait gives up,
  // the work does not.
  EXPECT_EQ(ran, 1);
  uint32_t waited = 0;
  // The sum is checked and not the number of tries, which leaves the retry step free as long as
  // the total stays within 10000.
  for (uint32_t ms : l.platform.delays) waited += ms;
  EXPECT_GT(waited, 0u);
  EXPECT_LE(waited, 10000u);
}

TEST(RunLockTest, WithoutALockFileTheActionRunsAsItIs) {
  LockHarness l;
  int ran = 0;
  // No run lock was taken first, so the action runs without a wait for a turn and its own error
  // must come back unchanged.
  EXPECT_TRUE(WithRunLogLock(l.first, [&] {
                ++ran;
                return Status::Error(dos::kAccessDenied, "X");
              }).Is(dos::kAccessDenied));
  EXPECT_EQ(ran, 1);
}

}  // namespace
}  // namespace orv
