// The real program on the sample installation while another program keeps the Hudson
// base lock for longer than the run: the run waits the whole retry time once and then a
// second per message, ends normally, names every message it could not store with its
// template and recipient (console and run log) and the lock as the cause, keeps its run
// log for the next run, and leaves the base as it was. While it waits, MBUNLOCK.NOW in
// the base directory asks the holder to let go; it is gone after the run. The one real
// wait of the tests here: bounded by the lock's retry time and one second per message.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/e2e/held_lock.h"
#include "tests/faults/fault_support.h"
#include "tools/fixture/sample_installation.h"

namespace orv::faults {
namespace {

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(HeldLockRunTest, ALockKeptThroughTheRunIsNamedAndWaitedOnce) {
  auto inst = MakeSample();
  const std::string drives = fixture::SampleDrives(inst->root());
  std::unique_ptr<Platform> platform = PlatformOn(drives);
  mbtest::Post earlier;
  earlier.subject = "Before the run";
  ASSERT_EQ(PostOne(*platform, kHudsonArea, earlier), 0);
  const std::string base_before = inst->Read("RA/MSGBASE/MSGHDR.BBS") +
                                  inst->Read("RA/MSGBASE/MSGINFO.BBS") +
                                  inst->Read("RA/MSGBASE/MSGTXT.BBS");

  e2e::HeldLock lock(inst->Host("RA/MSGBASE/MSGINFO.BBS"), 406, 2);
  ASSERT_TRUE(lock.held());
  const std::string request = inst->Host("RA/MSGBASE/MBUNLOCK.NOW");
  std::unique_ptr<ChildProgram> child = StartOrvane(*inst);
  // The first wait lasts 15 s: the request appears within it (looked for every 10 ms).
  bool asked = false;
  for (int i = 0; i < 2000 && !asked; ++i) {
    asked = access(request.c_str(), F_OK) == 0;
    if (!asked) usleep(10000);
  }
  EXPECT_TRUE(asked) << "no MBUNLOCK.NOW while the run waits";
  const ProgramResult run = child->Wait();
  EXPECT_NE(access(request.c_str(), F_OK), 0) << "MBUNLOCK.NOW left behind";
  lock.Release();
  EXPECT_EQ(run.exit_code, 0) << run.err;

  // Each of the sample's event messages and the report named; the lock named with the
  // whole wait once and a short one for each other message.
  const std::string held = "lock held by another program: C:\\RA\\MSGBASE\\MSGINFO.BBS";
  const size_t unsent = Count(run.out, "Message not sent: C:\\BBS\\");
  EXPECT_GE(unsent, 6u) << run.out;
  EXPECT_EQ(Count(run.out, "Unable to store message in msg base: "), unsent);
  EXPECT_EQ(Count(run.out, held + " (gave up after 15 s)"), 1u) << run.out;
  EXPECT_EQ(Count(run.out, held + " (gave up after 1 s)"), unsent - 1) << run.out;
  EXPECT_NE(run.out.find("Message not sent: C:\\BBS\\BDAY.1 to Peter Brown"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("Message not sent: C:\\BBS\\ORVANE.LOG to "), std::string::npos);
  EXPECT_NE(run.out.find("The run log stays in"), std::string::npos);
  // In the run log that stays for the next run: every message but the report itself.
  const std::string log = inst->Read("BBS/ORVANE.LOG");
  EXPECT_EQ(Count(log, "Message not sent: C:\\BBS\\"), unsent - 1) << log;
  EXPECT_EQ(Count(log, held), unsent - 1) << log;

  EXPECT_EQ(inst->Read("RA/MSGBASE/MSGHDR.BBS") + inst->Read("RA/MSGBASE/MSGINFO.BBS") +
                inst->Read("RA/MSGBASE/MSGTXT.BBS"),
            base_before);
  const Verdict verdict = OrvmsgCheck(drives, kHudsonArea);
  EXPECT_EQ(verdict.exit_code, 0) << verdict.out;
}

// A run killed in its wait leaves MBUNLOCK.NOW: the next run removes it at its start. One
// that another program made stays.
TEST(HeldLockRunTest, AnUnlockRequestLeftByAKilledRunGoesAtTheNextStart) {
  for (const char* content : {"ORVANE\r\n", ""}) {
    auto inst = MakeSample();
    inst->Write("RA/MSGBASE/MBUNLOCK.NOW", content);
    const ProgramResult run = RunOrvane(*inst);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(access(inst->Host("RA/MSGBASE/MBUNLOCK.NOW").c_str(), F_OK) == 0, *content == 0)
        << "content \"" << content << "\"";
  }
}

}  // namespace
}  // namespace orv::faults
