/*
 * Checks a JAM base mostly by the bytes it leaves in its files rather than by what its own readers
 * say. A test takes a Ground, a directory with a platform of its own, opens the area there, posts
 * through PostLikeComposer or the single write calls, and then reads .JHR, .JDT and .JDX from the
 * host side. The platform also counts opens, waits and temporary files, and can make chosen writes
 * fail, which is how the lock and failure tests look inside a store. Offsets of 1024 and up lie in
 * the first message's header, directly behind the base header.
 */
#include "msgbase/jam_message_base.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "msgbase/jam_name_crc.h"
#include "platform/coding.h"
#include "tests/msgbase/jam_test_area.h"

namespace orv {
namespace {

using namespace std::string_literals;
using jamtest::Ground;
using jamtest::Post;
using jamtest::PostLikeComposer;

// Gives the four bytes, lowest first, as the files hold them, so expected records can be joined
// from plain numbers.
std::string Le32(uint32_t v) {
  std::string s(4, '\0');
  EncodeFixed32(reinterpret_cast<uint8_t*>(s.data()), v);
  return s;
}
// The offset counts from the start of the file and isn't checked, so the string must reach at
// least four bytes past it.
uint32_t At32(const std::string& bytes, size_t off) {
  return DecodeFixed32(reinterpret_cast<const uint8_t*>(bytes.data()) + off);
}
// Lists the names directly inside the directory, subdirectories included. The order of a directory
// walk isn't defined, so they are sorted for comparing.
std::vector<std::string> HostFiles(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Lacking .JHR, .JDT or .JDX, an area must not open, and Open must not fill the gap: creating is
// left to Create.
TEST(JamOpen, MissingFileGives2AndCreatesNothing) {
  struct Case {
    std::vector<std::string> present;
  } cases[] = {{{}},
               {{"AREA.JDT", "AREA.JDX", "AREA.JLR"}},
               {{"AREA.JHR", "AREA.JDX"}},
               {{"AREA.JHR", "AREA.JDT"}}};
  for (const Case& c : cases) {
    Ground g;
    // A full 1024 bytes with the right signature, so that Open can fail only over the missing file
    // and not over a bad header.
    std::string header = "JAM\0"s + std::string(1020, '\0');
    for (const std::string& f : c.present) g.Put("MSG/" + f, f == "AREA.JHR" ? header : "");
    JamMessageBase base(*g.platform);
    base.SetPath("C:\\MSG\\AREA");
    EXPECT_EQ(base.Open().code(), dos::kFileNotFound);
    std::vector<std::string> want = c.present;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(HostFiles(g.Host("MSG")), want);
    EXPECT_EQ(HostFiles(g.root()), std::vector<std::string>{"MSG"});
  }
}

// Selecting an area with a small 'j' must not create one. The same string fails while the
// directory is empty and works once g.OpenArea() has made the base.
TEST(JamOpen, AreaSelectionNeverCreatesJam) {
  Ground g;
  std::unique_ptr<MessageBase> area;
  EXPECT_FALSE(orv::OpenArea(*g.platform, &area, "jC:\\MSG\\AREA").ok());
  EXPECT_EQ(area, nullptr);
  EXPECT_TRUE(HostFiles(g.Host("MSG")).empty());
  ASSERT_NE(g.OpenArea(), nullptr);
  EXPECT_TRUE(orv::OpenArea(*g.platform, &area, "jC:\\MSG\\AREA").ok());
  EXPECT_TRUE(CloseArea(&area).ok());
}

TEST(JamCreate, FreshBaseHeaderAndEmptyFiles) {
  Ground g;
  JamMessageBase base(*g.platform);
  base.SetPath("C:\\MSG\\AREA");
  EXPECT_FALSE(base.Exists());
  ASSERT_EQ(base.Create(0, 0).code(), 0);
  EXPECT_TRUE(base.Exists());
  // Six fields of 4 bytes and 1000 zeros make the 1024 bytes after which the first message header
  // starts. BaseMsgNum is 1, so index position 0 stands for message 1.
  std::string want = "JAM\0"s + Le32(jamtest::kClockUnix) + Le32(0) + Le32(0) + Le32(0xFFFFFFFF) +
                     Le32(1) + std::string(1000, '\0');
  EXPECT_EQ(g.Bytes("MSG/AREA.JHR"), want);
  for (const char* f : {"MSG/AREA.JDT", "MSG/AREA.JDX", "MSG/AREA.JLR"}) {
    EXPECT_TRUE(std::filesystem::exists(g.Host(f))) << f;
    EXPECT_EQ(g.Bytes(f), "") << f;
  }
}

// The composer's first message into a fresh area, byte for byte.
TEST(JamWrite, FirstComposerMessageGoldenBytes) {
  Ground g;
  auto base = g.OpenArea();
  ASSERT_NE(base, nullptr);
  ASSERT_EQ(PostLikeComposer(*base, Post{}), 0);
  ASSERT_EQ(base->Close().code(), 0);

  // 62 bytes, the length that the header below must state. Lines end in a bare CR, and the tear
  // line is part of the stored text.
  const std::string text = "Hello Test User,\rthank you for the uploads.\r\r--- Orvane v1.00\r";
  EXPECT_EQ(g.Bytes("MSG/AREA.JDT"), text);
  // One index record is 8 bytes, with the header's offset in the second half. The first message
  // always gets 1024 there.
  EXPECT_EQ(g.Bytes("MSG/AREA.JDX"), Le32(0x0C977467) + Le32(1024));
  // A subfield is its id, its data length and the data without a closing zero. With 8 bytes in
  // front of each, the four take 20 + 17 + 14 + 35 = 86 bytes, the SubfieldLen in the header. The
  // s suffix keeps the zero bytes inside the literals.
  std::string subfields = "\x07\0\0\0"s + Le32(12) + "Orvane 1.00+" +  // product id
                          "\x03\0\0\0"s + Le32(9) + "Test User" +      // receiver
                          "\x02\0\0\0"s + Le32(6) + "Orvane" +         // sender
                          "\x06\0\0\0"s + Le32(27) + "Thanks For Uploading Files!";
  // The fixed part is 76 bytes: the signature, the revision and 17 words. The text offset, at 60,
  // is 0 because this is the first text in .JDT, and its length follows at 64.
  std::string header = "JAM\0\x01\0\0\0"s + Le32(86) + Le32(0) + Le32(0xFFFFFFFF) +
                       Le32(0xFFFFFFFF) + Le32(0) + Le32(0) + Le32(0) + Le32(jamtest::kClockUnix) +
                       Le32(0) + Le32(jamtest::kClockUnix) + Le32(1) + Le32(0x00800005) + Le32(0) +
                       Le32(0) + Le32(62) + Le32(0xFFFFFFFF) + Le32(0);
  std::string jhr = g.Bytes("MSG/AREA.JHR");
  ASSERT_EQ(jhr.size(), 1024u + 76 + 86);
  EXPECT_EQ(jhr.substr(1024), header + subfields);
  EXPECT_EQ(At32(jhr, 8), 1u);   // ModCounter
  EXPECT_EQ(At32(jhr, 12), 1u);  // ActiveMsgs
  EXPECT_EQ(At32(jhr, 20), 1u);  // BaseMsgNum
}

// Three parts make up the attribute word: bit 0 is set in every case, private adds 0x4, and the
// mail type picks one high bit, 0x00800000, 0x01000000 or 0x02000000 for types 0, 1 and 2.
TEST(JamWrite, PublicMessageAndMailTypes) {
  struct Case {
    uint8_t mail_type;
    bool is_private;
    uint32_t attribute;
  } cases[] = {
      {0, false, 0x00800001}, {0, true, 0x00800005}, {1, false, 0x01000001}, {2, true, 0x02000005}};
  for (const Case& c : cases) {
    Ground g;
    auto base = g.OpenArea();
    base->SetMailType(c.mail_type);
    Post post;
    post.is_private = c.is_private;
    ASSERT_EQ(PostLikeComposer(*base, post), 0);
    EXPECT_EQ(At32(g.Bytes("MSG/AREA.JHR"), 1024 + 52), c.attribute);
  }
}

// Years 80 to 99 belong to 19xx and 00 to 79 to 20xx, so 01-01-80 is 315532800 but 01-01-79 lies
// in 2079. That value, 3439756800, is above 2147483647 and needs the field to be unsigned. The
// times are taken as they stand, with no zone shift.
TEST(JamWrite, TwoDigitYearsAndTimes) {
  struct Case {
    const char* date;
    const char* time;
    uint32_t unix;
  } cases[] = {
      {"07-04-96", "09:05", 836471100},
      {"02-29-00", "23:59", 951868740},
      {"01-01-79", "00:00", 3439756800},
      {"01-01-80", "00:00", 315532800},
  };
  for (const Case& c : cases) {
    Ground g;
    auto base = g.OpenArea();
    Post post;
    post.date = c.date;
    post.time = c.time;
    ASSERT_EQ(PostLikeComposer(*base, post), 0);
    EXPECT_EQ(At32(g.Bytes("MSG/AREA.JHR"), 1024 + 36), c.unix) << c.date;
  }
}

// Texts of every length are held in memory and stored whole; no file is made beside the
// area, not even when the current directory lies outside the mapped drives.
TEST(JamWrite, LongTextsStayInMemory) {
  // Lengths just below, at and above 4000, and well beyond it, where a buffer boundary would show.
  const size_t lengths[] = {3999, 4000, 4001, 8000, 12001, 300000};
  for (bool cwd_off_drives : {false, true}) {
    for (size_t length : lengths) {
      Ground g;
      auto base = g.OpenArea();
      std::string text;
      // The loop stops one short to leave room for the CR; a text that ends in CR gets nothing
      // added and can be compared whole. The pattern repeats every 23 characters, so a piece lost
      // or swapped at a multiple of 4000 would break it.
      for (size_t i = 0; i + 1 < length; ++i) text.push_back(static_cast<char>('a' + i % 23));
      text.push_back('\r');
      fixture::TempDir elsewhere;
      if (cwd_off_drives) {
        ASSERT_EQ(chdir(elsewhere.path().c_str()), 0);
      }
      base->StartMessage();
      base->WriteText(text);
      base->SetTo("All");
      ASSERT_TRUE(base->WriteMessage().ok()) << length;
      // Returns to the area's root before the temporary directory is removed at the end of the
      // round, so the process isn't left standing in a deleted directory.
      ASSERT_EQ(chdir(g.root().c_str()), 0);
      EXPECT_EQ(g.Bytes("MSG/AREA.JDT"), text) << length;
      EXPECT_EQ(g.platform->temps_created, 0) << length;
      EXPECT_EQ(HostFiles(g.root()), std::vector<std::string>{"MSG"}) << length;
      EXPECT_TRUE(std::filesystem::is_empty(elsewhere.path()));
    }
  }
}

// Fails the write to each of the three files in turn. The Status has to name the file and the
// operation, the count must stay at the one earlier message, and the lock must be free again.
TEST(JamWrite, LongTextWhoseWriteFailsLeavesNoFile) {
  struct Case {
    const char* failing;
  } cases[] = {{".JDT"}, {".JHR"}, {".JDX"}};
  for (const Case& c : cases) {
    Ground g;
    auto base = g.OpenArea();
    // Stored before the fault is set, so the area already has a message that the failed store
    // could damage.
    ASSERT_EQ(PostLikeComposer(*base, Post{}), 0);
    (void)base->Close();
    g.platform->write_fault_suffix = c.failing;
    g.platform->writes_left = 0;
    base = g.OpenArea(false);
    base->StartMessage();
    base->WriteText(std::string(9000, 'x'));
    const Status stored = base->WriteMessage();
    EXPECT_EQ(stored.code(), dos::kDiskFull) << c.failing;
    EXPECT_EQ(stored.path(), std::string("C:\\MSG\\AREA") + c.failing);
    EXPECT_STREQ(stored.op(), "write") << c.failing;
    EXPECT_EQ(HostFiles(g.root()), std::vector<std::string>{"MSG"}) << c.failing;
    EXPECT_EQ(base->BaseHeader().ActiveMsgs(), 1u);
    // The lock was released: another handle takes it at once.
    std::unique_ptr<File> other;
    ASSERT_TRUE(g.platform->target()->Open("C:\\MSG\\AREA.JHR", OpenMode::kReadWrite, &other).ok());
    EXPECT_TRUE(other->Lock(0, 1).ok()) << c.failing;
  }
}

// A store whose base header, the count of its message, cannot be written back is not
// called stored: the next store takes the uncounted message back, so exactly the
// messages called stored are seen.
TEST(JamWrite, AStoreWhoseCountIsNotWrittenIsNotCalledStored) {
  Ground g;
  auto base = g.OpenArea();
  ASSERT_EQ(PostLikeComposer(*base, Post{}), 0);
  (void)base->Close();
  uint32_t last_write = 0;
  // fail_write is given the file but not the size of the write, so on_write notes the size first.
  // The pair relies on on_write being called ahead of fail_write for the same write.
  g.platform->on_write = [&](File&, const void*, uint32_t n) { last_write = n; };
  g.platform->fail_write = [&](File& f) {
    // Position 0 together with the size of a base header picks out the write of that header. The
    // message's own records go behind those of the first message, so they are not at position 0
    // and get through.
    return f.Tell() == 0 && last_write == jam_base::kSize ? Status::Error(29, "", "write")
                                                          : Status::Ok();
  };
  base = g.OpenArea(false);
  Post lost;
  lost.subject = "Not counted";
  EXPECT_NE(PostLikeComposer(*base, lost), 0);
  (void)base->Close();
  // Lifts the fault before the area is opened again, so that the next store can put things right
  // and write its count.
  g.platform->fail_write = nullptr;
  base = g.OpenArea(false);
  Post next;
  next.subject = "Stored after";
  ASSERT_EQ(PostLikeComposer(*base, next), 0);
  EXPECT_EQ(base->BaseHeader().ActiveMsgs(), 2u);
  std::vector<std::string> seen;
  // Walks all index positions and skips deleted ones, since the message taken back may leave a
  // slot behind. What counts is that its subject is not seen.
  for (base->SeekFirst(1); base->SeekFound(); base->SeekNext()) {
    base->ReadHeader();
    if (!base->IsDeleted()) seen.push_back(base->GetSubject());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{Post{}.subject, "Stored after"}));
}

TEST(JamWrite, HeldLockGives5AfterRetriesAndWritesNothing) {
  Ground g;
  auto base = g.OpenArea();
  std::unique_ptr<File> holder;
  ASSERT_TRUE(g.platform->Open("C:\\MSG\\AREA.JHR", OpenMode::kReadWrite, &holder).ok());
  // A second handle holds the byte at offset 0 that a store has to lock, just as another process
  // would.
  ASSERT_TRUE(holder->Lock(0, 1).ok());
  std::string before = g.Bytes("MSG/AREA.JHR");
  EXPECT_EQ(PostLikeComposer(*base, Post{}), dos::kAccessDenied);
  // One wait is logged per retry, so the store gave up after exactly kRetryCount of them, neither
  // at once nor later.
  EXPECT_EQ(g.platform->delays.size(), static_cast<size_t>(kRetryCount));
  EXPECT_EQ(g.Bytes("MSG/AREA.JHR"), before);
  EXPECT_EQ(g.Bytes("MSG/AREA.JDT"), "");
  EXPECT_EQ(g.Bytes("MSG/AREA.JDX"), "");
}

// Nested Lock/Unlock take and release the range once; the base header goes back to
// disk only with the last Unlock.
TEST(JamLock, CountedAndWritesBaseHeaderAtTheLastUnlock) {
  Ground g;
  auto base = g.OpenArea();
  std::unique_ptr<File> other;
  ASSERT_TRUE(g.platform->Open("C:\\MSG\\AREA.JHR", OpenMode::kReadWrite, &other).ok());
  ASSERT_TRUE(base->Lock().ok());
  ASSERT_TRUE(base->Lock().ok());
  ASSERT_EQ(PostLikeComposer(*base, Post{}), 0);  // a third level inside
  // The count at offset 12 is still 0 on disk, although the message is already stored: the new
  // base header is so far in memory only.
  EXPECT_EQ(At32(g.Bytes("MSG/AREA.JHR"), 12), 0u);
  // Asked directly, without the base's retries, the other handle gets the plain lock violation.
  EXPECT_TRUE(other->Lock(0, 1).Is(dos::kLockViolation));
  EXPECT_TRUE(base->Unlock().ok());
  EXPECT_EQ(At32(g.Bytes("MSG/AREA.JHR"), 12), 0u);
  EXPECT_TRUE(base->Unlock().ok());
  EXPECT_EQ(At32(g.Bytes("MSG/AREA.JHR"), 12), 1u);
  EXPECT_TRUE(other->Lock(0, 1).ok());
  EXPECT_TRUE(other->Unlock(0, 1).ok());
  // An Unlock too many is harmless: the count doesn't go below zero, and the caller gets success.
  EXPECT_TRUE(base->Unlock().ok());  // nothing held: nothing written
}

// Both objects open the area while it is empty. Had the second kept the header from its Open, its
// store would write a count of 1 over the first one's 1, and the total would never reach 3. So the
// header must be read afresh under the lock.
TEST(JamLock, ReReadsTheBaseHeaderOthersChanged) {
  Ground g;
  auto first = g.OpenArea();
  auto second = g.OpenArea(false);
  ASSERT_EQ(PostLikeComposer(*first, Post{}), 0);
  ASSERT_EQ(PostLikeComposer(*second, Post{}), 0);
  ASSERT_EQ(PostLikeComposer(*first, Post{}), 0);
  std::string jhr = g.Bytes("MSG/AREA.JHR");
  EXPECT_EQ(At32(jhr, 12), 3u);
  EXPECT_EQ(At32(jhr, 8), 3u);
  EXPECT_EQ(first->GetHighMsgNumber(), 3);
}

// The line's name decides what becomes of it. PID, MSGID, REPLY and PATH have ids of their own and
// lose the name; CHRS and TZUTC go under 2000 with the name kept; INTL, TOPT and FMPT are dropped.
// The leading \x01 is optional, blanks around the line go, and a product id is cut to 40
// characters.
TEST(JamKludge, ControlLinesBecomeSubfields) {
  struct Case {
    // Where the name starts with a hex digit letter, as in CHRS and FMPT, the literal is split
    // after "\x01"; the compiler would otherwise take the letter into the escape.
    std::string line;
    int id;  // -1: nothing stored
    std::string value;
  } cases[] = {
      {"\x01PID: Orvane 1.00+", 7, "Orvane 1.00+"},
      {"PID:   " + std::string(50, 'p'), 7, std::string(40, 'p')},
      {"\x01MSGID: 2:999/1 12345678", 4, "2:999/1 12345678"},
      {"\x01REPLY: 2:999/2 abcdef01", 5, "2:999/2 abcdef01"},
      {"\x01PATH: 999/1 999/2", 2002, "999/1 999/2"},
      {"\x01"
       "CHRS: IBMPC 2 ",
       2000, "CHRS: IBMPC 2"},
      {"  TZUTC: 0100", 2000, "TZUTC: 0100"},
      {"\x01INTL 2:999/2 2:999/1", -1, ""},
      {"\x01TOPT 5", -1, ""},
      {"\x01"
       "FMPT 3",
       -1, ""},
  };
  for (const Case& c : cases) {
    Ground g;
    auto base = g.OpenArea();
    base->StartMessage();
    base->WriteKludge(c.line);
    ASSERT_EQ(base->WriteMessage().code(), 0);
    std::string jhr = g.Bytes("MSG/AREA.JHR");
    EXPECT_EQ(g.Bytes("MSG/AREA.JDT"), "") << c.line;
    // The id takes two bytes, low one first, and two zero bytes follow: 2002 is 0x07D2 and becomes
    // D2 07 00 00.
    std::string want =
        c.id < 0 ? ""
                 : std::string{static_cast<char>(c.id & 0xFF), static_cast<char>(c.id >> 8), 0, 0} +
                       Le32(static_cast<uint32_t>(c.value.size())) + c.value;
    // Compared up to the end of the file, so a subfield that was not asked for would fail the test
    // too.
    EXPECT_EQ(jhr.substr(1024 + 76), want) << c.line;
    // The header repeats the CRC of the message id at 16 and of the reply id at 20, for linking.
    // Without such a line the field holds 0xFFFFFFFF, not 0.
    EXPECT_EQ(At32(jhr, 1024 + 16), c.id == 4 ? JamNameCrc(c.value) : 0xFFFFFFFF) << c.line;
    EXPECT_EQ(At32(jhr, 1024 + 20), c.id == 5 ? JamNameCrc(c.value) : 0xFFFFFFFF) << c.line;
  }
}

// A subfield with which the area would reach 4000 bytes is dropped; the message is
// stored with the rest.
TEST(JamKludge, SubfieldAreaOverflowDropsButStores) {
  // The sum must stay below 4000. 3971 + 8 + 20 = 3999 keeps both, and 3972 makes 4000 and loses
  // the product id. 3991 + 8 = 3999 fits alone and leaves no room, while 3992 + 8 = 4000 is itself
  // dropped, so the product id fits again.
  struct Case {
    size_t first_len;  // a 2000 kludge filling most of the area
    bool pid_kept;     // the 12-byte product id added after it
  } cases[] = {{3971, true}, {3972, false}, {3991, false}, {3992, true}};
  for (const Case& c : cases) {
    Ground g;
    auto base = g.OpenArea();
    base->StartMessage();
    base->WriteKludge(std::string(c.first_len, 'k'));
    base->WriteKludge("\x01PID: Orvane 1.00+");
    base->WriteLine("body");
    ASSERT_EQ(base->WriteMessage().code(), 0);
    std::string jhr = g.Bytes("MSG/AREA.JHR");
    // Works out the same rule for the header's SubfieldLen: the kludge counts with its 8 bytes in
    // front or not at all, and the product id adds 12 + 8 = 20.
    uint32_t expect_len = (c.first_len + 8 < 4000 ? c.first_len + 8 : 0) + (c.pid_kept ? 20 : 0);
    EXPECT_EQ(At32(jhr, 1024 + 8), expect_len) << c.first_len;
    EXPECT_EQ(jhr.size(), 1024 + 76 + expect_len);
    EXPECT_EQ(g.Bytes("MSG/AREA.JDT"), "body\r");
    EXPECT_EQ(At32(jhr, 12), 1u);
  }
}

// How this process left an area is kept by whoever stores through one area object after
// another, as a run does. With the marks kept, a store into an area as it was left reads
// none of it again, nor after another writer's whole store; an object keeping its own
// looks at the whole area (.JHR and .JDX read) before its first store.
TEST(JamAreaMarksTest, KeptAcrossAreaObjectsAStoreReadsOnlyWhatOthersAdded) {
  Ground g;
  ASSERT_TRUE(MakeAreaOfThree(g));
  JamAreaMarks marks;
  // Posts one message through a fresh area object and returns how many files were opened during
  // the store. A null pointer makes the object keep marks of its own, which stands for another
  // writer.
  const auto whole_files_read = [&](JamAreaMarks* kept) {
    std::unique_ptr<MessageBase> area;
    EXPECT_TRUE(OpenArea(*g.platform, &area, "JC:\\MSG\\AREA", kept).ok());
    // Reset after OpenArea, whose own opens don't belong to the store, and read before CloseArea
    // for the same reason.
    g.platform->opens = 0;
    EXPECT_EQ(PostLikeComposer(*area, Post{}), 0);
    const int opens = g.platform->opens;
    EXPECT_TRUE(CloseArea(&area).ok());
    return opens;
  };
  EXPECT_EQ(whole_files_read(&marks), 2);   // not yet seen by these marks
  EXPECT_EQ(whole_files_read(&marks), 0);   // as it was left
  EXPECT_EQ(whole_files_read(nullptr), 2);  // another writer, with marks of its own
  EXPECT_EQ(whole_files_read(&marks), 0);   // only that writer's whole store added
  auto area = g.OpenArea(false);
  ASSERT_NE(area, nullptr);
  // The three messages of MakeAreaOfThree and the four stores above: reading less must not lose or
  // double a count.
  EXPECT_EQ(area->BaseHeader().ActiveMsgs(), 7u);
}

}  // namespace
}  // namespace orv
