/*
 * Checks the plain session, which turns lines ended on a Screen into UTF-8 text on a file
 * descriptor. The fixture attaches the session to a pipe before anything is written, and the tests
 * compare the collected output with what the screen was told to show. Finish writes a last unended
 * line and stops the session. The pipe tests at the end close the reading side first, to check how
 * failed writes and SIGPIPE are handled.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>

#include "platform/terminal.h"

namespace orv {
namespace {

// A screen with a plain session writing into a pipe.
class PlainSessionTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pipe(fds_), 0);
    // Without this, Output would block for good whenever the session has written nothing new.
    fcntl(fds_[0], F_SETFL, O_NONBLOCK);
    session_ = AttachPlain(&screen_, fds_[1]);
  }
  void TearDown() override {
    // The session goes first, while the descriptor it writes to is still open.
    session_.reset();
    close(fds_[0]);
    close(fds_[1]);
  }
  // What the session has written so far.
  std::string Output() {
    char buffer[8192];
    const ssize_t n = read(fds_[0], buffer, sizeof buffer);
    // An empty pipe gives -1, which leaves the collected text as it was. Earlier output is kept,
    // so repeated calls return the whole text so far.
    if (n > 0) written_.append(buffer, static_cast<size_t>(n));
    return written_;
  }

  Screen screen_;
  int fds_[2] = {-1, -1};
  std::unique_ptr<ConsoleSession> session_;
  std::string written_;
};

TEST_F(PlainSessionTest, IsNotATerminalAndHasNoKeyboard) {
  EXPECT_FALSE(session_->IsTerminal());
  EXPECT_EQ(session_->keyboard(), nullptr);
  session_->Suspend();
  session_->Resume();
}

TEST_F(PlainSessionTest, EndedLinesAreWrittenOnceAsUtf8) {
  screen_.WriteLn("ORVANE v1.00");
  screen_.Window(1, 16, 79, 22);
  screen_.WriteLn(" \xFA Done");
  // This line is overwritten before it is ended, so it must not appear in the output. The high
  // bytes are code page 437 characters: \xFA comes out as U+00B7 and \xF9 as U+2219.
  screen_.Write(" \xFE Checking users...");
  screen_.GotoXY(1, screen_.WhereY());
  screen_.ClrEol();
  screen_.Write(" \xF9 12 users");
  screen_.WriteLn();
  screen_.WriteLn("\xC9\xCD\xBB");
  EXPECT_EQ(Output(), "ORVANE v1.00\n \u00B7 Done\n \u2219 12 users\n\u2554\u2550\u2557\n");
}

TEST_F(PlainSessionTest, AWrappedLineIsWrittenWhole) {
  // The window is 79 columns wide and two rows high, so the long lines both wrap and scroll it. A
  // wrap must not become a line break in the output.
  screen_.Window(1, 16, 79, 17);
  screen_.WriteLn(std::string(79, 'a'));  // fills the row: the wrap adds no empty line
  screen_.WriteLn(std::string(79, 'b') + "cc");
  screen_.Write(std::string(80, 'd'));
  session_->Finish();
  EXPECT_EQ(Output(), std::string(79, 'a') + "\n" + std::string(79, 'b') + "cc\n" +
                          std::string(80, 'd') + "\n");
}

TEST_F(PlainSessionTest, AWrappedLineKeepsTheBlankAtTheEdgeAndEmptyLinesAreLeftOut) {
  screen_.Window(1, 16, 79, 22);
  screen_.WriteLn();
  // The prefix takes 21 columns and the x's 57, so the blank before MSGIDX.BBS falls in column 79,
  // the last. Trimming each row on its own would lose it.
  screen_.WriteLn(" \xFA Creating Archive: " + std::string(57, 'x') + " MSGIDX.BBS");
  screen_.WriteLn("   ");
  screen_.WriteLn();
  screen_.WriteLn("end");
  EXPECT_EQ(Output(), " \u00B7 Creating Archive: " + std::string(57, 'x') + " MSGIDX.BBS\nend\n");
}

TEST_F(PlainSessionTest, AnUnfinishedLineIsWrittenWhenTheSessionFinishes) {
  screen_.WriteLn("one");
  screen_.Write("last words");
  // Without a line end the text is held back until Finish; the second Finish must not write it
  // again.
  EXPECT_EQ(Output(), "one\n");
  session_->Finish();
  session_->Finish();
  screen_.WriteLn("after");  // nothing once finished
  EXPECT_EQ(Output(), "one\nlast words\n");
}

TEST_F(PlainSessionTest, ControlBytesComeOutAsGlyphs) {
  screen_.Write(" \xFA Sysop \x1B[5mX\x07Y");  // BEL rings, ESC is part of the name
  // PutCell stores the byte as a character instead of obeying it, so 0x07 becomes a bullet and
  // 0x0D a note, while 0x00 shows as a blank. The text ends in column 15, hence four blanks before
  // column 20.
  screen_.PutCell(screen_.CursorRow(), 20, 0x07, 0x07);
  screen_.PutCell(screen_.CursorRow(), 21, 0x00, 0x07);
  screen_.PutCell(screen_.CursorRow(), 22, 0x0D, 0x07);
  screen_.WriteLn();
  const std::string out = Output();
  EXPECT_EQ(out, " \u00B7 Sysop \u2190[5mXY    \u2022 \u266A\n");
  // The cast matters because char may be signed, which would make the UTF-8 bytes negative.
  for (char c : out) EXPECT_TRUE(static_cast<uint8_t>(c) >= 0x20 || c == '\n') << int(c);
}

TEST_F(PlainSessionTest, PicturesProduceNoOutput) {
  uint8_t* video = screen_.Video();
  // Each cell is a character byte followed by its colour byte; 1920 cells are 24 rows of 80,
  // written past the screen's text functions.
  for (int i = 0; i < 1920 * 2; i += 2) {
    video[i] = static_cast<uint8_t>(i % 7 == 0 ? 0x1B : 0xDB);
    video[i + 1] = 0x09;
  }
  screen_.Present();
  screen_.Window(1, 1, 80, 25);
  // The same area is filled through Write, without ever ending a line.
  for (int i = 0; i < 1920; ++i) screen_.Write(i % 80 == 0 ? "\xDC" : "\xDF");  // as console text
  screen_.Window(1, 16, 79, 22);
  screen_.ClrScr();
  session_->Finish();
  EXPECT_EQ(Output(), "");
}

TEST(PlainSessionPipeTest, AReaderThatWentAwayDoesNotEndTheProgram) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // With no reader left, a write fails and raises SIGPIPE, whose default action ends the process.
  close(fds[0]);
  Screen screen;
  auto session = AttachPlain(&screen, fds[1]);
  screen.WriteLn("nobody reads this");
  session->Finish();
  close(fds[1]);
  SUCCEED();  // still running: no SIGPIPE
}

// SIGPIPE is held back for the session only: the mask is as it was once the session has
// finished, and a SIGPIPE the caller held back itself stays pending for the caller.
TEST(PlainSessionPipeTest, TheSignalMaskIsTheCallersAgainAfterTheSession) {
  for (const bool held_by_caller : {false, true}) {
    sigset_t pipe_signal, before, after, pending;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    // Sets a known starting state whatever the test runner had, and saves the old mask for the
    // end.
    pthread_sigmask(held_by_caller ? SIG_BLOCK : SIG_UNBLOCK, &pipe_signal, &before);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    close(fds[0]);
    Screen screen;
    auto session = AttachPlain(&screen, fds[1]);
    screen.WriteLn("nobody reads this");
    screen.WriteLn("nor this");
    session->Finish();
    close(fds[1]);
    // With a null new set this only reads the mask.
    pthread_sigmask(SIG_SETMASK, nullptr, &after);
    EXPECT_EQ(sigismember(&after, SIGPIPE), held_by_caller ? 1 : 0);
    sigpending(&pending);
    EXPECT_EQ(sigismember(&pending, SIGPIPE), held_by_caller ? 1 : 0);
    if (held_by_caller) {
      const timespec no_wait{0, 0};
      // Takes the pending signal off without waiting. Restoring a mask that lets SIGPIPE through
      // would otherwise deliver it and end the test.
      sigtimedwait(&pipe_signal, nullptr, &no_wait);
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
  }
}

}  // namespace
}  // namespace orv
