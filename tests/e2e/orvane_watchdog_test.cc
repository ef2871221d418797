// The real orvane reading node logs on a sample installation: the carrier watchdog with
// its warnings, access drop and counting, the first drop that creates HANGMGR.DAT, the
// password watchdog, exemptions, a log shared by two nodes, and the top-10 carrier
// offender bulletin.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/data_records.h"
#include "common/user_record.h"
#include "tests/e2e/e2e_support.h"
#include "tools/fixture/installation.h"

namespace orv::e2e {
namespace {

using fixture::NodeLogBuilder;

// Each test describes calls with NodeLogBuilder, and RunWith stores them as the node's log, runs
// the program once and returns its console lines. The results are then read back from disk: user
// messages from the message base, run log lines from the maintenance report, and drop counts from
// HANGMGR.DAT. Settings and data files must therefore be changed before RunWith and examined after
// it. Counts and messages stay in the installation, so a test that runs the program again has to
// clear them itself.
constexpr char kHome[] = "ORVN=C:\\BBS\\";

// A sample with only the node log pass on: one node whose log is C:\RA\NODE1\RA1.LOG,
// the maintenance report on (so the run log can be read back), message templates that
// show the drop count.
class WatchdogTest : public ::testing::Test {
 protected:
  WatchdogTest() {
    inst_.QuietConfig();
    ConfigRecord c = inst_.Config();
    c.SetHangupTracking(1);
    c.SetPasswordWatchdog(1);
    c.SetMaintenanceReport(1);
    // With a limit of 5, drops 1 to 5 bring a warning and the sixth lowers the user's access.
    c.SetHangupLimit(5);
    // The level a user is lowered to, which the first test expects in John's record.
    c.SetHangupSecurity(5);
    c.SetSystemNodes(1);
    inst_.SetConfig(c);
    // Both warning templates hold the same text, so the expected body does not depend on which one
    // is used.
    inst_.Write("BBS/CARRIER.1", "Drop %CD% for %USERNAME%\r\n");
    inst_.Write("BBS/CARRIER.2", "Drop %CD% for %USERNAME%\r\n");
    inst_.Write("BBS/SECDROP.1", "Lowered after %CD%\r\n");
    inst_.Write("BBS/PASSWORD.1", "Tried:\r\n%PWDLIST%\r\nEnd\r\n");
    // Taken before any run, as the reference for finding what the program changed in the user
    // file.
    users_before_ = inst_.Read("RA/MSGBASE/USERS.BBS");
  }

  std::vector<std::string> RunWith(const NodeLogBuilder& log) {
    // Replaces the log of an earlier run, so the program sees only the calls given here.
    inst_.Write("RA/NODE1/RA1.LOG", log.Text());
    ProgramResult r = inst_.Orvane({}, {kHome});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.err, "");
    return SplitLines(r.out);
  }
  // Messages other than the maintenance report, without the product id line.
  std::vector<StoredMessage> UserMessageBodies() {
    std::vector<StoredMessage> out;
    for (StoredMessage& m : inst_.Messages(Installation::SampleArea())) {
      if (m.subject.starts_with("Maintenance report")) continue;
      // A leading line that starts with byte 1 is control data. Dropping it makes body[0] the
      // first line of the template text.
      if (!m.body.empty() && m.body[0].starts_with("\x01")) m.body.erase(m.body.begin());
      out.push_back(std::move(m));
    }
    return out;
  }
  // The same as "to|subject|first body line".
  std::vector<std::string> UserMessages() {
    std::vector<std::string> out;
    for (const StoredMessage& m : UserMessageBodies()) {
      // An empty body gives an empty last part instead of an access to a missing line.
      out.push_back(m.to + "|" + m.subject + "|" + (m.body.empty() ? "" : m.body[0]));
    }
    return out;
  }
  // The run log lines of the node log pass, from the maintenance report.
  std::vector<std::string> LogLines() {
    for (const StoredMessage& m : inst_.Messages(Installation::SampleArea())) {
      if (!m.subject.starts_with("Maintenance report")) continue;
      std::vector<std::string> out;
      for (const std::string& l : m.body) {
        // The shortened prefix catches both "Sent ..." and "Sending ..." lines. The space after
        // \xFA ends the hex escape.
        if (l.starts_with("\xFA Sen")) out.push_back(l);
      }
      return out;
    }
    // A marker keeps a missing report distinct from a report without matching lines, which gives
    // an empty list.
    return {"<no report>"};
  }
  std::vector<OffenderRecord> Offenders() {
    std::string bytes = inst_.Read("BBS/HANGMGR.DAT");
    std::vector<OffenderRecord> out;
    // The file is a plain row of fixed-size records. The bound leaves out an incomplete record at
    // the end, so three and a half records give three.
    for (size_t at = 0; at + OffenderRecord::kSize <= bytes.size(); at += OffenderRecord::kSize) {
      OffenderRecord r;
      std::copy_n(bytes.begin() + at, OffenderRecord::kSize, r.bytes().begin());
      out.push_back(r);
    }
    return out;
  }
  // Matches a complete line, not a part of one, after converting the expected text to UTF-8.
  static bool Has(const std::vector<std::string>& lines, const std::string& cp437) {
    return std::find(lines.begin(), lines.end(), Utf8(cp437)) != lines.end();
  }

  // Google Test creates a new fixture object for each test, so changes to the installation do not
  // reach the next one.
  Installation inst_;
  std::string users_before_;
};

TEST_F(WatchdogTest, WarningsThenAccessDropThenCountingOnly) {
  NodeLogBuilder log;
  // Seven drops cover all three stages: five warnings, the access drop at the sixth, and a seventh
  // that is counted without a message.
  for (int k = 0; k < 7; ++k) log.Call("John Smith").Line("Reading mail").LostCarrier().End();
  std::vector<std::string> lines = RunWith(log);

  EXPECT_EQ(UserMessages(), (std::vector<std::string>{
                                "John Smith|Carrier Warning!|Drop 1 for John Smith",
                                "John Smith|Carrier Warning!|Drop 2 for John Smith",
                                "John Smith|Carrier Warning!|Drop 3 for John Smith",
                                "John Smith|Carrier Warning!|Drop 4 for John Smith",
                                "John Smith|Carrier Warning!|Drop 5 for John Smith",
                                "John Smith|Access Drop!|Lowered after 6",
                            }));
  std::vector<std::string> expected_log(5, "\xFA Sent carrier warning message to John Smith.");
  expected_log.push_back("\xFA Sent access drop message to John Smith.");
  EXPECT_EQ(LogLines(), expected_log);
  EXPECT_TRUE(Has(lines, " \xFA John Smith dropped carrier!"));
  EXPECT_TRUE(Has(lines, " \xFA Sending warning message (CARRIER.1)."));
  EXPECT_TRUE(Has(lines, " \xFA John Smith's access lowered - excessive carrier dropping!"));
  EXPECT_TRUE(Has(lines, " \xFA Sending access drop message (SECDROP.1)."));

  std::vector<OffenderRecord> offenders = Offenders();
  ASSERT_EQ(offenders.size(), 4u);  // the sample's three, John appended
  EXPECT_EQ(offenders[3].Offender(), "John Smith");
  // The seventh drop shows up only here, since the messages stop at six.
  EXPECT_EQ(offenders[3].Times(), 7);
  EXPECT_EQ(offenders[3].Total(), 7);

  // Only John's level and comment changed; every other byte of the file is as it was.
  std::string users = inst_.Read("RA/MSGBASE/USERS.BBS");
  ASSERT_EQ(users.size(), users_before_.size());
  UserRecord john;
  // John is the second record, so his data starts one record size into the file. The expected file
  // is the old one with just this record patched.
  std::copy_n(users_before_.begin() + UserRecord::kSize, UserRecord::kSize, john.bytes().begin());
  john.SetSecurityLevel(5);
  john.SetUserComment("Security level lowered due to multiple carrier drops.");
  std::string expected = users_before_;
  std::copy(john.bytes().begin(), john.bytes().end(), expected.begin() + UserRecord::kSize);
  EXPECT_EQ(users, expected);
}

// The drop that creates the file has its own subject, "Carrier Drop Warning!", and later ones have
// "Carrier Warning!". In the first case MARY JONES creates the record and the later Mary Jones
// raises it to 2, so names match regardless of case and the first spelling is kept.
TEST_F(WatchdogTest, FirstDropWithoutOffenderFile) {
  struct Case {
    const char* first;
    std::vector<std::string> messages;
    std::vector<std::pair<std::string, int>> offenders;  // name, times (= total)
  } cases[] = {
      {"MARY JONES",
       {"Mary Jones|Carrier Drop Warning!|Drop 1 for Mary Jones",
        "Mary Jones|Carrier Warning!|Drop 2 for Mary Jones"},
       {{"MARY JONES", 2}}},
      {"Ghost Rider",  // recorded, never counted again, no message
       {"Mary Jones|Carrier Warning!|Drop 1 for Mary Jones"},
       {{"Ghost Rider", 1}, {"Mary Jones", 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    Installation& inst = inst_;
    inst.Remove("BBS/HANGMGR.DAT");
    // The message base is emptied as well, or the second case would also find the messages of the
    // first.
    inst.Remove("RA/MSGBASE/MSGHDR.BBS");
    inst.Remove("RA/MSGBASE/MSGINFO.BBS");
    inst.Remove("RA/MSGBASE/MSGIDX.BBS");
    inst.Remove("RA/MSGBASE/MSGTOIDX.BBS");
    inst.Remove("RA/MSGBASE/MSGTXT.BBS");
    RunWith(NodeLogBuilder()
                .Call(c.first)
                .LostCarrier()
                .End()
                .Call("Ghost Rider")
                .LostCarrier()
                .End()
                .Call("Mary Jones")
                .LostCarrier()
                .End());
    EXPECT_EQ(UserMessages(), c.messages);
    std::vector<OffenderRecord> offenders = Offenders();
    // Both lists are indexed together below, so their sizes must agree before the loop starts.
    ASSERT_EQ(offenders.size(), c.offenders.size());
    for (size_t k = 0; k < offenders.size(); ++k) {
      EXPECT_EQ(offenders[k].Offender(), c.offenders[k].first);
      EXPECT_EQ(offenders[k].Times(), c.offenders[k].second);
      EXPECT_EQ(offenders[k].Total(), c.offenders[k].second);
    }
  }
}

TEST_F(WatchdogTest, PasswordRunsWithAndWithoutExceededMaximum) {
  std::vector<std::string> lines = RunWith(NodeLogBuilder()
                                               .Call("JOHN SMITH")
                                               .PasswordFailure("secret1")
                                               .PasswordFailure("letmein")
                                               .Exceeded()
                                               .End()
                                               .Call("Mary Jones")
                                               .PasswordFailure("guess")
                                               .SecurityLevel(10)
                                               .End());
  std::vector<StoredMessage> messages = UserMessageBodies();
  // John's two failures end in an exceeded maximum and bring a message. Mary's single failure is
  // followed by a security level line instead, and brings none.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].to, "John Smith");
  EXPECT_EQ(messages[0].subject, "Password Failure!");
  ASSERT_GE(messages[0].body.size(), 4u);
  // %PWDLIST% becomes one line for each password tried, in log order. Lines after "End" are not
  // compared.
  EXPECT_EQ(std::vector<std::string>(messages[0].body.begin(), messages[0].body.begin() + 4),
            (std::vector<std::string>{"Tried:", "secret1", "letmein", "End"}));
  // The log keeps the name as the node log spells it, while the message above is addressed to John
  // Smith.
  EXPECT_EQ(LogLines(), std::vector<std::string>{"\xFA Sending watchdog message to JOHN SMITH."});
  EXPECT_TRUE(Has(lines, " \xFA JOHN SMITH exceeded maximum password failures."));
  EXPECT_TRUE(Has(lines, " \xFA Sending warning message. (PASSWORD.1)."));
}

TEST_F(WatchdogTest, ExemptDropIsNotCounted) {
  // The list begins with an empty line and has the name in lower case, so neither may prevent the
  // match.
  inst_.Write("BBS/EXEMPT.DAT", "\r\nmary jones\r\n");
  std::string before = inst_.Read("BBS/HANGMGR.DAT");
  std::vector<std::string> lines = RunWith(NodeLogBuilder().Call("Mary Jones").LostCarrier().End());
  EXPECT_TRUE(Has(lines, " \xFA Mary Jones dropped carrier, but is exempted."));
  // An exempted drop must leave the offender file unchanged byte for byte.
  EXPECT_EQ(inst_.Read("BBS/HANGMGR.DAT"), before);
  EXPECT_EQ(UserMessages(), std::vector<std::string>{});
}

TEST_F(WatchdogTest, TwoNodesSharingOneLogHandleEachEventTwice) {
  ConfigRecord c = inst_.Config();
  // The path is the same for every node, so with two nodes the program reads this one log twice.
  c.SetSystemLogPath("C:\\RA\\NODE1\\RA1.LOG");
  c.SetSystemNodes(2);
  inst_.SetConfig(c);
  std::vector<std::string> lines = RunWith(NodeLogBuilder().Call("Mary Jones").LostCarrier().End());
  EXPECT_EQ(
      std::count(lines.begin(), lines.end(), Utf8(" \xFA Working with C:\\RA\\NODE1\\RA1.LOG")), 2);
  EXPECT_EQ(UserMessages(), (std::vector<std::string>{
                                "Mary Jones|Carrier Warning!|Drop 3 for Mary Jones",
                                "Mary Jones|Carrier Warning!|Drop 4 for Mary Jones",
                            }));
  // Mary is the second offender. The single drop in the log is counted once per node, so her
  // messages say 3 and 4 and her total reaches 8 from 6.
  EXPECT_EQ(Offenders()[1].Total(), 8);
}

TEST_F(WatchdogTest, TopTenBulletinByteForByte) {
  ConfigRecord c = inst_.Config();
  c.SetTopHangupList(1);
  // Tracking is off so that the run lists the totals written below without adding to them.
  c.SetHangupTracking(0);
  c.SetPasswordWatchdog(0);
  inst_.SetConfig(c);
  std::vector<fixture::Offender> offenders;
  // Twelve offenders for ten places: G with 2 and C with 1 must be left out. E and H both have 7,
  // which tests the order of equal totals.
  const uint16_t totals[] = {4, 12, 1, 9, 7, 30, 2, 7, 15, 3, 11, 5};
  for (int k = 0; k < 12; ++k) {
    offenders.push_back({"Caller " + std::string(1, static_cast<char>('A' + k)), 1, totals[k]});
  }
  fixture::WriteOffenders(inst_.Host("BBS/HANGMGR.DAT"), offenders);
  // \x1A is the DOS end-of-file character, so the text after it must not reach the bulletin.
  inst_.Write("BBS/TOPHANG.TXT", "%B top ten on %D\r\n%H\x1A ignored");
  std::vector<std::string> lines = RunWith(NodeLogBuilder());

  // The date is literal, so the run has to take this day as today.
  std::string expected = "The Orvane Sample BBS top ten on 07-18-1996\r\n";
  for (char name : std::string("FIBKDEHLAJ")) {  // 30 15 12 11 9 7 7 5 4 3
    // The first sequence moves the cursor to the left edge and the second 36 columns right, so
    // names start in column 37. The C after 36 ends the sequence and the next one begins "Caller".
    expected += std::string("\x1B[255D\x1B[36CCaller ") + name + "\r\n";
  }
  expected += "\x1B[0;30;1m --- Orvane 1.00\r\n";
  EXPECT_EQ(inst_.Read("RA/TXT/TOPHANG.ANS"), expected);
  // The last record was written with total 5 and now has 1, so the run also stores the file sorted
  // by falling total.
  EXPECT_EQ(Offenders()[11].Total(), 1);
  EXPECT_TRUE(Has(lines, " \xFA Generating Top 10 Carrier Offender List .."));
}

}  // namespace
}  // namespace orv::e2e
