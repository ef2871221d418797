// Names holding terminal control sequences, written to the console, reach neither
// renderer's output as control bytes: the plain renderer into a pipe, the terminal
// renderer on a pseudo-terminal whose every byte is read back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/terminal.h"
#include "tests/platform/pty_run.h"

namespace orv {
namespace {

// A name as a user file could hold it, and how the console line shows it (console
// writing sounds BEL and moves back on BS, as the DOS console does; every other byte is
// its glyph).
struct Payload {
  std::string name;
  std::string shown;  // UTF-8
};

const Payload kPayloads[] = {
    {"\x1B]0;pwned\x07", "\u2190]0;pwned"},  // window title
    {"\x1B[2Jwiped", "\u2190[2Jwiped"},      // clear screen
    {"\x9B"
     "6nasked",
     "\u00A26nasked"},                             // C1 CSI: a status report
    {"\x1BP+q\x1B\\dcs", "\u2190P+q\u2190\\dcs"},  // device control string
    {"del\x7F\x0E\x0F\x1F\x01", "del\u2302\u266B\u263C\u25BC\u263A"},
};

std::string Line(const std::string& name) { return " \xFE Checking " + name + "'s account ..."; }

// Every byte 0..255 as a cell: four rows of 64, each row as the renderers must show it.
void PutAllBytes(Screen& screen, int first_row) {
  for (int b = 0; b < 256; ++b) {
    screen.PutCell(first_row + b / 64, 1 + b % 64, static_cast<uint8_t>(b), 0x07);
  }
}

std::string AllBytesRow(int row) {  // row 0..3, UTF-8
  std::string cells;
  for (int b = row * 64; b < row * 64 + 64; ++b) cells.push_back(static_cast<char>(b));
  return Cp437ToUtf8(cells);
}

TEST(TerminalSafetyTest, PlainRendererWritesNoControlByte) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  fcntl(fds[0], F_SETFL, O_NONBLOCK);
  Screen screen;
  auto session = AttachPlain(&screen, fds[1]);
  for (const Payload& p : kPayloads) screen.WriteLn(Line(p.name));
  // Every byte but the four the console acts on, as console text.
  std::string all;
  for (int b = 1; b < 256; ++b) {
    if (b != '\r' && b != '\n' && b != 0x07 && b != 0x08) all.push_back(static_cast<char>(b));
  }
  screen.Window(1, 1, 80, 25);
  screen.WriteLn(all);
  session->Finish();
  std::string out(65536, '\0');
  const ssize_t n = read(fds[0], out.data(), out.size());
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  close(fds[0]);
  close(fds[1]);

  for (const Payload& p : kPayloads) {
    EXPECT_NE(out.find(" \u25A0 Checking " + p.shown + "'s account ...\n"), std::string::npos)
        << p.shown << "\n"
        << out;
  }
  EXPECT_NE(out.find(Cp437ToUtf8(all.substr(0, 80))), std::string::npos);
  for (char c : out) EXPECT_TRUE(static_cast<uint8_t>(c) >= 0x20 || c == '\n') << int(c);
  EXPECT_EQ(out.find('\x7F'), std::string::npos);
  EXPECT_EQ(ptytest::C1OrBadUtf8(out), "");
}

TEST(TerminalSafetyTest, TerminalRendererSendsOnlyItsOwnSequences) {
  if (!ptytest::HaveTerminalType()) GTEST_SKIP() << "no terminfo entry for xterm-256color";
  const ptytest::PtyResult r = ptytest::RunOnPty(
      [] {
        Screen screen;
        auto session = AttachConsole(&screen);
        if (!session->IsTerminal()) _exit(3);
        screen.Window(1, 2, 80, 19);
        for (const Payload& p : kPayloads) screen.WriteLn(Line(p.name));
        PutAllBytes(screen, 20);
        screen.Present();
        session->Finish();
        _exit(0);
      },
      {});
  ASSERT_EQ(r.exit_code, 0) << "no terminal session on the pseudo-terminal";
  const std::string& raw = r.bytes;
  // Were a payload sent as it stands, these would be in the stream.
  for (const char* leak : {"\x1B]0;", "\x1B[2Jwiped", "\x1BP+q", "\xC2\x9B",
                           "\x9B"
                           "6n"}) {
    EXPECT_EQ(raw.find(leak), std::string::npos) << testing::PrintToString(std::string(leak));
  }
  EXPECT_EQ(raw.find('\x7F'), std::string::npos);
  EXPECT_EQ(ptytest::C1OrBadUtf8(raw), "");
  const std::string text = ptytest::WithoutAttributeChanges(raw);
  for (const Payload& p : kPayloads) {
    EXPECT_NE(text.find("Checking " + p.shown + "'s account"), std::string::npos)
        << p.shown << "\n"
        << testing::PrintToString(text);
  }
  for (int row = 0; row < 4; ++row) {
    // Blank cells already shown may be skipped over: compare from the first glyph on.
    const std::string want = AllBytesRow(row).substr(row == 0 ? 1 : 0);
    EXPECT_NE(text.find(want), std::string::npos) << row << "\n" << testing::PrintToString(text);
  }
}

}  // namespace
}  // namespace orv
