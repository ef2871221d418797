// The real orvane's user scan on a sample installation: access upgrades by uploads and
// by messages posted, chained rules, twits, comments, thank-you messages composed from
// templates, and bad templates and names.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tests/e2e/e2e_support.h"
#include "tools/fixture/installation.h"

namespace orv::e2e {
namespace {

using fixture::User;

// First body line of the Hudson messages these tests read. The \x01 byte belongs to the line, so
// text from a template starts at body index 1.
const std::string kPid = "\x01PID: Orvane 1.00+";
// Last body line while the tearline is on. An empty line stands before it, so a body ends with ""
// and then this.
const std::string kTear = "--- Orvane v1.00";

// googletest builds a new fixture object for each test, so a test starts with its own
// installation. A test writes config, templates, users and rules first, then calls Run, then reads
// back the console text, the user file and the message base.
class OrvaneScanTest : public ::testing::Test {
 protected:
  OrvaneScanTest() {
    inst_.QuietConfig();
    ConfigRecord c = inst_.Config();
    c.SetUploadUpgrades(1);
    c.SetMsgTearline(1);
    // The setters change just the local record. The program sees the new settings once SetConfig
    // has put the record back, so this has to come before Run.
    inst_.SetConfig(c);
    // The tests' own thank-you templates in place of the sample's.
    for (const char* t : {"BBS/FILESK.2", "BBS/MSGS.1", "BBS/MSGS.2"}) inst_.Remove(t);
    // %KBYTES% shows the amount named by the rule, not what the user uploaded: a user with 250k
    // who meets a 100k rule reads "100k".
    inst_.Write("BBS/FILESK.1", "Thanks %FIRSTNAME%, %KBYTES%k\r\n");
  }
  // Puts a new user list in place of the current one. The order matters to tests that compare the
  // whole file or depend on values left by the user before.
  void Users(const std::vector<User>& users) {
    fixture::WriteUsers(inst_.Host("RA/MSGBASE/USERS.BBS"), users);
  }
  // A rule is {amount needed, level it applies to, level it gives}: {100, 10, 20} lifts a level 10
  // user with at least 100k to level 20. ORVANE.U-L is matched against uploads and ORVANE.MSG
  // against posts.
  void Rules(const char* table, const std::vector<UpgradeRule>& rules) {
    fixture::WriteRules(inst_.Host(std::string("BBS/") + table), rules);
  }
  // Runs maintenance and checks what an ordinary run must leave behind. A test that expects the
  // log to stay, or that renames the BBS directory, has to call inst_.Orvane itself. The checks
  // don't stop the test, so the result is still returned after a failure.
  ProgramResult Run() {
    ProgramResult r = inst_.Orvane({}, {"ORVN=C:\\BBS"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos);  // plain console text
    EXPECT_FALSE(inst_.Exists("BBS/ORVANE.LOG"));
    return r;
  }
  std::vector<StoredMessage> Messages() { return inst_.Messages(Installation::SampleArea()); }
  // Counts whole lines, not substrings, so the leading space and the closing full stop have to be
  // given. The line is passed in CP437 bytes and converted, because the console output is UTF-8.
  static size_t Count(const ProgramResult& r, const std::string& cp437_line) {
    std::vector<std::string> lines = SplitLines(r.out);
    return std::count(lines.begin(), lines.end(), Utf8(cp437_line));
  }

  Installation inst_;
};

TEST_F(OrvaneScanTest, ChainedRulesInBothOrders) {
  struct Case {
    std::vector<UpgradeRule> rules;
    uint16_t level;
    std::vector<std::string> bodies;
  };
  // The rules are walked once, in file order. With 250k and level 10, the first order gives 10 to
  // 20 and then 20 to 30, with two messages. In the second order the 200k rule is passed over
  // because the user is not yet at level 20, then the 100k rule gives 20 and the walk ends.
  const Case cases[] = {
      {{{100, 10, 20}, {200, 20, 30}}, 30, {"Thanks John, 100k", "Thanks John, 200k"}},
      {{{200, 20, 30}, {100, 10, 20}}, 20, {"Thanks John, 100k"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    // Both cases share one installation, so the message base is emptied here. Otherwise the second
    // case would also count the messages of the first.
    inst_.Remove("RA/MSGBASE/MSGINFO.BBS");
    for (const char* f : {"MSGHDR.BBS", "MSGIDX.BBS", "MSGTOIDX.BBS", "MSGTXT.BBS"}) {
      inst_.Remove(std::string("RA/MSGBASE/") + f);
    }
    // Written anew for each case, since the run before has already raised the level and filled the
    // comment.
    Users({{.name = "John Smith", .level = 10, .uploads_k = 250}});
    Rules("ORVANE.U-L", c.rules);
    ProgramResult r = Run();
    EXPECT_EQ(Count(r, " \xFA Sending thank-you message (FILESK.1)."), c.bodies.size());
    std::string users = inst_.Read("RA/MSGBASE/USERS.BBS");
    UserRecord expected =
        fixture::MakeUser({.name = "John Smith",
                           .level = c.level,
                           .uploads_k = 250,
                           .comment = "Higher access granted for uploading kbytes"});
    // The whole record is compared, so a change to a field other than level and comment fails as
    // well.
    EXPECT_EQ(users, std::string(expected.bytes().begin(), expected.bytes().end()));
    std::vector<StoredMessage> messages = Messages();
    ASSERT_EQ(messages.size(), c.bodies.size());
    for (size_t i = 0; i < messages.size(); ++i) {
      const StoredMessage& m = messages[i];
      EXPECT_EQ(m.subject, "Thanks For Uploading Files!");
      EXPECT_EQ(m.to, "John Smith");
      EXPECT_EQ(m.from, "Gerrit Vandenberg");
      EXPECT_EQ(m.date, "07-18-96");
      // The run takes real time, so the last minute digit is left open: 09:00 to 09:09 pass.
      EXPECT_EQ(m.time.substr(0, 4), "09:0");
      EXPECT_TRUE(m.is_private);
      EXPECT_TRUE(m.is_local);
      // Messages are stored in the order the rules were applied, so message i belongs to body i.
      EXPECT_EQ(m.body, (std::vector<std::string>{kPid, c.bodies[i], "", kTear}));
    }
  }
}

TEST_F(OrvaneScanTest, EachUserGetsWhatTheRulesGiveAndRecordsStayByteForByte) {
  ConfigRecord c = inst_.Config();
  c.SetPostUpgrades(1);
  inst_.SetConfig(c);
  inst_.Write("BBS/MSGS.1", "Posts: %MSGS%\r\n");
  // The rule with amount 0 must be ignored. If it matched, the level 10 users would go to 99
  // before the 100k rule was reached.
  Rules("ORVANE.U-L", {{0, 10, 99}, {100, 10, 20}});
  Rules("ORVANE.MSG", {{50, 20, 25}});
  // The list holds the name in lower case and the user file has "Dee Twit", so the match must
  // ignore case.
  fixture::WriteTwits(inst_.Host("BBS/TWITLIST.DAT"), {"dee twit"});
  const std::string kUploads = "Higher access granted for uploading kbytes";
  // Each user stands for one case: exactly on the limit, 1k short of it, a comment already filled,
  // a twit, another template language, both kinds of upgrade, and level 0.
  const std::vector<User> before = {
      {.name = "Ann Equal", .level = 10, .uploads_k = 100},
      {.name = "Bob Short", .level = 10, .uploads_k = 99},
      {.name = "Cy Comment", .level = 10, .uploads_k = 150, .comment = "Keep me"},
      {.name = "Dee Twit", .level = 10, .uploads_k = 500, .posts = 90},
      {.name = "Eve Lang", .level = 10, .uploads_k = 150, .language = 2},
      {.name = "Fay Both", .level = 10, .uploads_k = 150, .posts = 60},
      {.name = "Zed Zero", .level = 0, .uploads_k = 900, .posts = 900},
  };
  // Starts as a copy, so Bob, Dee and Zed are expected back unchanged. Cy gets the level but keeps
  // his own comment.
  std::vector<User> after = before;
  after[0].level = 20, after[0].comment = kUploads;
  after[2].level = 20;
  after[4].level = 20, after[4].comment = kUploads;
  // The upload rule takes Fay from 10 to 20, which is what lets the post rule for level 20 give
  // 25. The comment stays the upload one, because a filled comment is not replaced.
  after[5].level = 25, after[5].comment = kUploads;
  Users(before);
  ProgramResult r = Run();

  std::string expected;
  for (uint32_t k = 0; k < after.size(); ++k) {
    UserRecord u = fixture::MakeUser(after[k], k);
    expected.append(u.bytes().begin(), u.bytes().end());
  }
  EXPECT_EQ(inst_.Read("RA/MSGBASE/USERS.BBS"), expected);
  EXPECT_EQ(Count(r, " \xFA Twit has been found! Ignoring security upgrade routines."), 1u);
  EXPECT_EQ(Count(r, " \xF9 Fay Both has exceeded MSG post expectations, upgrading security."), 1u);
  EXPECT_EQ(Count(r, " \xF9 Eve Lang has exceeded upload (k) expectations, upgrading security."),
            1u);
  // Eve's language 2 calls for FILESK.2, which the fixture removed. She is still upgraded, but no
  // message is announced or stored.
  EXPECT_EQ(Count(r, " \xFA Sending thank-you message (FILESK.2)."), 0u);
  std::vector<StoredMessage> messages = Messages();
  std::vector<std::string> got;
  for (const auto& m : messages) got.push_back(m.to + ": " + m.subject + ": " + m.body.at(1));
  // Fay has 60 posts, yet her message says 50, the amount in the rule. Her upload message comes
  // before the one for posts.
  EXPECT_EQ(got,
            (std::vector<std::string>{"Ann Equal: Thanks For Uploading Files!: Thanks Ann, 100k",
                                      "Cy Comment: Thanks For Uploading Files!: Thanks Cy, 100k",
                                      "Fay Both: Thanks For Uploading Files!: Thanks Fay, 100k",
                                      "Fay Both: Thanks For Posting Messages!: Posts: 50"}));
}

TEST_F(OrvaneScanTest, TemplateWithEveryMacroSubjectAndPipeCodesAndAnEmptyOne) {
  // The %SUBJECT: line sets the subject and leaves the body. Macro names are matched in either
  // case. The %PwdList% line gives way to the list of passwords, so with none tried the whole line
  // goes, "Tried:" included.
  inst_.Write("BBS/FILESK.1",
              "%SUBJECT:Well done %FIRSTNAME%!\r\n"
              "Dear %USERNAME% (%firstname%),\r\n"
              "|12%KBYTES%|07k / %MSGS% / age %AGE% / drops %CD% / %DATE%\r\n"
              "%SYSOPNAME%, %SYSOPFIRST%, %BBSNAME%, %FROMNAME%, %FROMFIRST%\r\n"
              "\r\n"
              "Tried: %PwdList%\r\n"
              "Bye\r\n");
  inst_.Write("BBS/FILESK.2", "");
  // The name is in lower case to show the difference between the address, which becomes "John
  // Smith", and %USERNAME%, which keeps the spelling of the record.
  Users({{.name = "john smith", .level = 10, .uploads_k = 100},
         {.name = "Eve Empty", .level = 10, .uploads_k = 100, .language = 2}});
  Rules("ORVANE.U-L", {{100, 10, 20}});
  Run();
  std::vector<StoredMessage> messages = Messages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].subject, "Well done john!");
  EXPECT_EQ(messages[0].to, "John Smith");
  // |12 becomes ESC[1;31m and |07 becomes ESC[0;37m. %MSGS% shows the same 100 as %KBYTES%,
  // although this message is about uploads.
  EXPECT_EQ(messages[0].body,
            (std::vector<std::string>{
                kPid, "Dear john smith (john),",
                "\x1b[1;31m100\x1b[0;37mk / 100 / age 0 / drops 0 / 07-18-1996",
                "Gerrit Vandenberg, Gerrit, The Orvane Sample BBS, Gerrit Vandenberg, Gerrit", "",
                "Bye", "", kTear}));
  // The subject set by the first template must not carry over: the empty template gets the
  // standard one, and its message is stored even without text.
  EXPECT_EQ(messages[1].subject, "Thanks For Uploading Files!");
  EXPECT_EQ(messages[1].body, (std::vector<std::string>{kPid, "", kTear}));
}

// The numbers the macros show outside the step that computes them are the ones computed
// last: a thank-you shows the age the birthday step found for the user before, and a
// carrier warning the last user's age, the target of the last upload rule and the
// passwords tried earlier in the call.
TEST_F(OrvaneScanTest, MacrosShowTheValuesLeftByEarlierSteps) {
  ConfigRecord c = inst_.Config();
  c.SetBirthdayMessages(1);
  c.SetHangupTracking(1);
  c.SetPasswordWatchdog(1);
  c.SetHangupLimit(5);
  c.SetSystemNodes(1);
  inst_.SetConfig(c);
  inst_.Write("BBS/BDAY.1", "Birthday: age %AGE%\r\n");
  inst_.Write("BBS/FILESK.1", "Thanks: age %AGE% kbytes %KBYTES% drops %CD%\r\n");
  inst_.Write("BBS/CARRIER.1", "Drop: age %AGE% msgs %MSGS% drops %CD%\r\n%PWDLIST%\r\n");
  inst_.Remove("BBS/PASSWORD.1");  // the warning for the passwords is not looked at here
  // The order of the users is the point. Ann turns 26 on the day of the run, and Bob's thank-you
  // is composed before his own age, 16, is worked out.
  Users({{.name = "Ann Born", .level = 10, .birth_date = "07-18-70"},
         {.name = "Bob Upload", .level = 10, .uploads_k = 100, .birth_date = "01-01-80"}});
  // Bob never meets the second rule, as he is not at level 30, but its 500 is the last amount
  // looked at and so turns up in the later carrier warning.
  Rules("ORVANE.U-L", {{100, 10, 20}, {500, 30, 40}});
  inst_.Write("RA/NODE1/RA1.LOG", fixture::NodeLogBuilder()
                                      .Call("Bob Upload")
                                      .PasswordFailure("open")
                                      .PasswordFailure("sesame")
                                      .Exceeded()
                                      .LostCarrier()
                                      .End()
                                      .Text());
  Run();
  std::vector<std::string> got;
  for (const StoredMessage& m : Messages()) {
    // Skips the product id in front and the empty line and tearline at the end. Adding 2 to k,
    // rather than taking 2 from the unsigned size, keeps a short body from wrapping round.
    for (size_t k = 1; k + 2 < m.body.size(); ++k) got.push_back(m.to + ": " + m.body[k]);
  }
  EXPECT_EQ(got, (std::vector<std::string>{
                     "Ann Born: Birthday: age 26",
                     "Bob Upload: Thanks: age 26 kbytes 100 drops 0",
                     "Bob Upload: Drop: age 16 msgs 500 drops 1",
                     "Bob Upload: open",
                     "Bob Upload: sesame",
                 }));
}

TEST_F(OrvaneScanTest, BadTemplatesAndNamesGiveMessagesNotCrashes) {
  std::string binary;
  for (int b = 0; b < 256; ++b) binary += static_cast<char>(b);
  inst_.Write("BBS/FILESK.1", std::string(300, 'x') + "\r\nHi %USERNAME%\r\n");
  // The 256 byte values are written twice with no line end between, so the end of the first copy
  // and the start of the second form one line.
  inst_.Write("BBS/FILESK.2", binary + binary);
  Users({{.name = "Mr %USERNAME%", .level = 10, .uploads_k = 100},
         {.name = "Joe |12Red 100%", .level = 10, .uploads_k = 100},
         {.name = "Bin Ary", .level = 10, .uploads_k = 100, .language = 2}});
  Rules("ORVANE.U-L", {{100, 10, 20}});
  ProgramResult r = Run();
  EXPECT_EQ(Count(r,
                  " \xF9 Joe |12Red 100% has exceeded upload (k) expectations, upgrading "
                  "security."),
            1u);
  std::vector<StoredMessage> messages = Messages();
  ASSERT_EQ(messages.size(), 3u);
  // Template lines come in pieces of at most 255; inserted names are not expanded again.
  EXPECT_EQ(messages[0].body,
            (std::vector<std::string>{kPid, std::string(255, 'x'), std::string(45, 'x'),
                                      "Hi Mr %USERNAME%", "", kTear}));
  // Index 3 follows the product id and the two pieces of the long line. The pipe code of the name
  // turns into colour in the text but stays as typed in the address.
  EXPECT_EQ(messages[1].body.at(3), "Hi Joe \x1b[1;31mRed 100%");
  EXPECT_EQ(messages[1].to, "Joe |12Red 100%");
  EXPECT_EQ(messages[2].to, "Bin Ary");
  // The binary template by the reader's rules: CR and LF end a line, Ctrl-Z is skipped,
  // every other byte (NUL included) is stored as it stands.
  std::string head, tail;
  for (int b = 0; b < '\n'; ++b) head += static_cast<char>(b);
  // Starts after CR (13), which ends the "\v\f" line. Bytes 14 to 255 without 0x1A are 241, and
  // with the 10 bytes of head they make 251, which still fits in one piece of 255.
  for (int b = 14; b < 256; ++b) {
    if (b != 0x1A) tail += static_cast<char>(b);
  }
  EXPECT_EQ(messages[2].body,
            (std::vector<std::string>{kPid, head, "\v\f", tail + head, "\v\f", tail, "", kTear}));
}

TEST_F(OrvaneScanTest, AreaInAMissingDirectoryIsReportedAndTheRunGoesOn) {
  ConfigRecord c = inst_.Config();
  c.SetMsgBasePath("C:\\NOPE\\MB");
  inst_.SetConfig(c);
  Users({{.name = "John Smith", .level = 10, .uploads_k = 100}});
  Rules("ORVANE.U-L", {{100, 10, 20}});
  ProgramResult r = Run();
  // This line has no leading space, unlike the other console lines counted here. The path is shown
  // with a backslash added at its end.
  EXPECT_EQ(Count(r, "\xFA Unable to open msg base: H001C:\\NOPE\\MB\\"), 1u);
  EXPECT_FALSE(std::filesystem::exists(inst_.Host("NOPE")));
  EXPECT_EQ(Count(r, " \xFE Process Completed! Thanks for using Orvane!"), 1u);
  // The upgrade is kept although its thank-you message could not be stored. The cast makes the
  // byte compare as 0 to 255 even where char is signed.
  EXPECT_EQ(static_cast<uint8_t>(inst_.Read("RA/MSGBASE/USERS.BBS")[450]), 20);  // level
}

// The console and the run log of a whole pass, line for line: the account lines of each
// record, then the after-pass steps in their order, then the completion.
TEST_F(OrvaneScanTest, WholeRunConsoleAndLogInOrder) {
  ConfigRecord c = inst_.Config();
  c.SetBirthdayMessages(1);
  c.SetBirthdayList(1);
  c.SetTopHangupList(1);
  c.SetHangupTracking(1);
  c.SetMaintenanceReport(1);
  c.SetSystemNodes(1);
  inst_.SetConfig(c);
  inst_.Write("BBS/BDAY.1", "Happy birthday!\r\n");
  inst_.Write("BBS/BDAY.TXT", "%T");
  inst_.Write("BBS/TOPHANG.TXT", "%H");
  inst_.Write("BBS/CARRIER.1", "Drop %CD%\r\n");
  fixture::WriteTwits(inst_.Host("BBS/TWITLIST.DAT"), {"DEE TWIT"});
  // Dee is a twit but still gets a birthday message. Zed, at level 0, has no account lines at all,
  // yet appears in the birthday list below. Ann has nothing to report beyond the check itself.
  Users({{.name = "John Smith", .level = 10, .uploads_k = 100},
         {.name = "Dee Twit", .level = 10, .uploads_k = 900, .birth_date = "07-18-70"},
         {.name = "Zed Zero", .level = 0, .uploads_k = 900, .birth_date = "07-18-70"},
         {.name = "Ann Quiet", .level = 10}});
  Rules("ORVANE.U-L", {{100, 10, 20}});
  inst_.Write("RA/NODE1/RA1.LOG",
              fixture::NodeLogBuilder().Call("John Smith").LostCarrier().End().Text());
  ProgramResult r = Run();

  std::vector<std::string> lines = SplitLines(r.out);
  // Comparison starts at the first account line, which leaves out the start-up lines. It runs to
  // the end of the output, so an extra line after the completion would fail too.
  auto first =
      std::find(lines.begin(), lines.end(), Utf8(" \xFE Checking John Smith's account ..."));
  ASSERT_NE(first, lines.end()) << r.out;
  std::vector<std::string> expected;
  for (const char* l : {
           " \xFE Checking John Smith's account ...",
           " \xF9 John Smith has exceeded upload (k) expectations, upgrading security.",
           " \xFA Sending thank-you message (FILESK.1).",
           " \xFE Checking Dee Twit's account ...",
           " \xFA Twit has been found! Ignoring security upgrade routines.",
           " \xF9 Today is Dee Twit's 26th Birthday!",
           " \xFA Sending Happy Birthday Message (BDAY.1).",
           " \xFE Checking Ann Quiet's account ...",
           " \xFA Generating Today's & Tomorrow's Birthday List ..",
           " \xFA Generating Top 10 Carrier Offender List ..",
           " \xFA Working with C:\\RA\\NODE1\\RA1.LOG",
           " \xFA John Smith dropped carrier!",
           " \xFA Sending warning message (CARRIER.1).",
           " \xFE Process Completed! Thanks for using Orvane!",
       }) {
    expected.push_back(Utf8(l));
  }
  EXPECT_EQ(std::vector<std::string>(first, lines.end()), expected) << r.out;

  std::vector<StoredMessage> messages = Messages();
  ASSERT_EQ(messages.size(), 4u);
  EXPECT_EQ(messages[0].to + "|" + messages[0].subject, "John Smith|Thanks For Uploading Files!");
  EXPECT_EQ(messages[1].to + "|" + messages[1].subject, "Dee Twit|Happy Birthday!");
  EXPECT_EQ(messages[2].to + "|" + messages[2].subject + "|" + messages[2].body.at(1),
            "John Smith|Carrier Warning!|Drop 1");
  const StoredMessage& report = messages[3];
  EXPECT_EQ(report.subject, "Maintenance report for 07-18-1996");
  // The 13 lines are the product id, the created line, an empty line, six log entries, an empty
  // line, the completed line, an empty line and the tearline. The two lines with a clock time are
  // checked by their start alone.
  ASSERT_EQ(report.body.size(), 13u);
  EXPECT_TRUE(report.body[1].starts_with("\xFE Orvane Log - Created at ")) << report.body[1];
  EXPECT_EQ(std::vector<std::string>(report.body.begin() + 2, report.body.begin() + 10),
            (std::vector<std::string>{
                "",
                "\xFA John Smith has exceeded upload (k) expectations, upgrading security.",
                "\xFA Twit (Dee Twit) found, upgrade routines ignored.",
                "\xFA Happy birthday message has been sent to Dee Twit.",
                "\xFA Today's Birthday list has been generated.",
                "\xFA Carrier offender list has been generated.",
                "\xFA Sent carrier warning message to John Smith.",
                "",
            }));
  EXPECT_TRUE(report.body[10].starts_with("\xF9 Process Completed at ")) << report.body[10];
  // 36 spaces centre an 8 character name on 80 columns: (80 - 8) / 2 = 36.
  EXPECT_EQ(inst_.Read("RA/TXT/BDAY!.ANS"), std::string(36, ' ') + "Dee Twit\r\n" +
                                                std::string(36, ' ') +
                                                "Zed Zero\r\n\r\n\x1B[0;30;1m --- Orvane 1.00");
}

TEST_F(OrvaneScanTest, MixedCaseInstallationPaths) {
  Users({{.name = "John Smith", .level = 10, .uploads_k = 100}});
  Rules("ORVANE.U-L", {{100, 10, 20}});
  namespace fs = std::filesystem;
  // Files are renamed before the directories that hold them, because these paths still use the old
  // directory spelling. On a case-sensitive file system they would not be found the other way
  // round.
  fs::rename(inst_.Host("BBS/ORVANE.CFG"), inst_.Host("BBS/orvane.cfg"));
  fs::rename(inst_.Host("BBS/ORVANE.U-L"), inst_.Host("BBS/Orvane.U-l"));
  fs::rename(inst_.Host("BBS/FILESK.1"), inst_.Host("BBS/filesk.1"));
  fs::rename(inst_.Host("RA/CONFIG.RA"), inst_.Host("RA/Config.Ra"));
  fs::rename(inst_.Host("RA/MSGBASE/USERS.BBS"), inst_.Host("RA/MSGBASE/Users.Bbs"));
  fs::rename(inst_.Host("RA/MSGBASE"), inst_.Host("RA/MsgBase"));
  fs::rename(inst_.Host("BBS"), inst_.Host("Bbs"));
  // Run is not used here: it passes C:\BBS and looks for the log under BBS, while this test needs
  // a lower-case DOS path and the new host spelling.
  ProgramResult r = inst_.Orvane({}, {"ORVN=c:\\bbs"}, "Bbs");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(static_cast<uint8_t>(inst_.Read("RA/MsgBase/Users.Bbs")[450]), 20);
  EXPECT_EQ(inst_.Messages(Installation::SampleArea()).size(), 1u);
  EXPECT_FALSE(fs::exists(inst_.Host("Bbs/ORVANE.LOG")));
}

// A DOS set unpacked beside edited copies: each template name is one message, from the
// file spelled as the name, else the first in byte order.
TEST_F(OrvaneScanTest, TemplateWithTwoHostSpellingsIsOneMessage) {
  // FILESK.1 from the fixture is still there, so the exact spelling must win over this one.
  // FILESK.2 was removed, so "Filesk.2" is taken before "filesk.2": 'F' is 0x46 and 'f' is 0x66.
  // The two spellings need a case-sensitive host file system.
  inst_.Write("BBS/filesk.1", "lower\r\n");
  inst_.Write("BBS/Filesk.2", "first\r\n");
  inst_.Write("BBS/filesk.2", "second\r\n");
  Users({{.name = "John Smith", .level = 10, .uploads_k = 100},
         {.name = "Ann Two", .level = 10, .uploads_k = 100, .language = 2}});
  Rules("ORVANE.U-L", {{100, 10, 20}});
  Run();
  std::vector<StoredMessage> messages = Messages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].body.at(1), "Thanks John, 100k");
  EXPECT_EQ(messages[1].body.at(1), "first");
}

// A Hudson base has boards 1 to 200: another board number is said once, on the console
// and in the run log, and no message is stored, neither the thank-you nor the report.
TEST(OrvaneBoardTest, HudsonBoardOutsideTheBaseStoresNothingAndIsSaidOnce) {
  // 0 and 201 lie just outside the range. 257 would become 1, a valid board, if the number were
  // cut to one byte before the check.
  for (uint16_t board : {0, 201, 255, 257}) {
    SCOPED_TRACE(board);
    Installation inst;
    inst.QuietConfig();
    ConfigRecord c = inst.Config();
    c.SetUploadUpgrades(1);
    c.SetMaintenanceReport(1);
    c.SetBoardNumber(board);
    inst.SetConfig(c);
    fixture::WriteUsers(inst.Host("RA/MSGBASE/USERS.BBS"),
                        {{.name = "John Smith", .level = 10, .uploads_k = 100}});
    fixture::WriteRules(inst.Host("BBS/ORVANE.U-L"), {{100, 10, 20}});
    ProgramResult r = inst.Orvane({}, {"ORVN=C:\\BBS"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    const std::string line = "\xFA Board " + std::to_string(board) +
                             " is no Hudson board (1 to 200): no message will be stored.";
    std::vector<std::string> lines = SplitLines(r.out);
    // One line, though this run has both a thank-you and a report to store. The console puts a
    // space in front of it and the log does not.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), Utf8(" " + line)), 1);
    std::vector<std::string> log = SplitLines(inst.Read("BBS/ORVANE.LOG"));  // kept: no report
    EXPECT_EQ(std::count(log.begin(), log.end(), line), 1);
    // The base files must not even be created, so the board has to be checked before the base is
    // opened for writing.
    EXPECT_FALSE(inst.Exists("RA/MSGBASE/MSGHDR.BBS"));
    EXPECT_FALSE(inst.Exists("RA/MSGBASE/MSGTXT.BBS"));
    EXPECT_EQ(static_cast<uint8_t>(inst.Read("RA/MSGBASE/USERS.BBS")[450]), 20);  // upgraded
  }
}

}  // namespace
}  // namespace orv::e2e
