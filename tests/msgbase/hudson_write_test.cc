// Storing messages in a Hudson base: the files an empty directory gets, the records a
// message adds (golden bytes), text records, mail types, counters, limits and
// failures under the lock.
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>

#include "msgbase/hudson_message_base.h"
#include "platform/coding.h"
#include "tests/msgbase/msgbase_ground.h"

namespace orv::mbtest {
namespace {

using hudson::kHeaderSize;
using hudson::kInfoSize;

// An empty, consistent base in C:\MSGBASE.
void PutEmptyBase(const Ground& g, uint16_t low_msg = 1) {
  // 406 bytes of counters, all zero but LowMsg, agree with four files of no records, so Open takes
  // the base as complete. Just the low byte of low_msg is stored, so it must stay below 256.
  std::string info(kInfoSize, '\0');
  info[0] = static_cast<char>(low_msg);
  g.Put("MSGBASE/MSGINFO.BBS", info);
  for (const char* f : {"MSGHDR.BBS", "MSGTXT.BBS", "MSGIDX.BBS", "MSGTOIDX.BBS"}) {
    g.Put(std::string("MSGBASE/") + f, "");
  }
}

// Reads a little-endian word, so the bytes 45 23 come back as 0x2345. The offset isn't checked
// against the size: the caller must know that two bytes are there.
uint16_t U16At(const std::string& bytes, size_t off) {
  return DecodeFixed16(reinterpret_cast<const uint8_t*>(bytes.data()) + off);
}

// Builds a fixed field as the base stores it: a length byte, the text, then zeros up to the
// capacity. Pascal("09:05", 5) gives six bytes, 05 and the five characters. The text must not be
// longer than the capacity, or the field grows and shifts the fields behind it.
std::string Pascal(const std::string& text, size_t capacity) {
  std::string field(capacity + 1, '\0');
  field[0] = static_cast<char>(text.size());
  field.replace(1, text.size(), text);
  return field;
}

// The first three characters of the path are the board number, the rest is the directory. Open
// makes the files in an empty directory, so a test needs PutEmptyBase only when it wants its own
// starting counters. A failed Open comes back as nullptr.
std::unique_ptr<HudsonMessageBase> OpenHudson(Ground& g,
                                              const std::string& path = "001C:\\MSGBASE\\") {
  auto base = std::make_unique<HudsonMessageBase>(*g.platform);
  base->SetPath(path);
  if (!base->Open().ok()) return nullptr;
  return base;
}

// Compares all five files with bytes put together by hand, first after the creation and again
// after one message. A change of any field's offset, width or padding shows up here, which a test
// that reads back through the same class could miss.
TEST(HudsonWriteTest, EmptyDirectoryGetsBaseAndMessageOne) {
  Ground g;
  std::unique_ptr<MessageBase> area;
  ASSERT_TRUE(OpenArea(*g.platform, &area, kBoard1).ok());
  std::string fresh_info(kInfoSize, '\0');
  // LowMsg is 1 from the start, although HighMsg and the totals are still 0.
  fresh_info[0] = 1;
  EXPECT_EQ(g.Bytes("MSGBASE/MSGINFO.BBS"), fresh_info);
  for (const char* f : {"MSGHDR.BBS", "MSGTXT.BBS", "MSGIDX.BBS", "MSGTOIDX.BBS"}) {
    EXPECT_TRUE(g.HostExists(std::string("MSGBASE/") + f)) << f;
  }
  Post post;
  ASSERT_EQ(PostLikeComposer(*area, post), 0);
  EXPECT_TRUE(CloseArea(&area).ok());

  // The header, built by hand from the layout.
  std::string hdr(kHeaderSize, '\0');
  hdr[0] = 1;      // MsgNum
  hdr[10] = 1;     // NumBlocks; StartBlock (8) is 0
  hdr[24] = 0x48;  // MsgAttr: local, private
  hdr[26] = 1;     // Board
  // From here the text fields lie back to back: 27+6=33, 33+9=42, 42+36=78, 78+36=114, and the
  // subject's 73 bytes end at 187. Each takes one byte more than its capacity, for the length.
  hdr.replace(27, 6, Pascal("09:05", 5));
  hdr.replace(33, 9, Pascal("07-18-96", 8));
  hdr.replace(42, 36, Pascal("John Smith", 35));
  std::string from = Pascal("* Blank *", 35);  // StartMessage's text; SetFrom writes over it
  // The new length byte and six characters cover "* Blan" only, so "k *" of the default stays
  // behind the name. These leftovers are part of the expected bytes; a reader stops at the length
  // and doesn't see them.
  from.replace(0, 7, "\x06Orvane");
  hdr.replace(78, 36, from);
  hdr.replace(114, 73, Pascal("Thanks For Uploading Files!", 72));
  EXPECT_EQ(g.Bytes("MSGBASE/MSGHDR.BBS"), hdr);
  // An index record is three bytes, the number as a little-endian word and then the board. The
  // length is given because the literal holds a zero byte, at which a plain C string would end.
  EXPECT_EQ(g.Bytes("MSGBASE/MSGIDX.BBS"), std::string("\x01\x00\x01", 3));
  EXPECT_EQ(g.Bytes("MSGBASE/MSGTOIDX.BBS"), Pascal("John Smith", 35));
  const std::string text = ComposedText(post);
  // A text record has a fixed 256 bytes, one for the count and 255 for characters. The composed
  // text has to fit into one record for this expectation to hold.
  std::string txt(256, '\0');
  txt[0] = static_cast<char>(text.size());
  txt.replace(1, text.size(), text);
  EXPECT_EQ(g.Bytes("MSGBASE/MSGTXT.BBS"), txt);
  std::string info = fresh_info;
  info[2] = 1;  // HighMsg
  info[4] = 1;  // TotalMsgs
  info[6] = 1;  // ActiveMsgs of board 1
  EXPECT_EQ(g.Bytes("MSGBASE/MSGINFO.BBS"), info);
  // The lists are for unsent echo and net mail; a message of the default type must not make them.
  EXPECT_FALSE(g.HostExists("MSGBASE/ECHOMAIL.BBS"));
  EXPECT_FALSE(g.HostExists("MSGBASE/NETMAIL.BBS"));
}

// For each case one file of an empty base is deleted or replaced, then CheckFiles, Exists and Open
// must agree on the outcome. Inconsistent files count as existing, so that they aren't created
// over.
TEST(HudsonWriteTest, IncompleteBaseIsRefusedAndLeftAlone) {
  const struct {
    const char* name;
    std::string file;
    int size;  // -1: delete
    HudsonMessageBase::FileState check;
  } cases[] = {
      {"no MSGTOIDX", "MSGTOIDX.BBS", -1, HudsonMessageBase::FileState::kInconsistent},
      // The other files empty: a creation stopped before the counter record, made anew.
      {"no MSGINFO", "MSGINFO.BBS", -1, HudsonMessageBase::FileState::kNone},
      {"MSGINFO 405 bytes", "MSGINFO.BBS", 405, HudsonMessageBase::FileState::kInconsistent},
      {"MSGINFO 407 bytes", "MSGINFO.BBS", 407, HudsonMessageBase::FileState::kInconsistent},
      {"MSGIDX one record more", "MSGIDX.BBS", 3, HudsonMessageBase::FileState::kInconsistent},
      // fewer whole records: still 0 of each
      {"MSGTOIDX short", "MSGTOIDX.BBS", 35, HudsonMessageBase::FileState::kComplete},
  };
  for (const auto& c : cases) {
    Ground g;
    PutEmptyBase(g);
    const std::string path = "MSGBASE/" + c.file;
    // A size of 0 or more replaces the file with that many zero bytes. The 35 bytes of MSGTOIDX
    // are less than one record of 36, which makes 0 whole records and matches the empty index.
    if (c.size < 0) {
      ASSERT_EQ(unlink(g.Host(path).c_str()), 0);
    } else {
      g.Put(path, std::string(c.size, '\0'));
    }
    HudsonMessageBase base(*g.platform);
    base.SetPath("001C:\\MSGBASE\\");
    // Both checks have to come before Open, which makes the missing MSGINFO.BBS anew and so
    // changes the answer.
    EXPECT_EQ(base.CheckFiles(), c.check) << c.name;
    EXPECT_EQ(base.Exists(), c.check != HudsonMessageBase::FileState::kNone) << c.name;
    const bool made = c.check == HudsonMessageBase::FileState::kNone;
    EXPECT_EQ(base.Open().code(), c.check == HudsonMessageBase::FileState::kComplete || made
                                      ? 0
                                      : HudsonMessageBase::kInconsistent)
        << c.name;
    // After Open, a deleted file is back only where the whole base was made anew. With
    // MSGTOIDX.BBS missing beside a valid counter record, Open must fail without creating it.
    if (c.size < 0) {
      EXPECT_EQ(g.HostExists(path), made) << c.name;
    }
    // Neither a refusal nor a successful Open may cut or fill up the file; even the 35-byte
    // MSGTOIDX.BBS keeps its size.
    if (c.size >= 0) {
      EXPECT_EQ(g.Bytes(path).size(), static_cast<size_t>(c.size)) << c.name;
    }
  }
}

// One object gives both answers with no Open in between, so the state has to come from the
// directory at each call and not from a remembered result.
TEST(HudsonWriteTest, CheckFilesOfCompleteAndMissingBase) {
  Ground g;
  HudsonMessageBase base(*g.platform);
  base.SetPath("001C:\\MSGBASE\\");
  EXPECT_EQ(base.CheckFiles(), HudsonMessageBase::FileState::kNone);
  EXPECT_FALSE(base.Exists());
  PutEmptyBase(g);
  EXPECT_EQ(base.CheckFiles(), HudsonMessageBase::FileState::kComplete);
  EXPECT_TRUE(base.Exists());
}

// Text is cut into records of up to 255 characters, and a CR is added unless the text is empty or
// ends in CR or LF. So 300 characters become 301, stored as 255 and 46, and 255 characters spill
// their CR into a second record. More than 64 records are not written: of 16330 characters the
// first 16320 stay.
TEST(HudsonWriteTest, TextRecords) {
  const struct {
    const char* name;
    std::string text;  // written with WriteText
    std::vector<int> counts;
  } cases[] = {
      {"300 characters", std::string(300, 'x'), {255, 46}},
      {"ends with CR", "abc\r", {4}},
      {"ends with LF after CR", "abc\r\n", {5}},
      {"no text", "", {0}},
      {"exactly one record", std::string(254, 'y'), {255}},
      {"one record and the CR", std::string(255, 'y'), {255, 1}},
      {"beyond 64 records", std::string(64 * 255 + 10, 'z'), std::vector<int>(64, 255)},
  };
  for (const auto& c : cases) {
    Ground g;
    auto base = OpenHudson(g);
    ASSERT_NE(base, nullptr);
    base->StartMessage();
    base->WriteText(c.text);
    ASSERT_EQ(base->WriteMessage().code(), 0) << c.name;
    const std::string txt = g.Bytes("MSGBASE/MSGTXT.BBS");
    // Even a nearly empty record takes its full 256 bytes, and an empty text still takes one
    // record, with a count of 0.
    ASSERT_EQ(txt.size(), c.counts.size() * 256) << c.name;
    std::string stored;
    for (size_t i = 0; i < c.counts.size(); ++i) {
      // The cast matters where char is signed: a count of 255 would otherwise read as -1.
      EXPECT_EQ(static_cast<uint8_t>(txt[i * 256]), c.counts[i]) << c.name << " record " << i;
      stored += txt.substr(i * 256 + 1, static_cast<uint8_t>(txt[i * 256]));
    }
    // NumBlocks in the header must match the records written, since it tells a reader how far the
    // text goes.
    EXPECT_EQ(U16At(g.Bytes("MSGBASE/MSGHDR.BBS"), 10), c.counts.size()) << c.name;
    // The text beyond 64 records is left out here because it is cut, and no CR finds room after
    // it; its counts were checked above.
    if (c.text.size() < 64 * 255) {
      const bool ended = c.text.empty() || c.text.back() == '\r' || c.text.back() == '\n';
      EXPECT_EQ(stored, ended ? c.text : c.text + "\r");
    }
  }
}

// Posts twice to board 5 of a base whose LowMsg is 7. HighMsg and TotalMsgs go up with each
// message, but LowMsg must stay, even though the new numbers 1 and 2 lie below it.
TEST(HudsonWriteTest, BoardCountersOnly) {
  Ground g;
  PutEmptyBase(g, 7);
  auto base = OpenHudson(g, "005C:\\MSGBASE\\");
  ASSERT_NE(base, nullptr);
  ASSERT_EQ(PostLikeComposer(*base, Post{}), 0);
  ASSERT_EQ(PostLikeComposer(*base, Post{}), 0);
  std::string info(kInfoSize, '\0');
  info[0] = 7;  // LowMsg unchanged
  info[2] = 2;
  info[4] = 2;
  // The counter of board n lies at 6 + 2 * (n - 1), so board 5 has the word at 14.
  info[6 + 2 * 4] = 2;  // board 5
  EXPECT_EQ(g.Bytes("MSGBASE/MSGINFO.BBS"), info);
  EXPECT_EQ(g.Bytes("MSGBASE/MSGIDX.BBS"), std::string("\x01\x00\x05\x02\x00\x05", 6));
}

// The array holds boards 1 to 200 and ends with the record at 406. Computed blindly, board 201
// would fall at 406, just past the record, and board 0 at 4, on TotalMsgs. Such messages are
// stored all the same and counted in HighMsg and TotalMsgs; a prefix that isn't a number is
// treated alike.
TEST(HudsonWriteTest, BoardsOutsideTheArrayTouchNoCounter) {
  for (const char* path :
       {"000C:\\MSGBASE\\", "201C:\\MSGBASE\\", "255C:\\MSGBASE\\", "XYZC:\\MSGBASE\\"}) {
    Ground g;
    PutEmptyBase(g);
    auto base = OpenHudson(g, path);
    ASSERT_NE(base, nullptr) << path;
    ASSERT_EQ(PostLikeComposer(*base, Post{}), 0) << path;
    std::string info(kInfoSize, '\0');
    info[0] = 1;
    info[2] = 1;
    info[4] = 1;
    EXPECT_EQ(g.Bytes("MSGBASE/MSGINFO.BBS"), info) << path;
  }
}

// The unsent flag has an effect for types 1 and 2 alone: it sets 0x20 or 0x02 and enters the
// message in the type's list. Type 2 carries 0x04 whether unsent or not. Types 0 and 3 ignore the
// flag.
TEST(HudsonWriteTest, MailTypes) {
  const struct {
    uint8_t type;
    bool unsent;
    uint8_t attr;  // besides local 0x40 and private 0x08
    const char* list;
  } cases[] = {
      {0, true, 0x00, nullptr},       {1, true, 0x20, "ECHOMAIL.BBS"}, {1, false, 0x00, nullptr},
      {2, true, 0x06, "NETMAIL.BBS"}, {2, false, 0x04, nullptr},       {3, true, 0x00, nullptr},
  };
  for (const auto& c : cases) {
    Ground g;
    auto base = OpenHudson(g);
    ASSERT_NE(base, nullptr);
    // With this message in front, the later ones have numbers 2 and 3 but header records 1 and 2.
    // That lets the check of the list tell record positions from message numbers.
    ASSERT_EQ(PostLikeComposer(*base, Post{}), 0);  // header record 0
    // Set once before the loop: the type has to outlast StartMessage, as both messages must reach
    // the list.
    base->SetMailType(c.type);
    for (int n = 0; n < 2; ++n) {  // header records 1 and 2: the list is made, then extended
      base->StartMessage();
      base->WriteLine("x");
      base->SetPrivate(true);
      base->SetLocal(true);
      base->SetUnsent(c.unsent);
      ASSERT_EQ(base->WriteMessage().code(), 0);
    }
    const std::string hdr = g.Bytes("MSGBASE/MSGHDR.BBS");
    EXPECT_EQ(static_cast<uint8_t>(hdr[kHeaderSize + 24]), 0x48 | c.attr) << int(c.type);
    for (const char* list : {"ECHOMAIL.BBS", "NETMAIL.BBS"}) {
      const bool expected = c.list && std::string(c.list) == list;
      EXPECT_EQ(g.HostExists(std::string("MSGBASE/") + list), expected) << int(c.type) << list;
      if (expected) {
        EXPECT_EQ(g.Bytes(std::string("MSGBASE/") + list), std::string("\x01\x00\x02\x00", 4));
      }
    }
  }
}

// Gives the setters values that don't fit their fields and checks what is left in the header.
TEST(HudsonWriteTest, HeaderSetters) {
  Ground g;
  auto base = OpenHudson(g);
  ASSERT_NE(base, nullptr);
  base->StartMessage();
  // Zeros go in on the left first, giving "007-4-96"; then the third and sixth characters become
  // '-', which overwrites the 7 and yields "00--4-96".
  base->SetDate("7-4-96");   // padded to 8, separators forced
  // The cut leaves "9:05:", and the forced ':' in third place replaces the 0, hence "9::5:".
  base->SetTime("9:05:59");  // cut to 5, separator forced
  // The header has no field for the point, so point 3 travels in the text as a TOPT line. The
  // origin's point 0 adds no line.
  base->SetDest({2, 280, 5, 3});
  base->SetOrig({2, 281, 6, 0});
  base->SetCost(12);
  // The field is 16 bits wide and keeps the low word, 0x2345.
  base->SetReplyTo(0x12345);
  base->SetCrash(true);
  base->SetFileRequest(true);
  // Cut to the field's 35 characters, so the length byte must say 35 and not 40.
  base->SetFrom(std::string(40, 'f'));
  ASSERT_EQ(base->WriteMessage().code(), 0);
  const std::string hdr = g.Bytes("MSGBASE/MSGHDR.BBS");
  EXPECT_EQ(hdr.substr(33, 9), Pascal("00--4-96", 8));
  EXPECT_EQ(hdr.substr(27, 6), Pascal("9::5:", 5));
  EXPECT_EQ(static_cast<uint8_t>(hdr[20]), 2);
  EXPECT_EQ(U16At(hdr, 12), 280);
  EXPECT_EQ(U16At(hdr, 14), 5);
  EXPECT_EQ(U16At(hdr, 16), 281);
  EXPECT_EQ(U16At(hdr, 22), 12);
  EXPECT_EQ(U16At(hdr, 2), 0x2345);
  EXPECT_EQ(static_cast<uint8_t>(hdr[25]), 0x88);
  EXPECT_EQ(static_cast<uint8_t>(hdr[78]), 35);
  const std::string txt = g.Bytes("MSGBASE/MSGTXT.BBS");
  EXPECT_EQ(txt.substr(1, static_cast<uint8_t>(txt[0])), "\x01TOPT 3\r");
}

// Shorter texts are padded with zeros on the left before the separators are put in. "0905" becomes
// "00905" and then "00:05", so a time without its colon loses the 9; an empty date ends as
// "00-00-00".
TEST(HudsonWriteTest, DateAndTimeTexts) {
  const struct {
    const char* date;
    const char* time;
    const char* stored_date;
    const char* stored_time;
  } cases[] = {
      {"07-18-96", "09:05:30", "07-18-96", "09:05"},
      {"07/18/96", "9:05", "07-18-96", "09:05"},
      {"", "0905", "00-00-00", "00:05"},
  };
  for (const auto& c : cases) {
    Ground g;
    auto base = OpenHudson(g);
    ASSERT_NE(base, nullptr);
    base->StartMessage();
    base->SetDate(c.date);
    base->SetTime(c.time);
    ASSERT_EQ(base->WriteMessage().code(), 0);
    const std::string hdr = g.Bytes("MSGBASE/MSGHDR.BBS");
    EXPECT_EQ(hdr.substr(33, 9), Pascal(c.stored_date, 8)) << c.date;
    EXPECT_EQ(hdr.substr(27, 6), Pascal(c.stored_time, 5)) << c.time;
  }
}

// The limit is checked against the records already there: with 65280 a message still goes in, at
// StartBlock 65280, and with 65281 it is refused before anything is written.
TEST(HudsonWriteTest, FullTextFileStoresNothing) {
  for (uint32_t records : {65280u, 65281u}) {
    Ground g;
    PutEmptyBase(g);
    {  // one message whose text takes every record
      auto base = OpenHudson(g);
      ASSERT_NE(base, nullptr);
      ASSERT_EQ(PostLikeComposer(*base, Post{}), 0);
      ASSERT_EQ(base->Close().code(), 0);
    }
    std::string hdr = g.Bytes("MSGBASE/MSGHDR.BBS");
    // NumBlocks of the one header is raised to the same count, so that header and text file agree
    // when the base is opened again.
    EncodeFixed16(reinterpret_cast<uint8_t*>(hdr.data()) + 10, static_cast<uint16_t>(records));
    g.Put("MSGBASE/MSGHDR.BBS", hdr);
    // truncate lengthens the file with zeros, to 65280 * 256 = 16711680 bytes in the first round,
    // without posting thousands of messages.
    ASSERT_EQ(truncate(g.Host("MSGBASE/MSGTXT.BBS").c_str(), off_t{records} * 256), 0);
    const std::string info_before = g.Bytes("MSGBASE/MSGINFO.BBS");
    auto base = OpenHudson(g);
    ASSERT_NE(base, nullptr);
    const uint16_t status = PostLikeComposer(*base, Post{});
    ASSERT_EQ(base->Close().code(), 0);
    if (records > hudson::kMaxTextRecords) {
      EXPECT_EQ(status, HudsonMessageBase::kBaseFull);
      EXPECT_EQ(g.Bytes("MSGBASE/MSGINFO.BBS"), info_before);
      EXPECT_EQ(g.Bytes("MSGBASE/MSGHDR.BBS").size(), kHeaderSize);  // only the first one
    } else {
      EXPECT_EQ(status, 0);
      EXPECT_EQ(U16At(g.Bytes("MSGBASE/MSGHDR.BBS"), kHeaderSize + 8), 65280);  // StartBlock
    }
  }
}

// 0xFFFF marks a deleted message: 65534 is the last number a message can have. A base
// whose numbers are used up says so and how to renumber, and is left as it is.
TEST(HudsonWriteTest, UsedUpNumbersAreNamed) {
  for (uint16_t high : {65533, 65534, 65535}) {
    Ground g;
    PutEmptyBase(g);
    std::string info = g.Bytes("MSGBASE/MSGINFO.BBS");
    // HighMsg alone is raised, with no message in the base; the next number comes from this
    // counter and not from the headers.
    EncodeFixed16(reinterpret_cast<uint8_t*>(info.data()) + 2, high);
    g.Put("MSGBASE/MSGINFO.BBS", info);
    auto base = OpenHudson(g);
    ASSERT_NE(base, nullptr);
    const uint16_t status = PostLikeComposer(*base, Post{});
    const std::string cause = base->FailureCause();
    ASSERT_EQ(base->Close().code(), 0);
    // 65533 + 1 = 65534 is still usable, so this round must store. The two higher values must be
    // refused.
    if (high == 65533) {
      EXPECT_EQ(status, 0);
      EXPECT_EQ(U16At(g.Bytes("MSGBASE/MSGHDR.BBS"), 0), 65534);
      continue;
    }
    EXPECT_EQ(status, HudsonMessageBase::kBaseFull) << high;
    EXPECT_EQ(cause, "C:\\MSGBASE\\MSGINFO.BBS: HighMsg " + std::to_string(high) +
                         ", the message numbers are used up: renumber the base with a Hudson "
                         "packer's renumber option, with the nodes and tossers stopped");
    EXPECT_EQ(g.Bytes("MSGBASE/MSGINFO.BBS"), info);
    EXPECT_EQ(g.Bytes("MSGBASE/MSGHDR.BBS"), "");
  }
}

TEST(HudsonWriteTest, BaseDirectoryTooLongIsRefused) {
  Ground g;
  // "C:\" and 46 letters make 49 characters, and the closing backslash brings them to 50, the
  // longest directory accepted.
  const std::string dir49 = "C:\\" + std::string(46, 'D');  // 50 with its backslash
  fixture::MakeHostDirs(g.Host(std::string(46, 'D')));
  // The longer directory exists too, so the refusal below can come only from its length.
  fixture::MakeHostDirs(g.Host(std::string(47, 'D')));
  std::unique_ptr<MessageBase> area;
  EXPECT_TRUE(OpenArea(*g.platform, &area, "H001" + dir49).ok());
  EXPECT_TRUE(CloseArea(&area).ok());
  EXPECT_FALSE(OpenArea(*g.platform, &area, "H001" + dir49 + "D\\").ok());
  EXPECT_EQ(area, nullptr);
  EXPECT_FALSE(g.HostExists(std::string(47, 'D') + "/MSGINFO.BBS"));
  HudsonMessageBase base(*g.platform);
  // Here the path is 50 characters without a backslash. It is refused as well, so the limit
  // applies to the length with the backslash added.
  base.SetPath("001" + dir49 + "D");
  EXPECT_EQ(base.Open().code(), HudsonMessageBase::kDirTooLong);
  EXPECT_EQ(base.IndexCount(), 0);
}

// Lets the writes to one file after another fail and expects the same result wherever the store
// breaks off: the error is returned, the lock is released and all five files hold their old bytes.
TEST(HudsonWriteTest, FailureUnderTheLockLeavesTheBaseAsItWas) {
  for (const char* failing : {"MSGHDR.BBS", "MSGTOIDX.BBS", "MSGIDX.BBS", "MSGTXT.BBS"}) {
    Ground g;
    {
      auto base = OpenHudson(g);
      ASSERT_NE(base, nullptr);
      ASSERT_EQ(PostLikeComposer(*base, Post{}), 0);
    }
    const std::string names[] = {"MSGINFO.BBS", "MSGHDR.BBS", "MSGTOIDX.BBS", "MSGIDX.BBS",
                                 "MSGTXT.BBS"};
    std::map<std::string, std::string> before;
    for (const auto& n : names) before[n] = g.Bytes("MSGBASE/" + n);
    g.platform->write_fault_suffix = failing;
    g.platform->writes_left = 0;
    auto base = OpenHudson(g);
    ASSERT_NE(base, nullptr);
    // Clears what opening the base may have logged, so that the lists show the store's own locks.
    g.platform->locked.clear();
    g.platform->unlocked.clear();
    EXPECT_EQ(PostLikeComposer(*base, Post{}), dos::kDiskFull) << failing;
    // The locked range is two bytes at 406, right behind the counter record. One entry in both
    // lists means that the failed store locked once and released the same range.
    const std::vector<std::pair<uint32_t, uint32_t>> range = {{406, 2}};
    EXPECT_EQ(g.platform->locked, range) << failing;
    EXPECT_EQ(g.platform->unlocked, range) << failing;
    for (const auto& n : names)
      EXPECT_EQ(g.Bytes("MSGBASE/" + n), before[n]) << failing << " " << n;
    // -1 ends the fault. The same object must then store normally and give number 2, so the failed
    // try used up no number and left no stale state in memory.
    g.platform->writes_left = -1;
    ASSERT_EQ(PostLikeComposer(*base, Post{}), 0);
    EXPECT_EQ(base->GetMsgNumber(), 2) << failing;
    EXPECT_EQ(base->CheckFiles(), HudsonMessageBase::FileState::kComplete);
  }
}

// The lock is counted: a store inside the caller's Lock neither releases the range nor writes the
// counters. Both wait for the outer Unlock, which brings HighMsg from 0 to 2 in one go and makes
// the single entry in unlocked.
TEST(HudsonWriteTest, CallerHeldLockIsKept) {
  Ground g;
  auto base = OpenHudson(g);
  ASSERT_NE(base, nullptr);
  g.platform->unlocked.clear();  // the creation's own lock
  ASSERT_TRUE(base->Lock().ok());
  ASSERT_EQ(PostLikeComposer(*base, Post{}), 0);
  ASSERT_EQ(PostLikeComposer(*base, Post{}), 0);
  EXPECT_TRUE(g.platform->unlocked.empty());
  EXPECT_EQ(U16At(g.Bytes("MSGBASE/MSGINFO.BBS"), 2), 0);  // written back at Unlock
  ASSERT_TRUE(base->Unlock().ok());
  EXPECT_EQ(U16At(g.Bytes("MSGBASE/MSGINFO.BBS"), 2), 2);
  EXPECT_EQ(g.platform->unlocked.size(), 1u);
}

}  // namespace
}  // namespace orv::mbtest
