// orvmsg check and repair on damaged bases: files cut short, removed, bytes turned,
// wild header values, and what an unfinished store leaves. check tells an incomplete
// last message (exit 3) from damage (exit 1) and says whether repair mends it; repair
// takes back the one and rebuilds the other, keeping a copy of each file it changes,
// and refuses the rest without touching a file.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "msgbase/hudson_records.h"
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

// Runs the real orvmsg on the scratch root as drive C. The last character of the root is dropped
// because Host("") ends in a separator. Standard output and error are joined, since the test
// searches for phrases without caring which stream carried them, and -1 marks a child that did not
// exit by itself.
ToolRun Orvmsg(const mbtest::Ground& g, const std::string& cmd, const std::string& area) {
  std::string root = g.Host("");
  root.pop_back();
  const e2e::ProgramResult r =
      e2e::RunProgram(OrvmsgProgram(), {cmd, area}, {"ORVN_DRIVES=C=" + root}, "/");
  return {r.exited ? r.exit_code : -1, r.out + r.err};
}

// The map holds names and whole contents, so comparing two of them with == also notices a file
// that was added or removed.
std::map<std::string, std::string> Files(const mbtest::Ground& g) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(g.Host("MSGBASE"))) {
    files[e.path().filename()] = g.Bytes("MSGBASE/" + e.path().filename().string());
  }
  return files;
}

// Reads the whole file, patches it in memory and writes it back. Nothing extends the buffer, so
// both bytes at `at` must already exist in the file.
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
void Set8(mbtest::Ground& g, const std::string& file, size_t at, uint8_t v) {
  std::string bytes = g.Bytes(file);
  bytes[at] = static_cast<char>(v);
  g.Put(file, bytes);
}
// Every bit of one byte turned.
void Flip(mbtest::Ground& g, const std::string& file, size_t at) {
  std::string bytes = g.Bytes(file);
  // The complement differs from the old value whatever that was, so this harm can't turn out to
  // change nothing.
  bytes[at] = static_cast<char>(~bytes[at]);
  g.Put(file, bytes);
}
// Takes `cut` bytes off the end. The minimum keeps the unsigned subtraction from wrapping when
// `cut` exceeds the size; the file is then left empty.
void Cut(mbtest::Ground& g, const std::string& file, size_t cut) {
  std::string bytes = g.Bytes(file);
  g.Put(file, bytes.substr(0, bytes.size() - std::min(cut, bytes.size())));
}
void Remove(mbtest::Ground& g, const std::string& file) { std::filesystem::remove(g.Host(file)); }

// The counters as they were before the last of three stores on board 1: a store writes
// them last.
void UncountLast(mbtest::Ground& g) {
  Set16(g, "MSGBASE/MSGINFO.BBS", 2, 2);  // HighMsg
  Set16(g, "MSGBASE/MSGINFO.BBS", 4, 2);  // TotalMsgs
  // Board n has its counter at 6 + 2 * (n - 1): board 1 at 6 and board 200 at 404, the last two
  // bytes of the 406-byte file.
  Set16(g, "MSGBASE/MSGINFO.BBS", 6, 2);  // ActiveMsgs of board 1
}

constexpr char kInfo[] = "MSGBASE/MSGINFO.BBS";
constexpr char kHdr[] = "MSGBASE/MSGHDR.BBS";
constexpr char kIdx[] = "MSGBASE/MSGIDX.BBS";
constexpr char kToIdx[] = "MSGBASE/MSGTOIDX.BBS";
constexpr char kTxt[] = "MSGBASE/MSGTXT.BBS";
constexpr char kJhr[] = "MSGBASE/AREA.JHR";
constexpr char kJdx[] = "MSGBASE/AREA.JDX";
constexpr char kJdt[] = "MSGBASE/AREA.JDT";
constexpr char kJlr[] = "MSGBASE/AREA.JLR";

// Offset of field `at` in Hudson header `n`.
size_t Hdr(size_t n, size_t at) { return n * hudson::kHeaderSize + at; }
// The .JHR offset of JAM message `n` (0-based), from the index.
size_t JamHeader(mbtest::Ground& g, size_t n) {
  const std::string jdx = g.Bytes(kJdx);
  // An index record takes 8 bytes and keeps the header offset in its last 4. Message 1 is
  // therefore read from byte 12, the same place where one of the cases plants an offset outside
  // .JHR. The index must still be whole when this is called, so a case that harms it has to look
  // up its offsets first.
  return DecodeFixed32(reinterpret_cast<const uint8_t*>(jdx.data()) + n * 8 + 4);
}

// One way of harming a sound base and what both commands must then answer. The two exit codes are
// given separately, and the test also derives the repair code from what check printed, so a row
// that contradicts itself fails.
struct Case {
  const char* what;
  const char* area;
  std::function<void(mbtest::Ground&)> harm;
  int check;        // orvmsg check: 0 sound, 1 damaged, 2 unreadable, 3 incomplete
  int repair;       // orvmsg repair: 0 repaired (or nothing to repair), 1 refused, 2 failed
  // Compared only when repair exits with 0; the 0 in refused and failed rows is a filler. Deleted
  // messages don't count, which is why turning a header's attributes leaves 2 of 3.
  size_t messages;  // readable afterwards (repaired cases)
};

using G = mbtest::Ground;

// Three messages stored on board 1 of a Hudson base or in a JAM area, then harmed.
const Case kCases[] = {
    // Hudson, cut short.
    {"Hudson: MSGINFO.BBS cut by a byte", kHudson, [](G& g) { Cut(g, kInfo, 1); }, 1, 1, 0},
    {"Hudson: MSGINFO.BBS emptied", kHudson, [](G& g) { Cut(g, kInfo, 406); }, 1, 1, 0},
    {"Hudson: MSGHDR.BBS cut by a byte", kHudson, [](G& g) { Cut(g, kHdr, 1); }, 1, 1, 0},
    {"Hudson: MSGHDR.BBS lost its last header", kHudson, [](G& g) { Cut(g, kHdr, 187); }, 1, 1, 0},
    {"Hudson: MSGHDR.BBS emptied", kHudson, [](G& g) { Cut(g, kHdr, 3 * 187); }, 1, 1, 0},
    {"Hudson: MSGIDX.BBS cut by a byte", kHudson, [](G& g) { Cut(g, kIdx, 1); }, 1, 0, 3},
    {"Hudson: MSGIDX.BBS and MSGTOIDX.BBS lost records", kHudson,
     [](G& g) {
       // Three stores leave 3 records of 3 bytes here and 3 of 36 bytes in MSGTOIDX.BBS, 9 and 108
       // bytes in all. Cutting 6 and 72 leaves one record in each, so the two indexes still agree
       // with each other and only the headers show the loss.
       Cut(g, kIdx, 6);
       Cut(g, kToIdx, 72);
     },
     1, 0, 3},
    {"Hudson: MSGIDX.BBS emptied", kHudson, [](G& g) { Cut(g, kIdx, 9); }, 1, 0, 3},
    {"Hudson: MSGTOIDX.BBS cut by a byte", kHudson, [](G& g) { Cut(g, kToIdx, 1); }, 1, 0, 3},
    {"Hudson: MSGTOIDX.BBS emptied", kHudson, [](G& g) { Cut(g, kToIdx, 108); }, 1, 0, 3},
    {"Hudson: MSGTXT.BBS cut by a byte", kHudson, [](G& g) { Cut(g, kTxt, 1); }, 1, 1, 0},
    {"Hudson: MSGTXT.BBS lost its last record", kHudson, [](G& g) { Cut(g, kTxt, 256); }, 1, 1, 0},
    {"Hudson: MSGTXT.BBS emptied", kHudson, [](G& g) { Cut(g, kTxt, 3 * 256); }, 1, 1, 0},
    // Hudson, files removed.
    {"Hudson: MSGIDX.BBS removed", kHudson, [](G& g) { Remove(g, kIdx); }, 1, 0, 3},
    {"Hudson: MSGTOIDX.BBS removed", kHudson, [](G& g) { Remove(g, kToIdx); }, 1, 0, 3},
    {"Hudson: both index files removed", kHudson,
     [](G& g) {
       // With both indexes gone neither can be rebuilt from the other. The row still expects all
       // three messages back, so the headers have to supply the records.
       Remove(g, kIdx);
       Remove(g, kToIdx);
     },
     1, 0, 3},
    {"Hudson: MSGHDR.BBS removed", kHudson, [](G& g) { Remove(g, kHdr); }, 1, 1, 0},
    {"Hudson: MSGTXT.BBS removed", kHudson, [](G& g) { Remove(g, kTxt); }, 1, 1, 0},
    {"Hudson: MSGINFO.BBS removed", kHudson, [](G& g) { Remove(g, kInfo); }, 1, 1, 0},
    {"Hudson: every base file removed", kHudson,
     [](G& g) {
       // With no base file left the answer is 2, unreadable, while the rows that remove a single
       // file or both indexes expect 1, damage.
       for (const char* f : {kInfo, kHdr, kIdx, kToIdx, kTxt}) Remove(g, f);
     },
     2, 2, 0},
    // Hudson, bytes turned.
    {"Hudson: HighMsg turned", kHudson, [](G& g) { Flip(g, kInfo, 2); }, 0, 0, 3},
    {"Hudson: TotalMsgs turned", kHudson, [](G& g) { Flip(g, kInfo, 4); }, 1, 0, 3},
    {"Hudson: ActiveMsgs of board 1 turned", kHudson, [](G& g) { Flip(g, kInfo, 6); }, 1, 0, 3},
    {"Hudson: ActiveMsgs of board 200 turned", kHudson, [](G& g) { Flip(g, kInfo, 404); }, 1, 0, 3},
    {"Hudson: a header's number turned", kHudson, [](G& g) { Flip(g, kHdr, Hdr(1, 0)); }, 1, 1, 0},
    {"Hudson: a header's board turned", kHudson, [](G& g) { Flip(g, kHdr, Hdr(1, 26)); }, 1, 1, 0},
    {"Hudson: a header's StartBlock turned", kHudson, [](G& g) { Flip(g, kHdr, Hdr(1, 8)); }, 1, 1,
     0},
    {"Hudson: a header's NumBlocks turned", kHudson, [](G& g) { Flip(g, kHdr, Hdr(1, 10)); }, 1, 1,
     0},
    {"Hudson: a header's attributes turned", kHudson, [](G& g) { Flip(g, kHdr, Hdr(1, 24)); }, 0, 0,
     2},
    {"Hudson: a header's recipient length 255", kHudson,
     [](G& g) { Set8(g, kHdr, Hdr(1, 42), 255); }, 1, 0, 3},
    {"Hudson: a header's subject length 255", kHudson,
     [](G& g) { Set8(g, kHdr, Hdr(1, 114), 255); }, 0, 0, 3},
    {"Hudson: an MSGIDX.BBS number turned", kHudson, [](G& g) { Flip(g, kIdx, 0); }, 1, 0, 3},
    {"Hudson: an MSGIDX.BBS board turned", kHudson, [](G& g) { Flip(g, kIdx, 2); }, 1, 0, 3},
    {"Hudson: an MSGTOIDX.BBS name turned", kHudson, [](G& g) { Flip(g, kToIdx, 1); }, 1, 0, 3},
    {"Hudson: a text record's count turned", kHudson, [](G& g) { Flip(g, kTxt, 0); }, 0, 0, 3},
    // Hudson, wild header values.
    {"Hudson: HighMsg 0", kHudson, [](G& g) { Set16(g, kInfo, 2, 0); }, 1, 0, 3},
    {"Hudson: TotalMsgs 65535", kHudson, [](G& g) { Set16(g, kInfo, 4, 65535); }, 1, 0, 3},
    {"Hudson: message numbers used up", kHudson, [](G& g) { Set16(g, kInfo, 2, 65535); }, 1, 1, 0},
    {"Hudson: MSGHDR.BBS, MSGIDX.BBS and MSGTOIDX.BBS emptied", kHudson,
     [](G& g) {
       // The files stay in place with no bytes in them, while MSGINFO.BBS still counts three
       // messages and MSGTXT.BBS still holds their text. Rebuilding the indexes from the empty
       // headers would lose all three, and the row expects a refusal.
       for (const char* f : {kHdr, kIdx, kToIdx}) g.Put(f, "");
     },
     1, 1, 0},
    {"Hudson: a header numbered 0", kHudson, [](G& g) { Set16(g, kHdr, Hdr(1, 0), 0); }, 1, 1, 0},
    {"Hudson: a number given twice", kHudson, [](G& g) { Set16(g, kHdr, Hdr(2, 0), 2); }, 1, 1, 0},
    {"Hudson: a header on board 0", kHudson, [](G& g) { Set8(g, kHdr, Hdr(1, 26), 0); }, 1, 1, 0},
    {"Hudson: a header's text past MSGTXT.BBS", kHudson,
     [](G& g) { Set16(g, kHdr, Hdr(0, 10), 500); }, 1, 1, 0},
    {"Hudson: a text of 72 records (a warning)", kHudson,
     [](G& g) {
       // The last message starts at text record 2, counting from 0, and now claims 72 records, so
       // its text has to reach record 73. The 71 records added below to the existing 3 make 74,
       // which makes the claim true: the length is unusual but nothing is missing, and the row
       // expects a sound base.
       Set16(g, kHdr, Hdr(2, 10), 72);
       g.Put(kTxt, g.Bytes(kTxt) + std::string(71 * 256, '\x01'));
     },
     0, 0, 3},
    // Hudson, unfinished stores.
    {"Hudson: a store stopped before the counters", kHudson, [](G& g) { UncountLast(g); }, 3, 0, 2},
    {"Hudson: a store stopped after its text and header", kHudson,
     [](G& g) {
       // Takes the third message's record out of both indexes, 3 and 36 bytes, and then out of the
       // counters. Its header and text remain, so three headers stand against two counted
       // messages. Repair is expected to take the message back and leave 2, not to complete it.
       Cut(g, kIdx, 3);
       Cut(g, kToIdx, 36);
       UncountLast(g);
     },
     3, 0, 2},
    {"Hudson: a store stopped after its text", kHudson,
     [](G& g) { g.Put(kTxt, g.Bytes(kTxt) + std::string(256, '\x05')); }, 3, 0, 3},
    // JAM, cut short.
    {"JAM: .JHR cut by a byte", kJam, [](G& g) { Cut(g, kJhr, 1); }, 1, 1, 0},
    {"JAM: .JHR cut to its base header", kJam,
     [](G& g) { g.Put(kJhr, g.Bytes(kJhr).substr(0, 1024)); }, 1, 1, 0},
    {"JAM: .JHR cut inside its base header", kJam,
     [](G& g) { g.Put(kJhr, g.Bytes(kJhr).substr(0, 100)); }, 1, 1, 0},
    {"JAM: .JDT cut by a byte", kJam, [](G& g) { Cut(g, kJdt, 1); }, 1, 1, 0},
    {"JAM: .JDT emptied", kJam, [](G& g) { g.Put(kJdt, ""); }, 1, 1, 0},
    {"JAM: .JDX cut by a byte", kJam, [](G& g) { Cut(g, kJdx, 1); }, 1, 0, 3},
    {"JAM: the index lost two records", kJam, [](G& g) { Cut(g, kJdx, 16); }, 1, 0, 3},
    {"JAM: .JDX emptied", kJam, [](G& g) { g.Put(kJdx, ""); }, 1, 0, 3},
    // JAM, files removed.
    {"JAM: .JDX removed", kJam, [](G& g) { Remove(g, kJdx); }, 1, 0, 3},
    {"JAM: .JDT removed", kJam, [](G& g) { Remove(g, kJdt); }, 1, 1, 0},
    {"JAM: .JHR removed", kJam, [](G& g) { Remove(g, kJhr); }, 2, 2, 0},
    {"JAM: .JLR removed (a warning)", kJam, [](G& g) { Remove(g, kJlr); }, 0, 0, 3},
    // JAM, bytes turned.
    {"JAM: ActiveMsgs turned", kJam, [](G& g) { Flip(g, kJhr, 12); }, 1, 0, 3},
    {"JAM: BaseMsgNum turned", kJam, [](G& g) { Flip(g, kJhr, 20); }, 1, 0, 3},
    {"JAM: the base header's signature turned", kJam, [](G& g) { Flip(g, kJhr, 0); }, 1, 1, 0},
    {"JAM: a message header's signature turned", kJam, [](G& g) { Flip(g, kJhr, JamHeader(g, 1)); },
     1, 1, 0},
    {"JAM: an index record's name hash turned", kJam, [](G& g) { Flip(g, kJdx, 0); }, 1, 0, 3},
    {"JAM: a header's number turned", kJam, [](G& g) { Flip(g, kJhr, JamHeader(g, 1) + 48); }, 1, 0,
     3},
    // JAM, wild header values.
    {"JAM: BaseMsgNum 0xFFFFFFF0", kJam, [](G& g) { Set32(g, kJhr, 20, 0xFFFFFFF0); }, 1, 0, 3},
    {"JAM: an index offset far outside .JHR", kJam, [](G& g) { Set32(g, kJdx, 12, 0x10000000); }, 1,
     0, 3},
    {"JAM: a subfield running past SubfieldLen", kJam,
     [](G& g) { Set32(g, kJhr, JamHeader(g, 0) + 76 + 4, 5000); }, 1, 1, 0},
    {"JAM: SubfieldLen one more", kJam,
     [](G& g) {
       // Adds one to the stored length instead of writing a fixed number, because the real length
       // depends on the subfields the posting produced. The result is a length that is off by a
       // single byte from the subfields that are there.
       const size_t at = JamHeader(g, 0) + 8;
       std::string jhr = g.Bytes(kJhr);
       Set32(g, kJhr, at, DecodeFixed32(reinterpret_cast<const uint8_t*>(jhr.data()) + at) + 1);
     },
     1, 1, 0},
    {"JAM: a text length far past .JDT", kJam,
     [](G& g) { Set32(g, kJhr, JamHeader(g, 1) + 64, 0x7FFFFFFF); }, 1, 1, 0},
    {"JAM: a message deleted without ActiveMsgs lowered", kJam,
     [](G& g) { Set8(g, kJhr, JamHeader(g, 1) + 55, 0x80); }, 1, 0, 2},
    {"JAM: a header overwritten", kJam, [](G& g) { Set32(g, kJhr, JamHeader(g, 1), 0x58585858); },
     1, 1, 0},
    // JAM, unfinished stores.
    {"JAM: a store stopped before the counters", kJam, [](G& g) { Set32(g, kJhr, 12, 2); }, 3, 0,
     2},
    {"JAM: a store stopped after its text", kJam, [](G& g) { g.Put(kJdt, g.Bytes(kJdt) + "tail"); },
     3, 0, 3},
};

// Every case: check's verdict follows from its findings and agrees with what repair
// then does. Sound: repair changes nothing. An incomplete last message: repair takes it
// back. Damage check says repair mends: repair mends it and check calls the result
// sound, and the next store goes in. Damage check says repair cannot mend: repair
// refuses it and changes no file. Unreadable: repair fails and changes no file.
TEST(OrvmsgRepairTest, CheckAndRepairAgreeOnEveryDamagedBase) {
  // Each row gets a scratch ground of its own, so harm and repair copies never carry over to the
  // next one.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    mbtest::Ground g;
    // Only the JAM area is created by hand. A Hudson base comes into being with the first PostOne
    // below, whose OpenArea makes a missing one.
    if (c.area[0] == 'J') {
      JamMessageBase jam(*g.platform);
      jam.SetPath(std::string(c.area).substr(1));
      ASSERT_TRUE(jam.Create(0, 0).ok());
    }
    // The sizes and offsets in kCases rest on this loop: three messages on one board, numbered 1
    // to 3, each with a text that fits one 256-byte record. Changing the count or giving the posts
    // a longer body means working out the cuts, counters and block numbers of the table again.
    for (int i = 0; i < 3; ++i) {
      mbtest::Post post;
      post.subject = "Message " + std::to_string(i);
      ASSERT_EQ(PostOne(*g.platform, c.area, post), 0);
    }
    // Shows that the base is sound before the harm, so whatever the next check finds comes from
    // the harm alone.
    ASSERT_EQ(Orvmsg(g, "check", c.area).exit_code, 0);
    c.harm(g);
    const ToolRun check = Orvmsg(g, "check", c.area);
    EXPECT_EQ(check.exit_code, c.check) << check.out;
    // Tested in both directions: the phrase must appear when the row expects exit code 3 and must
    // be absent for every other code.
    EXPECT_EQ(check.out.find(": an incomplete last message") != std::string::npos, c.check == 3)
        << check.out;
    const bool mends = check.out.find("orvmsg repair mends it") != std::string::npos;
    const bool cannot = check.out.find("orvmsg repair cannot mend it") != std::string::npos;
    // The promise about repair belongs to damage alone. A sound, incomplete or unreadable base
    // must carry neither phrase.
    EXPECT_EQ(mends || cannot, c.check == 1) << check.out;
    const auto before = Files(g);
    const ToolRun repair = Orvmsg(g, "repair", c.area);
    EXPECT_EQ(repair.exit_code, c.repair) << repair.out;
    // Works out the repair code from check's own words. With MSGIDX.BBS cut by a byte, check says
    // that repair mends it, which gives 0; with MSGHDR.BBS cut by a byte it says that repair
    // cannot, which gives 1. Comparing this as well as the table's value catches the two commands
    // drifting apart even if the table were adjusted to suit one of them.
    const int agreed = c.check == 2 ? 2 : cannot ? 1 : 0;
    EXPECT_EQ(repair.exit_code, agreed) << "check:\n" << check.out << "repair:\n" << repair.out;
    const auto after = Files(g);
    // Covers refused, failed and sound bases. The comparison includes file names, so a copy left
    // behind by a repair that changed nothing fails too.
    if (repair.exit_code != 0 || c.check == 0) {
      EXPECT_EQ(after, before) << "repair changed a file:\n" << repair.out;
      if (repair.exit_code == 1) {
        EXPECT_NE(repair.out.find("refused"), std::string::npos);
      }
      // A refused or unreadable base is still harmed, so the checks below can't hold for it. A
      // sound one goes on, and the loop over changed files then finds nothing to ask for.
      if (repair.exit_code != 0) continue;
      EXPECT_NE(repair.out.find("nothing to repair"), std::string::npos) << repair.out;
    }
    // Every changed file has its copy, named, holding what it held.
    for (const auto& [name, bytes] : before) {
      // A file that vanished during the repair counts as changed. One that the harm had already
      // removed is not in `before`, so no copy of it is expected.
      if (after.count(name) && after.at(name) == bytes) continue;
      bool kept = false;
      for (const auto& [copy, old] : after) {
        // The copy must be a new file, hold exactly the old bytes and be named in the output.
        // Without the first condition an emptied file could be matched by some other empty file
        // that was there all along. How copies are named is left open.
        if (!before.count(copy) && old == bytes && repair.out.find(copy) != std::string::npos) {
          kept = true;
        }
      }
      EXPECT_TRUE(kept) << "no copy of " << name << "\n" << repair.out;
    }
    const ToolRun again = Orvmsg(g, "check", c.area);
    EXPECT_EQ(again.exit_code, 0) << again.out;
    // Reads through the library in this process, so the result does not rest on orvmsg's own
    // opinion of its repair.
    const AreaContent content = ReadArea(*g.platform, c.area);
    EXPECT_EQ(content.messages.size(), c.messages);
    // rfind with position 0 matches only at the start, which makes this a prefix test. The number
    // in the subject is left open because some rows lose a message.
    for (const ReadBack& m : content.messages) EXPECT_EQ(m.subject.rfind("Message ", 0), 0u);
    mbtest::Post next;
    next.subject = "After the repair";
    // A new store needs usable counters and indexes, so it finds a repair that reads back well but
    // left the base unable to grow. The check and repair after it show that the base stayed sound
    // and that a second repair has nothing left to do.
    EXPECT_EQ(PostOne(*g.platform, c.area, next), 0);
    EXPECT_EQ(Orvmsg(g, "check", c.area).exit_code, 0);
    EXPECT_NE(Orvmsg(g, "repair", c.area).out.find("nothing to repair"), std::string::npos);
  }
}

}  // namespace
}  // namespace orv::faults
