// Maintenance runs made again on the same installation: a second run on the same day,
// a run killed while it waits to post an event's message and made again, and a node
// log rotated between two runs. However often ORVANE runs, each event is handled once:
// one message each, one count each in HANGMGR.DAT and NEWUSER.DAT.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>

#include "common/data_records.h"
#include "tests/e2e/held_lock.h"
#include "tests/faults/fault_support.h"
#include "tools/fixture/installation.h"
#include "tools/fixture/sample_installation.h"

namespace orv::faults {
namespace {

using e2e::HeldLock;

using fixture::NodeLogBuilder;

// What the runs leave: the messages other than the maintenance reports ("to|subject"),
// the reports, and ORVANE's counting files.
struct Outcome {
  std::vector<std::string> mail;
  size_t reports = 0;
  std::string hangmgr, newuser;
};

Outcome OutcomeOf(const e2e::Installation& inst) {
  Outcome o;
  std::unique_ptr<Platform> platform = PlatformOn(fixture::SampleDrives(inst.root()));
  for (const ReadBack& m : ReadArea(*platform, kHudsonArea).messages) {
    if (m.subject.starts_with("Maintenance report")) {
      ++o.reports;
    } else {
      o.mail.push_back(m.to + "|" + m.subject);
    }
  }
  o.hangmgr = inst.Read("BBS/HANGMGR.DAT");
  o.newuser = inst.Exists("BBS/NEWUSER.DAT") ? inst.Read("BBS/NEWUSER.DAT") : "";
  return o;
}

// HANGMGR.DAT as "name times total" per record.
std::vector<std::string> Offenders(const std::string& bytes, const std::string& plus_one = "") {
  std::vector<std::string> out;
  for (size_t at = 0; at + OffenderRecord::kSize <= bytes.size(); at += OffenderRecord::kSize) {
    OffenderRecord r;
    std::copy_n(bytes.begin() + at, OffenderRecord::kSize, r.bytes().begin());
    const int more = r.Offender() == plus_one ? 1 : 0;
    out.push_back(r.Offender() + " " + std::to_string(r.Times() + more) + " " +
                  std::to_string(r.Total() + more));
  }
  return out;
}

void ExpectRunEnded(const ProgramResult& r) {
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
}

TEST(RepeatRunTest, SecondRunOnTheSameDaySendsAndCountsNothingAgain) {
  auto once = MakeSample();
  ExpectRunEnded(RunOrvane(*once));
  const Outcome one = OutcomeOf(*once);
  ASSERT_EQ(one.mail.size(), 8u);  // upgrades, birthday, password, carrier, welcome, drop

  auto twice = MakeSample();
  ExpectRunEnded(RunOrvane(*twice));
  ExpectRunEnded(RunOrvane(*twice));
  const Outcome two = OutcomeOf(*twice);
  EXPECT_EQ(two.mail, one.mail);
  EXPECT_EQ(two.reports, 2u);
  EXPECT_EQ(two.hangmgr, one.hangmgr);
  EXPECT_EQ(two.newuser, one.newuser);
  EXPECT_TRUE(twice->Exists("BBS/ORVANE.STA"));

  // Without the state file the second run starts over, as a first run does.
  twice->Remove("BBS/ORVANE.STA");
  ExpectRunEnded(RunOrvane(*twice));
  const Outcome three = OutcomeOf(*twice);
  EXPECT_GT(three.mail.size(), one.mail.size());
}

// The kill comes while the run waits at the base lock with the event's message, after
// what the event counts (if anything) has been counted.
struct KillCase {
  const char* what;
  void (*configure)(ConfigRecord&);
  const char* waits_at;  // the console line shown just before that message is posted
};

const KillCase kKills[] = {
    {"password warning", [](ConfigRecord& c) { c.SetPasswordWatchdog(1); },
     "Sending warning message. (PASSWORD.1)."},
    {"carrier warning, the drop counted", [](ConfigRecord& c) { c.SetHangupTracking(1); },
     "Sending warning message (CARRIER.2)."},
    {"welcome, the new user recorded", [](ConfigRecord& c) { c.SetWelcomeMessages(1); },
     "Sending welcome message (WELCOME.0)."},
};

std::unique_ptr<e2e::Installation> SampleWith(void (*configure)(ConfigRecord&)) {
  auto inst = MakeSample();
  inst->QuietConfig();
  ConfigRecord c = inst->Config();
  configure(c);
  inst->SetConfig(c);
  std::unique_ptr<Platform> platform = PlatformOn(fixture::SampleDrives(inst->root()));
  if (PostOne(*platform, kHudsonArea, mbtest::Post{}) != 0) abort();  // the base exists
  return inst;
}

TEST(RepeatRunTest, RunKilledDuringTheLogPassAndMadeAgain) {
  for (const KillCase& c : kKills) {
    SCOPED_TRACE(c.what);
    auto reference = SampleWith(c.configure);
    ExpectRunEnded(RunOrvane(*reference));
    const Outcome one = OutcomeOf(*reference);

    auto inst = SampleWith(c.configure);
    {
      HeldLock lock(inst->Host("RA/MSGBASE/MSGINFO.BBS"), 406);
      ASSERT_TRUE(lock.held());
      std::unique_ptr<ChildProgram> run = StartOrvane(*inst);
      ASSERT_TRUE(run->WaitForOutput(c.waits_at));
      run->Kill();
      EXPECT_FALSE(run->Wait().exited);
    }
    ExpectRunEnded(RunOrvane(*inst));
    const Outcome again = OutcomeOf(*inst);
    EXPECT_EQ(again.mail, one.mail);
    EXPECT_EQ(Offenders(again.hangmgr), Offenders(one.hangmgr));
    EXPECT_EQ(again.newuser, one.newuser);
  }
}

// Node 1's log between two runs that read only the node logs: each case ends with one
// new drop by Mary Jones, which alone the second run handles.
struct RotationCase {
  const char* what;
  std::function<std::string(const std::string&)> next;  // from the log the first run read
  size_t new_mail;
};

std::string MaryDrops(const std::string& date) {
  return NodeLogBuilder(date).Call("Mary Jones").Line("Reading mail").LostCarrier().End().Text();
}

const RotationCase kRotations[] = {
    {"unchanged", [](const std::string& old) { return old; }, 0},
    {"grown by a call", [](const std::string& old) { return old + MaryDrops("18 Jul"); }, 1},
    {"rotated, shorter", [](const std::string&) { return MaryDrops("19 Jul"); }, 1},
    {"rotated, longer",
     [](const std::string& old) {
       NodeLogBuilder log("19 Jul");
       while (log.Text().size() <= old.size()) log.Call("Peter Brown").Line("Reading mail").End();
       return log.Text() + MaryDrops("19 Jul");
     },
     1},
};

TEST(RepeatRunTest, NodeLogRotatedOrGrownBetweenRuns) {
  for (const RotationCase& c : kRotations) {
    SCOPED_TRACE(c.what);
    auto inst = SampleWith([](ConfigRecord& config) {
      config.SetPasswordWatchdog(1);
      config.SetHangupTracking(1);
    });
    ExpectRunEnded(RunOrvane(*inst));
    const Outcome first = OutcomeOf(*inst);
    inst->Write("RA/NODE1/RA1.LOG", c.next(inst->Read("RA/NODE1/RA1.LOG")));
    ExpectRunEnded(RunOrvane(*inst));
    const Outcome second = OutcomeOf(*inst);

    ASSERT_EQ(second.mail.size(), first.mail.size() + c.new_mail);
    for (size_t i = first.mail.size(); i < second.mail.size(); ++i) {
      EXPECT_TRUE(second.mail[i].starts_with("Mary Jones|")) << second.mail[i];
    }
    // Only Mary Jones's new drop is counted, once.
    EXPECT_EQ(Offenders(second.hangmgr), Offenders(first.hangmgr, c.new_mail ? "Mary Jones" : ""));
  }
}

}  // namespace
}  // namespace orv::faults
