// The plain renderer: console lines as UTF-8 text on a file descriptor, for runs from
// cron, a pipe or the journal. A line is written when it is ended, as it reads at that
// moment, so a line overwritten before its end ("Checking ..." then "Done") appears once;
// the line still open when the session finishes is written then. A line that wrapped at
// the window's edge is one output line; empty lines are left out. Direct video writes
// (pictures) are never line-ended and so never appear.
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/terminal.h"

namespace orv {

namespace {

class PlainSession : public ConsoleSession, public ScreenObserver {
 public:
  // A reader that went away (a closed pipe) loses the record, not the run: SIGPIPE is
  // held back from the start of the session to its finish, so that a line costs one
  // write and no signal-mask calls.
  PlainSession(Screen* screen, int fd) : screen_(screen), fd_(fd) {
    sigemptyset(&pipe_signal_);
    sigaddset(&pipe_signal_, SIGPIPE);
    sigset_t old_mask;
    pthread_sigmask(SIG_BLOCK, &pipe_signal_, &old_mask);
    pipe_held_before_ = sigismember(&old_mask, SIGPIPE) == 1;
    screen_->AddObserver(this);
  }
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
    if (!pipe_held_before_) pthread_sigmask(SIG_UNBLOCK, &pipe_signal_, nullptr);
  }

  void LineEnded(const Screen& screen, int row) override { WriteLine(screen, row); }
  bool WantsChanges() const override { return false; }

 private:
  // The text of the line being ended, as one output line: every row it was written on
  // (it may have wrapped at the window's edge) joined, or just the row when nothing was
  // written on it. A line that holds nothing is left out: in a journal or a mail every
  // output line stands alone, and an empty one says nothing.
  void WriteLine(const Screen& screen, int row) {
    const int first = screen.UnfinishedRow() == 0 ? row : screen.LineStartRow();
    const int last = screen.UnfinishedRow() == 0 ? row : screen.UnfinishedRow();
    const uint8_t* video = screen.Video();
    cells_.clear();
    for (int r = first; r <= last; ++r) {
      for (int col = screen.WindMinX(); col <= screen.WindMaxX(); ++col) {
        cells_.push_back(static_cast<char>(video[Screen::Offset(r, col)]));
      }
    }
    size_t end = cells_.size();
    while (end > 0 && (cells_[end - 1] == ' ' || cells_[end - 1] == '\0')) --end;
    if (end == 0) return;
    // Each byte as its glyph: no control byte reaches the output.
    std::string text = Cp437ToUtf8(std::string_view(cells_).substr(0, end));
    text.push_back('\n');
    WriteAll(text);
  }

  // A write that meets a closed pipe raises SIGPIPE, which is held back: it is taken
  // back, unless it was held back before the session, when it stays as it would have.
  void WriteAll(const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
      const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    if (done < text.size() && errno == EPIPE && !pipe_held_before_) {
      const timespec no_wait{0, 0};
      sigtimedwait(&pipe_signal_, nullptr, &no_wait);
    }
  }

  Screen* screen_;
  int fd_;
  std::string cells_;  // the line being written, kept for its capacity
  sigset_t pipe_signal_;
  bool pipe_held_before_ = false;
  bool finished_ = false;
};

}  // namespace

bool OutputAndErrorAreOneFile() {
  struct stat out, err;
  return fstat(STDOUT_FILENO, &out) == 0 && fstat(STDERR_FILENO, &err) == 0 &&
         out.st_dev == err.st_dev && out.st_ino == err.st_ino;
}

std::unique_ptr<ConsoleSession> AttachPlain(Screen* screen, int fd) {
  return std::make_unique<PlainSession>(screen, fd);
}

}  // namespace orv
