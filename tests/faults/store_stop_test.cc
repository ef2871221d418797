// A store stopped at each one of its writes, in both formats: a child process stores one
// message into a base of three and ends at once (as if killed) before its n-th write, or
// after writing half of it. Right after the stop a reader that takes no lock sees only
// whole messages. The next stores (or orvmsg repair) then find the base as it was plus
// what the stopped one left, take that back, and go on: afterwards orvmsg check calls
// the base sound, the three earlier messages and the later ones are there once each, no
// number is given twice and the next number lies above every number the stopped store
// had shown; an echomail or netmail store leaves no export list entry behind.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <set>

#include "msgbase/hudson_records.h"
#include "msgbase/jam_layout.h"
#include "msgbase/jam_message_base.h"
#include "platform/coding.h"
#include "tests/faults/fault_support.h"

namespace orv::faults {
namespace {

constexpr char kHudson[] = "H001C:\\MSGBASE\\";
constexpr char kJam[] = "JC:\\MSGBASE\\AREA";

// Writes to the base's files end the process at the chosen one (0-based): before it,
// or after half of its bytes. With no write chosen they are only counted.
void StopAtWrite(fixture::TestPlatform& platform, int* seen, int write = -1, bool half = false) {
  platform.on_write = [seen, write, half](File& file, const void* bytes, uint32_t n) {
    if ((*seen)++ != write) return;
    if (half && n > 1) (void)file.Write(bytes, n / 2);
    _exit(0);
  };
}

mbtest::Post Message(const std::string& subject, size_t length) {
  mbtest::Post post;
  post.subject = subject;
  post.body = {subject, std::string(length, static_cast<char>('a' + subject.size() % 26))};
  return post;
}

// A base of three messages on a fresh scratch drive.
std::unique_ptr<mbtest::Ground> BaseOfThree(const std::string& area) {
  auto g = std::make_unique<mbtest::Ground>();
  if (area[0] == 'J') {
    JamMessageBase jam(*g->platform);
    jam.SetPath(area.substr(1));
    if (!jam.Create(0, 0).ok()) return nullptr;
  }
  for (int i = 0; i < 3; ++i) {
    if (PostOne(*g->platform, area, Message("Earlier " + std::to_string(i), 300 * i)) != 0) {
      return nullptr;
    }
  }
  return g;
}

// The writes of one store into the base (counted in this process).
int WritesOfOneStore(const std::string& area, const mbtest::Post& post) {
  auto g = BaseOfThree(area);
  int seen = 0;
  StopAtWrite(*g->platform, &seen);
  EXPECT_EQ(PostOne(*g->platform, area, post), 0);
  g->platform->on_write = nullptr;
  return seen;
}

std::string Root(const mbtest::Ground& g) {
  std::string root = g.Host("");
  root.pop_back();
  return root;
}

uint32_t At16(const std::string& bytes, size_t at) {
  return DecodeFixed16(reinterpret_cast<const uint8_t*>(bytes.data()) + at);
}
uint32_t At32(const std::string& bytes, size_t at) {
  return DecodeFixed32(reinterpret_cast<const uint8_t*>(bytes.data()) + at);
}

// What a reader that takes no lock sees in the files as they are: a message is there
// once its index record is; its header and text must then be whole. Empty when every
// message it sees is whole, else the first that is not. *highest: the highest number
// anything in the files shows.
std::string PartialMessageSeen(const mbtest::Ground& g, const std::string& area,
                               uint32_t* highest) {
  using namespace hudson;
  *highest = 0;
  if (area[0] == 'H') {
    const std::string idx = g.Bytes("MSGBASE/MSGIDX.BBS"), hdr = g.Bytes("MSGBASE/MSGHDR.BBS");
    const size_t text_records = g.Bytes("MSGBASE/MSGTXT.BBS").size() / kTextRecordSize;
    for (size_t i = 0; (i + 1) * kHeaderSize <= hdr.size(); ++i) {
      *highest = std::max(*highest, At16(hdr, i * kHeaderSize + kMsgNumOffset));
    }
    for (size_t i = 0; (i + 1) * kIdxSize <= idx.size(); ++i) {
      const uint32_t number = At16(idx, i * kIdxSize);
      if (number == kDeletedMsgNum) continue;
      *highest = std::max(*highest, number);
      const std::string what = "message " + std::to_string(number);
      if ((i + 1) * kHeaderSize > hdr.size()) return what + ": no whole header";
      const size_t at = i * kHeaderSize;
      if (At16(hdr, at + kMsgNumOffset) != number) return what + ": another header";
      if (At16(hdr, at + kStartBlockOffset) + At16(hdr, at + kNumBlocksOffset) > text_records)
        return what + ": text short";
    }
    return {};
  }
  const std::string jhr = g.Bytes("MSGBASE/AREA.JHR"), jdx = g.Bytes("MSGBASE/AREA.JDX");
  const size_t jdt = g.Bytes("MSGBASE/AREA.JDT").size();
  const uint32_t base = At32(jhr, jam_base::kBaseMsgNumOffset);
  for (size_t i = 0; (i + 1) * jam_idx::kSize <= jdx.size(); ++i) {
    const uint32_t number = base + static_cast<uint32_t>(i);
    *highest = number;
    const uint32_t at = At32(jdx, i * jam_idx::kSize + 4);
    const std::string what = "message " + std::to_string(number);
    if (at + jam_hdr::kSize > jhr.size() || jhr.compare(at, 4, std::string("JAM\0", 4)) != 0) {
      return what + ": no header";
    }
    if (at + jam_hdr::kSize + At32(jhr, at + jam_hdr::kSubfieldLenOffset) > jhr.size()) {
      return what + ": subfields short";
    }
    if (At32(jhr, at + jam_hdr::kTxtOffsetOffset) + At32(jhr, at + jam_hdr::kTxtLenOffset) > jdt) {
      return what + ": text short";
    }
  }
  return {};
}

TEST(StoreStopTest, EveryWriteOfAStoreInBothFormats) {
  const mbtest::Post stopped = Message("Stopped", 700);
  int stops = 0;
  for (const std::string area : {kHudson, kJam}) {
    const int writes = WritesOfOneStore(area, stopped);
    ASSERT_GE(writes, 4) << area;
    for (int n = 0; n < writes; ++n) {
      for (bool half : {false, true}) {
        const std::string label = area + " stopped at write " + std::to_string(n) +
                                  (half ? " after half of it" : " before it");
        auto g = BaseOfThree(area);
        ASSERT_TRUE(g) << label;
        const pid_t pid = fork();
        if (pid == 0) {
          int seen = 0;
          StopAtWrite(*g->platform, &seen, n, half);
          (void)PostOne(*g->platform, area, stopped);
          _exit(1);  // the store ended before the stop
        }
        int st = 0;
        ASSERT_EQ(waitpid(pid, &st, 0), pid);
        ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << label << ": not stopped";
        ++stops;
        uint32_t shown = 0;
        EXPECT_EQ(PartialMessageSeen(*g, area, &shown), "") << label;
        // The next run: two messages, both stored.
        for (const char* later : {"Later 1", "Later 2"}) {
          EXPECT_EQ(PostOne(*g->platform, area, Message(later, 200)), 0) << label;
        }
        const Verdict verdict = OrvmsgCheck("C=" + Root(*g), area);
        EXPECT_EQ(verdict.exit_code, 0) << label << "\n" << verdict.out;
        const AreaContent content = ReadArea(*g->platform, area);
        ASSERT_EQ(content.open_status, 0) << label;
        std::vector<std::string> subjects;
        std::set<int32_t> numbers;
        for (const ReadBack& m : content.messages) {
          EXPECT_EQ(m.error, 0) << label << ": " << m.subject;
          EXPECT_TRUE(numbers.insert(m.number).second) << label << ": number " << m.number;
          if (m.subject != "Stopped") subjects.push_back(m.subject);
          if (m.subject == "Later 1") {
            EXPECT_GT(static_cast<uint32_t>(m.number), shown) << label << ": number given again";
          }
          const std::string expected =
              StoredText(area, Message(m.subject, m.subject.rfind("Earlier ", 0) == 0
                                                      ? 300 * (m.subject.back() - '0')
                                                  : m.subject == "Stopped" ? 700
                                                                           : 200));
          EXPECT_EQ(m.text, expected) << label << ": " << m.subject;
        }
        EXPECT_EQ(subjects, (std::vector<std::string>{"Earlier 0", "Earlier 1", "Earlier 2",
                                                      "Later 1", "Later 2"}))
            << label;
      }
    }
  }
  printf("%d stores stopped part-way\n", stops);
}

// An echomail or netmail store (export list entry appended after the index records)
// stopped at each write; then orvmsg repair, or the next store, and a local store.
TEST(StoreStopTest, EchomailAndNetmailLeaveNoExportEntryBehind) {
  const mbtest::Post stopped = Message("Stopped", 700);
  for (uint8_t type : {1, 2}) {
    const std::string list = type == 1 ? "MSGBASE/ECHOMAIL.BBS" : "MSGBASE/NETMAIL.BBS";
    auto post = [](Platform& platform, const mbtest::Post& p, uint8_t mail_type) {
      std::unique_ptr<MessageBase> area;
      if (!OpenArea(platform, &area, kHudson).ok()) return uint16_t{0xFFFF};
      area->SetMailType(mail_type);
      const uint16_t status = mbtest::PostLikeComposer(*area, p);
      (void)CloseArea(&area);
      return status;
    };
    int writes = 0;
    {
      auto g = BaseOfThree(kHudson);
      StopAtWrite(*g->platform, &writes);
      ASSERT_EQ(post(*g->platform, stopped, type), 0);
      g->platform->on_write = nullptr;
    }
    for (int n = 0; n < writes; ++n) {
      for (bool repair : {false, true}) {
        const std::string label = "mail type " + std::to_string(type) + " stopped at write " +
                                  std::to_string(n) + (repair ? ", then orvmsg repair" : "");
        auto g = BaseOfThree(kHudson);
        ASSERT_TRUE(g) << label;
        const pid_t pid = fork();
        if (pid == 0) {
          int seen = 0;
          StopAtWrite(*g->platform, &seen, n);
          (void)post(*g->platform, stopped, type);
          _exit(1);
        }
        int st = 0;
        ASSERT_EQ(waitpid(pid, &st, 0), pid);
        ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << label << ": not stopped";
        if (repair) {
          const e2e::ProgramResult r = e2e::RunProgram(OrvmsgProgram(), {"repair", kHudson},
                                                       {"ORVN_DRIVES=C=" + Root(*g)}, "/");
          EXPECT_EQ(r.exit_code, 0) << label << "\n" << r.out << r.err;
        }
        EXPECT_EQ(post(*g->platform, Message("Later local", 100), 0), 0) << label;
        const Verdict verdict = OrvmsgCheck("C=" + Root(*g), kHudson);
        EXPECT_EQ(verdict.exit_code, 0) << label << "\n" << verdict.out;
        // Every entry names a header of this kind of mail, waiting to be sent.
        const std::string entries = g->Bytes(list), hdr = g->Bytes("MSGBASE/MSGHDR.BBS");
        const uint8_t unsent = type == 1 ? hudson::kAttrEchoUnsent : hudson::kAttrNetUnsent;
        EXPECT_EQ(entries.size() % 2, 0u) << label;
        for (size_t i = 0; i + 2 <= entries.size(); i += 2) {
          const uint32_t record = At16(entries, i);
          ASSERT_LT(record, hdr.size() / hudson::kHeaderSize) << label;
          EXPECT_TRUE(uint8_t(hdr[record * hudson::kHeaderSize + hudson::kMsgAttrOffset]) & unsent)
              << label << ": the entry names header record " << record;
        }
      }
    }
  }
}

}  // namespace
}  // namespace orv::faults
