// orvsetup in a tmux pane ended by a signal while a typed name is not saved yet, or by a
// file error: the terminal comes back as it was (normal screen, cursor shown, colours
// reset, typed text echoed), the program ends by the signal or with the error's number,
// and no file of the installation is touched.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <string>

#include "tests/e2e/e2e_support.h"
#include "tests/e2e/tmux_session.h"
#include "tools/fixture/temp_dir.h"

namespace orv::e2e {
namespace {

// orvsetup started through a shell that writes its process id first. After it ends, the
// pane's shell writes its exit code, prints a mark (so that the pane shows what text
// written after the program looks like) and waits, keeping the pane as it is; the shell
// survives a SIGINT of the program, as an interactive one would. No core file is left
// in the installation by the signals that would write one.
// `input`, when given, is the terminal the keys come from in place of the pane's own.
class SignalledSession : public TmuxSession {
 public:
  SignalledSession(const Installation& inst, const std::string& scratch, int sig,
                   const std::string& input = {})
      : TmuxSession("orvsetup-signal" + std::to_string(sig),
                    "trap : INT; ulimit -c 0; cd '" + inst.Host("BBS") + "' && ORVN_DRIVES='C=" +
                        inst.root() + "/c' ORVN_PAUSE=0 sh -c 'echo \\$\\$ > " + scratch +
                        "/pid; exec " + ORV_BUILD_DIR + "/orvsetup 2>" + scratch + "/err.txt" +
                        (input.empty() ? "" : " <" + input) + "'; echo \\$? > " + scratch +
                        "/orvsetup.rc; printf AFTER; read line",
                    scratch + "/orvsetup.rc"),
        pid_file_(scratch + "/pid") {}
  int Pid() const { return std::atoi(fixture::ReadHostFile(pid_file_).c_str()); }

 private:
  std::string pid_file_;
};

// After the program: the normal screen with the cursor shown, the terminal's own colours
// for text written after it, and the line discipline echoing what is typed.
void ExpectRestored(const TmuxSession& tmux, const std::string& what) {
  ASSERT_TRUE(tmux.WaitFor("AFTER")) << what << "\n" << tmux.Screen();
  EXPECT_EQ(tmux.Display("#{alternate_on} #{cursor_flag}"), "0 1") << what;
  const std::string shown = tmux.ScreenWithAttributes();
  const size_t mark = shown.find("AFTER");
  ASSERT_NE(mark, std::string::npos) << shown;
  const size_t begin = shown.rfind('\n', mark) + 1;  // 0 on the first line
  const std::string line = shown.substr(begin, shown.find('\n', mark) - begin);
  EXPECT_EQ(line.find('\x1b'), std::string::npos) << what << "\n" << shown;
  tmux.Literal("echoed");
  EXPECT_TRUE(tmux.WaitFor("AFTERechoed")) << what << "\n" << tmux.Screen();
}

TEST(OrvsetupSignalTest, TheTerminalIsRestoredAndNoFileIsWritten) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGSEGV, SIGABRT}) {
    Installation inst;
    fixture::TempDir scratch;
    SignalledSession tmux(inst, scratch.path(), sig);
    ASSERT_TRUE(tmux.started());
    ASSERT_TRUE(tmux.WaitFor("Save Current Settings And Exit")) << tmux.Screen();
    EXPECT_EQ(tmux.Display("#{alternate_on}"), "1");
    tmux.Keys("Right Right Right");
    ASSERT_TRUE(tmux.WaitFor("The Name Of This BBS")) << tmux.Screen();
    tmux.Keys("Enter");
    ASSERT_TRUE(tmux.WaitFor(" BBS Name ")) << tmux.Screen();
    tmux.Keys("C-y");
    tmux.Literal("Never Saved");
    ASSERT_TRUE(tmux.WaitFor("Never Saved")) << tmux.Screen();
    const auto before = Snapshot(inst.root());

    ASSERT_GT(tmux.Pid(), 0);
    ASSERT_EQ(kill(tmux.Pid(), sig), 0);
    EXPECT_EQ(tmux.WaitForExit(), 128 + sig) << strsignal(sig) << "\n" << tmux.Screen();
    ExpectRestored(tmux, strsignal(sig));
    EXPECT_EQ(Snapshot(inst.root()), before) << strsignal(sig);
  }
}

// The fatal path: a file error in the middle of the menus (TWITLIST.DAT that cannot be
// opened) gives the run-time error line and its number, with the terminal restored.
TEST(OrvsetupSignalTest, AFileErrorInTheMenusRestoresTheTerminal) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  Installation inst;
  inst.Remove("BBS/TWITLIST.DAT");
  fixture::MakeHostDirs(inst.Host("BBS/TWITLIST.DAT"));  // a directory is no file to open
  fixture::TempDir scratch;
  SignalledSession tmux(inst, scratch.path(), 0);
  ASSERT_TRUE(tmux.started());
  ASSERT_TRUE(tmux.WaitFor("Save Current Settings And Exit")) << tmux.Screen();
  const auto before = Snapshot(inst.root());
  tmux.Keys("Down Down Down Down");
  ASSERT_TRUE(tmux.WaitFor("Edit List Of Twit Users")) << tmux.Screen();
  tmux.Keys("Enter");
  EXPECT_EQ(tmux.WaitForExit(), 5) << tmux.Screen();
  ExpectRestored(tmux, "file error");
  EXPECT_EQ(fixture::ReadHostFile(scratch.path() + "/err.txt"),
            "Run-time error 5: access denied, C:\\BBS\\TWITLIST.DAT\n");
  EXPECT_EQ(Snapshot(inst.root()), before);
}

// The keys come from a second terminal, which goes away while the editor waits in the
// menus or in a dialog with a name typed: no key will come, so the program ends on the
// fatal path with "input closed" and exit code 1, the terminal restored and nothing saved.
TEST(OrvsetupSignalTest, InputClosedEndsOnTheFatalPathWithTheTerminalRestored) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  for (const bool in_dialog : {false, true}) {
    Installation inst;
    fixture::TempDir scratch;
    TmuxSession keys("orvsetup-keys", "stty raw -echo; exec tail -f /dev/null",
                     scratch.path() + "/keys.rc");
    ASSERT_TRUE(keys.started());
    SignalledSession tmux(inst, scratch.path(), 0, keys.Display("#{pane_tty}"));
    ASSERT_TRUE(tmux.started());
    ASSERT_TRUE(tmux.WaitFor("Save Current Settings And Exit")) << tmux.Screen();
    if (in_dialog) {
      keys.Keys("Right Right Right Enter C-y");
      keys.Literal("Never Saved");
      ASSERT_TRUE(tmux.WaitFor("Never Saved")) << tmux.Screen();
    }
    const auto before = Snapshot(inst.root());
    keys.Tmux("kill-server");
    EXPECT_EQ(tmux.WaitForExit(), 1) << in_dialog << "\n" << tmux.Screen();
    ExpectRestored(tmux, "input closed");
    EXPECT_EQ(fixture::ReadHostFile(scratch.path() + "/err.txt"), "input closed\n");
    EXPECT_EQ(Snapshot(inst.root()), before) << in_dialog;
  }
}

}  // namespace
}  // namespace orv::e2e
