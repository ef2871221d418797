// A smoke test of the terminal renderer on a real terminal: the test program runs
// itself inside a detached tmux pane, draws, reads keys and reports them in a file.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/terminal.h"

namespace orv {
namespace {

// Its presence makes the test body act as the child in the pane; its value is the path of the
// report file.
constexpr char kChildVariable[] = "ORV_TERMINAL_CHILD";

// In the tmux pane: show a line of glyphs and colours, echo the keys until 'q'.
void RunChild(const std::string& report) {
  Screen screen;
  std::string why_not;
  // Opened before attaching so that a refusal can be reported too. The file may therefore exist
  // while still empty, which is why the parent waits for a newline and not for the file.
  std::ofstream out(report);
  auto session = AttachTerminal(&screen, &why_not);
  if (!session) {
    out << "none: " << why_not << "\n";
    return;
  }
  screen.TextBackground(1);
  screen.TextColor(15);
  screen.ClrScr();
  // These are code page 437 bytes. 0x1B is drawn as a left arrow, but 0x07 sounds a tone and takes
  // no cell, so the parent expects the arrow followed directly by the space.
  screen.WriteLn("READY \xC9\xCD\xBB \x1B\x07 \xFA\xF9\xFE");
  screen.SetCursorShape(0x20, 0);
  std::string keys;
  // The test comes after the key is recorded, so the closing q (113) is part of the report.
  for (uint8_t k = 0; k != 'q';) {
    k = session->keyboard()->ReadKey();
    keys += std::to_string(k) + " ";
  }
  session->Finish();
  out << keys << "\n";
}

std::string Shell(const std::string& command) {
  std::string output;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) output.append(buffer, n);
    pclose(p);
  }
  return output;
}

// Polls `done` until it holds or a few seconds pass: the pane runs on its own.
template <typename Done>
bool WaitFor(Done done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// A file that does not exist yet reads as empty text, so this can be polled before the child has
// started.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class TerminalSessionTest : public testing::TestWithParam<int> {};

TEST_P(TerminalSessionTest, InTmux) {
  if (const char* report = std::getenv(kChildVariable)) {
    RunChild(report);
    return;
  }
  if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "no tmux";
  const int width = GetParam();
  const auto dir = std::filesystem::temp_directory_path() /
                   ("orv-term-" + std::to_string(getpid()) + "-" + std::to_string(width));
  std::filesystem::create_directories(dir);
  const std::string report = (dir / "keys.txt").string();
  // A socket of its own and an empty configuration keep this server apart from any the user runs,
  // so kill-server at the end stops only this one.
  const std::string tmux = "tmux -S " + (dir / "socket").string() + " -f /dev/null ";
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  // For a parameterized test the name includes the index, such as InTmux/0, so the child runs just
  // the instance that started it.
  const std::string filter = testing::UnitTest::GetInstance()->current_test_info()->name();
  Shell(tmux + "new-session -d -x " + std::to_string(width) + " -y 25 'env TERM=tmux-256color " +
        kChildVariable + "=" + report + " " + self + " --gtest_filter=*." + filter + "; sleep 5'");
  if (width < 80) {
    EXPECT_TRUE(WaitFor([&] { return ReadFile(report).find('\n') != std::string::npos; }));
    EXPECT_NE(ReadFile(report).find("none: needs a terminal of at least 80 x 25"),
              std::string::npos)
        << ReadFile(report);
  } else {
    const auto screen = [&] { return Shell(tmux + "capture-pane -p"); };
    ASSERT_TRUE(WaitFor([&] { return screen().find("READY") != std::string::npos; }));
    EXPECT_NE(screen().find("READY \u2554\u2550\u2557 \u2190 \u00B7\u2219\u25A0"),
              std::string::npos)
        << screen();
    // Colour 15 is bright white, SGR 97. Background 1 is blue, which ANSI numbers 4, hence 44.
    EXPECT_NE(Shell(tmux + "capture-pane -p -e").find("\x1B[97m\x1B[44mREADY"), std::string::npos);
    Shell(tmux + "send-keys Up F1 End BSpace Enter");
    Shell(tmux + "send-keys -l '\u00E9\u2591a'");
    // A terminal program can take ESC and a byte right behind it as one key, yet the report must
    // show 27 and 113 separately.
    Shell(tmux + "send-keys Escape");
    Shell(tmux + "send-keys q");
    EXPECT_TRUE(WaitFor([&] { return ReadFile(report).find('\n') != std::string::npos; }));
    // Up, F1 and End each give 0 and then a scan code: 72, 59, 79. Backspace is 8 and Enter 13;
    // the literal characters arrive as their code page 437 values 130 and 176, then 97 for a.
    EXPECT_EQ(ReadFile(report), "0 72 0 59 0 79 8 13 130 176 97 27 113 \n");
  }
  Shell(tmux + "kill-server 2>/dev/null");
  std::filesystem::remove_all(dir);
}

// 80 columns is the narrowest width accepted; 60 takes the refusal branch.
INSTANTIATE_TEST_SUITE_P(Sizes, TerminalSessionTest, testing::Values(80, 60));

}  // namespace
}  // namespace orv
