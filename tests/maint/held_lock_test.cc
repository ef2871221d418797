// A base lock that another program keeps for longer than the run: the first message
// waits the whole retry time, each later one to the same area one short attempt; every
// message not stored is named with its template and recipient on the console and in
// the run log, the lock as the cause; the base stays as it was. So too before the base
// exists, while another program is making it. During each wait MBUNLOCK.NOW asks the
// holder to let go, and it is gone after.

#include "tests/e2e/held_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <numeric>

#include "maint/composer.h"
#include "msgbase/hudson_check.h"
#include "tests/maint/run_test_support.h"

namespace orv {
namespace {

constexpr char kTemplate[] = "C:\\BBS\\T1.TXT";
constexpr char kLog[] = "C:\\BBS\\ORVANE.LOG";

TEST(HeldLockTest, ALockKeptThroughTheRunCostsOneWait) {
  runtest::RunHarness h;
  h.run.config.SetMsgBasePath("C:\\MB\\");
  h.Write("MB/.keep", "");
  h.Write("BBS/T1.TXT", "One\r\n");
  ASSERT_EQ(PostTemplateMessage(h.run, kTemplate, "s", "a", "first", 1, {}).stored, 1u);
  ASSERT_TRUE(RunLog::CreateIfMissing(h.platform, kLog, "09:07:03").ok());
  ASSERT_TRUE(h.run.log.Open(h.platform, kLog).ok());
  const std::string log_before = h.Read("BBS/ORVANE.LOG");
  const std::string base_before = h.Read("MB/MSGHDR.BBS") + h.Read("MB/MSGINFO.BBS");

  e2e::HeldLock lock(h.Host("MB/MSGINFO.BBS"), 406, 2);
  ASSERT_TRUE(lock.held());
  h.recorder.lines.clear();
  h.platform.delays.clear();
  size_t asked = 0;
  h.platform.on_delay = [&] { asked += access(h.Host("MB/MBUNLOCK.NOW").c_str(), F_OK) == 0; };
  const char* recipients[] = {"JOHN SMITH", "JANE DOE", "PETER PAN", "MARY MAJOR", "SAM SPADE"};
  for (const char* to : recipients) {
    EXPECT_EQ(PostTemplateMessage(h.run, kTemplate, "s", "a", to, 1, {}).failed, 1u) << to;
  }
  ASSERT_TRUE(h.run.log.Close().ok());
  // 15 s for the first, a second for each other: far within a minute.
  EXPECT_EQ(h.platform.delays.size(), 150u + 4 * 10);
  EXPECT_EQ(std::accumulate(h.platform.delays.begin(), h.platform.delays.end(), 0u), 19000u);
  // Asked after the first attempt of each wait, until it ended.
  EXPECT_EQ(asked, 149u + 4 * 9);
  EXPECT_NE(access(h.Host("MB/MSGINFO.BBS").c_str(), F_OK), -1);
  EXPECT_EQ(access(h.Host("MB/MBUNLOCK.NOW").c_str(), F_OK), -1);

  const std::string names[] = {"John Smith", "Jane Doe", "Peter Pan", "Mary Major", "Sam Spade"};
  std::vector<std::string> shown, logged;
  for (int i = 0; i < 5; ++i) {
    const std::string cause =
        std::string("lock held by another program: C:\\MB\\MSGINFO.BBS (gave up after ") +
        (i == 0 ? "15 s)" : "1 s)");
    const std::string not_sent = "\xFA Message not sent: C:\\BBS\\T1.TXT to " + names[i];
    shown.insert(shown.end(), {"\xFA Unable to store message in msg base: H001C:\\MB\\",
                               "  " + cause, not_sent});
    logged.push_back(not_sent + " (" + cause + ")\r\n");
  }
  EXPECT_EQ(h.recorder.lines, shown);
  EXPECT_EQ(h.Read("BBS/ORVANE.LOG"),
            log_before + std::accumulate(logged.begin(), logged.end(), std::string()));
  lock.Release();

  EXPECT_EQ(h.Read("MB/MSGHDR.BBS") + h.Read("MB/MSGINFO.BBS"), base_before);
  EXPECT_EQ(CheckHudsonBase(h.platform, "C:\\MB").result, BaseCheckReport::kSound);
  // Once the lock is free the short attempt stores at once.
  h.platform.delays.clear();
  EXPECT_EQ(PostTemplateMessage(h.run, kTemplate, "s", "a", "last", 1, {}).stored, 1u);
  EXPECT_TRUE(h.platform.delays.empty());
}

TEST(HeldLockTest, NoBaseYetAndItsLockHeldCostsOneWait) {
  runtest::RunHarness h;
  h.run.config.SetMsgBasePath("C:\\MB\\");
  h.Write("BBS/T1.TXT", "One\r\n");
  // Another program making the base: MSGINFO.BBS made, nothing in it yet, its lock held.
  h.Write("MB/MSGINFO.BBS", "");
  e2e::HeldLock lock(h.Host("MB/MSGINFO.BBS"), 406, 2);
  ASSERT_TRUE(lock.held());
  size_t asked = 0;
  h.platform.on_delay = [&] { asked += access(h.Host("MB/MBUNLOCK.NOW").c_str(), F_OK) == 0; };
  const char* recipients[] = {"JOHN SMITH", "JANE DOE", "PETER PAN"};
  for (const char* to : recipients) {
    EXPECT_EQ(PostTemplateMessage(h.run, kTemplate, "s", "a", to, 1, {}).failed, 1u) << to;
  }
  EXPECT_EQ(h.platform.delays.size(), 150u + 2 * 10);
  EXPECT_EQ(asked, 149u + 2 * 9);
  const std::string names[] = {"John Smith", "Jane Doe", "Peter Pan"};
  std::vector<std::string> shown;
  for (int i = 0; i < 3; ++i) {
    shown.insert(
        shown.end(),
        {"\xFA Unable to open msg base: H001C:\\MB\\",
         std::string("  lock held by another program: C:\\MB\\MSGINFO.BBS (gave up after ") +
             (i == 0 ? "15 s)" : "1 s)"),
         "\xFA Message not sent: C:\\BBS\\T1.TXT to " + names[i]});
  }
  EXPECT_EQ(h.recorder.lines, shown);
  EXPECT_EQ(h.Read("MB/MSGINFO.BBS"), "");
  EXPECT_EQ(access(h.Host("MB/MBUNLOCK.NOW").c_str(), F_OK), -1);
  lock.Release();
  // Once the lock is free the next message makes the base and is stored at once.
  h.platform.delays.clear();
  EXPECT_EQ(PostTemplateMessage(h.run, kTemplate, "s", "a", "last", 1, {}).stored, 1u);
  EXPECT_TRUE(h.platform.delays.empty());
  EXPECT_EQ(CheckHudsonBase(h.platform, "C:\\MB").result, BaseCheckReport::kSound);
}

}  // namespace
}  // namespace orv
