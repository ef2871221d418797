// User names, node log lines, templates and message texts that hold terminal control
// sequences, shown by the real programs: orvane with a plain console and on a terminal,
// orvmsg list and read over a Hudson board and a JAM area (piped and on a terminal),
// and orvsetup's twit list on a terminal. No such sequence reaches the output as it
// stands; the control bytes show as their CP437 glyphs.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "common/config_record.h"
#include "tests/e2e/e2e_support.h"
#include "tests/platform/pty_run.h"
#include "tools/fixture/installation.h"
#include "tools/fixture/sample_installation.h"
#include "tools/fixture/temp_dir.h"

namespace orv::e2e {
namespace {

using fixture::NodeLogBuilder;

// Names (lower case after the first letter, so that proper-casing keeps them).
constexpr char kTitle[] = "Evil\x1B]0;pwned\x07 One";  // sets the window title
constexpr char kWipe[] = "Wipe\x1B[2Jwiped Two";       // clears the screen
constexpr char kAsk[] =
    "Ask\x9B"
    "6nasked Three";  // C1 CSI: asks for a status report
// The template of the carrier warning: subject and text with more of the same.
constexpr char kTemplate[] =
    "%SUBJECT:Sub\x1B]0;subjpwn\x07ject\r\n"
    "|12Dear %USERNAME%,\r\n"
    "text\x1B]0;textpwn\x07 \x1B[2Jwiped \x9B"
    "6n bs\x08 del\x7F cr\rin\r\n";

// Any of these in the output means a sequence went out as it stands.
const char* const kLeaks[] = {"\x1B]0;", "\x1B[2Jwiped", "\2336n", "bs\x08", "del\x7F"};
// So do these, except on orvane's console, whose bell the renderer rings for BEL.
const char* const kBells[] = {"\x07 One", "\x07ject"};

void ExpectNoLeak(const std::string& bytes, const std::string& what, bool rings_bell = false) {
  std::vector<const char*> leaks(std::begin(kLeaks), std::end(kLeaks));
  if (!rings_bell) leaks.insert(leaks.end(), std::begin(kBells), std::end(kBells));
  for (const char* leak : leaks) {
    EXPECT_EQ(bytes.find(leak), std::string::npos)
        << what << " sends " << testing::PrintToString(std::string(leak));
  }
  EXPECT_EQ(ptytest::C1OrBadUtf8(bytes), "") << what;
}

// Plain text: no control byte but the line end, no DEL.
void ExpectPlainText(const std::string& text, const std::string& what) {
  ExpectNoLeak(text, what);
  for (char c : text) {
    const uint8_t b = static_cast<uint8_t>(c);
    EXPECT_TRUE((b >= 0x20 && b != 0x7F) || c == '\n') << what << ": byte " << int(b);
  }
}

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A sample with the three users, each calling on node 1 and dropping carrier, and the
// carrier warning template above.
class TerminalSafetyTest : public ::testing::Test {
 protected:
  TerminalSafetyTest() {
    inst_.QuietConfig();
    ConfigRecord c = inst_.Config();
    c.SetHangupTracking(1);
    c.SetHangupLimit(5);
    c.SetSystemNodes(1);
    inst_.SetConfig(c);
    fixture::WriteUsers(inst_.Host("RA/MSGBASE/USERS.BBS"),
                        {{.name = kTitle}, {.name = kWipe}, {.name = kAsk}});
    inst_.Remove("BBS/HANGMGR.DAT");
    NodeLogBuilder log;
    for (const char* name : {kTitle, kWipe, kAsk}) log.Call(name).LostCarrier().End();
    inst_.Write("RA/NODE1/RA1.LOG", log.Text());
    inst_.Write("BBS/CARRIER.1", kTemplate);
  }

  std::vector<std::string> Env() const {
    return {"ORVN_DRIVES=" + fixture::SampleDrives(inst_.root()), "ORVN_PAUSE=0",
            "ORVN_CLOCK=1996-07-18 09:07:03", "ORVN=C:\\BBS\\", "PATH=/usr/bin:/bin"};
  }

  ProgramResult Orvmsg(const std::vector<std::string>& args) const {
    return RunProgram(std::string(ORV_BUILD_DIR) + "/orvmsg", args, Env(), inst_.Host("BBS"));
  }

  // orvmsg list, then read of every message listed, piped and on a terminal.
  void ExpectOrvmsgShowsGlyphs(const std::string& area) {
    ProgramResult list = Orvmsg({"list", area});
    ASSERT_EQ(list.exit_code, 0) << list.err;
    ExpectPlainText(list.out, "orvmsg list " + area);
    EXPECT_TRUE(Has(list.out, Utf8("Evil\x1B]0;Pwned\x07 One"))) << list.out;  // proper-cased
    EXPECT_TRUE(Has(list.out, Utf8("Wipe\x1B[2Jwiped Two"))) << list.out;
    EXPECT_TRUE(Has(list.out, Utf8("Sub\x1B]0;subjpwn\x07ject"))) << list.out;
    std::string all_read;
    for (const std::string& line : SplitLines(list.out)) {
      std::istringstream fields(line);
      std::string number;
      fields >> number;
      ProgramResult read = Orvmsg({"read", area, number});
      EXPECT_EQ(read.exit_code, 0) << read.err;
      ExpectPlainText(read.out, "orvmsg read " + area + " " + number);
      const ptytest::PtyResult tty = ptytest::RunProgramOnPty(
          std::string(ORV_BUILD_DIR) + "/orvmsg", {"read", area, number}, Env(), inst_.Host("BBS"));
      EXPECT_EQ(tty.exit_code, 0);
      ExpectNoLeak(tty.bytes, "orvmsg read on a terminal " + area + " " + number);
      all_read += read.out + tty.bytes;
    }
    // The text of the warning, piped (colours dropped) and on a terminal (colours kept).
    EXPECT_TRUE(Has(all_read, "Dear Evil\u2190]0;pwned\u2022 One,\n")) << all_read;
    EXPECT_TRUE(Has(all_read, "\x1B[1;31mDear Evil\u2190]0;pwned\u2022 One,")) << all_read;
    EXPECT_TRUE(Has(all_read,
                    "text\u2190]0;textpwn\u2022 \u2190[2Jwiped \u00A26n bs\u25D8 "
                    "del\u2302 cr\nin\n"))
        << all_read;
  }

  Installation inst_;
};

TEST_F(TerminalSafetyTest, OrvaneWithAPlainConsole) {
  ProgramResult run = inst_.Orvane({}, {"ORVN=C:\\BBS\\"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  ExpectPlainText(run.out, "orvane");
  EXPECT_EQ(run.err, "");
  // Console writing sounds BEL, as the DOS console does; ESC and the rest are glyphs.
  for (const char* line : {" \u25A0 Checking Ask\u00A26nasked Three's account ...\n",
                           " \u00B7 Evil\u2190]0;pwned One dropped carrier!\n",
                           " \u00B7 Wipe\u2190[2Jwiped Two dropped carrier!\n",
                           " \u00B7 Ask\u00A26nasked Three dropped carrier!\n"}) {
    EXPECT_TRUE(Has(run.out, line)) << line << "\n" << run.out;
  }
  ExpectOrvmsgShowsGlyphs(Installation::SampleArea());
}

TEST_F(TerminalSafetyTest, OrvaneOnATerminalAndAJamArea) {
  if (!ptytest::HaveTerminalType()) GTEST_SKIP() << "no terminfo entry for xterm-256color";
  ConfigRecord c = inst_.Config();
  c.SetUseJamBase(1);
  c.SetMsgBasePath("C:\\RA\\JAM\\AUTO");
  inst_.SetConfig(c);
  fixture::MakeHostDirs(inst_.Host("RA/JAM"));
  ASSERT_EQ(Orvmsg({"create", "JC:\\RA\\JAM\\AUTO"}).exit_code, 0);

  const ptytest::PtyResult run =
      ptytest::RunProgramOnPty(OrvaneProgram(), {}, Env(), inst_.Host("BBS"));
  ASSERT_EQ(run.exit_code, 0) << testing::PrintToString(run.bytes);
  ExpectNoLeak(run.bytes, "orvane on a terminal", true);
  // The lines as drawn on fresh rows; the bell the console sounds for BEL taken out.
  std::string text = ptytest::WithoutAttributeChanges(run.bytes);
  std::erase(text, '\x07');
  for (const char* shown : {"Checking Evil\u2190]0;pwned One's account",
                            "\u00B7 Evil\u2190]0;pwned One dropped carrier!",
                            "\u00B7 Wipe\u2190[2Jwiped Two dropped carrier!",
                            "\u00B7 Ask\u00A26nasked Three dropped carrier!"}) {
    EXPECT_TRUE(Has(text, shown)) << shown << "\n" << testing::PrintToString(text);
  }
  ExpectOrvmsgShowsGlyphs("JC:\\RA\\JAM\\AUTO");
}

TEST_F(TerminalSafetyTest, OrvsetupShowsTwitNamesAsGlyphs) {
  if (!ptytest::HaveTerminalType()) GTEST_SKIP() << "no terminfo entry for xterm-256color";
  fixture::WriteTwits(inst_.Host("BBS/TWITLIST.DAT"), {kTitle, kWipe, kAsk});
  const std::string down = "\x1B[B";
  const ptytest::PtyResult run = ptytest::RunProgramOnPty(
      std::string(ORV_BUILD_DIR) + "/orvsetup", {}, Env(), inst_.Host("BBS"),
      {{"Save Current Settings And Exit", down + down + down + down},
       {"Edit List Of Twit Users", "\r"},
       {"Ask\u00A26nasked Three", "\r"},  // the list drawn: edit the first name
       {"\u2591", "\x1B"},                // the line editor's field: leave it unchanged
       {"One\u00B7", "\x1B"},             // the list again: leave it
       {"Caller Setup", "\x1B"},          // the menus again: leave them
       {"Save Changes? (Y/n)", "n"}});
  EXPECT_EQ(run.steps_done, 7u) << testing::PrintToString(run.bytes);
  ASSERT_EQ(run.exit_code, 0) << testing::PrintToString(run.bytes);
  ExpectNoLeak(run.bytes, "orvsetup");
  const std::string text = ptytest::WithoutAttributeChanges(run.bytes);
  for (const char* shown :
       {"Evil\u2190]0;pwned\u2022 One", "Wipe\u2190[2Jwiped Two", "Ask\u00A26nasked Three"}) {
    EXPECT_TRUE(Has(text, shown)) << shown << "\n" << testing::PrintToString(text);
  }
  EXPECT_EQ(inst_.Read("BBS/TWITLIST.DAT").substr(0, 1 + sizeof kTitle - 1),
            std::string(1, static_cast<char>(sizeof kTitle - 1)) + kTitle);
}

// A run-time error report names the file with the directory it is in, whatever bytes
// the directory's name holds.
TEST(TerminalSafetyFatalTest, OrvsetupReportsAPathAsGlyphs) {
  if (!ptytest::HaveTerminalType()) GTEST_SKIP() << "no terminfo entry for xterm-256color";
  fixture::TempDir dir;
  const std::string home = dir.path() + "/c/BB\x1B]0;cfg\x07S";
  fixture::MakeHostDirs(home + "/ORVANE.CFG");  // a directory: cannot be opened as a file
  const ptytest::PtyResult run = ptytest::RunProgramOnPty(
      std::string(ORV_BUILD_DIR) + "/orvsetup", {}, {"ORVN_DRIVES=C=" + dir.path() + "/c"}, home);
  EXPECT_NE(run.exit_code, 0);
  ExpectNoLeak(run.bytes, "orvsetup's error report");
  EXPECT_TRUE(Has(run.bytes, "C:\\BB\u2190]0;CFG\u2022S\\ORVANE.CFG"))
      << testing::PrintToString(run.bytes);
}

}  // namespace
}  // namespace orv::e2e
