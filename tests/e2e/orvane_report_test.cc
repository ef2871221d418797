// The end of a real orvane maintenance run: the run log completed, posted to the system
// operator as the maintenance report, and deleted.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/e2e/e2e_support.h"
#include "tools/fixture/installation.h"

namespace orv::e2e {
namespace {

// Takes maintenance runs to their end and reads back what was posted. The fixture's one user meets
// the one upload rule, which gives the run something to log, and without FILESK.1 no thank-you
// joins the report in the message area. Toggles sets the report and tearline switches before a
// run. Run demands exit code 0 and a deleted log, so a run that is meant to abort has to be
// started through inst_.Orvane directly.
class OrvaneReportTest : public ::testing::Test {
 protected:
  OrvaneReportTest() {
    inst_.QuietConfig();
    Toggles(true, true);
    fixture::WriteUsers(inst_.Host("RA/MSGBASE/USERS.BBS"),
                        {{.name = "Joe |12Red", .level = 10, .uploads_k = 100}});
    // The rule lifts level 10 to 20 at 100 k. The user has exactly 100 k, which is enough.
    fixture::WriteRules(inst_.Host("BBS/ORVANE.U-L"), {{100, 10, 20}});
    inst_.Remove("BBS/FILESK.1");  // the report is the only message
  }
  void Toggles(bool report, bool tearline) {
    // Starts from the stored configuration, so a later call changes the switches and keeps the
    // other settings.
    ConfigRecord c = inst_.Config();
    c.SetUploadUpgrades(1);
    c.SetMaintenanceReport(report);
    c.SetMsgTearline(tearline);
    inst_.SetConfig(c);
  }
  ProgramResult Run() {
    ProgramResult r = inst_.Orvane({}, {"ORVN=C:\\BBS"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_FALSE(inst_.Exists("BBS/ORVANE.LOG"));
    return r;
  }
  std::vector<StoredMessage> Messages() { return inst_.Messages(Installation::SampleArea()); }

  Installation inst_;
};

bool StartsWith(const std::string& text, const std::string& start) {
  return text.rfind(start, 0) == 0;
}

TEST_F(OrvaneReportTest, TheRunLogIsPostedToTheSysOp) {
  ProgramResult r = Run();
  EXPECT_EQ(SplitLines(r.out).back(), Utf8(" \xFE Process Completed! Thanks for using Orvane!"));
  std::vector<StoredMessage> messages = Messages();
  ASSERT_EQ(messages.size(), 1u);
  const StoredMessage& m = messages[0];
  EXPECT_EQ(m.from, "Orvane");
  EXPECT_EQ(m.to, "Gerrit Vandenberg");
  EXPECT_EQ(m.subject, "Maintenance report for 07-18-1996");
  EXPECT_TRUE(m.is_private);
  const std::vector<std::string>& b = m.body;
  // The nine lines are the product id, the heading, a blank, two log lines, a blank, the
  // completion line, a blank and the tearline.
  ASSERT_EQ(b.size(), 9u);
  EXPECT_EQ(b[0], "\x01PID: Orvane 1.00+");
  // The last digit of the seconds is left open, because the run takes some time.
  EXPECT_TRUE(StartsWith(b[1], "\xFE Orvane Log - Created at 09:07:0")) << b[1];
  EXPECT_EQ(b[2], "");
  // A pipe code in a logged name is shown in colour.
  EXPECT_EQ(b[3],
            "\xFA Joe \x1b[1;31mRed has exceeded upload (k) expectations, upgrading "
            "security.");
  EXPECT_EQ(b[4], "\xFA No thank-you message sent to Joe \x1b[1;31mRed: FILESK.1 not found.");
  EXPECT_EQ(b[5], "");
  EXPECT_TRUE(StartsWith(b[6], "\xF9 Process Completed at 09:07:0")) << b[6];
  EXPECT_EQ(b[7], "");
  EXPECT_EQ(b[8], "--- Orvane v1.00");
}

TEST_F(OrvaneReportTest, AnAbortedRunsLinesReachTheNextReport) {
  std::string users = inst_.Read("RA/MSGBASE/USERS.BBS");
  // Without the user file the run stops early and leaves its log behind. The saved bytes are put
  // back afterwards so that the next run can finish.
  inst_.Remove("RA/MSGBASE/USERS.BBS");
  inst_.Orvane({}, {"ORVN=C:\\BBS"});
  EXPECT_TRUE(inst_.Exists("BBS/ORVANE.LOG"));
  inst_.Write("RA/MSGBASE/USERS.BBS", users);
  Toggles(true, false);
  Run();
  std::vector<StoredMessage> messages = Messages();
  ASSERT_EQ(messages.size(), 1u);
  const std::vector<std::string>& b = messages[0].body;
  // An ordinary report without its tearline has 8 lines; the two lines of the aborted run make it
  // 10.
  ASSERT_EQ(b.size(), 10u);
  EXPECT_EQ(b[3], "\xFA C:\\RA\\MSGBASE\\USERS.BBS can't be found.");
  EXPECT_EQ(b[4], "  - Program terminated.");
  EXPECT_TRUE(StartsWith(b[8], "\xF9 Process Completed at ")) << b[8];
  EXPECT_EQ(b[9], "");  // no tearline
}

// A log too long for one Hudson message (64 records of 255 bytes) goes out in parts split
// at line ends, numbered in their subjects, every line whole; a JAM area takes it whole.
TEST_F(OrvaneReportTest, ALongReportIsSplitForHudsonAndWholeForJam) {
  std::string earlier = "\xFE Orvane Log - Created at 09:00:00\r\n\r\n";
  std::vector<std::string> lines;
  for (int n = 0; n < 300; ++n) {
    // Counting from 1000 keeps the number at four digits, so each line has 72 bytes. With one byte
    // for the line end, 300 lines take 300 * 73 = 21900 bytes: more than the 64 * 255 = 16320 of
    // one Hudson message and less than two, hence the two parts.
    lines.push_back("\xFA Earlier line " + std::to_string(1000 + n) + " " + std::string(52, '.'));
    earlier += lines.back() + "\r\n";
  }
  const struct {
    bool jam;
    std::vector<std::string> subjects;
  } cases[] = {
      {false,
       {"Maintenance report for 07-18-1996 (1/2)", "Maintenance report for 07-18-1996 (2/2)"}},
      {true, {"Maintenance report for 07-18-1996"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.jam);
    // Each case gets an installation of its own instead of inst_, so no messages or settings carry
    // over between the Hudson and the JAM case.
    Installation inst;
    inst.QuietConfig();
    ConfigRecord config = inst.Config();
    config.SetMaintenanceReport(1);
    config.SetMsgTearline(1);
    std::string area = Installation::SampleArea();
    if (c.jam) {
      config.SetUseJamBase(1);
      config.SetMsgBasePath("C:\\RA\\JAM\\AUTO");
      area = "JC:\\RA\\JAM\\AUTO";
      fixture::MakeHostDirs(inst.Host("RA/JAM"));
      ASSERT_EQ(RunProgram(std::string(ORV_BUILD_DIR) + "/orvmsg", {"create", area},
                           {"ORVN_DRIVES=C=" + inst.root() + "/c"}, inst.root())
                    .exit_code,
                0);
    }
    inst.SetConfig(config);
    inst.Write("BBS/ORVANE.LOG", earlier);
    ProgramResult r = inst.Orvane({}, {"ORVN=C:\\BBS"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_FALSE(inst.Exists("BBS/ORVANE.LOG"));
    std::vector<std::string> subjects, text;
    for (const StoredMessage& m : inst.Messages(area)) {
      if (!m.subject.starts_with("Maintenance report")) continue;
      subjects.push_back(m.subject);
      // Three lines are the least for which the range copied below, from the second line to two
      // before the end, is valid.
      ASSERT_GE(m.body.size(), 3u);
      // A JAM area keeps the product id in a subfield, a Hudson message in its text.
      const size_t first = c.jam ? 0 : 1;
      if (!c.jam) {
        EXPECT_EQ(m.body.front(), "\x01PID: Orvane 1.00+");
        size_t bytes = 0;
        // The added 1 stands for the end of each line, which takes room in the message as well.
        for (const std::string& l : m.body) bytes += l.size() + 1;
        EXPECT_LE(bytes, 64u * 255u);
      }
      EXPECT_EQ(m.body.back(), "--- Orvane v1.00");
      // Leaves out the blank line and the tearline that close each part, so that the parts join up
      // to the unbroken log.
      text.insert(text.end(), m.body.begin() + first, m.body.end() - 2);
    }
    EXPECT_EQ(subjects, c.subjects);
    // Every earlier line once, whole and in order, then this run's lines.
    ASSERT_GE(text.size(), lines.size() + 2);
    // The first two lines are the heading and the blank line that open the earlier log.
    EXPECT_EQ(std::vector<std::string>(text.begin() + 2, text.begin() + 2 + lines.size()), lines);
    EXPECT_TRUE(text.back().starts_with("\xF9 Process Completed at ")) << text.back();
  }
}

// The log's lines are text that users chose: a name holding a directive or a macro
// leaves the report's subject and every line as they are.
TEST_F(OrvaneReportTest, NamesInTheLogCannotRewriteTheReport) {
  fixture::WriteUsers(inst_.Host("RA/MSGBASE/USERS.BBS"),
                      {{.name = "Hack %SUBJECT:Owned", .level = 10, .uploads_k = 100},
                       {.name = "Pwd %PWDLIST% Guy", .level = 10, .uploads_k = 100},
                       {.name = "Mac %SYSOPNAME%", .level = 10, .uploads_k = 100}});
  Run();
  std::vector<StoredMessage> messages = Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].subject, "Maintenance report for 07-18-1996");
  const std::vector<std::string>& b = messages[0].body;
  for (const std::string name : {"Hack %SUBJECT:Owned", "Pwd %PWDLIST% Guy", "Mac %SYSOPNAME%"}) {
    const std::string line =
        "\xFA " + name + " has exceeded upload (k) expectations, upgrading security.";
    EXPECT_NE(std::find(b.begin(), b.end(), line), b.end()) << line;
  }
  EXPECT_EQ(b.size(), 3u + 2 * 3 + 4);
}

TEST_F(OrvaneReportTest, WithTheReportOffNothingIsPostedAndTheLogIsStillDeleted) {
  Toggles(false, true);
  // An empty rule table means no upgrade in this run. Run itself checks that the log is gone.
  fixture::WriteRules(inst_.Host("BBS/ORVANE.U-L"), {});
  Run();
  EXPECT_TRUE(Messages().empty());
}

}  // namespace
}  // namespace orv::e2e
