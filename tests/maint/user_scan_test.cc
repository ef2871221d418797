/*
 * Runs the user scan over a scratch drive and checks what it leaves in USERS.BBS, the run log, the
 * console and the recorded pauses. A test writes the user file, the rule tables and the
 * configuration first, then either runs the whole scan or opens the user file, reads one record
 * and applies a single rule table to it. Hooks on pauses and file opens let a test change
 * USERS.BBS in the middle of a scan, as a BBS running beside it would. Results are read back from
 * the host files, so they show what was written and not what a buffer holds.
 */
#include "maint/user_scan.h"

#include <gtest/gtest.h>

#include "common/fatal_error.h"
#include "common/text_routines.h"
#include "tests/maint/run_test_support.h"
#include "tools/fixture/installation.h"

namespace orv {
namespace {

using fixture::User;
using runtest::RunHarness;

// Serves both as the path the log is opened by and as the key under which Scan() finds the deleted
// log, so both uses must have the same spelling.
constexpr char kLog[] = "C:\\BBS\\ORVANE.LOG";

// Each test starts with an open, newly made run log and a configuration without upgrades or
// birthday messages set; a test switches on what it needs. The directories have to be made first,
// because the log is created in one of them.
class UserScanTest : public ::testing::Test {
 protected:
  UserScanTest() {
    fixture::MakeHostDirs(h_.Host("BBS"));
    fixture::MakeHostDirs(h_.Host("RA"));
    ConfigRecord& c = h_.run.config;
    c.SetSenderName("Orvane Robot");
    c.SetSysOpName("Gerrit Vandenberg");
    c.SetMsgBasePath("C:\\NOWHERE\\");  // no message is stored in these tests
    c.SetBoardNumber(1);
    c.SetSystemNodes(1);
    EXPECT_TRUE(RunLog::CreateIfMissing(h_.platform, kLog, "09:00:00").ok());
    EXPECT_TRUE(h_.run.log.Open(h_.platform, kLog).ok());
  }
  // Closes both files while the harness still exists, since h_ is destroyed only after this body.
  // The results are ignored: some tests have closed the user file themselves, others leave it
  // open.
  ~UserScanTest() override {
    (void)h_.run.log.Close();
    (void)h_.run.users.Close();
  }

  void Users(const std::vector<User>& users) {
    fixture::WriteUsers(h_.Host("RA/USERS.BBS"), users);
  }
  // Reads record k straight from the host file, past any buffer of the run. The file must hold
  // more than k records: exactly at its end substr gives no bytes, and the caller would be
  // checking a record as it was constructed.
  UserRecord UserAt(uint32_t k) {
    std::string bytes = h_.Read("RA/USERS.BBS").substr(k * UserRecord::kSize, UserRecord::kSize);
    UserRecord r;
    std::copy(bytes.begin(), bytes.end(), r.bytes().begin());
    return r;
  }
  // The whole scan, to the deleted run log; returns the log as it was deleted.
  std::string Scan() {
    RunUserScan(h_.run);
    return h_.platform.deleted[kLog];
  }

  RunHarness h_;
};

// One user and one table, with the level expected afterwards. The number of upgrades is checked
// apart from the level, through the pauses of 1000 that each upgrade makes.
struct RuleCase {
  const char* what;
  UpgradeKind kind;
  std::vector<UpgradeRule> rules;  // Target, OldSec, NewSec
  uint16_t level;
  int32_t uploads;
  uint16_t posts;
  uint16_t expected_level;
  size_t expected_upgrades;
};

TEST_F(UserScanTest, RuleTablesApplyInFileOrderAndChain) {
  using K = UpgradeKind;
  // In "chain", 250 uploads meet target 100 and raise level 10 to 20, which makes the second rule
  // fit and raises it to 30. In "reverse order" the rule for level 20 comes while the user is
  // still at 10, and the table is not gone through again, so the level ends at 20. A target of 0
  // never applies, even with 5000 uploads. An upload count of -5 must be compared as a signed
  // number, or it would pass as a huge one.
  const RuleCase cases[] = {
      {"chain", K::kUploads, {{100, 10, 20}, {200, 20, 30}}, 10, 250, 0, 30, 2},
      {"reverse order", K::kUploads, {{200, 20, 30}, {100, 10, 20}}, 10, 250, 0, 20, 1},
      {"equal to target", K::kUploads, {{100, 10, 20}}, 10, 100, 0, 20, 1},
      {"one less", K::kUploads, {{100, 10, 20}}, 10, 99, 0, 10, 0},
      {"target 0", K::kUploads, {{0, 10, 20}}, 10, 5000, 0, 10, 0},
      {"negative uploads", K::kUploads, {{1, 10, 20}}, 10, -5, 0, 10, 0},
      {"other level", K::kUploads, {{100, 11, 20}}, 10, 500, 0, 10, 0},
      {"posts", K::kPosts, {{50, 10, 20}}, 10, 0, 50, 20, 1},
      {"posts at the top", K::kPosts, {{65535, 10, 20}}, 10, 0, 65535, 20, 1},
      {"posts ignore uploads", K::kPosts, {{50, 10, 20}}, 10, 900, 49, 10, 0},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The harness is shared by all cases, so pauses left from the previous case would be counted
    // again.
    h_.platform.pauses.clear();
    Users({{.name = "John Smith", .level = c.level, .uploads_k = c.uploads, .posts = c.posts}});
    fixture::WriteRules(h_.Host(c.kind == K::kUploads ? "BBS/ORVANE.U-L" : "BBS/ORVANE.MSG"),
                        c.rules);
    ASSERT_TRUE(h_.run.users.Open(h_.platform, "C:\\RA\\USERS.BBS").ok());
    // ApplyRuleTable works on the record in the buffer, so the user has to be read before it is
    // called.
    ASSERT_TRUE(h_.run.users.Read(0).ok());
    ApplyRuleTable(h_.run, c.kind, c.rules, 0, {});
    ASSERT_TRUE(h_.run.users.Close().ok());
    EXPECT_EQ(UserAt(0).SecurityLevel(), c.expected_level);
    // Only the upgrade pauses appear here; the closing pause of 3000 belongs to the whole scan.
    EXPECT_EQ(h_.platform.pauses, std::vector<uint32_t>(c.expected_upgrades, 1000));
  }
}

// What later messages show for %MSGS% and %KBYTES%: the target of the table's last
// rule, applied or not, and what was left before when the table is empty.
TEST_F(UserScanTest, RuleTableHandsOnTheTargetOfItsLastRule) {
  struct Case {
    std::vector<UpgradeRule> rules;
    uint16_t expected;
  };
  // The user is not reset between cases. The first case raises him to level 20 and still returns
  // 500, from a rule for level 30 that he does not fit. In the second no rule applies and the
  // empty slot's 0 is returned.
  const Case cases[] = {
      {{{100, 10, 20}, {500, 30, 40}}, 500},
      {{{100, 10, 20}, {0, 0, 0}}, 0},
      {{}, 77},
  };
  Users({{.name = "John Smith", .level = 10, .uploads_k = 250}});
  ASSERT_TRUE(h_.run.users.Open(h_.platform, "C:\\RA\\USERS.BBS").ok());
  ASSERT_TRUE(h_.run.users.Read(0).ok());
  for (const Case& c : cases) {
    fixture::WriteRules(h_.Host("BBS/ORVANE.U-L"), c.rules);
    // The 77 stands for the target left by an earlier table; only the empty table lets it through.
    EXPECT_EQ(ApplyRuleTable(h_.run, UpgradeKind::kUploads, c.rules, 0, {.target = 77}), c.expected)
        << c.rules.size();
  }
}

// Through the whole scan, what a later message shows for %KBYTES% and %MSGS%: the target
// of the last rule of the last table read (applied or not, an empty slot's 0 included),
// or what the uploads table left when the posts table is empty.
struct LastTargetCase {
  std::vector<UpgradeRule> uploads, posts;
  const char* shown;
};

class LastTargetTest : public UserScanTest, public ::testing::WithParamInterface<LastTargetCase> {};

TEST_P(LastTargetTest, BirthdayMessageShowsIt) {
  ConfigRecord& c = h_.run.config;
  c.SetUploadUpgrades(1);
  c.SetPostUpgrades(1);
  c.SetBirthdayMessages(1);
  // Replaces the fixture's path that holds no message base, because this test reads the stored
  // message. The directory must exist before the scan.
  c.SetMsgBasePath("C:\\MB\\");
  fixture::MakeHostDirs(h_.Host("MB"));
  // The birthday has to fall on the day of the harness's fixed clock for the message to be sent.
  // With no posts given, the user meets no posts target either.
  Users({{.name = "John Smith", .level = 10, .uploads_k = 300, .birth_date = "07-18-70"}});
  fixture::WriteRules(h_.Host("BBS/ORVANE.U-L"), GetParam().uploads);
  fixture::WriteRules(h_.Host("BBS/ORVANE.MSG"), GetParam().posts);
  // The brackets and the slash mark off both numbers, so that a shorter number cannot match inside
  // a longer one.
  h_.Write("BBS/BDAY.1", "[%KBYTES%/%MSGS%]\r\n");
  Scan();
  // Each uploads table has the rule 100, 10, 20 and the user has 300 uploads, so level 20 shows
  // that the tables were really applied before the message was written.
  EXPECT_EQ(UserAt(0).SecurityLevel(), 20);
  EXPECT_NE(h_.Read("MB/MSGTXT.BBS").find(GetParam().shown), std::string::npos);
}

// With no posts rules, the 500 of the uploads table stays. In the second set the posts table ends
// in an empty slot, which gives 0 for both codes. In the third, 60 is shown although its rule
// wants level 5 and the user is at 20.
INSTANTIATE_TEST_SUITE_P(
    Tables, LastTargetTest,
    ::testing::Values(LastTargetCase{{{100, 10, 20}, {500, 30, 40}}, {}, "[500/500]"},
                      LastTargetCase{{{100, 10, 20}}, {{70, 30, 40}, {0, 0, 0}}, "[0/0]"},
                      LastTargetCase{
                          {{0, 0, 0}, {100, 10, 20}}, {{0, 0, 0}, {60, 5, 6}}, "[60/60]"}));

TEST_F(UserScanTest, UpgradeSetsAnEmptyCommentKeepsOthersAndRewritesOnlyThoseFields) {
  Users({{.name = "Ann Empty", .level = 10, .uploads_k = 300},
         {.name = "Bob Said", .level = 10, .uploads_k = 300, .comment = "Sysop's friend"},
         {.name = "Cy Idle", .level = 10, .uploads_k = 1}});
  // Kept to supply the third user's bytes for the comparison below: with one upload he meets no
  // rule, so his record must not change at all.
  const std::string before = h_.Read("RA/USERS.BBS");
  h_.run.config.SetUploadUpgrades(1);
  fixture::WriteRules(h_.Host("BBS/ORVANE.U-L"), {{100, 10, 20}});
  std::string log = Scan();

  EXPECT_EQ(UserAt(0).UserComment(), "Higher access granted for uploading kbytes");
  EXPECT_EQ(UserAt(1).UserComment(), "Sysop's friend");
  EXPECT_EQ(UserAt(1).SecurityLevel(), 20);
  // Expected file: the old bytes with exactly the two levels and one comment changed.
  UserRecord a = fixture::MakeUser({.name = "Ann Empty", .level = 20, .uploads_k = 300}, 0);
  a.SetUserComment("Higher access granted for uploading kbytes");
  UserRecord b = fixture::MakeUser(
      {.name = "Bob Said", .level = 20, .uploads_k = 300, .comment = "Sysop's friend"}, 1);
  std::string expected(a.bytes().begin(), a.bytes().end());
  expected.append(b.bytes().begin(), b.bytes().end());
  expected += before.substr(2 * UserRecord::kSize);
  EXPECT_EQ(h_.Read("RA/USERS.BBS"), expected);
  // FILESK.1 was not written, so this also shows that a missing template costs only the message:
  // both levels are raised all the same.
  EXPECT_NE(log.find("\xFA Ann Empty has exceeded upload (k) expectations, upgrading security.\r\n"
                     "\xFA No thank-you message sent to Ann Empty: FILESK.1 not found.\r\n"
                     "\xFA Bob Said has exceeded upload (k) expectations, upgrading security.\r\n"
                     "\xFA No thank-you message sent to Bob Said: FILESK.1 not found.\r\n"),
            std::string::npos);
  // One pause for each of the two upgrades, then the closing one.
  EXPECT_EQ(h_.platform.pauses, (std::vector<uint32_t>{1000, 1000, 3000}));
}

TEST_F(UserScanTest, TwitsAndInactiveRecordsAreNotUpgraded) {
  // Tom meets a rule in both tables, so only the twit list can hold him back. Eve has the same
  // level and uploads and shows that the rules do work.
  Users({{.name = "Tom Twit", .level = 10, .uploads_k = 300, .posts = 90},
         {.name = "Zero Level", .level = 0, .uploads_k = 300},
         {.name = "Eve Good", .level = 10, .uploads_k = 300}});
  const std::string before = h_.Read("RA/USERS.BBS");
  h_.run.config.SetUploadUpgrades(1);
  h_.run.config.SetPostUpgrades(1);
  // The second rule fits level 0 and a target of 100, which Zero Level's 300 uploads reach. He
  // stays at 0 only because the scan passes over records of level 0.
  fixture::WriteRules(h_.Host("BBS/ORVANE.U-L"), {{100, 10, 20}, {100, 0, 20}});
  fixture::WriteRules(h_.Host("BBS/ORVANE.MSG"), {{50, 10, 20}});
  // The empty first slot must not end the search, and the capitals must match "Tom Twit" in the
  // user file.
  fixture::WriteTwits(h_.Host("BBS/TWITLIST.DAT"), {"", "TOM TWIT"});
  std::string log = Scan();

  EXPECT_EQ(UserAt(0).SecurityLevel(), 10);
  EXPECT_EQ(UserAt(1).SecurityLevel(), 0);
  EXPECT_EQ(UserAt(2).SecurityLevel(), 20);
  // Compares all bytes of both records, so a change to a comment or any other field would show as
  // well as a changed level.
  EXPECT_EQ(h_.Read("RA/USERS.BBS").substr(0, 2 * UserRecord::kSize),
            before.substr(0, 2 * UserRecord::kSize));
  EXPECT_NE(log.find("\xFA Twit (Tom Twit) found, upgrade routines ignored.\r\n"),
            std::string::npos);
  const auto& lines = h_.recorder.lines;
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      " \xFA Twit has been found! Ignoring security upgrade routines."),
            lines.end());
  for (const std::string& line : lines) EXPECT_EQ(line.find("Zero Level"), std::string::npos);
}

TEST_F(UserScanTest, EmptyFilesHoldNoRecords) {
  for (bool empty_users : {true, false}) {
    SCOPED_TRACE(empty_users ? "empty USERS.BBS" : "empty rule table and twit list");
    if (empty_users) {
      h_.Write("RA/USERS.BBS", "");
    } else {
      Users({{.name = "Solo", .level = 10, .uploads_k = 300}});
    }
    h_.Write("BBS/ORVANE.U-L", "");
    h_.Write("BBS/TWITLIST.DAT", "");
    h_.run.config.SetUploadUpgrades(1);
    // The scan deletes the log, so the second pass needs a new one; closing and making it anew in
    // both passes keeps them alike.
    ASSERT_TRUE(h_.run.log.Close().ok());
    ASSERT_TRUE(RunLog::CreateIfMissing(h_.platform, kLog, "09:00:00").ok());
    ASSERT_TRUE(h_.run.log.Open(h_.platform, kLog).ok());
    std::string log = Scan();
    // This line in the log shows that the scan came to its normal end and was not stopped by an
    // empty file.
    EXPECT_NE(log.find("\xF9 Process Completed at 09:07:03\r\n"), std::string::npos);
    // With an empty USERS.BBS there is no record 0 to look at.
    if (!empty_users) {
      EXPECT_EQ(UserAt(0).SecurityLevel(), 10);
    }
  }
}

TEST_F(UserScanTest, RunEndsOnTheWholeScreenClearedToBlack) {
  Users({{.name = "Solo", .level = 10}});
  h_.platform.on_pause = [this] {  // the closing pause comes before the screen is cleared
    EXPECT_EQ(h_.recorder.lines.back(), " \xFE Process Completed! Thanks for using Orvane!");
  };
  Scan();
  const Screen& s = h_.screen;
  // The check inside the hook runs only if there is a pause; this one makes sure that there was
  // exactly one.
  EXPECT_EQ(h_.platform.pauses, std::vector<uint32_t>{3000});
  EXPECT_EQ(std::vector<int>({s.WindMinX(), s.WindMinY(), s.WindMaxX(), s.WindMaxY()}),
            std::vector<int>({1, 1, Screen::kColumns, Screen::kRows}));
  EXPECT_EQ(s.CursorRow(), 1);
  EXPECT_EQ(s.CursorCol(), 1);
  for (int row = 1; row <= Screen::kRows; ++row) {
    for (int col = 1; col <= Screen::kColumns; ++col) {
      ASSERT_EQ(s.CharAt(row, col), ' ') << row << "," << col;
      // The upper four bits hold the background and blink, which must be 0 for a black screen. The
      // foreground is left open, as it cannot be seen on a blank.
      ASSERT_EQ(s.AttrAt(row, col) >> 4, 0) << row << "," << col;
    }
  }
  EXPECT_FALSE(h_.platform.deleted[kLog].empty());
}

TEST_F(UserScanTest, UserFileShrinkingDuringTheScanIsNeverReadOrWrittenPastItsEnd) {
  Users({{.name = "First", .level = 10, .uploads_k = 300},
         {.name = "Second", .level = 10, .uploads_k = 300},
         {.name = "Third", .level = 10, .uploads_k = 300}});
  h_.run.config.SetUploadUpgrades(1);
  fixture::WriteRules(h_.Host("BBS/ORVANE.U-L"), {{100, 10, 20}});
  // While the first upgrade pauses, the BBS packs the file down to one record.
  h_.platform.on_pause = [this] {
    h_.platform.on_pause = nullptr;
    std::string bytes = h_.Read("RA/USERS.BBS");
    h_.Write("RA/USERS.BBS", bytes.substr(0, UserRecord::kSize));
  };
  Scan();
  // A rewrite of the second or third user at the old position would have made the file longer than
  // one record. The first user's upgrade was on disk before the pause, so the cut file still has
  // level 20.
  EXPECT_EQ(h_.Read("RA/USERS.BBS").size(), UserRecord::kSize);
  EXPECT_EQ(UserAt(0).SecurityLevel(), 20);
}

TEST_F(UserScanTest, RecordRemovedBetweenReadAndRewriteIsNotWrittenBack) {
  Users({{.name = "First", .level = 10, .uploads_k = 300},
         {.name = "Second", .level = 10, .uploads_k = 300}});
  // Taken before the scan, so it has First still at level 10. Writing it back in the hook also
  // restores that old level, which is why the end of the test checks the size and the name and not
  // the level.
  const std::string first = h_.Read("RA/USERS.BBS").substr(0, UserRecord::kSize);
  h_.run.config.SetUploadUpgrades(1);
  fixture::WriteRules(h_.Host("BBS/ORVANE.U-L"), {{100, 10, 20}});
  h_.Write("BBS/FILESK.1", "Thanks\r\n");
  // Each upgrade reads its thank-you template: while the second one does, the BBS
  // removes that user's record, so the upgrade must not put it back.
  int thanks = 0;
  h_.platform.on_open = [&](const std::string& p) {
    if (p.ends_with("FILESK.1") && ++thanks == 2) h_.Write("RA/USERS.BBS", first);
    return Status::Ok();
  };
  Scan();
  // No further template is opened once the file has only First's record: a user who is gone gets
  // no thank-you.
  EXPECT_EQ(thanks, 2);
  EXPECT_EQ(h_.Read("RA/USERS.BBS").size(), UserRecord::kSize);
  EXPECT_EQ(UserAt(0).UserName(), "First");
}

// Between the scan's read of the record and the upgrade, the BBS changes the file; the
// upgrade is decided again on the user's record as the file then holds it, and the
// thank-you follows what was written.
TEST_F(UserScanTest, UpgradeIsDecidedOnTheUsersRecordAsTheFileHoldsItThen) {
  using fixture::MakeUser;
  auto bytes = [](const UserRecord& r) { return std::string(r.bytes().begin(), r.bytes().end()); };
  const User ann{.name = "Ann Able", .level = 10, .uploads_k = 300};
  UserRecord upgraded = MakeUser(ann, 0);
  upgraded.SetSecurityLevel(20);
  upgraded.SetUserComment("Higher access granted for uploading kbytes");
  // Differs from the buffered record in the name's capitals and in 77 posts. The user must be
  // recognised in spite of the capitals, and the posts must survive the upgrade, which they would
  // not if the older buffer were written back.
  UserRecord posted = MakeUser({.name = "ANN ABLE", .level = 10, .uploads_k = 300, .posts = 77}, 0);
  UserRecord posted_upgraded = posted;
  posted_upgraded.SetSecurityLevel(20);
  posted_upgraded.SetUserComment(upgraded.UserComment());
  const UserRecord other = MakeUser({.name = "Other", .level = 10}, 0);
  // The same user one place further on: the upgrade must land in record 1 and leave the other
  // user, now in record 0, as he is.
  UserRecord moved = MakeUser(ann, 1);
  moved.SetSecurityLevel(20);
  moved.SetUserComment(upgraded.UserComment());
  // Neither level 100 nor level 5 fits the rule for level 10 any more, so what the node set must
  // stand and no thank-you may go out.
  const UserRecord raised = MakeUser({.name = "Ann Able", .level = 100, .uploads_k = 300}, 0);
  const UserRecord lowered = MakeUser({.name = "Ann Able", .level = 5, .uploads_k = 300}, 0);
  struct Case {
    const char* what;
    std::string during;    // USERS.BBS as the BBS leaves it before the upgrade
    std::string expected;  // after the scan
    uint16_t level;        // of the user's record in the buffer afterwards
    int thanks;            // thank-you messages posted
  };
  const Case cases[] = {
      {"no change", bytes(MakeUser(ann, 0)), bytes(upgraded), 20, 1},
      {"node rewrote the record", bytes(posted), bytes(posted_upgraded), 20, 1},
      {"user moved on by one", bytes(other) + bytes(MakeUser(ann, 1)), bytes(other) + bytes(moved),
       20, 1},
      {"a node set the level to 100", bytes(raised), bytes(raised), 100, 0},
      {"a node set the level to 5", bytes(lowered), bytes(lowered), 5, 0},
  };
  h_.run.config.SetUploadUpgrades(1);
  fixture::WriteRules(h_.Host("BBS/ORVANE.U-L"), {{100, 10, 20}});
  h_.Write("BBS/FILESK.1", "Thanks\r\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Users({ann});
    int thanks = 0;
    // Set again in every pass, because it counts into that pass's own variable.
    h_.platform.on_open = [&](const std::string& p) {
      if (p.ends_with("FILESK.1")) ++thanks;
      return Status::Ok();
    };
    ASSERT_TRUE(h_.run.users.Open(h_.platform, "C:\\RA\\USERS.BBS").ok());
    ASSERT_TRUE(h_.run.users.Read(0).ok());
    // The order matters: the buffer already holds Ann as first written when the file changes under
    // it, so the upgrade starts from an outdated record.
    h_.Write("RA/USERS.BBS", c.during);
    ApplyRuleTable(h_.run, UpgradeKind::kUploads, {{100, 10, 20}}, 0, {});
    ASSERT_TRUE(h_.run.users.Close().ok());
    EXPECT_TRUE(h_.Read("RA/USERS.BBS") == c.expected);  // 1016-byte records: no dump
    // The buffer goes on with the user (the later steps of the check are about them).
    EXPECT_EQ(h_.run.users.record().SecurityLevel(), c.level);
    EXPECT_EQ(UpperCaseText(h_.run.users.record().UserName()), "ANN ABLE");
    // A thank-you opens its template twice: when it is looked for, and to compose it.
    EXPECT_EQ(thanks, 2 * c.thanks);
  }
}

TEST_F(UserScanTest, UserFileGrowingDuringTheScanIsScannedToItsNewEnd) {
  Users({{.name = "First", .level = 10, .uploads_k = 300}});
  h_.run.config.SetUploadUpgrades(1);
  fixture::WriteRules(h_.Host("BBS/ORVANE.U-L"), {{100, 10, 20}});
  // The record is added during the first user's upgrade pause, when the scan is at what was the
  // last record. Late is reached only if the end of the file is looked up again after that, and
  // not taken from a count made at the start.
  h_.platform.on_pause = [this] {
    h_.platform.on_pause = nullptr;
    UserRecord added = fixture::MakeUser({.name = "Late", .level = 10, .uploads_k = 300}, 1);
    h_.Write("RA/USERS.BBS",
             h_.Read("RA/USERS.BBS") + std::string(added.bytes().begin(), added.bytes().end()));
  };
  Scan();
  EXPECT_EQ(UserAt(1).SecurityLevel(), 20);
}

TEST_F(UserScanTest, UnreadableRuleTableIsFatalNamingTheFile) {
  Users({{.name = "John", .level = 10, .uploads_k = 300}});
  h_.run.config.SetUploadUpgrades(1);  // start-up would have stopped; the scan assumes it
  // Caught by hand, since the code and the path inside the error are checked and not just its
  // type. The path must be the DOS one the run uses, not the host path of the scratch drive.
  try {
    RunUserScan(h_.run);
    FAIL() << "no fatal error";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.status.code(), dos::kFileNotFound);
    EXPECT_EQ(e.status.path(), "C:\\BBS\\ORVANE.U-L");
  }
}

}  // namespace
}  // namespace orv
