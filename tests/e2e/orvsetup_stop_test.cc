// orvsetup under an interactive shell in a tmux pane: Ctrl-Z in every kind of screen
// hands the terminal back and stops the program, `fg` brings the screen back as it was,
// and the Enter that ends `fg` reaches the shell, never the program. And the program
// waiting for a key does not wake where nothing pulses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/e2e/e2e_support.h"
#include "tests/e2e/tmux_session.h"
#include "tools/fixture/temp_dir.h"

namespace orv::e2e {
namespace {

// bash with job control in the pane; orvsetup is the job, started through a plain shell
// that writes its process id first.
class ShellSession : public TmuxSession {
 public:
  ShellSession(const std::string& scratch)
      : TmuxSession("orvsetup-stop", "bash --norc --noprofile -i", scratch + "/bash.rc"),
        scratch_(scratch) {}
  void StartOrvsetup(const Installation& inst, const std::string& term) const {
    Literal("cd " + inst.Host("BBS") + " && TERM=" + term + " ORVN_DRIVES=C=" + inst.root() +
            "/c ORVN_PAUSE=0 sh -c \"echo \\$\\$ > " + scratch_ + "/pid; exec " + ORV_BUILD_DIR +
            "/orvsetup\"");
    Keys("Enter");
  }
  int Pid() const { return std::atoi(fixture::ReadHostFile(scratch_ + "/pid").c_str()); }
  // The state letter of the program's process (R, S, T stopped, Z ended); empty when gone.
  std::string ProcessState() const {
    const std::string stat = fixture::ReadHostFile("/proc/" + std::to_string(Pid()) + "/stat");
    const size_t paren = stat.rfind(')');
    return paren == std::string::npos ? "" : stat.substr(paren + 2, 1);
  }

 private:
  std::string scratch_;
};

struct ScreenState {
  const char* name;
  const char* keys;  // tmux key names from the File pull-down
  const char* shown;
};

TEST(OrvsetupStopTest, CtrlZAndFgInEveryScreenLeaveTheScreenAndTheFilesAsTheyWere) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  const ScreenState states[] = {
      {"pull-down", "", "Save Current Settings And Exit"},
      {"sub-menu", "Left Left Enter", "Full Path & Filename To RA Logs"},
      {"text dialog", "Right Right Right Enter", " BBS Name "},
      {"number dialog", "Right Down Down Enter", "Enter Newuser Security"},
      {"list editor", "Right Enter", "INSert to add records"},
      {"twit list", "Down Down Down Down Enter", "NASTY NICK"},
      {"save prompt", "Escape", "Save Changes? (Y/n)"},
  };
  for (const ScreenState& state : states) {
    Installation inst;
    fixture::TempDir scratch;
    ShellSession tmux(scratch.path());
    ASSERT_TRUE(tmux.started());
    tmux.StartOrvsetup(inst, "screen");
    ASSERT_TRUE(tmux.WaitFor("Save Current Settings And Exit")) << tmux.Screen();
    if (*state.keys != '\0') tmux.Keys(state.keys);
    ASSERT_TRUE(tmux.WaitFor(state.shown)) << state.name << "\n" << tmux.Screen();
    const std::string screen = tmux.Screen();
    const auto before = Snapshot(inst.root());
    for (int round = 0; round < 2; ++round) {
      tmux.Keys("C-z");
      ASSERT_TRUE(tmux.WaitFor("Stopped")) << state.name << "\n" << tmux.Screen();
      EXPECT_EQ(tmux.Display("#{alternate_on} #{cursor_flag}"), "0 1") << state.name;
      EXPECT_EQ(tmux.ProcessState(), "T") << state.name;
      tmux.Literal("clear; fg");
      tmux.Keys("Enter");
      ASSERT_TRUE(tmux.WaitFor(state.shown)) << state.name << "\n" << tmux.Screen();
      EXPECT_EQ(tmux.Display("#{alternate_on}"), "1") << state.name;
      EXPECT_EQ(tmux.Screen(), screen) << state.name;
      const std::string running = tmux.ProcessState();
      EXPECT_TRUE(running == "S" || running == "R") << state.name << ": " << running;
    }
    EXPECT_EQ(Snapshot(inst.root()), before) << state.name;
  }
}

// What the waiting program asks of the kernel, read from /proc while it waits: where no
// colour can pulse (TERM=screen sets no palette) it waits for input with no time limit
// and is not woken at all; where the pulse shows (xterm-256color) it wakes four times a
// second. Only the x86-64 poll call is read; elsewhere the test is skipped.
TEST(OrvsetupStopTest, WaitingForAKeyWakesOnlyWhereThePulseShows) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
#if !defined(__x86_64__)
  GTEST_SKIP() << "reads the x86-64 poll call";
#endif
  const struct {
    const char* term;
    const char* timeout;  // poll's third argument as /proc shows it
  } cases[] = {{"screen", "0xffffffff"}, {"xterm-256color", "0xfa"}};
  for (const auto& c : cases) {
    Installation inst;
    fixture::TempDir scratch;
    ShellSession tmux(scratch.path());
    ASSERT_TRUE(tmux.started());
    tmux.StartOrvsetup(inst, c.term);
    ASSERT_TRUE(tmux.WaitFor("Save Current Settings And Exit")) << tmux.Screen();
    tmux.Keys("Right Right");  // the Toggles pull-down
    ASSERT_TRUE(tmux.WaitFor("Should Orvane Post Newuser Welcome Messages?")) << tmux.Screen();
    const std::string proc = "/proc/" + std::to_string(tmux.Pid());
    std::string call;
    for (int i = 0; i < 100 && call.rfind("7 ", 0) != 0; ++i) {
      call = fixture::ReadHostFile(proc + "/syscall");  // between two waits: read again
      if (call.empty()) GTEST_SKIP() << "cannot read " << proc << "/syscall";
    }
    ASSERT_EQ(call.rfind("7 ", 0), 0u) << c.term << ": " << call;
    std::string args[4];
    size_t at = 0;
    for (std::string& arg : args) {
      const size_t end = call.find(' ', at);
      arg = call.substr(at, end - at);
      at = end + 1;
    }
    EXPECT_EQ(args[3], c.timeout) << c.term << ": " << call;
    if (std::string(c.term) == "screen") {
      // Not one wakeup while the pane is read ten times over.
      const auto switches = [&] {
        const std::string status = fixture::ReadHostFile(proc + "/status");
        return status.substr(status.find("voluntary_ctxt_switches"), 40);
      };
      const std::string first = switches();
      for (int i = 0; i < 10; ++i) tmux.Screen();
      EXPECT_EQ(switches(), first);
    }
  }
}

}  // namespace
}  // namespace orv::e2e
