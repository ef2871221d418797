// The plain renderer: console lines as UTF-8 text on a file descriptor, for runs from
// cron or a pipe. A line is written when it is ended, as it reads at that moment, so a
// line overwritten before its end ("Checking ..." then "Done") appears once; the line
// still open when the session finishes is written then. Direct video writes (pictures)
// are never line-ended and so never appear.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/terminal.h"

namespace orv {

namespace {

class PlainSession : public ConsoleSession, public ScreenObserver {
 public:
  PlainSession(Screen* screen, int fd) : screen_(screen), fd_(fd) { screen_->AddObserver(this); }
  ~PlainSession() override { Finish(); }

  bool IsTerminal() const override { return false; }
  Keyboard* keyboard() override { return nullptr; }
  void Suspend() override {}
  void Resume() override {}

  void Finish() override {
    if (finished_) return;
    finished_ = true;
    if (screen_->UnfinishedRow() != 0) WriteLine(*screen_, screen_->UnfinishedRow());
    screen_->RemoveObserver(this);
  }

  void LineEnded(const Screen& screen, int row) override { WriteLine(screen, row); }

 private:
  // The text of the line being ended: every row it was written on (it may have wrapped
  // at the window's edge), or just the row when nothing was written on it.
  void WriteLine(const Screen& screen, int row) {
    if (screen.UnfinishedRow() == 0) {
      WriteRow(screen, row);
      return;
    }
    for (int r = screen.LineStartRow(); r <= screen.UnfinishedRow(); ++r) WriteRow(screen, r);
  }

  // The row's cells inside the window's columns, trailing blanks dropped, each byte as
  // its glyph: no control byte reaches the output.
  void WriteRow(const Screen& screen, int row) {
    std::string cells;
    for (int col = screen.WindMinX(); col <= screen.WindMaxX(); ++col) {
      cells.push_back(static_cast<char>(screen.CharAt(row, col)));
    }
    const size_t end = cells.find_last_not_of(std::string_view(" \0", 2));
    cells.erase(end == std::string::npos ? 0 : end + 1);
    WriteAll(Cp437ToUtf8(cells) + "\n");
  }

  // A reader that went away (a closed pipe) loses the record, not the run: SIGPIPE is
  // held back during the write and a pending one is taken back.
  void WriteAll(const std::string& text) {
    sigset_t pipe_signal, old_mask;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, &old_mask);
    size_t done = 0;
    while (done < text.size()) {
      const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    if (done < text.size() && errno == EPIPE && !sigismember(&old_mask, SIGPIPE)) {
      const timespec no_wait{0, 0};
      sigtimedwait(&pipe_signal, nullptr, &no_wait);
    }
    pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
  }

  Screen* screen_;
  int fd_;
  bool finished_ = false;
};

}  // namespace

std::unique_ptr<ConsoleSession> AttachPlain(Screen* screen, int fd) {
  return std::make_unique<PlainSession>(screen, fd);
}

}  // namespace orv
