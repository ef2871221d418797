// Reading a Hudson base: seeks per board, headers, text, wrapped lines, the name
// search, rewriting and deleting, last-read pointers; and damaged bases made by byte
// surgery, which give what can be read and never read outside a buffer.
#include <gtest/gtest.h>
#include <unistd.h>

#include "msgbase/hudson_message_base.h"
#include "platform/coding.h"
#include "tests/msgbase/msgbase_ground.h"

namespace orv::mbtest {
namespace {

// Gives a separate object on the shared base, or null if it does not open. The path is the board
// as exactly three digits followed directly by the directory, such as 002C:\MSGBASE\.
std::unique_ptr<HudsonMessageBase> Board(Ground& g, int board) {
  auto base = std::make_unique<HudsonMessageBase>(*g.platform);
  char path[32];
  snprintf(path, sizeof path, "%03dC:\\MSGBASE\\", board);
  base->SetPath(path);
  // The move is required, because the conditional would otherwise try to copy the unique_ptr and
  // fail to compile.
  return base->Open().ok() ? std::move(base) : nullptr;
}

// Five messages: numbers 1, 3, 5 on board 1 (to John Smith, Ann Lee, John Smith),
// 2 and 4 on board 2.
void FillBase(Ground& g) {
  auto one = Board(g, 1);
  auto two = Board(g, 2);
  ASSERT_TRUE(one && two);
  for (int n = 1; n <= 5; ++n) {
    Post post;
    post.subject = "S" + std::to_string(n);
    post.to = n == 3 ? "Ann Lee" : "John Smith";
    // Both objects stay open and store in turn, so each has to take the next number from the files
    // and not from what it saw when it was opened.
    ASSERT_EQ(PostLikeComposer(n % 2 ? *one : *two, post), 0);
  }
}

// Collects record positions, which count from 0, and not message numbers: messages 1, 3 and 5 of
// board 1 appear as 0, 2 and 4.
std::vector<int32_t> Walk(HudsonMessageBase& base, bool backwards = false) {
  std::vector<int32_t> numbers;
  base.SeekFirst(1);
  while (base.SeekFound()) {
    numbers.push_back(base.GetPosition());
    backwards ? base.SeekPrior() : base.SeekNext();
  }
  return numbers;
}

TEST(HudsonReadTest, SeeksStayOnTheirBoard) {
  Ground g;
  FillBase(g);
  auto one = Board(g, 1);
  EXPECT_EQ(Walk(*one), (std::vector<int32_t>{0, 2, 4}));
  // Number 4 belongs to board 2, so the seek goes on to the next message of board 1, number 5.
  one->SeekFirst(4);
  ASSERT_TRUE(one->SeekFound());
  one->ReadHeader();
  EXPECT_EQ(one->GetMsgNumber(), 5);
  one->SeekPrior();
  ASSERT_TRUE(one->SeekFound());
  one->ReadHeader();
  EXPECT_EQ(one->GetMsgNumber(), 3);
  one->SeekFirst(6);
  EXPECT_FALSE(one->SeekFound());
  EXPECT_EQ(one->GetHighMsgNumber(), 5);
  // The counts cover the whole base: board 1 has three messages, yet 5 is returned.
  EXPECT_EQ(one->GetMessageCount(), 5);
  EXPECT_EQ(one->GetTotalMsgs(), 5);
  EXPECT_EQ(one->GetLowMsg(), 1);
  std::array<uint16_t, hudson::kMaxBoards> highest;
  one->ScanHighest(&highest);
  // The array is indexed by board number minus one, and a board without messages gets 0.
  EXPECT_EQ(highest[0], 5);
  EXPECT_EQ(highest[1], 4);
  EXPECT_EQ(highest[2], 0);
}

TEST(HudsonReadTest, HeaderAndText) {
  Ground g;
  FillBase(g);
  auto two = Board(g, 2);
  two->SeekFirst(1);
  two->ReadHeader();
  EXPECT_EQ(two->GetMsgNumber(), 2);
  EXPECT_EQ(two->GetBoard(), 2);
  EXPECT_EQ(two->GetFrom(), "Orvane");
  EXPECT_EQ(two->GetTo(), "John Smith");
  EXPECT_EQ(two->GetSubject(), "S2");
  EXPECT_EQ(two->GetDate(), "07-18-96");
  EXPECT_EQ(two->GetTime(), "09:05");
  EXPECT_TRUE(two->IsLocal());
  EXPECT_TRUE(two->IsPrivate());
  EXPECT_FALSE(two->IsDeleted());
  EXPECT_FALSE(two->IsReceived());
  EXPECT_EQ(ReadAllText(*two), ComposedText(Post{}));
  EXPECT_EQ(two->ReadError().code(), 0);
}

// With a limit of 9, "one two three" is cut back from "one two t" to its last space, which is
// dropped. A word longer than the limit is cut hard. In the last case 254 letters give three lines
// of 79 and one of 17, and the 100 after the space give 79 and 21. LF and 0x8D inside a line
// vanish.
TEST(HudsonReadTest, WrappedLines) {
  const struct {
    std::string text;
    size_t max;
    std::vector<std::string> lines;
  } cases[] = {
      {"one two three\r", 80, {"one two three"}},
      {"one two three\r", 9, {"one two", "three"}},
      {"abcdefghij\r", 4, {"abcd", "efgh", "ij"}},
      {"abcd efgh\r", 4, {"abcd", "efgh"}},  // the space after a hard cut is dropped
      {"a\n\x8D"
       "b\rc",
       80,
       {"ab", "c"}},
      {"exact\r", 5, {"exact"}},
      // The space ends the first text record: the next line resumes after it.
      {std::string(254, 'a') + " " + std::string(100, 'b') + "\r",
       79,
       {std::string(79, 'a'), std::string(79, 'a'), std::string(79, 'a'), std::string(17, 'a'),
        std::string(79, 'b'), std::string(21, 'b')}},
  };
  for (const auto& c : cases) {
    Ground g;
    auto base = Board(g, 1);
    base->StartMessage();
    base->WriteText(c.text);
    ASSERT_EQ(base->WriteMessage().code(), 0);
    // No seek is needed, since the message just written is the current one.
    base->ReadHeader();
    base->StartText();
    std::vector<std::string> lines;
    while (!base->EndOfText()) {
      std::string line;
      base->ReadWrapped(&line, c.max);
      lines.push_back(line);
    }
    EXPECT_EQ(lines, c.lines) << c.text;
  }
}

TEST(HudsonReadTest, NameSearchSkipsReceived) {
  Ground g;
  FillBase(g);
  auto one = Board(g, 1);
  // Either name may match, and case and outer spaces are ignored. The search runs over all boards,
  // which is why an object on board 1 also finds messages 2 and 4.
  one->SeekFirstTo("  john SMITH ", "ann lee");
  std::vector<int32_t> found;
  for (; one->SeekToFound(); one->SeekNextTo()) found.push_back(one->GetMsgNumber());
  EXPECT_EQ(found, (std::vector<int32_t>{1, 2, 3, 4, 5}));
  one->SetPosition(0);
  one->ReadHeader();
  one->SetReceived(true);
  // Rewriting a header marked received also replaces its name in MSGTOIDX.BBS, and this is what
  // hides the message from later name searches.
  ASSERT_EQ(one->RewriteHeader().code(), 0);
  EXPECT_EQ(GetPascal(reinterpret_cast<const uint8_t*>(g.Bytes("MSGBASE/MSGTOIDX.BBS").data()), 35),
            "* Received *");
  one->SeekFirstTo("John Smith", "");
  ASSERT_TRUE(one->SeekToFound());
  // Message 1 no longer matches, so the first hit is number 2, although it lies on another board.
  EXPECT_EQ(one->GetMsgNumber(), 2);
}

TEST(HudsonReadTest, DeleteMarksAndKeepsCounters) {
  Ground g;
  FillBase(g);
  auto one = Board(g, 1);
  const std::string info = g.Bytes("MSGBASE/MSGINFO.BBS");
  one->SetPosition(2);
  ASSERT_EQ(one->DeleteMessage().code(), 0);
  // Position 2 is message 3; the seeks now pass over it, but the positions after it do not shift.
  EXPECT_EQ(Walk(*one), (std::vector<int32_t>{0, 4}));
  const std::string idx = g.Bytes("MSGBASE/MSGIDX.BBS");
  // Index entries are 3 bytes long and begin with the number, so the third starts at byte 6. The
  // value 0xFFFF marks it as deleted.
  EXPECT_EQ(DecodeFixed16(reinterpret_cast<const uint8_t*>(idx.data()) + 6), 0xFFFF);
  // Names take 36 bytes each, a length byte and 35 characters, which puts the third at 72.
  EXPECT_EQ(
      GetPascal(reinterpret_cast<const uint8_t*>(g.Bytes("MSGBASE/MSGTOIDX.BBS").data()) + 72, 35),
      "* Deleted *");
  // A deleted message can still be reached by position, and its header stays readable.
  one->SetPosition(2);
  one->ReadHeader();
  EXPECT_TRUE(one->IsDeleted());
  EXPECT_EQ(g.Bytes("MSGBASE/MSGINFO.BBS"), info);
}

TEST(HudsonReadTest, LastRead) {
  Ground g;
  auto three = Board(g, 3);
  EXPECT_EQ(three->GetLastRead(2), 0);
  three->SetLastRead(2, 42);
  const std::string lr = g.Bytes("MSGBASE/LASTREAD.BBS");
  // Storing for user 2 grows the file to three whole records, so the users before it get records
  // too.
  ASSERT_EQ(lr.size(), 3u * 400);
  // User 2 starts at 2 * 400 = 800, and board 3 is the third 16-bit entry, 4 bytes further on.
  EXPECT_EQ(DecodeFixed16(reinterpret_cast<const uint8_t*>(lr.data()) + 800 + 4), 42);
  EXPECT_EQ(three->GetLastRead(2), 42);
  EXPECT_EQ(three->GetLastRead(7), 0);
  std::array<uint8_t, hudson::kLastReadSize> record;
  // The filler shows that a failed read clears the whole record and does not leave the caller's
  // old bytes in it.
  record.fill(0x55);
  EXPECT_NE(three->ReadLastReadRecord(3, &record).code(), 0);
  EXPECT_EQ(record, (std::array<uint8_t, hudson::kLastReadSize>{}));
}

// A user's record starts at user * 400. Numbers whose record would end beyond a 32-bit
// file offset have no record: in 32 bits the offset wraps onto another user's record.
TEST(HudsonReadTest, LastReadOfAUserOutOfOffsetRangeIsRefused) {
  Ground g;
  auto three = Board(g, 3);
  // Users 0 and 1 get known values because the wrapped offsets 304 and 704 would fall inside their
  // records.
  three->SetLastRead(0, 11);
  three->SetLastRead(1, 12);
  const std::string before = g.Bytes("MSGBASE/LASTREAD.BBS");
  const struct {
    int32_t user;
    bool set;  // also SetLastRead (the first case would grow the file to 2 GB if taken)
  } cases[] = {
      {5368709, false},   // (user + 1) * 400 is just above 2^31 - 1
      {10737419, true},   // user * 400 wraps to 304, inside user 0's record
      {10737420, true},   // wraps to 704, inside user 1's record
      {INT32_MAX, true},  // the record's end wraps to 0
  };
  for (const auto& c : cases) {
    // SetLastRead gives no status here, so a refusal is seen from the file staying the same byte
    // for byte.
    if (c.set) three->SetLastRead(c.user, 99);
    EXPECT_EQ(g.Bytes("MSGBASE/LASTREAD.BBS"), before) << c.user;
    EXPECT_EQ(three->GetLastRead(c.user), 0) << c.user;
    std::array<uint8_t, hudson::kLastReadSize> record;
    record.fill(0x55);
    EXPECT_EQ(three->ReadLastReadRecord(c.user, &record).code(), dos::kReadPastEnd) << c.user;
    EXPECT_EQ(record, (std::array<uint8_t, hudson::kLastReadSize>{})) << c.user;
  }
  EXPECT_EQ(three->GetLastRead(0), 11);
  EXPECT_EQ(three->GetLastRead(1), 12);
}

// Byte surgery on the header of message 1 of a one-message base.
void SetHeaderU16(Ground& g, size_t offset, uint16_t value) {
  // Reads the whole file, changes two bytes and writes it all back. The offset is not checked, so
  // both bytes must lie inside the file.
  std::string hdr = g.Bytes("MSGBASE/MSGHDR.BBS");
  EncodeFixed16(reinterpret_cast<uint8_t*>(hdr.data()) + offset, value);
  g.Put("MSGBASE/MSGHDR.BBS", hdr);
}

TEST(HudsonReadTest, DamagedTextRanges) {
  // These 301 characters fill one text record of 255 and put 46 in a second, so text.substr(255)
  // is exactly what the second record holds.
  const std::string text = std::string(300, 'x') + "\r";
  const struct {
    const char* name;
    uint16_t start_block, num_blocks;
    int count_byte;  // first record's count byte (-1: as written)
    std::string expected;
    // A range that runs past the file yields the text that exists together with kTextShort,
    // whereas an empty range is no error.
    uint16_t error;
  } cases[] = {
      {"intact", 0, 2, -1, text, 0},
      {"start past the end", 9, 2, -1, "", HudsonMessageBase::kTextShort},
      {"start at 0xFFFF", 0xFFFF, 0xFFFF, -1, "", HudsonMessageBase::kTextShort},
      {"blocks beyond the file", 0, 500, -1, text, HudsonMessageBase::kTextShort},
      {"second record only", 1, 1, -1, text.substr(255), 0},
      {"no blocks", 0, 0, -1, "", 0},
      {"count byte 0", 0, 2, 0, text.substr(255), 0},
      {"count byte 1", 0, 2, 1, "x" + text.substr(255), 0},
  };
  for (const auto& c : cases) {
    Ground g;
    {
      // The inner scope destroys the writing object before the files are altered, and a new one
      // then reads the damage.
      auto base = Board(g, 1);
      base->StartMessage();
      base->WriteText(text);
      ASSERT_EQ(base->WriteMessage().code(), 0);
    }
    // Header bytes 8 and 10 hold the first text block and the number of blocks.
    SetHeaderU16(g, 8, c.start_block);
    SetHeaderU16(g, 10, c.num_blocks);
    if (c.count_byte >= 0) {
      std::string txt = g.Bytes("MSGBASE/MSGTXT.BBS");
      // The first byte of a record says how many of its characters count. With 0 the record adds
      // nothing, but reading goes on to the next one; with 1 it adds a single x.
      txt[0] = static_cast<char>(c.count_byte);
      g.Put("MSGBASE/MSGTXT.BBS", txt);
    }
    auto base = Board(g, 1);
    base->SetPosition(0);
    base->ReadHeader();
    EXPECT_EQ(ReadAllText(*base), c.expected) << c.name;
    EXPECT_EQ(base->ReadError().code(), c.error) << c.name;
  }
}

TEST(HudsonReadTest, TruncatedFilesAtEveryLength) {
  Ground g;
  FillBase(g);
  for (const char* file : {"MSGTXT.BBS", "MSGIDX.BBS", "MSGHDR.BBS", "MSGTOIDX.BBS"}) {
    const std::string whole = g.Bytes(std::string("MSGBASE/") + file);
    // Files above 600 bytes are cut in steps of 7 to limit the number of runs, smaller ones at
    // every length.
    for (size_t len = 0; len <= whole.size(); len += (whole.size() > 600 ? 7 : 1)) {
      g.Put(std::string("MSGBASE/") + file, whole.substr(0, len));
      HudsonMessageBase base(*g.platform);
      base.SetPath("001C:\\MSGBASE\\");
      if (!base.Open().ok()) continue;  // the index sizes no longer agree: refused
      for (base.SeekFirst(1); base.SeekFound(); base.SeekNext()) {
        base.ReadHeader();
        std::string text = ReadAllText(base);
        // However damaged the files are, a text may not exceed 64 records of 255 characters, 16320
        // in all.
        EXPECT_LE(text.size(), 64u * 255) << file << " " << len;
        base.SeekFirstTo("John Smith", "");
      }
    }
    // Restored before the next file is cut, so that only one file is damaged at a time.
    g.Put(std::string("MSGBASE/") + file, whole);
  }
}

TEST(HudsonReadTest, PositionsOutsideTheBufferAreClamped) {
  Ground g;
  auto base = Board(g, 1);
  base->StartMessage();
  // The position is far beyond any buffer and is set before text is written; the 600 characters
  // that follow must still be stored.
  base->SetTextPosition(0x7FFF7FFF);
  base->WriteText(std::string(600, 'q'));
  ASSERT_EQ(base->WriteMessage().code(), 0);
  base->SetTextPosition(-1);
  EXPECT_TRUE(base->EndOfText());  // nothing loaded for reading yet
  // Reading at the end gives 0 and does not touch memory beyond the buffer.
  EXPECT_EQ(base->ReadChar(), 0);
  base->ReadHeader();
  base->StartText();
  base->SetTextPosition(0x00FF00FF);
  // After clamping, the position still falls inside the loaded text, so there is something left to
  // read.
  EXPECT_FALSE(base->EndOfText());
}

}  // namespace
}  // namespace orv::mbtest
