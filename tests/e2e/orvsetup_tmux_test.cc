// The real orvsetup in a tmux pane of 80 x 25, the files checked on disk.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "common/user_record.h"
#include "tests/e2e/e2e_support.h"
#include "tests/e2e/tmux_session.h"
#include "tests/platform/pty_run.h"
#include "tools/fixture/installation.h"
#include "tools/fixture/temp_dir.h"

namespace orv::e2e {
namespace {

// orvsetup started in `cwd` with the drives; its exit code goes to <cwd>/../orvsetup.rc.
class OrvsetupSession : public TmuxSession {
 public:
  // The base constructor starts the session at once, so `cwd` has to exist before this object is
  // made: the `cd` needs it, and so does the path of the exit code file, which goes through it.
  // After a failed `cd` the `&&` skips the program, and the status of `cd` is what lands in that
  // file.
  OrvsetupSession(const std::string& cwd, const std::string& drives)
      : TmuxSession("orvsetup-e2e",
                    "cd '" + cwd + "' && ORVN_DRIVES='" + drives + "' ORVN_PAUSE=0 '" +
                        std::string(ORV_BUILD_DIR) + "/orvsetup'",
                    cwd + "/../orvsetup.rc") {}
};

// Walks from the main menu to the BBS name, saves on the way out, then checks the bytes on disk.
// Each key is sent only after the screen it is meant for shows, since tmux delivers keys whether
// or not the program is ready.
TEST(OrvsetupTmuxTest, CreatesTheConfigurationAndSavesATypedBbsName) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  fixture::TempDir dir;
  const std::string home = dir.path() + "/c/BBS";
  fixture::MakeHostDirs(home);
  OrvsetupSession tmux(home, "C=" + dir.path() + "/c");
  ASSERT_TRUE(tmux.started());
  ASSERT_TRUE(tmux.WaitFor("Save Current Settings And Exit")) << tmux.Screen();
  // No key has been sent yet: the configuration file is made at start, before any save.
  EXPECT_EQ(fixture::ReadHostFile(home + "/ORVANE.CFG").size(), 1222u);
  tmux.Keys("Right Right Right");
  ASSERT_TRUE(tmux.WaitFor("The Name Of This BBS")) << tmux.Screen();
  tmux.Keys("Enter");
  ASSERT_TRUE(tmux.WaitFor(" BBS Name ")) << tmux.Screen();
  tmux.Keys("C-y");
  // Sent literally, so tmux does not look for key names in the text.
  tmux.Literal("The Byte Barn");
  ASSERT_TRUE(tmux.WaitFor("The Byte Barn")) << tmux.Screen();
  tmux.Keys("Enter");
  ASSERT_TRUE(tmux.WaitFor("The Name Of This BBS")) << tmux.Screen();
  tmux.Keys("Escape");
  ASSERT_TRUE(tmux.WaitFor("Save Changes? (Y/n)")) << tmux.Screen();
  tmux.Keys("Y");
  EXPECT_EQ(tmux.WaitForExit(), 0) << tmux.Screen();
  const std::string cfg = fixture::ReadHostFile(home + "/ORVANE.CFG");
  ASSERT_EQ(cfg.size(), 1222u);
  // A length byte comes before the text: 0x0D is 13, the letters and spaces of "The Byte Barn", so
  // the check covers 1 + 13 = 14 bytes.
  EXPECT_EQ(cfg.substr(142, 14), "\x0DThe Byte Barn");
  // The directory the editor was started in, as a DOS path with its length, 7, in front. The
  // literal is split because the C after \x07 would be read as another hex digit.
  EXPECT_EQ(cfg.substr(579, 8),
            "\x07"
            "C:\\BBS\\");
}

// A file error ends the editor as it ends orvane: the run-time error line on standard
// error and its number as the exit code.
TEST(OrvsetupTmuxTest, AFileErrorEndsWithTheRunTimeReportAndItsNumber) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  fixture::TempDir dir;
  const std::string home = dir.path() + "/c/BBS";
  fixture::MakeHostDirs(home + "/ORVANE.CFG");  // a directory cannot be opened as the file
  // Built on TmuxSession directly because standard error has to go to a file; in the pane it would
  // vanish with the session when the program ends.
  TmuxSession tmux("orvsetup-e2e",
                   "cd '" + home + "' && ORVN_DRIVES='C=" + dir.path() + "/c' ORVN_PAUSE=0 '" +
                       std::string(ORV_BUILD_DIR) + "/orvsetup' 2>'" + dir.path() + "/err.txt'",
                   dir.path() + "/orvsetup.rc");
  // Says only that tmux took the command, so it holds even when the program ends at once. No
  // screen is waited for, as none need appear.
  ASSERT_TRUE(tmux.started());
  EXPECT_EQ(tmux.WaitForExit(), 5) << tmux.Screen();
  EXPECT_EQ(fixture::ReadHostFile(dir.path() + "/err.txt"),
            "Run-time error 5: access denied, C:\\BBS\\ORVANE.CFG\n");
}

// The rule typed into the editor is the one the next maintenance run applies.
TEST(OrvsetupTmuxTest, AnUploadRuleEditedInTheEditorIsAppliedByOrvane) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  Installation inst;
  inst.QuietConfig();
  ConfigRecord config = inst.Config();
  config.SetUploadUpgrades(1);
  inst.SetConfig(config);
  // Both users start at level 10 and differ in uploads: 250 is above the limit of 100 typed below
  // and 20 is under it, so just the first may be raised.
  fixture::WriteUsers(inst.Host("RA/MSGBASE/USERS.BBS"),
                      {{.name = "John Smith", .level = 10, .uploads_k = 250},
                       {.name = "Mary Jones", .level = 10, .uploads_k = 20}});
  // With no table there beforehand, what is read back later comes from the editor alone.
  inst.Remove("BBS/ORVANE.U-L");
  OrvsetupSession tmux(inst.Host("BBS"), "C=" + inst.root() + "/c");
  ASSERT_TRUE(tmux.started());
  ASSERT_TRUE(tmux.WaitFor("Save Current Settings And Exit")) << tmux.Screen();
  tmux.Keys("Right");
  ASSERT_TRUE(tmux.WaitFor("Access Upgrade Configuration (Uploads in Kbytes)")) << tmux.Screen();
  tmux.Keys("Enter");
  ASSERT_TRUE(tmux.WaitFor(" Target ")) << tmux.Screen();
  tmux.Keys("Enter");
  ASSERT_TRUE(tmux.WaitFor("Enter Contribution Amount")) << tmux.Screen();
  tmux.Keys("C-y");
  tmux.Literal("100");
  tmux.Keys("Enter");
  ASSERT_TRUE(tmux.WaitFor("Enter Current User Security")) << tmux.Screen();
  tmux.Keys("C-y");
  tmux.Literal("10");
  tmux.Keys("Enter");
  ASSERT_TRUE(tmux.WaitFor("Enter Upgraded User Security")) << tmux.Screen();
  tmux.Keys("C-y");
  tmux.Literal("42");
  tmux.Keys("Enter");
  ASSERT_TRUE(tmux.WaitFor("INSert to add records")) << tmux.Screen();
  // Read while the editor is still open: the rule is on disk once the list shows again, before the
  // question about saving.
  const std::string table = inst.Read("BBS/ORVANE.U-L");
  ASSERT_EQ(table.size(), 96u);
  // Three 16-bit numbers, low byte first: 100 (0x64) Kbytes, from level 10 (0x0A), to level 42
  // (0x2A). The explicit length 6 keeps the zero bytes, at the first of which the literal would
  // otherwise end.
  EXPECT_EQ(table.substr(0, 6), std::string("\x64\x00\x0A\x00\x2A\x00", 6));
  EXPECT_EQ(table.substr(6), std::string(90, '\0'));
  tmux.Keys("Escape");
  ASSERT_TRUE(tmux.WaitFor("Access Upgrade Configuration (Uploads in Kbytes)")) << tmux.Screen();
  tmux.Keys("Escape");
  ASSERT_TRUE(tmux.WaitFor("Save Changes? (Y/n)")) << tmux.Screen();
  // Refusing to save does not undo the rule, which is already in its own file; the run below still
  // applies it.
  tmux.Keys("n");
  // The editor must have ended before orvane works on the same installation.
  ASSERT_EQ(tmux.WaitForExit(), 0) << tmux.Screen();

  ProgramResult run = inst.Orvane({}, {"ORVN=C:\\BBS"});
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  const std::string users = inst.Read("RA/MSGBASE/USERS.BBS");
  ASSERT_EQ(users.size(), 2 * UserRecord::kSize);
  // The security level of user `k`, counted from 0, put together from two bytes with the low one
  // first. The casts keep a byte of 0x80 or more from turning negative where char is signed.
  auto level = [&](size_t k) {
    const size_t at = k * UserRecord::kSize + UserRecord::kSecurityLevelOffset;
    return static_cast<uint8_t>(users[at]) | static_cast<uint8_t>(users[at + 1]) << 8;
  };
  EXPECT_EQ(level(0), 42) << run.out;
  EXPECT_EQ(level(1), 10);
}

}  // namespace
}  // namespace orv::e2e

namespace orv::e2e {
namespace {

// Runs the program without tmux, its output caught by pipes. TERM names a usual type, so that the
// refusal in the last run is due to the pipe and not to the type.
TEST(OrvsetupProgramTest, HelpVersionAndNoTerminal) {
  fixture::TempDir dir;
  const std::string home = dir.path() + "/c/BBS";
  fixture::MakeHostDirs(home);
  const std::vector<std::string> env = {"ORVN_DRIVES=C=" + dir.path() + "/c", "TERM=xterm"};
  const std::string program = std::string(ORV_BUILD_DIR) + "/orvsetup";
  ProgramResult version = RunProgram(program, {"--version"}, env, home);
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.out, "Orvane Configuration Utility 1.00\n");
  ProgramResult help = RunProgram(program, {"--help"}, env, home);
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find("Usage: orvsetup"), std::string::npos);
  // Standard output is a pipe here: no terminal, so nothing is touched.
  ProgramResult plain = RunProgram(program, {}, env, home);
  EXPECT_EQ(plain.exit_code, 1);
  EXPECT_FALSE(plain.err.empty());
  EXPECT_EQ(fixture::ReadHostFile(home + "/ORVANE.CFG"), "");
}

// A terminal of 80 x 25 that cannot place the cursor, or of a type not described, is
// refused as a small one is: exit 1, a line saying why, no file made.
TEST(OrvsetupProgramTest, RefusesATerminalItCannotDrawOn) {
  // `term` is a whole environment entry, and `why` is the text expected right after "orvsetup: ".
  const struct {
    const char* term;
    const char* why;
  } cases[] = {
      {"TERM=dumb", "needs a terminal that can address the cursor; TERM=dumb cannot"},
      {"TERM=no-such-terminal", "the terminal type is not known"},
  };
  for (const auto& c : cases) {
    fixture::TempDir dir;
    const std::string home = dir.path() + "/c/BBS";
    fixture::MakeHostDirs(home);
    // On a pseudo-terminal the check for a terminal passes, so the refusal comes from the type in
    // TERM.
    const ptytest::PtyResult run = ptytest::RunProgramOnPty(
        std::string(ORV_BUILD_DIR) + "/orvsetup", {},
        {"ORVN_DRIVES=C=" + dir.path() + "/c", "ORVN_PAUSE=0", c.term}, home);
    EXPECT_EQ(run.exit_code, 1) << c.term;
    EXPECT_NE(run.bytes.find(std::string("orvsetup: ") + c.why), std::string::npos)
        << c.term << ": " << testing::PrintToString(run.bytes);
    // access() gives 0 for a file that exists, even an empty one, so any other result means none
    // was made.
    EXPECT_NE(access((home + "/ORVANE.CFG").c_str(), F_OK), 0) << c.term;
  }
}

}  // namespace
}  // namespace orv::e2e
