/*
 * Checks that runs sharing one log file add whole lines at its end, one run at a time. WriteLine
 * takes its turn by locking one byte, writes the line and gives the byte back. The tests hold that
 * byte through a second handle, or open two logs at once, and compare the file with the exact text
 * expected.
 */
#include "maint/run_log.h"

#include <gtest/gtest.h>

#include "tests/maint/run_test_support.h"

namespace orv {
namespace {

constexpr char kLog[] = "C:\\BBS\\ORVANE.LOG";
// The offset lies far past the text of these logs, so the lock covers no data. The waiting test
// works only while this is the offset that WriteLine locks.
constexpr uint32_t kAppendByte = 0x7FFFFFF0;

// The run harness; its platform records delays instead of waiting, with a hook.
struct LogHarness {
  LogHarness() : platform(h.platform) {
    h.Write("BBS/ORVANE.CFG", "");
    EXPECT_TRUE(RunLog::CreateIfMissing(platform, kLog, "09:07:03").ok());
  }
  runtest::RunHarness h;
  fixture::TestPlatform& platform;
};

TEST(RunLogTest, LogsOpenInTwoRunsAppendEachLineAtTheEnd) {
  LogHarness l;
  RunLog first, second;
  ASSERT_TRUE(first.Open(l.platform, kLog).ok());
  ASSERT_TRUE(second.Open(l.platform, kLog).ok());
  for (const auto& [log, text] :
       {std::pair{&first, "one"}, std::pair{&second, "two"}, std::pair{&first, "three"}}) {
    // Each line must look for the end anew: "three" belongs after "two", although first last wrote
    // when the file ended with "one".
    ASSERT_TRUE(log->WriteLine(text).ok());
  }
  EXPECT_TRUE(first.Close().ok());
  EXPECT_TRUE(second.Close().ok());
  EXPECT_EQ(l.h.Read("BBS/ORVANE.LOG"),
            RunLog::HeaderLine("09:07:03") + "\r\n\r\none\r\ntwo\r\nthree\r\n");
  EXPECT_TRUE(l.platform.delays.empty());
}

TEST(RunLogTest, ALineWaitsWhileAnotherRunAppends) {
  LogHarness l;
  std::unique_ptr<File> other;
  ASSERT_TRUE(l.platform.Open(kLog, OpenMode::kReadWrite, &other).ok());
  ASSERT_TRUE(other->Lock(kAppendByte, 1).ok());
  RunLog log;
  ASSERT_TRUE(log.Open(l.platform, kLog).ok());
  // Runs at each recorded delay: "mine" must not be in the file yet, and at the second delay the
  // other run writes and unlocks, so no third delay follows.
  l.platform.on_delay = [&] {
    EXPECT_EQ(l.h.Read("BBS/ORVANE.LOG").find("mine"), std::string::npos);
    if (l.platform.delays.size() == 2) {
      // The other run's line goes in while it holds the turn.
      uint32_t size = 0;
      EXPECT_TRUE(other->Size(&size).ok() && other->Seek(size).ok());
      EXPECT_TRUE(other->Write("theirs\r\n", 8).ok());
      EXPECT_TRUE(other->Unlock(kAppendByte, 1).ok());
    }
  };
  ASSERT_TRUE(log.WriteLine("mine").ok());
  EXPECT_EQ(l.platform.delays.size(), 2u);
  EXPECT_EQ(l.h.Read("BBS/ORVANE.LOG"),
            RunLog::HeaderLine("09:07:03") + "\r\n\r\ntheirs\r\nmine\r\n");
  // The turn is given back after the line.
  EXPECT_TRUE(other->Lock(kAppendByte, 1).ok());
}

}  // namespace
}  // namespace orv
