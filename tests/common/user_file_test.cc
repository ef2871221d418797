/*
 * Checks the user file and the RA configuration record that leads to it. The record tests fix
 * field offsets against hand-made bytes. The file tests share one pattern: a record is read or
 * found into a buffer, changed there, and written back whole or one field at a time. Other
 * programs may change the file while it is open, so many tests rewrite it through the drive
 * between calls and expect the next call to see the new bytes. Position is one past the record
 * last read, or the record count after a failed search.
 */
#include "common/user_file.h"

#include <gtest/gtest.h>

#include "common/ra_config.h"
#include "common/text_routines.h"
#include "tools/fixture/installation.h"
#include "tools/fixture/scratch_drive.h"

namespace orv {
namespace {

TEST(UserRecordTest, Golden) {
  std::array<uint8_t, 1016> b;
  // A filler that differs from byte to byte (index 0 gives 3, index 10 gives 73), so a setter that
  // strays outside its field alters a known value.
  for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i * 7 + 3);
  // Text fields start with a length byte, here 10 for "John Smith". What follows the text inside
  // the field keeps the filler.
  const std::string name = "\x0AJohn Smith";
  std::copy(name.begin(), name.end(), b.begin());
  const std::string comment = "\x03Hi!";
  std::copy(comment.begin(), comment.end(), b.begin() + 302);
  // Numbers are stored low byte first: 4B 00 is 0x004B, or 75.
  b[448] = 0x4B;
  b[449] = 0x00;  // 75 posts
  b[450] = 0x0A;
  b[451] = 0x00;  // level 10
  // The four bytes make 0xFFFFFFFE, which is -2 as a signed 32-bit number.
  b[468] = 0xFE;
  b[469] = 0xFF;
  b[470] = 0xFF;
  b[471] = 0xFF;  // -2 K
  const std::string birth =
      "\x08"
      "03-05-71";
  std::copy(birth.begin(), birth.end(), b.begin() + 896);
  b[915] = 2;
  UserRecord u;
  u.bytes() = b;
  EXPECT_EQ(u.UserName(), "John Smith");
  EXPECT_EQ(u.UserComment(), "Hi!");
  EXPECT_EQ(u.MsgsPosted(), 75);
  EXPECT_EQ(u.SecurityLevel(), 10);
  EXPECT_EQ(u.UploadsK(), -2);
  EXPECT_EQ(u.BirthDate(), "03-05-71");
  EXPECT_EQ(u.Language(), 2);

  // Each value goes back where it came from, and the whole record must stay equal. This also means
  // that a text setter leaves the bytes after the text alone: the filler behind "Hi!" must
  // survive.
  u.SetUserName(u.UserName());
  u.SetUserComment(u.UserComment());
  u.SetMsgsPosted(u.MsgsPosted());
  u.SetSecurityLevel(u.SecurityLevel());
  u.SetUploadsK(u.UploadsK());
  u.SetBirthDate(u.BirthDate());
  u.SetLanguage(u.Language());
  EXPECT_EQ(u.bytes(), b);

  // The stored lengths 250 and 99 are larger than the fields, so the getters cut them to 80 and 8.
  u.bytes()[302] = 250;  // damaged length bytes stay inside their fields
  u.bytes()[896] = 99;
  EXPECT_EQ(u.UserComment().size(), 80u);
  EXPECT_EQ(u.BirthDate().size(), 8u);
}

// Opens a file of three users, records 0 to 2, afresh for each test. The tests rely on this order
// and on these levels and comments.
class UserFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fixture::WriteUsers(drive_.Host("RA/MSGBASE/USERS.BBS"),
                        {{.name = "Gerrit Vandenberg", .level = 255},
                         {.name = "John Smith", .level = 10, .uploads_k = 250},
                         {.name = "Mary Jones", .level = 10, .posts = 75, .comment = "Quiz"}});
    ASSERT_TRUE(users_.Open(drive_.platform(), kPath).ok());
  }
  static constexpr char kPath[] = "C:\\RA\\MSGBASE\\USERS.BBS";
  fixture::ScratchDrive drive_;
  UserFile users_;
};

TEST_F(UserFileTest, RewriteChangesOnlyTheFieldsWritten) {
  const std::string before = drive_.Read("RA/MSGBASE/USERS.BBS");
  ASSERT_TRUE(users_.Read(1).ok());
  users_.record().SetSecurityLevel(30);
  users_.record().SetUserComment("Higher access granted for uploading kbytes");
  ASSERT_TRUE(users_.Rewrite(1).ok());
  ASSERT_TRUE(users_.Close().ok());

  std::string expected = before;
  // Record 1 starts at byte 1016, so its level, at offset 450, is at byte 1466 of the file.
  const size_t base = 1016;
  expected[base + 450] = 30;
  expected[base + 451] = 0;
  // The length byte 0x2A is 42, the number of characters in the comment. Replacing just these 43
  // bytes keeps the expected rest of the field as it was.
  const std::string comment = "\x2AHigher access granted for uploading kbytes";
  expected.replace(base + 302, comment.size(), comment);
  EXPECT_EQ(drive_.Read("RA/MSGBASE/USERS.BBS"), expected);
}

TEST_F(UserFileTest, FieldWriteLeavesTheRestOfTheRecordAsTheFileHasIt) {
  ASSERT_TRUE(users_.Read(1).ok());
  // This change lives only in the buffer, and ReadAgain discards it, so the level is set once more
  // below.
  users_.record().SetSecurityLevel(30);
  // A node rewrites the record meanwhile; ReadAgain reads it from the file, whatever
  // the read-ahead holds.
  std::string bytes = drive_.Read("RA/MSGBASE/USERS.BBS");
  bytes[1016 + 448] = 99;  // posts
  drive_.Write("RA/MSGBASE/USERS.BBS", bytes);
  ASSERT_TRUE(users_.ReadAgain(1).ok());
  EXPECT_EQ(users_.record().MsgsPosted(), 99);
  // ReadAgain moves the position as Read does: after record 1 it is 2.
  EXPECT_EQ(users_.Position(), 2u);
  users_.record().SetSecurityLevel(30);
  // Only the two level bytes go to the file, so the 99 posts written by the other node survive.
  ASSERT_TRUE(users_.RewriteField(1, UserRecord::kSecurityLevelOffset, 2).ok());
  bytes[1016 + 450] = 30;
  EXPECT_EQ(drive_.Read("RA/MSGBASE/USERS.BBS"), bytes);

  EXPECT_EQ(users_.ReadAgain(3).code(), dos::kReadPastEnd);
  EXPECT_EQ(users_.RewriteField(3, 0, 1).code(), dos::kReadPastEnd);  // never appends
  // Offset 1000 plus 17 bytes is 1017, one past the 1016-byte record, and must not spill into the
  // next one.
  EXPECT_EQ(users_.RewriteField(1, 1000, 17).code(), dos::kReadPastEnd);
  EXPECT_EQ(drive_.Read("RA/MSGBASE/USERS.BBS"), bytes);
}

// A record read stays in the buffer while the read-ahead is filled again past it, and
// view() shows the buffer, changes included.
TEST(UserFileReadAheadTest, TheRecordReadStaysTheBuffersWhileTheReadAheadMovesOn) {
  fixture::ScratchDrive drive;
  std::vector<fixture::User> list;
  // Level and name both carry the record number, so a wrong record in the buffer shows at once.
  for (uint16_t i = 0; i < 70; ++i)
    list.push_back({.name = "User " + std::to_string(i), .level = i});
  fixture::WriteUsers(drive.Host("RA/MSGBASE/USERS.BBS"), list);
  UserFile users;
  ASSERT_TRUE(users.Open(drive.platform(), "C:\\RA\\MSGBASE\\USERS.BBS").ok());
  ASSERT_TRUE(users.Read(0).ok());
  ASSERT_TRUE(users.HasRecord(69));  // not in the read-ahead: filled from record 69
  EXPECT_EQ(users.view().UserName(), "User 0");
  EXPECT_EQ(users.record().UserName(), "User 0");
  ASSERT_TRUE(users.Read(69).ok());
  EXPECT_EQ(users.view().SecurityLevel(), 69);
  users.record().SetSecurityLevel(99);
  EXPECT_EQ(users.view().SecurityLevel(), 99);
  // Reading another record replaces the buffer, and the level 99 set on record 69 is lost because
  // it was never rewritten.
  ASSERT_TRUE(users.Read(68).ok());
  EXPECT_EQ(users.view().UserNameText(), "User 68");
  // The argument names the place written to, not the record the buffer came from, so record 0
  // becomes a copy of record 68.
  ASSERT_TRUE(users.Rewrite(0).ok());  // the record read, as read, over record 0
  ASSERT_TRUE(users.Close().ok());
  const std::string bytes = drive.Read("RA/MSGBASE/USERS.BBS");
  EXPECT_EQ(bytes.substr(0, 1016), bytes.substr(68 * 1016, 1016));
}

// A name is found whatever the case on either side, at every length up to the field's 35,
// with the bytes beside the letters ("@[`{") and CP437 letters, which have no case here.
TEST(UserFileSearchTest, NamesAreFoundInAnyCaseAndOnlyThen) {
  // The lengths include 16 and 17, on both sides of a power of two, and 35, the longest name the
  // field holds.
  const std::vector<std::string> names = {"A",
                                          "bob",
                                          "Mary Jones",
                                          "Ann-Marie O'Neil",
                                          "Zed@[`{z}",
                                          "\x82mile \x90ole",
                                          "Sixteen Chars Ab",
                                          "Seventeen Chars A",
                                          std::string(34, 'q') + "Z"};
  fixture::ScratchDrive drive;
  std::vector<fixture::User> list;
  for (const std::string& name : names) list.push_back({.name = name});
  fixture::WriteUsers(drive.Host("RA/MSGBASE/USERS.BBS"), list);
  UserFile users;
  ASSERT_TRUE(users.Open(drive.platform(), "C:\\RA\\MSGBASE\\USERS.BBS").ok());
  for (uint32_t k = 0; k < names.size(); ++k) {
    std::string lower = names[k];
    for (char& c : lower) c = LowerCaseChar(c);
    for (const std::string& asked : {UpperCaseText(names[k]), lower}) {
      bool found = false;
      ASSERT_TRUE(users.FindUserByName(asked, &found).ok());
      EXPECT_TRUE(found) << asked;
      // Finding a name leaves the position just after its record, so this also proves that no
      // earlier record matched.
      EXPECT_EQ(users.Position(), k + 1) << asked;
    }
  }
  // Near misses. The codes of @ and ` differ by 0x20, as do those of [ and {, just like the two
  // cases of a letter, so a comparison that ignored that bit everywhere would match them wrongly.
  // The third name swaps two CP437 letters, and the last shows that a trailing blank counts.
  for (const char* other : {"ZED`[`{Z}", "zed@{`[z}", "\x90MILE \x82OLE", "BOB "}) {
    // Starts as true, so a search that never sets it fails the test.
    bool found = true;
    ASSERT_TRUE(users.FindUserByName(other, &found).ok());
    EXPECT_FALSE(found) << other;
  }
}

TEST_F(UserFileTest, FindUserByNameIgnoresCaseAndLeavesPositionAfterMatch) {
  struct Case {
    const char* name;
    bool found;
    uint32_t position;
  } cases[] = {{"MARY JONES", true, 3},
               {"john smith", true, 2},
               {"Gerrit Vandenberg", true, 1},
               {"Nobody", false, 3}};
  for (const Case& c : cases) {
    // Starts as the opposite of the expected answer, so the search itself has to set it.
    bool found = !c.found;
    ASSERT_TRUE(users_.FindUserByName(c.name, &found).ok());
    EXPECT_EQ(found, c.found) << c.name;
    EXPECT_EQ(users_.Position(), c.position) << c.name;
    if (c.found) {
      EXPECT_EQ(UpperCaseText(users_.record().UserName()), UpperCaseText(c.name));
    }
  }
  bool found = false;
  ASSERT_TRUE(users_.FindUserByName("mary jones", &found).ok());
  EXPECT_EQ(users_.record().UserComment(), "Quiz");
  users_.record().SetSecurityLevel(5);
  // The position after a match is one past it, so 3 - 1 = 2 writes back the record just found.
  ASSERT_TRUE(users_.Rewrite(users_.Position() - 1).ok());
  ASSERT_TRUE(users_.Read(2).ok());
  EXPECT_EQ(users_.record().SecurityLevel(), 5);
}

TEST_F(UserFileTest, FileShrinkingOrGrowingWhileOpen) {
  const std::string all = drive_.Read("RA/MSGBASE/USERS.BBS");
  // 2132 bytes hold two whole records; the 100 left over are not counted or searched.
  drive_.Write("RA/MSGBASE/USERS.BBS", all.substr(0, 1016 * 2 + 100));  // a partial tail
  EXPECT_EQ(users_.Count(), 2u);
  bool found = true;
  ASSERT_TRUE(users_.FindUserByName("Mary Jones", &found).ok());
  EXPECT_FALSE(found);
  EXPECT_EQ(users_.Read(2).code(), dos::kReadPastEnd);
  EXPECT_EQ(users_.Rewrite(3).code(), dos::kReadPastEnd);
  // The file grows back under the open object, and the next search must find the third user again
  // without a new Open.
  drive_.Write("RA/MSGBASE/USERS.BBS", all);
  ASSERT_TRUE(users_.FindUserByName("Mary Jones", &found).ok());
  EXPECT_TRUE(found);
}

// A file of many users; record k holds "User k" unless named otherwise.
class LargeUserFileTest : public ::testing::Test {
 protected:
  static constexpr uint32_t kUsers = 3000;
  static constexpr char kPath[] = "C:\\USERS.BBS";
  void SetUp() override {
    for (uint32_t k = 0; k < kUsers; ++k) people_.push_back({.name = "User " + std::to_string(k)});
    Write();
    ASSERT_TRUE(users_.Open(drive_.platform(), kPath).ok());
  }
  // Replaces the file while users_ has it open, in place of another program. Changes to people_
  // have no effect until this is called.
  void Write() { fixture::WriteUsers(drive_.Host("USERS.BBS"), people_); }
  // The record number found for the name, or -1.
  int64_t Find(const std::string& name) {
    bool found = false;
    EXPECT_TRUE(users_.FindUserByName(name, &found).ok());
    if (!found) {
      // A failed search has gone through the whole file, so the position equals the count.
      EXPECT_EQ(users_.Position(), users_.Count());
      return -1;
    }
    EXPECT_EQ(UpperCaseText(users_.record().UserName()), UpperCaseText(name));
    // Widened before the subtraction, so that -1 stays distinct from every 32-bit record number.
    return int64_t{users_.Position()} - 1;
  }
  fixture::ScratchDrive drive_;
  std::vector<fixture::User> people_;
  UserFile users_;
};

TEST_F(LargeUserFileTest, SearchesFindTheFirstMatchAsTheFileChanges) {
  // Both records match "USER 7" without regard to case, and the lower number has to win.
  people_[2500].name = "user 7";  // a second "User 7", further down
  Write();
  EXPECT_EQ(Find("USER 7"), 7);
  EXPECT_EQ(Find("User 2999"), 2999);
  EXPECT_EQ(Find("Nobody"), -1);
  EXPECT_EQ(users_.record().UserName(), "User 2999");  // the last record read

  people_.push_back({.name = "Late Comer"});  // the BBS adds a user
  Write();
  EXPECT_EQ(Find("late comer"), kUsers);

  // Drops records 3 to 7, five in all. "User 8" moves up to 3, and the second "user 7" goes from
  // 2500 to 2495 and is now the first match.
  people_.erase(people_.begin() + 3, people_.begin() + 8);  // packed: records move up
  Write();
  EXPECT_EQ(Find("User 7"), 2495);
  EXPECT_EQ(Find("User 8"), 3);

  // Record 3 is "User 8" by now. The file keeps its length, so a search cannot rely on the size to
  // notice this change.
  people_[3].name = "Renamed";  // rewritten in place by another program
  Write();
  EXPECT_EQ(Find("User 8"), -1);
  EXPECT_EQ(Find("User 9"), 4);
}

TEST_F(LargeUserFileTest, ReadsInTurnSeeWhatWasWritten) {
  uint32_t k = 0;
  // The loop ends when the file has no record k, and the check after it compares k with the number
  // of users.
  for (; users_.HasRecord(k); ++k) {
    ASSERT_TRUE(users_.Read(k).ok());
    ASSERT_EQ(users_.record().UserName(), "User " + std::to_string(k));
    if (k == 100) {
      users_.record().SetSecurityLevel(77);
      ASSERT_TRUE(users_.Rewrite(k).ok());
      // After a write every record is read afresh: the BBS changes the next one now.
      people_[101].name = "Changed";
      // Write replaces the whole file from people_, so the level just rewritten must be copied
      // there or it would be undone.
      people_[100].level = 77;
      Write();
      ASSERT_TRUE(users_.Read(101).ok());
      EXPECT_EQ(users_.record().UserName(), "Changed");
      // Record 101 no longer has the name the loop expects. It was checked here, and the loop goes
      // on with 102.
      ++k;
    }
  }
  EXPECT_EQ(k, kUsers);
  EXPECT_FALSE(users_.HasRecord(kUsers));
  EXPECT_EQ(users_.Read(kUsers).code(), dos::kReadPastEnd);
  ASSERT_TRUE(users_.Read(100).ok());
  EXPECT_EQ(users_.record().SecurityLevel(), 77);
}

TEST(UserFileEmptyTest, EmptyFileHasNoUsers) {
  fixture::ScratchDrive drive;
  drive.Write("USERS.BBS", "");
  UserFile users;
  ASSERT_TRUE(users.Open(drive.platform(), "C:\\USERS.BBS").ok());
  EXPECT_EQ(users.Count(), 0u);
  bool found = true;
  // Searching an empty file succeeds and finds nothing, and the position equals the count of 0.
  ASSERT_TRUE(users.FindUserByName("x", &found).ok());
  EXPECT_FALSE(found);
  EXPECT_EQ(users.Position(), 0u);
}

TEST(RaConfigTest, GoldenAndUserFileDir) {
  // All zero apart from the fields set below, so that a fresh record filled only through its
  // setters can equal it byte for byte.
  std::array<uint8_t, 6331> b{};
  // Stores a length byte at the offset and the text right after it.
  auto put = [&b](size_t off, const std::string& t) {
    b[off] = static_cast<uint8_t>(t.size());
    std::copy(t.begin(), t.end(), b.begin() + off + 1);
  };
  put(812, "c:\\ra\\txt");
  put(995, "D:\\RA\\MSG");
  put(1258, "Sample BBS");
  // 0x19 is 25; the high byte after it stays 0.
  b[1289] = 0x19;
  put(1374, "Gerrit Vandenberg");
  RaConfigRecord ra;
  ra.bytes() = b;
  EXPECT_EQ(ra.BulletinDir(), "c:\\ra\\txt");
  EXPECT_EQ(ra.MsgBaseDir(), "D:\\RA\\MSG");
  EXPECT_EQ(ra.BbsName(), "Sample BBS");
  EXPECT_EQ(ra.NewUserSecurity(), 25);
  EXPECT_EQ(ra.SysOpName(), "Gerrit Vandenberg");
  EXPECT_EQ(ra.UserFileDir(), "D:\\RA\\MSG\\");
  RaConfigRecord again;
  again.SetBulletinDir(ra.BulletinDir());
  again.SetMsgBaseDir(ra.MsgBaseDir());
  again.SetBbsName(ra.BbsName());
  again.SetNewUserSecurity(ra.NewUserSecurity());
  again.SetSysOpName(ra.SysOpName());
  EXPECT_EQ(again.bytes(), b);

  // A backslash is added only if it is missing and there is room: 59 characters become 60, while a
  // full 60 stay as they are. An empty directory stays empty.
  struct Case {
    std::string stored, dir;
  } cases[] = {{"D:\\RA\\MSG\\", "D:\\RA\\MSG\\"},
               {"", ""},
               {std::string(60, 'X'), std::string(60, 'X')},
               {std::string(59, 'Y'), std::string(59, 'Y') + "\\"}};
  for (const Case& c : cases) {
    ra.SetMsgBaseDir(c.stored);
    EXPECT_EQ(ra.UserFileDir(), c.dir) << c.stored;
  }
}

TEST(RaConfigTest, LoadNamesTheFile) {
  fixture::ScratchDrive drive;
  fixture::WriteRaConfig(drive.Host("RA/CONFIG.RA"), "C:\\RA\\MSGBASE", "", "B", "S", 1);
  RaConfigRecord ra;
  ASSERT_TRUE(LoadRaConfig(drive.platform(), "C:\\RA\\CONFIG.RA", &ra).ok());
  EXPECT_EQ(ra.UserFileDir(), "C:\\RA\\MSGBASE\\");
  // Five bytes are less than one record, so loading fails and the status carries the path that was
  // asked for.
  drive.Write("RA/CONFIG.RA", "short");
  Status s = LoadRaConfig(drive.platform(), "C:\\RA\\CONFIG.RA", &ra);
  EXPECT_EQ(s.code(), dos::kReadPastEnd);
  EXPECT_EQ(s.path(), "C:\\RA\\CONFIG.RA");
}

}  // namespace
}  // namespace orv
