// The real orvsetup inside a detached tmux session of 80 x 25: keys go in through
// send-keys, the screen comes back through capture-pane, the files are checked on disk.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "common/user_record.h"
#include "tests/e2e/e2e_support.h"
#include "tools/fixture/installation.h"
#include "tools/fixture/temp_dir.h"

namespace orv::e2e {
namespace {

std::string Capture(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

class TmuxSession {
 public:
  // Starts orvsetup in `cwd`; its exit code goes to <cwd>/../orvsetup.rc.
  TmuxSession(const std::string& cwd, const std::string& drives)
      : socket_("orvsetup-e2e-" + std::to_string(getpid())), rc_file_(cwd + "/../orvsetup.rc") {
    std::remove(rc_file_.c_str());
    const std::string inner = "cd '" + cwd + "' && ORVN_DRIVES='" + drives + "' ORVN_PAUSE=0 '" +
                              std::string(ORV_BUILD_DIR) + "/orvsetup'; echo $? > '" + rc_file_ +
                              "'";
    started_ = Tmux("new-session -d -x 80 -y 25 -s orv \"" + inner + "\"") == 0;
  }
  ~TmuxSession() { Tmux("kill-server"); }

  bool started() const { return started_; }
  int Tmux(const std::string& args) const {
    return std::system(("tmux -L " + socket_ + " " + args + " >/dev/null 2>&1").c_str());
  }
  void Keys(const std::string& keys) const { Tmux("send-keys -t orv " + keys); }
  void Literal(const std::string& text) const { Tmux("send-keys -t orv -l '" + text + "'"); }
  std::string Screen() const {
    return Capture("tmux -L " + socket_ + " capture-pane -p -t orv 2>/dev/null");
  }
  // Polls the pane until it shows the text; false after the bounded wait.
  bool WaitFor(const std::string& text) const {
    for (int i = 0; i < 200; ++i) {
      if (Screen().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
  }
  // Polls for the program's exit code; -1 after the bounded wait.
  int WaitForExit() const {
    for (int i = 0; i < 200; ++i) {
      std::string rc = fixture::ReadHostFile(rc_file_);
      if (!rc.empty()) return std::atoi(rc.c_str());
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return -1;
  }

 private:
  std::string socket_;
  std::string rc_file_;
  bool started_ = false;
};

bool HaveTmux() { return std::system("tmux -V >/dev/null 2>&1") == 0; }

TEST(OrvsetupTmuxTest, CreatesTheConfigurationAndSavesATypedBbsName) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  fixture::TempDir dir;
  const std::string home = dir.path() + "/c/BBS";
  fixture::MakeHostDirs(home);
  TmuxSession tmux(home, "C=" + dir.path() + "/c");
  ASSERT_TRUE(tmux.started());
  ASSERT_TRUE(tmux.WaitFor("Save Current Settings And Exit")) << tmux.Screen();
  EXPECT_EQ(fixture::ReadHostFile(home + "/ORVANE.CFG").size(), 1222u);
  tmux.Keys("Right Right Right");
  ASSERT_TRUE(tmux.WaitFor("The Name Of This BBS")) << tmux.Screen();
  tmux.Keys("Enter");
  ASSERT_TRUE(tmux.WaitFor(" BBS Name ")) << tmux.Screen();
  tmux.Keys("C-y");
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
  EXPECT_EQ(cfg.substr(142, 14), "\x0DThe Byte Barn");
  EXPECT_EQ(cfg.substr(579, 8),
            "\x07"
            "C:\\BBS\\");
}

// The rule typed into the editor is the one the next maintenance run applies.
TEST(OrvsetupTmuxTest, AnUploadRuleEditedInTheEditorIsAppliedByOrvane) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  Installation inst;
  inst.QuietConfig();
  ConfigRecord config = inst.Config();
  config.SetUploadUpgrades(1);
  inst.SetConfig(config);
  fixture::WriteUsers(inst.Host("RA/MSGBASE/USERS.BBS"),
                      {{.name = "John Smith", .level = 10, .uploads_k = 250},
                       {.name = "Mary Jones", .level = 10, .uploads_k = 20}});
  inst.Remove("BBS/ORVANE.U-L");
  TmuxSession tmux(inst.Host("BBS"), "C=" + inst.root() + "/c");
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
  const std::string table = inst.Read("BBS/ORVANE.U-L");
  ASSERT_EQ(table.size(), 96u);
  EXPECT_EQ(table.substr(0, 6), std::string("\x64\x00\x0A\x00\x2A\x00", 6));
  EXPECT_EQ(table.substr(6), std::string(90, '\0'));
  tmux.Keys("Escape");
  ASSERT_TRUE(tmux.WaitFor("Access Upgrade Configuration (Uploads in Kbytes)")) << tmux.Screen();
  tmux.Keys("Escape");
  ASSERT_TRUE(tmux.WaitFor("Save Changes? (Y/n)")) << tmux.Screen();
  tmux.Keys("n");
  ASSERT_EQ(tmux.WaitForExit(), 0) << tmux.Screen();

  ProgramResult run = inst.Orvane({}, {"ORVN=C:\\BBS"});
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  const std::string users = inst.Read("RA/MSGBASE/USERS.BBS");
  ASSERT_EQ(users.size(), 2 * UserRecord::kSize);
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

}  // namespace
}  // namespace orv::e2e
