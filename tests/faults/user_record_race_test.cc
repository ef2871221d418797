// A node rewrites a user's record while orvane waits at the base lock with its own copy
// of that record, about to post the user's message: when the lock is let go, the
// record holds the node's change and orvane's (security level and comment) alike.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "common/user_record.h"
#include "tests/e2e/held_lock.h"
#include "tests/faults/fault_support.h"
#include "tools/fixture/sample_installation.h"

namespace orv::faults {
namespace {

using e2e::HeldLock;

UserRecord RecordAt(const std::string& users, uint32_t k) {
  UserRecord r;
  std::copy_n(users.begin() + k * UserRecord::kSize, UserRecord::kSize, r.bytes().begin());
  return r;
}

struct RaceCase {
  const char* what;
  void (*prepare)(ConfigRecord&, const e2e::Installation&);
  const char* waits_at;  // the console line shown just before the message is posted
  uint32_t record;
  uint16_t level;
  const char* comment;
};

const RaceCase kCases[] = {
    {"upload upgrade", [](ConfigRecord& c, const e2e::Installation&) { c.SetUploadUpgrades(1); },
     "Sending thank-you message (FILESK.1).", 1, 30, "Higher access granted for uploading kbytes"},
    // Nasty Nick's drop on node 2 (the one on node 1 would be posted first).
    {"access drop",
     [](ConfigRecord& c, const e2e::Installation& inst) {
       c.SetHangupTracking(1);
       inst.Remove("RA/NODE1/RA1.LOG");
     },
     "Sending access drop message (SECDROP.1).", 4, 5,
     "Security level lowered due to multiple carrier drops."},
};

TEST(UserRecordRaceTest, NodeChangeAndOrvaneChangeBothSurvive) {
  for (const RaceCase& c : kCases) {
    SCOPED_TRACE(c.what);
    auto inst = MakeSample();
    inst->QuietConfig();
    ConfigRecord config = inst->Config();
    c.prepare(config, *inst);
    inst->SetConfig(config);
    std::unique_ptr<Platform> platform = PlatformOn(fixture::SampleDrives(inst->root()));
    ASSERT_EQ(PostOne(*platform, kHudsonArea, mbtest::Post{}), 0);  // the base exists

    HeldLock lock(inst->Host("RA/MSGBASE/MSGINFO.BBS"), 406);
    ASSERT_TRUE(lock.held());
    std::unique_ptr<ChildProgram> run = StartOrvane(*inst);
    ASSERT_TRUE(run->WaitForOutput(c.waits_at));

    // The node's rewrite of the whole record, from a copy it read now.
    std::string users = inst->Read("RA/MSGBASE/USERS.BBS");
    UserRecord node = RecordAt(users, c.record);
    node.SetMsgsPosted(4321);
    node.bytes()[600] = 'N';  // a byte no ORVANE field owns
    users.replace(c.record * UserRecord::kSize, UserRecord::kSize,
                  std::string(node.bytes().begin(), node.bytes().end()));
    inst->Write("RA/MSGBASE/USERS.BBS", users);
    lock.Release();

    const ProgramResult result = run->Wait();
    EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
    const UserRecord after = RecordAt(inst->Read("RA/MSGBASE/USERS.BBS"), c.record);
    EXPECT_EQ(after.MsgsPosted(), 4321);
    EXPECT_EQ(after.bytes()[600], 'N');
    EXPECT_EQ(after.SecurityLevel(), c.level);
    EXPECT_EQ(after.UserComment(), c.comment);
    EXPECT_EQ(after.UserName(), node.UserName());
  }
}

}  // namespace
}  // namespace orv::faults
