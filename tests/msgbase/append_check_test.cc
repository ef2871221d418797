// The inspections a writer makes before it appends, by byte surgery on small bases this
// system wrote: each leftover of one unfinished store is told apart from damage, with
// the lengths to cut back to; more than one store can leave is damage, named.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "msgbase/hudson_append_check.h"
#include "msgbase/jam_append_check.h"
#include "platform/coding.h"
#include "tests/msgbase/jam_test_area.h"
#include "tests/msgbase/msgbase_ground.h"

namespace orv {
namespace {

using namespace hudson;

// Overwrites in place and checks no bounds, so the string must already reach at + 2.
void Put16(std::string* bytes, size_t at, uint16_t v) {
  EncodeFixed16(reinterpret_cast<uint8_t*>(bytes->data()) + at, v);
}
void Put32(std::string* bytes, size_t at, uint32_t v) {
  EncodeFixed32(reinterpret_cast<uint8_t*>(bytes->data()) + at, v);
}
uint32_t Get32(const std::string& bytes, size_t at) {
  return DecodeFixed32(reinterpret_cast<const uint8_t*>(bytes.data()) + at);
}

// --- Hudson: three messages of 1, 2 and 3 text records ---

constexpr uint32_t kTexts = 6;

// Each body is 255 characters longer than the one before, which costs one more text record: 1 + 2
// + 3 gives the 6 of kTexts. The area is opened and closed for each message, so the bytes read
// back come from finished stores.
HudsonFileBytes HudsonBaseOfThree() {
  mbtest::Ground g;
  for (int i = 0; i < 3; ++i) {
    mbtest::Post post;
    post.subject = "Message " + std::to_string(i);
    post.body = {std::string(200 + 255 * i, 'x')};
    std::unique_ptr<MessageBase> area;
    EXPECT_TRUE(OpenArea(*g.platform, &area, mbtest::kBoard1).ok());
    EXPECT_EQ(mbtest::PostLikeComposer(*area, post), 0);
    (void)CloseArea(&area);
  }
  HudsonFileBytes files;
  EXPECT_TRUE(ReadHudsonFiles(*g.platform, "C:\\MSGBASE\\", &files).ok());
  return files;
}

// A header record for the next store: number 4, its text from record `start`.
std::string NextHeader(const HudsonFileBytes& f, uint16_t number, uint16_t start, uint16_t blocks) {
  // Copies the third header and changes three fields only, so whatever else the inspection reads
  // in it is as a real store left it.
  std::string h = f.hdr.substr(2 * kHeaderSize, kHeaderSize);
  Put16(&h, kMsgNumOffset, number);
  Put16(&h, kStartBlockOffset, start);
  Put16(&h, kNumBlocksOffset, blocks);
  return h;
}

// One row: a change to the bytes of a sound base, and what the inspection must then report.
struct HudsonCase {
  const char* what;
  std::function<void(HudsonFileBytes*)> harm;
  HudsonAppendFinding::Kind kind;
  // What remains after cutting back: whole header records and text records.
  uint32_t headers, text_records;  // kIncomplete
  // The highest number found in a header, even one that is to be cut. A base cut to 2 headers
  // still expects 3 here, and one with an unfinished fourth message expects 4.
  uint16_t high_msg;
  const char* named;  // in `what`
};

// Rows come in near pairs that fix each limit from both sides. Without a header, text may run to
// 64 records beyond the last message, a partly written one included, and 65 is damage. With a
// header, the excess is measured against the record count that header names.
const HudsonCase kHudsonCases[] = {
    {"as written", [](HudsonFileBytes*) {}, HudsonAppendFinding::kSound, 0, 0, 0, ""},
    {"stopped before the counters", [](HudsonFileBytes* f) { Put16(&f->info, kHighMsgOffset, 2); },
     HudsonAppendFinding::kIncomplete, 2, 3, 3, "after message 2"},
    {"stopped after its text", [](HudsonFileBytes* f) { f->txt_bytes += 2 * kTextRecordSize; },
     HudsonAppendFinding::kIncomplete, 3, kTexts, 3, "one unfinished store"},
    {"stopped half-way through a text record",
     [](HudsonFileBytes* f) { f->txt_bytes += 64 * kTextRecordSize - 100; },
     HudsonAppendFinding::kIncomplete, 3, kTexts, 3, ""},
    {"65 text records beyond, no header",
     [](HudsonFileBytes* f) { f->txt_bytes += 65 * kTextRecordSize; },
     HudsonAppendFinding::kDamaged, 0, 0, 0, "MSGTXT.BBS: 65 text records from record 6"},
    {"a peer's 72 records and their header",
     [](HudsonFileBytes* f) {
       // 72 is over the 64 allowed to unnamed text, but the header added next accounts for all of
       // them, so the store counts as merely unfinished.
       f->txt_bytes += 72 * kTextRecordSize;
       f->hdr += NextHeader(*f, 4, kTexts, 72);
     },
     HudsonAppendFinding::kIncomplete, 3, kTexts, 4, ""},
    {"72 records beyond a header that names 70",
     [](HudsonFileBytes* f) {
       // The same 72 records, but the header names 70: two belong to no message, and one store
       // can't explain them.
       f->txt_bytes += 72 * kTextRecordSize;
       f->hdr += NextHeader(*f, 4, kTexts, 70);
     },
     HudsonAppendFinding::kDamaged, 0, 0, 0, "more than one store writes (70)"},
    {"header and index records, part of MSGIDX.BBS",
     [](HudsonFileBytes* f) {
       // Header and to-index records are whole, while MSGIDX.BBS has gained a single byte. All of
       // it goes: the expected cut is back to 3 headers and 6 text records.
       f->hdr += NextHeader(*f, 4, kTexts, 1);
       f->to_idx += f->to_idx.substr(0, kToIdxSize);
       f->idx += std::string("\x04", 1);
       f->txt_bytes += kTextRecordSize;
     },
     HudsonAppendFinding::kIncomplete, 3, kTexts, 4, ""},
    {"two headers beyond",
     [](HudsonFileBytes* f) {
       // Both headers name zero text records and the text file doesn't grow, so the number of
       // headers alone makes this damage.
       f->hdr += NextHeader(*f, 4, kTexts, 0) + NextHeader(*f, 5, kTexts, 0);
     },
     HudsonAppendFinding::kDamaged, 0, 0, 0, "more than one store left unfinished"},
    {"the next header with another number",
     [](HudsonFileBytes* f) { f->hdr += NextHeader(*f, 9, kTexts, 0); },
     HudsonAppendFinding::kDamaged, 0, 0, 0, "has not the next number, 4"},
    {"headers and indexes emptied", [](HudsonFileBytes* f) { f->hdr = f->idx = f->to_idx = ""; },
     HudsonAppendFinding::kDamaged, 0, 0, 0,
     "MSGHDR.BBS: no header, but MSGINFO.BBS counts 3 messages"},
    {"the last index record names another message",
     [](HudsonFileBytes* f) { Put16(&f->idx, 2 * kIdxSize, 7); }, HudsonAppendFinding::kDamaged, 0,
     0, 0, "MSGIDX.BBS gives number 7"},
    {"the last text cut short", [](HudsonFileBytes* f) { f->txt_bytes -= kTextRecordSize; },
     HudsonAppendFinding::kDamaged, 0, 0, 0, "lie beyond the end of MSGTXT.BBS"},
};

TEST(HudsonAppendCheckTest, TellsOneUnfinishedStoreFromDamage) {
  const HudsonFileBytes base = HudsonBaseOfThree();
  // The table's counts are written for exactly six records, so the rows mean nothing if the base
  // came out otherwise.
  ASSERT_EQ(base.txt_bytes, kTexts * kTextRecordSize);
  for (const HudsonCase& c : kHudsonCases) {
    // A fresh copy for each row, so one row's harm never reaches the next.
    HudsonFileBytes files = base;
    c.harm(&files);
    const HudsonAppendFinding f = InspectHudsonAppends(ViewOf(files));
    EXPECT_EQ(f.kind, c.kind) << c.what << ": " << f.what;
    EXPECT_NE(f.what.find(c.named), std::string::npos) << c.what << ": " << f.what;
    // The counts to cut back to are compared for kIncomplete only; the other rows hold zeros as
    // fillers.
    if (c.kind != HudsonAppendFinding::kIncomplete) continue;
    EXPECT_EQ(f.headers, c.headers) << c.what;
    EXPECT_EQ(f.text_records, c.text_records) << c.what;
    EXPECT_EQ(f.high_msg, c.high_msg) << c.what;
  }
}

// --- JAM: three messages ---

struct JamFiles {
  // Headers and index are kept as bytes, the text only as a length, since InspectJamAppends takes
  // no more of it than its size.
  std::string jhr, jdx;
  uint32_t jdt = 0;
  // Bytes 4 to 7 of an index record hold the offset of the message's header in the .JHR bytes.
  uint32_t Header(int i) const { return Get32(jdx, i * jam_idx::kSize + 4); }
  // A copy of the last header, its text `len` bytes from `at`.
  std::string NextHeader(uint32_t at, uint32_t len) const {
    // A header has no fixed length: its subfields follow the fixed part, and their total size
    // stands in the header itself. Cutting by the fixed size alone would lose them.
    const uint32_t h = Header(2);
    std::string header =
        jhr.substr(h, jam_hdr::kSize + Get32(jhr, h + jam_hdr::kSubfieldLenOffset));
    Put32(&header, jam_hdr::kMessageNumberOffset, 4);
    Put32(&header, jam_hdr::kTxtOffsetOffset, at);
    Put32(&header, jam_hdr::kTxtLenOffset, len);
    return header;
  }
};

JamFiles JamAreaOfThree() {
  jamtest::Ground g;
  EXPECT_TRUE(jamtest::MakeAreaOfThree(g));
  return {g.Bytes("MSG/AREA.JHR"), g.Bytes("MSG/AREA.JDX"),
          static_cast<uint32_t>(g.Bytes("MSG/AREA.JDT").size())};
}

// The JAM counterpart of HudsonCase. The sizes to cut back to aren't in the row, because they
// equal those of the unharmed area.
struct JamCase {
  const char* what;
  std::function<void(JamFiles*)> harm;
  JamAppendFinding::Kind kind;
  // True when the third message is complete in all files and only the active count was not raised
  // for it.
  bool uncounted;
  const char* named;
};

// As with Hudson, one store's leftover is incomplete and a second one on top is damage. Unnamed
// text is allowed up to kJamUnnamedText bytes, so that limit plus one must fail.
const JamCase kJamCases[] = {
    {"as written", [](JamFiles*) {}, JamAppendFinding::kSound, false, ""},
    {"whole but not counted", [](JamFiles* f) { Put32(&f->jhr, jam_base::kActiveMsgsOffset, 2); },
     JamAppendFinding::kIncomplete, true, "message 3 is whole"},
    {"stopped after its text", [](JamFiles* f) { f->jdt += 100; }, JamAppendFinding::kIncomplete,
     false, ".JDT"},
    {"more text than a store leaves without its header",
     [](JamFiles* f) { f->jdt += kJamUnnamedText + 1; }, JamAppendFinding::kDamaged, false,
     "no header names"},
    {"stopped after its header",
     [](JamFiles* f) {
       // The header is built before jdt grows, so its text offset is the old end of the text. In
       // the other order it would point 50 bytes too far.
       f->jhr += f->NextHeader(f->jdt, 50);
       f->jdt += 50;
     },
     JamAppendFinding::kIncomplete, false, ""},
    {"stopped in the middle of its header",
     [](JamFiles* f) {
       // Thirty bytes end inside the fixed part of the header, so its subfield length can't be
       // relied on to be there.
       f->jhr += f->NextHeader(f->jdt, 50).substr(0, 30);
       f->jdt += 50;
     },
     JamAppendFinding::kIncomplete, false, ""},
    {"a text other than the one its header names",
     [](JamFiles* f) {
       // The text named starts 10 bytes after the old end and runs 50, which ends exactly at the
       // new length of 60 more. Only the 10 bytes before it belong to nothing, and that is enough
       // for damage.
       f->jhr += f->NextHeader(f->jdt + 10, 50);
       f->jdt += 60;
     },
     JamAppendFinding::kDamaged, false, "not the text"},
    {"two headers beyond",
     [](JamFiles* f) { f->jhr += f->NextHeader(f->jdt, 0) + f->NextHeader(f->jdt, 0); },
     JamAppendFinding::kDamaged, false, "more than one store"},
    {"bytes that begin no header", [](JamFiles* f) { f->jhr += "XY"; }, JamAppendFinding::kDamaged,
     false, "begin no header"},
    {"part of an index record", [](JamFiles* f) { f->jdx += "abc"; }, JamAppendFinding::kIncomplete,
     false, "part of a .JDX record"},
    {"not counted, and text beyond it",
     [](JamFiles* f) {
       // An uncounted message is already one unfinished store, so even 5 bytes of text after it
       // must come from another.
       Put32(&f->jhr, jam_base::kActiveMsgsOffset, 2);
       f->jdt += 5;
     },
     JamAppendFinding::kDamaged, false, "more than one store left unfinished"},
    {"counted twice", [](JamFiles* f) { Put32(&f->jhr, jam_base::kActiveMsgsOffset, 5); },
     JamAppendFinding::kDamaged, false, "ActiveMsgs 5 but 3"},
};

TEST(JamAppendCheckTest, TellsOneUnfinishedStoreFromDamage) {
  const JamFiles area = JamAreaOfThree();
  for (const JamCase& c : kJamCases) {
    JamFiles f = area;
    c.harm(&f);
    const JamAppendFinding found = InspectJamAppends(f.jhr, f.jdx, f.jdt);
    EXPECT_EQ(found.kind, c.kind) << c.what << ": " << found.what;
    EXPECT_NE(found.what.find(c.named), std::string::npos) << c.what << ": " << found.what;
    if (c.kind != JamAppendFinding::kIncomplete) continue;
    EXPECT_EQ(found.uncounted, c.uncounted) << c.what;
    // Active messages to be left: 2 when the third was never counted, otherwise 3.
    EXPECT_EQ(found.active, 2u + !c.uncounted) << c.what;
    if (c.uncounted) {
      // Kept used: nothing is cut, the message's header is the one marked deleted.
      EXPECT_EQ(found.uncounted_header, area.Header(2)) << c.what;
      // The index keeps all three records, the uncounted message's own among them.
      EXPECT_EQ(found.jdx_records, 3u) << c.what;
      EXPECT_EQ(found.jhr_size, area.jhr.size()) << c.what;
    } else {
      // The expected sizes are those of the area before the harm, so anything appended, even a
      // piece of an index record, is to be cut off.
      EXPECT_EQ(found.jhr_size, area.jhr.size()) << c.what;
      EXPECT_EQ(found.jdt_size, area.jdt) << c.what;
      EXPECT_EQ(found.jdx_records, 3u) << c.what;
    }
  }
}

}  // namespace
}  // namespace orv
