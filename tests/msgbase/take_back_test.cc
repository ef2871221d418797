// The take-back of one unfinished store, both formats, as the writers and orvmsg repair
// run it: what it changes in each file (the counters last), what it refuses, and the
// writer going on after it. Byte surgery on small bases this system wrote.
#include <gtest/gtest.h>

#include <string>

#include "msgbase/hudson_message_base.h"
#include "msgbase/hudson_take_back.h"
#include "msgbase/jam_message_base.h"
#include "msgbase/jam_take_back.h"
#include "platform/coding.h"
#include "tests/msgbase/jam_test_area.h"
#include "tests/msgbase/msgbase_ground.h"

namespace orv {
namespace {

using namespace hudson;

uint32_t Get16(const std::string& bytes, size_t at) {
  return DecodeFixed16(reinterpret_cast<const uint8_t*>(bytes.data()) + at);
}
uint32_t Get32(const std::string& bytes, size_t at) {
  return DecodeFixed32(reinterpret_cast<const uint8_t*>(bytes.data()) + at);
}
void Put16(std::string* bytes, size_t at, uint16_t v) {
  EncodeFixed16(reinterpret_cast<uint8_t*>(bytes->data()) + at, v);
}
void Put32(std::string* bytes, size_t at, uint32_t v) {
  EncodeFixed32(reinterpret_cast<uint8_t*>(bytes->data()) + at, v);
}
std::string Entry(uint16_t record) {
  std::string e(2, '\0');
  Put16(&e, 0, record);
  return e;
}

// Three echomail messages in C:\MSGBASE: header records 0 to 2 in ECHOMAIL.BBS.
void EchoBaseOfThree(mbtest::Ground& g) {
  for (int i = 0; i < 3; ++i) {
    std::unique_ptr<MessageBase> area;
    ASSERT_TRUE(OpenArea(*g.platform, &area, mbtest::kBoard1).ok());
    area->SetMailType(1);
    mbtest::Post post;
    post.subject = "Echo " + std::to_string(i);
    ASSERT_EQ(mbtest::PostLikeComposer(*area, post), 0);
    (void)CloseArea(&area);
  }
  ASSERT_EQ(g.Bytes("MSGBASE/ECHOMAIL.BBS"), Entry(0) + Entry(1) + Entry(2));
}

HudsonTakeBack TakeBackHudson(mbtest::Ground& g, StoreFiles* files) {
  HudsonFileBytes bytes;
  EXPECT_TRUE(ReadHudsonFiles(*g.platform, "C:\\MSGBASE\\", &bytes).ok());
  return TakeBackHudsonStore(ViewOf(bytes), *files);
}

// An echomail store stopped before the counters: its number stays handed out, its
// export entry goes, TotalMsgs and ActiveMsgs stay; nothing else is touched.
TEST(HudsonTakeBackTest, CarriesEveryFileOfTheStore) {
  mbtest::Ground g;
  EchoBaseOfThree(g);
  std::string info = g.Bytes("MSGBASE/MSGINFO.BBS");
  Put16(&info, kHighMsgOffset, 2);
  Put16(&info, kTotalMsgsOffset, 2);
  Put16(&info, kActiveMsgsOffset, 2);
  g.Put("MSGBASE/MSGINFO.BBS", info);
  g.Put("MSGBASE/NETMAIL.BBS", Entry(1));
  const std::string hdr = g.Bytes("MSGBASE/MSGHDR.BBS");
  StoreFilesInMemory files(*g.platform, "C:\\MSGBASE\\");
  const HudsonTakeBack back = TakeBackHudson(g, &files);
  ASSERT_EQ(back.kind, HudsonTakeBack::kTakenBack) << back.what;
  EXPECT_EQ(back.info.HighMsg(), 3);
  EXPECT_EQ(back.info.TotalMsgs(), 2);
  EXPECT_EQ(back.info.ActiveMsgs(1), 2);
  const uint32_t text = Get16(hdr, 2 * kHeaderSize + kStartBlockOffset);
  std::map<std::string, std::string> expected = {
      {"MSGHDR.BBS", hdr.substr(0, 2 * kHeaderSize)},
      {"MSGIDX.BBS", g.Bytes("MSGBASE/MSGIDX.BBS").substr(0, 2 * kIdxSize)},
      {"MSGTOIDX.BBS", g.Bytes("MSGBASE/MSGTOIDX.BBS").substr(0, 2 * kToIdxSize)},
      {"MSGTXT.BBS", g.Bytes("MSGBASE/MSGTXT.BBS").substr(0, text * kTextRecordSize)},
      {"ECHOMAIL.BBS", Entry(0) + Entry(1)},
      {"MSGINFO.BBS", std::string(reinterpret_cast<const char*>(back.info.data()), kInfoSize)},
  };
  EXPECT_EQ(files.changed, expected);
}

// Passes the first `steps` changes on and refuses the rest, as a take-back killed there.
class StopAfter : public StoreFiles {
 public:
  StopAfter(StoreFiles& inner, int steps) : inner_(inner), left_(steps) {}
  Status Read(const std::string& name, std::string* bytes, bool* exists) override {
    return inner_.Read(name, bytes, exists);
  }
  Status Cut(const std::string& name, uint32_t size) override {
    return left_-- > 0 ? inner_.Cut(name, size) : Status::Error(dos::kAccessDenied, name, "cut");
  }
  Status WriteAt(const std::string& name, uint32_t offset, const std::string& bytes) override {
    return left_-- > 0 ? inner_.WriteAt(name, offset, bytes)
                       : Status::Error(dos::kAccessDenied, name, "write");
  }

 private:
  StoreFiles& inner_;
  int left_;
};

// A take-back stopped after each of its steps: a reader that takes no lock finds only
// whole messages, and the next take-back ends where an unstopped one does, HighMsg
// raised past the stopped store's number. (Stopped after its last cut, before the
// counters, it leaves a sound base at the old HighMsg: the one step that loses it.)
TEST(HudsonTakeBackTest, StoppedAfterEachStepLeavesWhatTheNextOneTakesBack) {
  const char* const names[] = {"MSGINFO.BBS",  "MSGHDR.BBS", "MSGIDX.BBS",
                               "MSGTOIDX.BBS", "MSGTXT.BBS", "ECHOMAIL.BBS"};
  for (int steps = 0; steps <= 6; ++steps) {
    mbtest::Ground g;
    EchoBaseOfThree(g);
    std::string info = g.Bytes("MSGBASE/MSGINFO.BBS");
    Put16(&info, kHighMsgOffset, 2);  // message 3 whole, not yet counted
    g.Put("MSGBASE/MSGINFO.BBS", info);
    StoreFilesInMemory memory(*g.platform, "C:\\MSGBASE\\");
    StopAfter stopping(memory, steps);
    const HudsonTakeBack back = TakeBackHudson(g, &stopping);
    EXPECT_EQ(back.kind, steps == 6 ? HudsonTakeBack::kTakenBack : HudsonTakeBack::kFailed);
    for (const auto& [name, bytes] : memory.changed) g.Put("MSGBASE/" + name, bytes);
    // What a reader finds now.
    const std::string idx = g.Bytes("MSGBASE/MSGIDX.BBS"), hdr = g.Bytes("MSGBASE/MSGHDR.BBS");
    const size_t text_records = g.Bytes("MSGBASE/MSGTXT.BBS").size() / kTextRecordSize;
    for (size_t i = 0; i + kIdxSize <= idx.size(); i += kIdxSize) {
      const size_t at = i / kIdxSize * kHeaderSize;
      ASSERT_LE(at + kHeaderSize, hdr.size()) << steps;
      EXPECT_LE(Get16(hdr, at + kStartBlockOffset) + Get16(hdr, at + kNumBlocksOffset),
                text_records)
          << steps;
    }
    HudsonFileBytes bytes;
    ASSERT_TRUE(ReadHudsonFiles(*g.platform, "C:\\MSGBASE\\", &bytes).ok());
    const HudsonAppendFinding left = InspectHudsonAppends(ViewOf(bytes));
    ASSERT_EQ(left.kind,
              steps >= 5 ? HudsonAppendFinding::kSound : HudsonAppendFinding::kIncomplete)
        << steps << ": " << left.what;
    if (steps == 5) continue;
    if (steps < 5) {
      EXPECT_EQ(left.high_msg, 3) << steps;
      StoreFilesInMemory again(*g.platform, "C:\\MSGBASE\\");
      ASSERT_EQ(TakeBackHudson(g, &again).kind, HudsonTakeBack::kTakenBack) << steps;
      for (const auto& [name, b] : again.changed) g.Put("MSGBASE/" + name, b);
    }
    std::map<std::string, std::string> result;
    for (const char* name : names) result[name] = g.Bytes(std::string("MSGBASE/") + name);
    EXPECT_EQ(Get16(result["MSGINFO.BBS"], kHighMsgOffset), 3u) << steps;
    EXPECT_EQ(result["ECHOMAIL.BBS"], Entry(0) + Entry(1)) << steps;
    EXPECT_EQ(result["MSGHDR.BBS"].size(), 2 * kHeaderSize) << steps;
    EXPECT_EQ(result["MSGIDX.BBS"].size(), 2 * kIdxSize) << steps;
    EXPECT_EQ(result["MSGTXT.BBS"].size(), 2 * kTextRecordSize) << steps;
  }
}

// More export entries than one store adds, or a base that is only damaged: refused,
// named, nothing changed.
TEST(HudsonTakeBackTest, RefusesMoreThanOneStore) {
  const struct {
    const char* what;
    std::string echomail;
    bool stopped;  // the last store stopped before the counters
    const char* named;
  } cases[] = {
      {"two entries name the stopped store's record", Entry(0) + Entry(1) + Entry(2) + Entry(2),
       true, "ECHOMAIL.BBS: 2 entries"},
      {"an entry names a record beyond it", Entry(0) + Entry(1) + Entry(2) + Entry(7), true,
       "from 2 on"},
      {"a whole message not counted and a header beyond it", Entry(0) + Entry(1) + Entry(2), false,
       "HighMsg 2 is below MSGHDR.BBS record 2"},
  };
  for (const auto& c : cases) {
    mbtest::Ground g;
    EchoBaseOfThree(g);
    g.Put("MSGBASE/ECHOMAIL.BBS", c.echomail);
    std::string info = g.Bytes("MSGBASE/MSGINFO.BBS");
    Put16(&info, kHighMsgOffset, 2);
    g.Put("MSGBASE/MSGINFO.BBS", info);
    if (!c.stopped) {  // another header numbered 3 beyond message 3
      std::string hdr = g.Bytes("MSGBASE/MSGHDR.BBS");
      g.Put("MSGBASE/MSGHDR.BBS", hdr + hdr.substr(2 * kHeaderSize, kHeaderSize));
    }
    StoreFilesInMemory files(*g.platform, "C:\\MSGBASE\\");
    const HudsonTakeBack back = TakeBackHudson(g, &files);
    EXPECT_EQ(back.kind, HudsonTakeBack::kRefused) << c.what;
    EXPECT_NE(back.what.find(c.named), std::string::npos) << c.what << ": " << back.what;
    EXPECT_TRUE(files.changed.empty()) << c.what;
  }
}

// --- JAM ---

struct JamArea {
  std::string jhr, jdx, jdt;
};

JamArea JamAreaOfThree(jamtest::Ground& g) {
  EXPECT_TRUE(jamtest::MakeAreaOfThree(g));
  return {g.Bytes("MSG/AREA.JHR"), g.Bytes("MSG/AREA.JDX"), g.Bytes("MSG/AREA.JDT")};
}

// A whole message not counted keeps its number: marked deleted in place, nothing cut,
// ActiveMsgs as the headers say, ModCounter raised; the next store takes number 4.
TEST(JamTakeBackTest, AWholeUncountedMessageKeepsItsNumber) {
  jamtest::Ground g;
  const JamArea area = JamAreaOfThree(g);
  std::string jhr = area.jhr;
  Put32(&jhr, jam_base::kActiveMsgsOffset, 2);
  g.Put("MSG/AREA.JHR", jhr);
  StoreFilesInMemory files(*g.platform, "C:\\MSG\\AREA");
  const JamTakeBack back =
      TakeBackJamStore(jhr, area.jdx, static_cast<uint32_t>(area.jdt.size()), files);
  ASSERT_EQ(back.kind, JamTakeBack::kTakenBack) << back.what;
  ASSERT_EQ(files.changed.size(), 1u);
  const std::string& after = files.changed.at(".JHR");
  ASSERT_EQ(after.size(), jhr.size());
  EXPECT_EQ(Get32(after, jam_base::kActiveMsgsOffset), 2u);
  EXPECT_EQ(Get32(after, jam_base::kModCounterOffset), Get32(jhr, jam_base::kModCounterOffset) + 1);
  const uint32_t third = Get32(area.jdx, 2 * jam_idx::kSize + 4);
  EXPECT_EQ(Get32(after, third + jam_hdr::kAttributeOffset),
            Get32(jhr, third + jam_hdr::kAttributeOffset) | jam_attr::kDeleted);
  EXPECT_EQ(after.substr(jam_base::kSize, third + jam_hdr::kAttributeOffset - jam_base::kSize),
            jhr.substr(jam_base::kSize, third + jam_hdr::kAttributeOffset - jam_base::kSize));

  // The writer does the same, and the next message is number 4.
  auto base = g.OpenArea(false);
  ASSERT_NE(base, nullptr);
  jamtest::Post next;
  next.subject = "Next";
  ASSERT_EQ(jamtest::PostLikeComposer(*base, next), 0);
  EXPECT_EQ(base->GetHighMsgNumber(), 4);
  base->SeekFirst(3);
  base->ReadHeader();
  EXPECT_TRUE(base->IsDeleted());
  base->SeekFirst(4);
  base->ReadHeader();
  EXPECT_EQ(base->GetSubject(), "Next");
  EXPECT_EQ(base->GetMessageCount(), 3);
  (void)base->Close();
}

// Leftovers no index record points at are cut, ModCounter raised; two stores' leftovers
// are refused by the writer, named, and nothing changes.
TEST(JamTakeBackTest, LeftoversCutAndTwoStoresRefused) {
  jamtest::Ground g;
  const JamArea area = JamAreaOfThree(g);
  g.Put("MSG/AREA.JDT", area.jdt + "text of a store stopped after it");
  g.Put("MSG/AREA.JDX", area.jdx + "abc");
  {
    StoreFilesInMemory files(*g.platform, "C:\\MSG\\AREA");
    const JamTakeBack back = TakeBackJamStore(area.jhr, area.jdx + "abc",
                                              static_cast<uint32_t>(area.jdt.size() + 32), files);
    ASSERT_EQ(back.kind, JamTakeBack::kTakenBack) << back.what;
    EXPECT_EQ(files.changed.at(".JDT"), area.jdt);
    EXPECT_EQ(files.changed.at(".JDX"), area.jdx);
    EXPECT_EQ(Get32(files.changed.at(".JHR"), jam_base::kModCounterOffset),
              Get32(area.jhr, jam_base::kModCounterOffset) + 1);
  }
  // A second header beyond the first: more than one store.
  const uint32_t third = Get32(area.jdx, 2 * jam_idx::kSize + 4);
  const std::string header = area.jhr.substr(third);
  g.Put("MSG/AREA.JHR", area.jhr + header + header);
  g.Put("MSG/AREA.JDX", area.jdx);
  g.Put("MSG/AREA.JDT", area.jdt);
  const std::string before = g.Bytes("MSG/AREA.JHR");
  auto base = g.OpenArea(false);
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(jamtest::PostLikeComposer(*base, jamtest::Post{}), kJamInconsistent);
  EXPECT_NE(base->FailureCause().find("more than one store left unfinished; nothing stored"),
            std::string::npos)
      << base->FailureCause();
  (void)base->Close();
  EXPECT_EQ(g.Bytes("MSG/AREA.JHR"), before);
  EXPECT_EQ(g.Bytes("MSG/AREA.JDX"), area.jdx);
}

}  // namespace
}  // namespace orv
