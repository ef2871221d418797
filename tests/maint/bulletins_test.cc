/*
 * Runs the caller and inbound mail bulletins from data files and templates to finished output, and
 * checks the files, the console lines, the tones and the pauses. Each bulletin has up to two
 * forms, ANSI and ASCII, and each form joins a top template, a middle one repeated per listed
 * entry, and a bottom one. The list number and the last records read live in a BulletinRecords
 * that the test passes from one call to the next, so the order of the calls shows in the output.
 * Most failures return false, but a missing inbound history throws.
 */
#include "maint/bulletins.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/fatal_error.h"
#include "tests/maint/run_test_support.h"
#include "tools/fixture/installation.h"

namespace orv {
namespace {

using runtest::RunHarness;

const std::string kK = "\x0B";

class ToneCounter : public ScreenObserver {
 public:
  void Tones(const Screen&) override { ++sequences; }
  int sequences = 0;
};

// The data holds entries that the filters must drop: the sysop's own call, in capitals, and an
// inbound session of the day before. Peter Brown's local call is listed with the masked rate.
class BulletinsTest : public ::testing::Test {
 protected:
  BulletinsTest() {
    ConfigRecord& c = h_.run.config;
    c.SetSysOpName("Gerrit Vandenberg");
    c.SetRaPath("C:\\RA\\");
    c.SetMailerPath("C:\\FD\\");
    c.SetCallerAnsiFile("C:\\TXT\\OVCALL.ANS");
    c.SetCallerAsciiFile("C:\\TXT\\OVCALL.ASC");
    c.SetMailAnsiFile("C:\\TXT\\FDCALL.ANS");
    c.SetMailAsciiFile("C:\\TXT\\FDCALL.ASC");
    // All the setters share one signature, so member pointers can switch on the four forms, the
    // masking and the hiding of the sysop in one loop.
    for (auto set : {&ConfigRecord::SetCreateCallerAnsi, &ConfigRecord::SetCreateCallerAscii,
                     &ConfigRecord::SetCreateMailAnsi, &ConfigRecord::SetCreateMailAscii,
                     &ConfigRecord::SetMaskBaudrate, &ConfigRecord::SetHideSysOp}) {
      (c.*set)(1);
    }
    c.SetBaudMask(9600);
    fixture::MakeHostDirs(h_.Host("TXT"));
    h_.screen.AddObserver(&tones_);
    fixture::WriteCalls(h_.Host("RA/LASTCALL.BBS"), {{.name = "John Smith", .baud = 28800},
                                                     {.name = "GERRIT VANDENBERG", .baud = 0},
                                                     {.name = "Mary Jones", .baud = 14400},
                                                     {.name = "Peter Brown", .baud = 0}});
    fixture::WriteInbound(h_.Host("FD/INBOUND.HIS"),
                          {{.name = "Fido Hub", .year = 1996, .month = 7, .day = 18},
                           {.name = "Old Hub", .year = 1996, .month = 7, .day = 17},
                           {.name = "Chess Link", .year = 1996, .month = 7, .day = 18}});
  }
  // The observer has to go before the members do: tones_ is destroyed ahead of h_, and the screen
  // in h_ would be left with a dangling pointer.
  ~BulletinsTest() override { h_.screen.RemoveObserver(&tones_); }

  // The three templates of one form: prefix "RA" or "FD", extension "ANS" or "ASC".
  void Templates(const std::string& prefix, const std::string& ext, const std::string& top,
                 const std::string& middle, const std::string& bottom) {
    h_.Write("BBS/" + prefix + "TOP." + ext, top);
    h_.Write("BBS/" + prefix + "MIDDLE." + ext, middle);
    h_.Write("BBS/" + prefix + "BOTTOM." + ext, bottom);
  }
  // Gives only the console lines added since a remembered count, so that a second bulletin can be
  // checked apart from the first.
  std::vector<std::string> LinesFrom(size_t first) const {
    const auto& lines = h_.recorder.lines;
    return {lines.begin() + static_cast<long>(first), lines.end()};
  }

  RunHarness h_;
  ToneCounter tones_;
  BulletinRecords left_;  // carried from one bulletin to the next, as in one run
};

TEST_F(BulletinsTest, ListNumberAndRecordsInMemoryCarryAcrossOutputs) {
  Templates("RA", "ANS", "top " + kK + "A\r\n", kK + "A/ " + kK + "B" + kK + "G///\r\n",
            "bottom " + kK + "A\r\n");
  Templates("RA", "ASC", "top " + kK + "A\r\n", kK + "a\\ " + kK + "b\r\n", "end\r\n");
  Templates("FD", "ANS", "top " + kK + "A, last caller at " + kK + "G\r\n",
            kK + "A " + kK + "M\r\n", "bottom " + kK + "A\r\n");
  Templates("FD", "ASC", "", "", "");

  ASSERT_TRUE(MakeCallerBulletin(h_.run, &left_));
  // The number starts at 0 in fresh records, is set to 1 when the list begins and goes up after
  // each listed entry. The top therefore shows 0, the three callers 1 to 3 and the bottom 4.
  // Dropped entries use no number.
  EXPECT_EQ(h_.Read("TXT/OVCALL.ANS"),
            "top 0\r\n"
            "  1 John Smith28800\r\n"
            "  2 Mary Jones14400\r\n"
            "  3 Peter Brown 9600\r\n"
            "bottom 4\r\n");
  // The top shows the 4 that the ANSI form left behind, and the list then starts again at 1.
  EXPECT_EQ(h_.Read("TXT/OVCALL.ASC"),
            "top 4\r\n"
            "1   John Smith\r\n"
            "2   Mary Jones\r\n"
            "3   Peter Brown\r\n"
            "end\r\n");
  EXPECT_EQ(
      h_.recorder.lines,
      (std::vector<std::string>{
          " \xFE Generating Today's Callers Bulletin", " \xFA Opening RemoteAccess Datafiles ...",
          " \xFA Opening Template Files ...", " \xFA Creating ANSi Bulletin ...",
          " \xFA Creating ASCii Bulletin ...", " \xFA Closing Files ...", " \xFA All Done!"}));

  size_t before = h_.recorder.lines.size();
  ASSERT_TRUE(MakeInboundBulletin(h_.run, &left_));
  // The top template is expanded before any inbound entry is listed, so it shows what the caller
  // bulletin left: number 4 and Peter Brown's rate, already masked to 9600. Two listed sessions
  // then leave 3 for the bottom.
  EXPECT_EQ(h_.Read("TXT/FDCALL.ANS"),
            "top 4, last caller at 9600\r\n"
            "1 Fido Hub\r\n"
            "2 Chess Link\r\n"
            "bottom 3\r\n");
  EXPECT_EQ(h_.Read("TXT/FDCALL.ASC"), "");
  EXPECT_EQ(
      LinesFrom(before),
      (std::vector<std::string>{
          " \xFE Generating Inbound Mail Bulletin", " \xFA Opening FrontDoor Datafiles ...",
          " \xFA Opening Template Files ...", " \xFA Creating ANSi Bulletin ...",
          " \xFA Creating ASCii Bulletin ...", " \xFA Closing Files ...", " \xFA All Done!"}));
  EXPECT_EQ(left_.inbound.name, "Chess Link");
  EXPECT_EQ(tones_.sequences, 0);
  EXPECT_TRUE(h_.platform.pauses.empty());
}

// This test writes no ANSI templates, and the run still succeeds: a form that is switched off does
// not ask for its templates.
TEST_F(BulletinsTest, OnlyTheFormsWhoseTogglesAreOn) {
  h_.run.config.SetCreateCallerAnsi(0);
  Templates("RA", "ASC", "", kK + "B\r\n", "");
  ASSERT_TRUE(MakeCallerBulletin(h_.run, &left_));
  EXPECT_EQ(h_.Read("TXT/OVCALL.ASC"), "John Smith\r\nMary Jones\r\nPeter Brown\r\n");
  EXPECT_FALSE(std::filesystem::exists(h_.Host("TXT/OVCALL.ANS")));
}

TEST_F(BulletinsTest, WholeRecordsOnlyAndAnEmptyFileListsNothing) {
  Templates("RA", "ANS", "", kK + "B\r\n", "");
  h_.run.config.SetCreateCallerAscii(0);
  CallRecord call = fixture::MakeCall({.name = "Ann"});
  std::string bytes(call.bytes().begin(), call.bytes().end());
  // The second content is one full record followed by the first 117 bytes of it again. That
  // incomplete tail is ignored, so Ann is listed once.
  for (const auto& [content, listed] : std::vector<std::pair<std::string, std::string>>{
           {"", ""}, {bytes + bytes.substr(0, 117), "Ann\r\n"}}) {
    h_.Write("RA/LASTCALL.BBS", content);
    ASSERT_TRUE(MakeCallerBulletin(h_.run, &left_));
    EXPECT_EQ(h_.Read("TXT/OVCALL.ANS"), listed);
  }
}

// Templates are needed only as the output reaches them, so what is already written stays. Without
// the top no bulletin is created, without the middle only the top text is there, and without the
// bottom the list is there too. When the ASCII top is missing, the ANSI bulletin is already
// complete.
TEST_F(BulletinsTest, MissingTemplateStopsTheRunWithItsTonesAndPause) {
  struct Case {
    const char* missing;
    bool ansi_exists;
    std::string ansi;  // what OVCALL.ANS holds afterwards
  } cases[] = {
      {"RATOP.ANS", false, ""},
      {"RAMIDDLE.ANS", true, "top\r\n"},
      {"RABOTTOM.ANS", true, "top\r\nJohn Smith\r\nMary Jones\r\nPeter Brown\r\n"},
      {"RATOP.ASC", true, "top\r\nJohn Smith\r\nMary Jones\r\nPeter Brown\r\nend\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.missing);
    // The file left by the round before would make the later check for its existence pass wrongly.
    // All six templates are then written afresh, so only one is missing in each round. The records
    // carry over, but these templates print no list number.
    std::filesystem::remove(h_.Host("TXT/OVCALL.ANS"));
    Templates("RA", "ANS", "top\r\n", kK + "B\r\n", "end\r\n");
    Templates("RA", "ASC", "top\r\n", kK + "B\r\n", "end\r\n");
    std::filesystem::remove(h_.Host(std::string("BBS/") + c.missing));
    h_.recorder.lines.clear();
    h_.platform.pauses.clear();
    tones_.sequences = 0;

    EXPECT_FALSE(MakeCallerBulletin(h_.run, &left_));
    // The message is followed by an empty line, so the last two lines are compared. It names the
    // template by its DOS path and by its path on the host.
    std::vector<std::string> last(h_.recorder.lines.end() - 2, h_.recorder.lines.end());
    EXPECT_EQ(last, (std::vector<std::string>{" \xFA C:\\BBS\\" + std::string(c.missing) + " (" +
                                                  h_.Host(std::string("BBS/") + c.missing) +
                                                  ") Doesn't Exist! Program Aborted.",
                                              ""}));
    EXPECT_EQ(tones_.sequences, 1);
    EXPECT_EQ(h_.platform.pauses, (std::vector<uint32_t>{10, 10, 10, 2000}));
    EXPECT_EQ(std::filesystem::exists(h_.Host("TXT/OVCALL.ANS")), c.ansi_exists);
    if (c.ansi_exists) {
      EXPECT_EQ(h_.Read("TXT/OVCALL.ANS"), c.ansi);
    }
  }
}

// The templates must exist here, or the run would stop at a missing one before trying to create
// the bulletin. The configured path is reported in capitals. Unlike a missing template, this
// failure has no long pause after the tones and no empty line after the message.
TEST_F(BulletinsTest, BulletinThatCannotBeCreatedStopsTheRunWithItsTones) {
  Templates("FD", "ANS", "", "", "");
  h_.run.config.SetMailAnsiFile("C:\\NoSuchDir\\fdcall.ans");
  EXPECT_FALSE(MakeInboundBulletin(h_.run, &left_));
  EXPECT_EQ(h_.recorder.lines.back(), " ! Error occured creating C:\\NOSUCHDIR\\FDCALL.ANS (" +
                                          h_.Host("NOSUCHDIR/FDCALL.ANS") + "). Check path setup!");
  EXPECT_EQ(tones_.sequences, 1);
  EXPECT_EQ(h_.platform.pauses, (std::vector<uint32_t>{15, 15, 15}));
}

// The rename keeps another file named INBOUND in the mailer directory while the history itself is
// gone. This ends in a FatalError with code 2, not in a false return, so a caller that tests only
// the result would not notice it.
TEST_F(BulletinsTest, InboundHistoryMissingBesideAnotherInboundFileIsFatal) {
  std::filesystem::rename(h_.Host("FD/INBOUND.HIS"), h_.Host("FD/INBOUND.OLD"));
  try {
    MakeInboundBulletin(h_.run, &left_);
    FAIL() << "no fatal error";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.status.code(), 2);
  }
}

}  // namespace
}  // namespace orv
