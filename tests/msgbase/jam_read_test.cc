// The read side of a JAM area over messages this system wrote: headers, texts, wrapped
// lines, header rewrites, deletion and last-read records (the recipient search is in
// the conformance suite of both formats).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "msgbase/jam_message_base.h"
#include "platform/coding.h"
#include "tests/msgbase/jam_test_area.h"

namespace orv {
namespace {

using jamtest::Ground;
using jamtest::Post;
using jamtest::PostLikeComposer;
using jamtest::ReadAllText;

// Reads a word stored lowest byte first. The four bytes from off on must lie inside the string, as
// nothing checks it.
uint32_t At32(const std::string& bytes, size_t off) {
  return DecodeFixed32(reinterpret_cast<const uint8_t*>(bytes.data()) + off);
}

// The number appears in both subject and text, so a message read back can be matched with its
// position in the area. The remaining fields keep the defaults of Post.
Post Numbered(int i, const std::string& to = "Test User") {
  Post p;
  p.to = to;
  p.subject = "Subject " + std::to_string(i);
  p.body = {"Line of message " + std::to_string(i)};
  return p;
}

TEST(JamRead, HeadersAndTextsReadBack) {
  Ground g;
  auto base = g.OpenArea();
  Post a = Numbered(1);
  a.time = "09:05";
  a.date = "07-04-96";
  ASSERT_EQ(PostLikeComposer(*base, a), 0);
  // The second message bypasses the composer to set fields that Numbered leaves alone, such as
  // addresses, reply link, cost and mail type.
  base->StartMessage();
  base->SetFrom("Net Sender");
  base->SetTo("Net Receiver");
  base->SetSubject("Netmail");
  base->SetOrig(NetAddress{2, 999, 1, 0});
  base->SetDest(NetAddress{2, 999, 2, 5});
  base->SetReplyTo(1);
  base->SetCost(7);
  base->SetCrash(true);
  base->SetMailType(2);
  base->WriteText("open line");
  ASSERT_EQ(base->WriteMessage().code(), 0);

  base->SeekFirst(1);
  ASSERT_TRUE(base->SeekFound());
  base->ReadHeader();
  EXPECT_EQ(base->Error().code(), 0);
  EXPECT_EQ(base->GetMsgNumber(), 1);
  EXPECT_EQ(base->GetFrom(), "Orvane");
  EXPECT_EQ(base->GetTo(), "Test User");
  EXPECT_EQ(base->GetSubject(), "Subject 1");
  EXPECT_EQ(base->GetDate(), "07-04-96");
  // The time is kept as a number and formatted anew on reading, with a blank for a leading zero,
  // so the 09:05 written above comes back as " 9:05".
  EXPECT_EQ(base->GetTime(), " 9:05");
  EXPECT_TRUE(base->IsPrivate() && base->IsLocal());
  EXPECT_FALSE(base->IsCrash() || base->IsDeleted() || base->IsReceived());
  EXPECT_EQ(ReadAllText(*base), "Line of message 1\r\r--- Orvane v1.00\r");

  base->SeekNext();
  base->ReadHeader();
  EXPECT_EQ(base->GetMsgNumber(), 2);
  EXPECT_EQ(base->GetOrig(), (NetAddress{2, 999, 1, 0}));
  EXPECT_EQ(base->GetDest(), (NetAddress{2, 999, 2, 5}));
  EXPECT_EQ(base->GetReplyTo(), 1);
  EXPECT_EQ(base->GetCost(), 7);
  EXPECT_TRUE(base->IsCrash());
  EXPECT_EQ(ReadAllText(*base), "open line\r\n");  // the open line was ended

  base->SeekNext();
  EXPECT_FALSE(base->SeekFound());
  base->SeekNext();  // one step beyond the range at most
  EXPECT_EQ(base->GetMsgNumber(), 3);
  // The position stays between 0 and one past the last message. From 3, the four steps back give
  // 2, 1, 0 and again 0.
  base->SeekPrior();
  base->SeekPrior();
  base->SeekPrior();
  base->SeekPrior();
  EXPECT_EQ(base->GetMsgNumber(), 0);
  EXPECT_FALSE(base->SeekFound());
  EXPECT_EQ(base->GetMessageCount(), 2);
  EXPECT_EQ(base->GetHighMsgNumber(), 2);
}

// More messages than one index window holds, walked forwards and back.
TEST(JamRead, IndexWindowReloads) {
  Ground g;
  auto base = g.OpenArea();
  const int kCount = 1200;
  for (int i = 1; i <= kCount; ++i) {
    base->StartMessage();
    base->SetSubject("S" + std::to_string(i));
    ASSERT_EQ(base->WriteMessage().code(), 0);
  }
  int seen = 0;
  for (base->SeekFirst(1); base->SeekFound(); base->SeekNext()) {
    base->ReadHeader();
    // The subject carries the number it was written under, so an index window loaded from the
    // wrong place would show up as a mismatch here.
    ASSERT_EQ(base->GetSubject(), "S" + std::to_string(base->GetMsgNumber()));
    ++seen;
  }
  // The loop also ends when a seek fails too early, so the count proves that it reached the last
  // message.
  EXPECT_EQ(seen, kCount);
  for (base->SetPosition(kCount); base->SeekFound(); base->SeekPrior()) {
    base->ReadHeader();
    ASSERT_EQ(base->GetSubject(), "S" + std::to_string(base->GetMsgNumber()));
  }
}

// CR ends a line, LF is skipped and the soft return 8D vanishes. A longer line breaks after the
// last blank that fits: with 9, "one two t" is cut back to "one two ". Without a blank it is cut
// at the maximum, and a further blank at the break is swallowed, as in the last case. The literal
// is split after 8D because the c would count as a hex digit.
TEST(JamRead, WrappedLines) {
  struct Case {
    std::string text;
    size_t max;
    std::vector<std::string> lines;
  } cases[] = {
      {"short\r\nline two\r", 20, {"short", "line two"}},
      {"one two three four", 9, {"one two ", "three ", "four"}},
      {"abcdefghij", 4, {"abcd", "efgh", "ij"}},
      {"soft\x8D"
       "cr\r\r",
       20,
       {"softcr", ""}},
      {"word  next", 5, {"word ", "next"}},
  };
  for (const Case& c : cases) {
    Ground g;
    auto base = g.OpenArea();
    base->StartMessage();
    base->WriteText(c.text);
    ASSERT_EQ(base->WriteMessage().code(), 0);
    base->SeekFirst(1);
    base->ReadHeader();
    base->StartText();
    std::vector<std::string> got;
    std::string line;
    while (!base->EndOfText()) {
      base->ReadWrapped(&line, c.max);
      got.push_back(line);
    }
    // An open last line is ended with CR LF when stored; that ends the last line.
    EXPECT_EQ(got, c.lines) << c.text;
  }
}

TEST(JamRead, RewriteHeaderKeepsTheRest) {
  Ground g;
  auto base = g.OpenArea();
  ASSERT_EQ(PostLikeComposer(*base, Numbered(1)), 0);
  std::string before = g.Bytes("MSG/AREA.JHR");
  base->SeekFirst(1);
  base->ReadHeader();
  base->SetReceived(true);
  ASSERT_EQ(base->RewriteHeader().code(), 0);
  std::string after = g.Bytes("MSG/AREA.JHR");
  // Only the received bit may differ. Comparing the whole file also shows that ModCounter and
  // ActiveMsgs stay as they were.
  before[1024 + 52] |= 0x08;
  EXPECT_EQ(after, before);
}

// Deleting keeps every message number: the index record stays with its HdrOffset, and
// BaseMsgNum stays 1 even when the first message goes.
TEST(JamRead, DeleteKeepsNumbers) {
  Ground g;
  auto base = g.OpenArea();
  for (int i = 1; i <= 4; ++i) ASSERT_EQ(PostLikeComposer(*base, Numbered(i)), 0);
  // Kept to show that deletion leaves the index file unchanged byte for byte.
  std::string jdx = g.Bytes("MSG/AREA.JDX");
  for (int n : {1, 3, 1}) {  // the second delete of 1 changes nothing
    base->SeekFirst(n);
    base->ReadHeader();
    ASSERT_EQ(base->DeleteMessage().code(), 0);
    EXPECT_TRUE(base->IsDeleted());
  }
  std::string jhr = g.Bytes("MSG/AREA.JHR");
  EXPECT_EQ(At32(jhr, 12), 2u);  // ActiveMsgs
  EXPECT_EQ(At32(jhr, 8), 6u);   // ModCounter: 4 writes, 2 deletes
  EXPECT_EQ(At32(jhr, 20), 1u);  // BaseMsgNum
  EXPECT_EQ(g.Bytes("MSG/AREA.JDX"), jdx);
  for (int n = 1; n <= 4; ++n) {
    base->SeekFirst(n);
    base->ReadHeader();
    EXPECT_EQ(base->GetSubject(), "Subject " + std::to_string(n));
    EXPECT_EQ(base->IsDeleted(), n == 1 || n == 3);
  }
  ASSERT_EQ(PostLikeComposer(*base, Numbered(5)), 0);
  // The next number follows from the highest one used, 4, and not from the two messages still
  // active. GetMessageCount leaves out the deleted ones: 4 - 2 + 1 = 3.
  EXPECT_EQ(base->GetHighMsgNumber(), 5);
  EXPECT_EQ(base->GetMessageCount(), 3);
}

// A user without a record reads as 0, and asking adds none: two users make two records of 16
// bytes, in the order of their first SetLastRead.
TEST(JamRead, LastReadRecords) {
  Ground g;
  auto base = g.OpenArea();
  EXPECT_EQ(base->GetLastRead(7), 0);
  base->SetLastRead(7, 12);
  base->SetLastRead(3, 5);
  base->SetLastRead(7, 20);
  EXPECT_EQ(base->GetLastRead(7), 20);
  EXPECT_EQ(base->GetLastRead(3), 5);
  EXPECT_EQ(base->GetLastRead(4), 0);
  std::string jlr = g.Bytes("MSG/AREA.JLR");
  ASSERT_EQ(jlr.size(), 32u);
  // The second word is the user number. A new record takes the value in its third and fourth word;
  // a later call changes only the fourth, which GetLastRead returns. So user 7 holds 12 and 20,
  // and user 3, set once, holds 5 twice.
  uint32_t want[] = {0, 7, 12, 20, 0, 3, 5, 5};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(At32(jlr, 4 * i), want[i]) << i;
}

}  // namespace
}  // namespace orv
