// orvmsg check and repair on bases with what an unfinished store leaves, with damaged
// derived files, and with damage that cannot be explained: check tells an incomplete
// last message (exit 3) from other damage (exit 1); repair takes back the one and
// rebuilds the other, keeping a copy of each file it changes, and refuses the rest
// without touching a file.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "msgbase/jam_message_base.h"
#include "platform/coding.h"
#include "tests/faults/fault_support.h"

namespace orv::faults {
namespace {

constexpr char kHudson[] = "H001C:\\MSGBASE\\";
constexpr char kJam[] = "JC:\\MSGBASE\\AREA";

struct ToolRun {
  int exit_code = -1;
  std::string out;
};

ToolRun Orvmsg(const mbtest::Ground& g, const std::string& cmd, const std::string& area) {
  std::string root = g.Host("");
  root.pop_back();
  const e2e::ProgramResult r =
      e2e::RunProgram(OrvmsgProgram(), {cmd, area}, {"ORVN_DRIVES=C=" + root}, "/");
  return {r.exited ? r.exit_code : -1, r.out + r.err};
}

std::map<std::string, std::string> Files(const mbtest::Ground& g) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(g.Host("MSGBASE"))) {
    files[e.path().filename()] = g.Bytes("MSGBASE/" + e.path().filename().string());
  }
  return files;
}

void Set16(mbtest::Ground& g, const std::string& file, size_t at, uint16_t v) {
  std::string bytes = g.Bytes(file);
  EncodeFixed16(reinterpret_cast<uint8_t*>(bytes.data()) + at, v);
  g.Put(file, bytes);
}
void Set32(mbtest::Ground& g, const std::string& file, size_t at, uint32_t v) {
  std::string bytes = g.Bytes(file);
  EncodeFixed32(reinterpret_cast<uint8_t*>(bytes.data()) + at, v);
  g.Put(file, bytes);
}
void Cut(mbtest::Ground& g, const std::string& file, size_t cut) {
  std::string bytes = g.Bytes(file);
  g.Put(file, bytes.substr(0, bytes.size() - cut));
}

struct Case {
  const char* what;
  const char* area;
  std::function<void(mbtest::Ground&)> harm;
  int check;        // orvmsg check before
  int repair;       // orvmsg repair: 0 repaired, 1 refused
  size_t messages;  // readable afterwards (repaired cases)
};

const Case kCases[] = {
    {"Hudson: a store stopped before the counters", kHudson,
     [](mbtest::Ground& g) {
       Set16(g, "MSGBASE/MSGINFO.BBS", 2, 2);  // HighMsg back to 2 of 3
     },
     3, 0, 2},
    {"Hudson: a store stopped after its text and header", kHudson,
     [](mbtest::Ground& g) {
       Cut(g, "MSGBASE/MSGIDX.BBS", 3);
       Cut(g, "MSGBASE/MSGTOIDX.BBS", 36);
       Set16(g, "MSGBASE/MSGINFO.BBS", 2, 2);
     },
     3, 0, 2},
    {"Hudson: MSGIDX.BBS and MSGTOIDX.BBS lost records", kHudson,
     [](mbtest::Ground& g) {
       Cut(g, "MSGBASE/MSGIDX.BBS", 6);
       Cut(g, "MSGBASE/MSGTOIDX.BBS", 72);
     },
     1, 0, 3},
    {"Hudson: counters wrong", kHudson,
     [](mbtest::Ground& g) {
       Set16(g, "MSGBASE/MSGINFO.BBS", 4, 9);  // TotalMsgs
       Set16(g, "MSGBASE/MSGINFO.BBS", 6, 0);  // ActiveMsgs of board 1
     },
     1, 0, 3},
    {"Hudson: a header whose text lies past MSGTXT.BBS", kHudson,
     [](mbtest::Ground& g) { Set16(g, "MSGBASE/MSGHDR.BBS", 10, 500); }, 1, 1, 0},
    {"Hudson: message numbers used up", kHudson,
     [](mbtest::Ground& g) { Set16(g, "MSGBASE/MSGINFO.BBS", 2, 65535); }, 1, 1, 0},
    {"Hudson: MSGHDR.BBS, MSGIDX.BBS and MSGTOIDX.BBS emptied", kHudson,
     [](mbtest::Ground& g) {
       for (const char* f : {"MSGBASE/MSGHDR.BBS", "MSGBASE/MSGIDX.BBS", "MSGBASE/MSGTOIDX.BBS"}) {
         g.Put(f, "");
       }
     },
     1, 1, 0},
    {"JAM: a store stopped before the counters", kJam,
     [](mbtest::Ground& g) { Set32(g, "MSGBASE/AREA.JHR", 12, 2); }, 3, 0, 2},
    {"JAM: a store stopped after its text", kJam,
     [](mbtest::Ground& g) { g.Put("MSGBASE/AREA.JDT", g.Bytes("MSGBASE/AREA.JDT") + "tail"); }, 3,
     0, 3},
    {"JAM: the index lost two records", kJam,
     [](mbtest::Ground& g) { Cut(g, "MSGBASE/AREA.JDX", 16); }, 1, 0, 3},
    {"JAM: a header overwritten", kJam,
     [](mbtest::Ground& g) {
       const std::string jdx = g.Bytes("MSGBASE/AREA.JDX");
       const uint32_t second = DecodeFixed32(reinterpret_cast<const uint8_t*>(jdx.data()) + 12);
       std::string jhr = g.Bytes("MSGBASE/AREA.JHR");
       jhr.replace(second, 4, "XXXX");  // its signature
       g.Put("MSGBASE/AREA.JHR", jhr);
     },
     1, 1, 0},
};

TEST(OrvmsgRepairTest, IncompleteFromOtherDamageAndRepairs) {
  for (const Case& c : kCases) {
    mbtest::Ground g;
    if (c.area[0] == 'J') {
      JamMessageBase jam(*g.platform);
      jam.SetPath(std::string(c.area).substr(1));
      ASSERT_TRUE(jam.Create(0, 0).ok());
    }
    for (int i = 0; i < 3; ++i) {
      mbtest::Post post;
      post.subject = "Message " + std::to_string(i);
      ASSERT_EQ(PostOne(*g.platform, c.area, post), 0);
    }
    ASSERT_EQ(Orvmsg(g, "check", c.area).exit_code, 0) << c.what;
    c.harm(g);
    const ToolRun check = Orvmsg(g, "check", c.area);
    EXPECT_EQ(check.exit_code, c.check) << c.what << "\n" << check.out;
    EXPECT_EQ(check.out.find("incomplete last message") != std::string::npos, c.check == 3)
        << c.what << "\n"
        << check.out;
    const auto before = Files(g);
    const ToolRun repair = Orvmsg(g, "repair", c.area);
    EXPECT_EQ(repair.exit_code, c.repair) << c.what << "\n" << repair.out;
    const auto after = Files(g);
    if (c.repair != 0) {
      EXPECT_EQ(after, before) << c.what << ": a refused repair changed a file";
      EXPECT_NE(repair.out.find("refused"), std::string::npos) << repair.out;
      continue;
    }
    // Every changed file has its copy, named, holding what it held.
    for (const auto& [name, bytes] : before) {
      if (after.at(name) == bytes) continue;
      bool kept = false;
      for (const auto& [copy, old] : after) {
        if (!before.count(copy) && old == bytes && repair.out.find(copy) != std::string::npos) {
          kept = true;
        }
      }
      EXPECT_TRUE(kept) << c.what << ": no copy of " << name << "\n" << repair.out;
    }
    const ToolRun again = Orvmsg(g, "check", c.area);
    EXPECT_EQ(again.exit_code, 0) << c.what << "\n" << again.out;
    const AreaContent content = ReadArea(*g.platform, c.area);
    EXPECT_EQ(content.messages.size(), c.messages) << c.what;
    for (size_t i = 0; i < content.messages.size(); ++i) {
      EXPECT_EQ(content.messages[i].subject, "Message " + std::to_string(i)) << c.what;
    }
    mbtest::Post next;
    next.subject = "After the repair";
    EXPECT_EQ(PostOne(*g.platform, c.area, next), 0) << c.what;
    EXPECT_EQ(Orvmsg(g, "check", c.area).exit_code, 0) << c.what;
    EXPECT_EQ(Orvmsg(g, "repair", c.area).out.find("nothing to repair") != std::string::npos, true)
        << c.what;
  }
}

}  // namespace
}  // namespace orv::faults
