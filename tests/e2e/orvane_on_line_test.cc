// Callers on line are left alone: RemoteAccess writes a caller's record back whole when
// the call ends, so the real orvane does not upgrade or lower a user listed in
// USERON.BBS, sends no thank-you or access drop for it, and says so; the next run after
// the caller has logged off makes the change and sends its message, once. Messages that
// change no record go out as usual.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/user_record.h"
#include "platform/coding.h"
#include "tests/e2e/e2e_support.h"
#include "tools/fixture/installation.h"
#include "tools/fixture/sample_installation.h"

namespace orv::e2e {
namespace {

constexpr char kHome[] = "ORVN=C:\\BBS\\";
constexpr uint32_t kJohn = 1, kNick = 4;  // their records in the sample's USERS.BBS

uint16_t LevelOf(const Installation& inst, uint32_t k) {
  const std::string users = inst.Read("RA/MSGBASE/USERS.BBS");
  return DecodeFixed16(reinterpret_cast<const uint8_t*>(users.data()) + k * UserRecord::kSize +
                       UserRecord::kSecurityLevelOffset);
}

size_t MessagesTo(const Installation& inst, const std::string& to, const std::string& subject) {
  const std::vector<StoredMessage> all = inst.Messages(Installation::SampleArea());
  return static_cast<size_t>(std::count_if(all.begin(), all.end(), [&](const StoredMessage& m) {
    return m.to == to && m.subject == subject;
  }));
}

TEST(OrvaneOnLineTest, UserOnLineIsLeftAloneAndChangedByTheRunAfterLogoff) {
  Installation inst;
  fixture::WriteSampleTemplates(inst.root());
  // John Smith on line 1 by his name, Nasty Nick on line 2 by his handle.
  fixture::WriteOnLine(inst.Host("RA/USERON.BBS"),
                       {{.name = "John Smith", .line = 1},
                        {.name = "Nicholas N.", .handle = "NASTY NICK", .line = 2}});
  ProgramResult r = inst.Orvane({}, {kHome});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("John Smith is on line: left for the next run"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Nasty Nick is on line: left for the next run"), std::string::npos) << r.out;
  EXPECT_EQ(LevelOf(inst, kJohn), 10);
  EXPECT_EQ(LevelOf(inst, kNick), 10);
  EXPECT_EQ(MessagesTo(inst, "John Smith", "Thanks For Uploading Files!"), 0u);
  EXPECT_EQ(MessagesTo(inst, "Nasty Nick", "Access Drop!"), 0u);
  // What changes no record went out: John's password warning, Mary's carrier warning.
  EXPECT_EQ(MessagesTo(inst, "John Smith", "Password Failure!"), 1u);
  EXPECT_EQ(MessagesTo(inst, "Mary Jones", "Carrier Warning!"), 1u);

  // Both log off: the next run makes the changes, and the one after adds nothing.
  fixture::WriteOnLine(inst.Host("RA/USERON.BBS"), {{.line = 1}, {.line = 2}});
  for (int run = 0; run < 2; ++run) {
    r = inst.Orvane({}, {kHome});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out.find("is on line"), std::string::npos) << r.out;
    EXPECT_EQ(LevelOf(inst, kJohn), 30);
    EXPECT_EQ(LevelOf(inst, kNick), 5);
    EXPECT_EQ(MessagesTo(inst, "John Smith", "Thanks For Uploading Files!"), 2u);
    EXPECT_EQ(MessagesTo(inst, "Nasty Nick", "Access Drop!"), 1u);
    EXPECT_EQ(MessagesTo(inst, "John Smith", "Password Failure!"), 1u);
    EXPECT_EQ(MessagesTo(inst, "Mary Jones", "Carrier Warning!"), 1u);
  }
}

// An area known at start-up to take no message (a Hudson board out of range, a JAM area
// that does not exist): every event is handled, each unsent message named, and no node
// log is held back; a run made again counts nothing again.
TEST(OrvaneOnLineTest, AreaThatTakesNoMessageHoldsNoLogBack) {
  for (const bool jam : {false, true}) {
    SCOPED_TRACE(jam ? "missing JAM area" : "board 201");
    Installation inst;
    fixture::WriteSampleTemplates(inst.root());
    ConfigRecord c = inst.Config();
    if (jam) {
      c.SetUseJamBase(1);
      c.SetMsgBasePath("C:\\RA\\JAM\\NONE");
    } else {
      c.SetBoardNumber(201);
    }
    inst.SetConfig(c);
    const std::string hangmgr_before = inst.Read("BBS/HANGMGR.DAT");
    ProgramResult r = inst.Orvane({}, {kHome});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find("no message will be stored"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("is left for the next run"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Message not sent: C:\\BBS\\SECDROP.1 to Nasty Nick"), std::string::npos)
        << r.out;
    EXPECT_EQ(LevelOf(inst, kNick), 5);   // lowered all the same
    EXPECT_EQ(LevelOf(inst, kJohn), 30);  // upgraded
    EXPECT_TRUE(inst.Exists("BBS/NEWUSER.DAT"));
    const std::string hangmgr = inst.Read("BBS/HANGMGR.DAT");
    const std::string newuser = inst.Read("BBS/NEWUSER.DAT");
    EXPECT_NE(hangmgr, hangmgr_before);
    r = inst.Orvane({}, {kHome});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(inst.Read("BBS/HANGMGR.DAT"), hangmgr);
    EXPECT_EQ(inst.Read("BBS/NEWUSER.DAT"), newuser);
  }
}

}  // namespace
}  // namespace orv::e2e
