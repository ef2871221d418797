// The terminal renderer: shows the screen model on the process's terminal through
// ncursesw and reads keys from standard input in raw mode. It remembers the last frame
// it sent and sends only the cells that changed; colours are allocated as pairs on
// demand; palette entries that differ from the VGA defaults are set on the terminal
// where it allows it. The terminal is restored exactly once: by Finish, at exit, or after
// a terminating signal. A signal handler may not call curses, so the handler only notes
// the signal and wakes a key wait; the terminal is restored and the signal taken again
// at the next key wait or redraw. A stop (Ctrl-Z) is taken the same way: the terminal
// is handed back, the process stops, and on continuing the screen is drawn anew. Only a
// crash, which cannot wait for the main flow, restores the terminal from its handler,
// with the modes and bytes made ready at the start.
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "platform/terminal.h"

#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>

namespace orv {

namespace {

constexpr int kEscapeTimeMs = 40;
// DOS colour n is curses colour kCursesColour[n & 7] (+ 8 when bright).
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

class TerminalSession;
std::atomic<TerminalSession*> g_active{nullptr};
volatile sig_atomic_t g_resized = 0;
// The terminating signal noted while the terminal was in the session's mode (0: none).
volatile sig_atomic_t g_pending_signal = 0;
// A stop asked for (SIGTSTP) while the terminal was in the session's mode.
volatile sig_atomic_t g_stop_pending = 0;
// The process was continued: whatever ran meanwhile may have changed the terminal.
volatile sig_atomic_t g_continued = 0;
// Whether the terminal is in the session's mode, so that a signal must wait for its
// restoring; otherwise the handler ends the program at once.
volatile sig_atomic_t g_curses_mode = 0;
// Written by the handlers, watched by the key wait, so a signal that comes just before
// the wait still ends it, and a resize is drawn without waiting for a key.
int g_wake[2] = {-1, -1};

// Restores the terminal and ends the program by the noted signal, if there is one; takes
// a noted stop.
void TakePendingSignal();
void StopProcess();

// What a crash handler restores without curses: the terminal's modes from before the
// session, and the bytes that undo what the session set (its colours, attributes, the
// hidden cursor, the alternate screen).
termios g_saved_modes{};
bool g_have_saved_modes = false;
std::array<char, 2048> g_restore_bytes{};
size_t g_restore_length = 0;

bool TerminalSize(int* rows, int* cols) {
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0) return false;
  *rows = ws.ws_row;
  *cols = ws.ws_col;
  return true;
}

// Wide-character output needs a UTF-8 character type; take the user's, else C.UTF-8.
void UseUtf8Locale() {
  if (setlocale(LC_CTYPE, "") != nullptr && std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) {
    return;
  }
  setlocale(LC_CTYPE, "C.UTF-8");
}

class TerminalSession : public ConsoleSession, public ScreenObserver, public Keyboard {
 public:
  explicit TerminalSession(Screen* screen) : screen_(screen) {}
  ~TerminalSession() override { Finish(); }

  // Starts curses on the terminal; false (and nothing changed) when it cannot.
  bool Start(std::string* why_not);

  bool IsTerminal() const override { return true; }
  Keyboard* keyboard() override { return this; }
  void Suspend() override;
  void Resume() override;
  void Finish() override;

  void Changed(const Screen& screen) override { Render(); }
  void Tones(const Screen& screen) override {
    if (!suspended_) beep();
  }

  bool ShowsPalette(const Screen& screen) const override { return can_palette_ && !suspended_; }

  bool KeyPressed() override;
  bool WaitForKey(int timeout_ms) override;
  uint8_t ReadKey() override;
  bool InputClosed() const override { return input_closed_ && keys_.empty(); }

  // Ends curses; called once, from Finish or the exit hook.
  void EndTerminal();
  // A noted stop: hands the terminal back, stops the process, and takes the terminal
  // again when it is continued.
  void StopHere();

 private:
  void SetUpColours();
  void PrepareCrashRestore();
  // Leaves the session's mode (the terminal's colours back, cursor shown) and enters it
  // again with everything drawn anew.
  void LeaveMode();
  void EnterMode();
  short PairFor(int fg, int bg);
  cchar_t CellFor(uint8_t ch, uint8_t attr);
  void Render();
  void ApplyPalette();
  void ShowCursor();
  void HandleResize();
  // Reads what standard input has within `timeout_ms` (-1: wait) into the key queue;
  // false at end of input, which is kept in input_closed_.
  bool ReadInput(int timeout_ms);

  Screen* screen_;
  SCREEN* term_ = nullptr;
  bool suspended_ = false;
  bool ended_ = false;
  int colours_ = 0;  // 16, 8 or 0 (no colour)
  bool can_palette_ = false;
  std::vector<short> pairs_;  // by fg * 16 + bg; 0 = not allocated yet
  short next_pair_ = 1;
  std::array<uint8_t, Screen::kVideoSize> last_{};
  bool last_valid_ = false;
  bool last_blink_ = true;
  std::array<Rgb, 16> shown_colour_{};    // what each of the 16 colours is set to
  std::array<short, 48> original_rgb_{};  // the terminal's colours before we changed any
  int cursor_visibility_ = -1;
  KeyDecoder decoder_;
  std::deque<uint8_t> keys_;
  bool input_closed_ = false;
};

bool TerminalSession::Start(std::string* why_not) {
  UseUtf8Locale();
  g_have_saved_modes = tcgetattr(STDIN_FILENO, &g_saved_modes) == 0;
  term_ = newterm(nullptr, stdout, stdin);
  if (term_ == nullptr) {
    *why_not = "the terminal type is not known (check TERM)";
    return false;
  }
  set_term(term_);
  // A terminal that cannot place the cursor (TERM=dumb) would draw the screen as one
  // long line: refused like a small one, before anything is drawn.
  const char* cup = tigetstr(const_cast<char*>("cup"));
  if (cup == nullptr || cup == reinterpret_cast<const char*>(-1)) {
    std::string type = getenv("TERM") != nullptr ? getenv("TERM") : "";
    for (char& c : type) {
      if (c < 0x20 || c > 0x7E) c = '?';
    }
    *why_not = "needs a terminal that can address the cursor; TERM=" + type + " cannot";
    endwin();
    delscreen(term_);
    term_ = nullptr;
    return false;
  }
  cbreak();
  noecho();
  nonl();
  keypad(stdscr, FALSE);
  intrflush(stdscr, FALSE);
  leaveok(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  SetUpColours();
  PrepareCrashRestore();
  for (int n = 0; n < 16; ++n) shown_colour_[n] = Screen::DefaultColour(n);
  Render();
  return true;
}

void TerminalSession::PrepareCrashRestore() {
  std::string bytes;
  const auto cap = [](const char* name) -> std::string {
    const char* s = tigetstr(const_cast<char*>(name));
    return s == nullptr || s == reinterpret_cast<const char*>(-1) ? std::string() : s;
  };
  const std::string initc = cap("initc");
  for (int n = 0; n < 16 && can_palette_ && !initc.empty(); ++n) {
    const short* rgb = &original_rgb_[n * 3];
    const char* set = tiparm(initc.c_str(), n, rgb[0], rgb[1], rgb[2]);
    if (set != nullptr) bytes += set;
  }
  bytes += cap("sgr0") + cap("cnorm") + cap("rmcup");
  g_restore_length = std::min(bytes.size(), g_restore_bytes.size());
  std::memcpy(g_restore_bytes.data(), bytes.data(), g_restore_length);
}

void TerminalSession::SetUpColours() {
  if (!has_colors() || start_color() == ERR || COLORS < 8) return;
  colours_ = COLORS >= 16 ? 16 : 8;
  pairs_.assign(256, 0);
  can_palette_ = colours_ == 16 && can_change_color();
  if (!can_palette_) return;
  for (int n = 0; n < 16; ++n) {
    color_content(static_cast<short>(n), &original_rgb_[n * 3], &original_rgb_[n * 3 + 1],
                  &original_rgb_[n * 3 + 2]);
  }
}

short TerminalSession::PairFor(int fg, int bg) {
  short& pair = pairs_[fg * 16 + bg];
  if (pair == 0 && next_pair_ < COLOR_PAIRS) {
    const auto curses_colour = [this](int c) {
      return static_cast<short>(kCursesColour[c & 7] + (colours_ == 16 && c > 7 ? 8 : 0));
    };
    init_pair(next_pair_, curses_colour(fg), curses_colour(bg));
    pair = next_pair_++;
  }
  return pair;
}

cchar_t TerminalSession::CellFor(uint8_t ch, uint8_t attr) {
  int fg = attr & 15;
  int bg = (attr >> 4) & 7;
  attr_t look = A_NORMAL;
  if (attr & 0x80) {
    if (screen_->Blink()) {
      look |= A_BLINK;
    } else {
      bg += 8;
    }
  }
  short pair = 0;
  if (colours_ == 0) {
    if (bg != 0) look |= A_REVERSE;
    if (fg > 7) look |= A_BOLD;
  } else {
    if (colours_ == 8 && fg > 7) look |= A_BOLD;
    pair = PairFor(colours_ == 16 ? fg : fg & 7, colours_ == 16 ? bg : bg & 7);
  }
  wchar_t text[2] = {static_cast<wchar_t>(Cp437ToUnicode(ch)), L'\0'};
  cchar_t cell{};
  setcchar(&cell, text, look, pair, nullptr);
  return cell;
}

void TerminalSession::Render() {
  TakePendingSignal();
  if (suspended_ || ended_) return;
  if (g_continued) {
    g_continued = 0;
    EnterMode();  // draws
    return;
  }
  if (g_resized) HandleResize();
  const uint8_t* video = screen_->Video();
  const bool blink_changed = screen_->Blink() != last_blink_;
  for (int row = 1; row <= Screen::kRows && row <= LINES; ++row) {
    for (int col = 1; col <= Screen::kColumns && col <= COLS; ++col) {
      const int at = Screen::Offset(row, col);
      const bool same = last_valid_ && video[at] == last_[at] && video[at + 1] == last_[at + 1];
      if (same && !(blink_changed && (video[at + 1] & 0x80))) continue;
      cchar_t cell = CellFor(video[at], video[at + 1]);
      mvwadd_wch(stdscr, row - 1, col - 1, &cell);  // the bottom-right cell reports ERR
      last_[at] = video[at];
      last_[at + 1] = video[at + 1];
    }
  }
  last_valid_ = true;
  last_blink_ = screen_->Blink();
  ApplyPalette();
  ShowCursor();
  wrefresh(stdscr);
}

void TerminalSession::ApplyPalette() {
  if (!can_palette_) return;
  for (int n = 0; n < 16; ++n) {
    const Rgb want = screen_->Palette(Screen::DacIndex(n));
    if (want == shown_colour_[n]) continue;
    shown_colour_[n] = want;
    const short curses_colour = static_cast<short>(kCursesColour[n & 7] + (n > 7 ? 8 : 0));
    if (want == Screen::DefaultColour(n)) {
      const short* rgb = &original_rgb_[curses_colour * 3];
      init_color(curses_colour, rgb[0], rgb[1], rgb[2]);
    } else {
      const auto scale = [](uint8_t c) { return static_cast<short>((c & 63) * 1000 / 63); };
      init_color(curses_colour, scale(want.r), scale(want.g), scale(want.b));
    }
  }
}

void TerminalSession::ShowCursor() {
  int visibility = 1;
  if (screen_->CursorHidden()) {
    visibility = 0;
  } else if (screen_->CursorEnd() - screen_->CursorStart() >= 3) {
    visibility = 2;  // a tall (block) cursor
  }
  if (visibility != cursor_visibility_) {
    curs_set(visibility);
    cursor_visibility_ = visibility;
  }
  wmove(stdscr, screen_->CursorRow() - 1, screen_->CursorCol() - 1);
}

void TerminalSession::HandleResize() {
  g_resized = 0;
  int rows = 0, cols = 0;
  if (TerminalSize(&rows, &cols)) resize_term(rows, cols);
  wclear(stdscr);
  last_valid_ = false;
}

void TerminalSession::LeaveMode() {
  // Leave the terminal's own colours as they were.
  for (int n = 0; n < 16 && can_palette_; ++n) {
    if (shown_colour_[n] == Screen::DefaultColour(n)) continue;
    const short curses_colour = static_cast<short>(kCursesColour[n & 7] + (n > 7 ? 8 : 0));
    const short* rgb = &original_rgb_[curses_colour * 3];
    init_color(curses_colour, rgb[0], rgb[1], rgb[2]);
    shown_colour_[n] = Screen::DefaultColour(n);
  }
  curs_set(1);
  def_prog_mode();
  endwin();
}

void TerminalSession::EnterMode() {
  reset_prog_mode();
  clearok(curscr, TRUE);
  last_valid_ = false;
  cursor_visibility_ = -1;
  // Whatever ran meanwhile may have reset the terminal's colours or its size.
  for (int n = 0; n < 16; ++n) shown_colour_[n] = Screen::DefaultColour(n);
  g_resized = 1;
  Render();
}

void TerminalSession::Suspend() {
  if (suspended_ || ended_) return;
  LeaveMode();
  suspended_ = true;
  g_curses_mode = 0;
  TakePendingSignal();
}

void TerminalSession::Resume() {
  if (!suspended_ || ended_) return;
  TakePendingSignal();
  g_curses_mode = 1;
  suspended_ = false;
  EnterMode();
}

void TerminalSession::EndTerminal() {
  if (ended_) return;
  ended_ = true;
  if (!suspended_) LeaveMode();
  g_curses_mode = 0;
}

void TerminalSession::Finish() {
  TerminalSession* self = this;
  if (g_active.compare_exchange_strong(self, nullptr)) EndTerminal();
  ended_ = true;
  if (term_ != nullptr) {
    screen_->RemoveObserver(this);
    delscreen(term_);
    term_ = nullptr;
  }
  TakePendingSignal();
}

bool TerminalSession::ReadInput(int timeout_ms) {
  if (input_closed_) return false;
  pollfd pfds[2] = {{STDIN_FILENO, POLLIN, 0}, {g_wake[0], POLLIN, 0}};
  const int ready = poll(pfds, 2, timeout_ms);
  TakePendingSignal();
  if (pfds[1].revents & POLLIN) {
    char drained[64];
    while (read(g_wake[0], drained, sizeof drained) > 0) {
    }
  }
  // A resize is drawn at once, not at the next key, whatever state the program waits in.
  if (g_resized) Render();
  if (ready <= 0 || !(pfds[0].revents & (POLLIN | POLLHUP | POLLERR))) return true;
  char bytes[256];
  const ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  if (n <= 0) {
    input_closed_ = true;
    return false;
  }
  std::vector<uint8_t> codes;
  decoder_.Feed(std::string_view(bytes, static_cast<size_t>(n)), &codes);
  keys_.insert(keys_.end(), codes.begin(), codes.end());
  return true;
}

bool TerminalSession::KeyPressed() {
  Render();
  if (keys_.empty()) ReadInput(0);
  if (InputClosed()) return true;
  if (keys_.empty() && decoder_.Pending()) {
    ReadInput(kEscapeTimeMs);
    if (keys_.empty() && decoder_.Pending()) {
      std::vector<uint8_t> codes;
      decoder_.Timeout(&codes);
      keys_.insert(keys_.end(), codes.begin(), codes.end());
    }
  }
  return !keys_.empty();
}

uint8_t TerminalSession::ReadKey() {
  Render();
  while (keys_.empty()) {
    if (!ReadInput(decoder_.Pending() ? kEscapeTimeMs : -1)) return key::kEsc;  // InputClosed
    if (keys_.empty() && decoder_.Pending()) {
      // Nothing arrived within the escape time (or a partial sequence stalled).
      if (!ReadInput(kEscapeTimeMs) || (keys_.empty() && decoder_.Pending())) {
        std::vector<uint8_t> codes;
        decoder_.Timeout(&codes);
        keys_.insert(keys_.end(), codes.begin(), codes.end());
      }
    }
  }
  const uint8_t code = keys_.front();
  keys_.pop_front();
  return code;
}

bool TerminalSession::WaitForKey(int timeout_ms) {
  if (KeyPressed()) return true;
  ReadInput(timeout_ms);
  return KeyPressed();
}

void TerminalSession::StopHere() {
  if (suspended_ || ended_) return StopProcess();
  LeaveMode();
  g_curses_mode = 0;
  StopProcess();
  g_curses_mode = 1;
  g_continued = 0;
  EnterMode();
}

void RestoreAtExit() { RestoreTerminalNow(); }

void Wake() {
  const int saved = errno;
  if (g_wake[1] >= 0) (void)!write(g_wake[1], "", 1);
  errno = saved;
}

void NoteSignal(int sig) {
  if (!g_curses_mode) {
    signal(sig, SIG_DFL);
    raise(sig);
    return;
  }
  g_pending_signal = sig;
  Wake();
}

void NoteStop(int) {
  if (!g_curses_mode) return StopProcess();
  g_stop_pending = 1;
  Wake();
}

void NoteContinue(int) {
  g_continued = 1;
  Wake();
}

// Stops the process as SIGTSTP's default does and returns when it is continued, with
// the handler in place again. Async-signal-safe: NoteStop calls it too.
void StopProcess() {
  struct sigaction sa {};
  sa.sa_handler = SIG_DFL;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTSTP, &sa, nullptr);
  sigset_t stop, old;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, &old);
  raise(SIGTSTP);
  sigprocmask(SIG_SETMASK, &old, nullptr);
  sa.sa_handler = NoteStop;
  sigaction(SIGTSTP, &sa, nullptr);
}

void TakePendingSignal() {
  const int sig = g_pending_signal;
  if (sig != 0) {
    RestoreTerminalNow();
    signal(sig, SIG_DFL);
    raise(sig);
  }
  if (g_stop_pending) {
    g_stop_pending = 0;
    TerminalSession* active = g_active.load();
    if (active != nullptr) {
      active->StopHere();
    } else {
      StopProcess();
    }
  }
}

void NoteResize(int) {
  g_resized = 1;
  Wake();
}

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction g_crash_before[std::size(kCrashSignals)];

// A crash cannot wait for the main flow: the terminal is restored here, with nothing but
// a write and the saved modes. A signal that was sent is taken again by its default
// action; a fault returns and happens again under the action that was there before
// (the default, or a sanitizer's report).
void RestoreAfterCrash(int sig, siginfo_t* info, void*) {
  if (g_curses_mode) {
    g_curses_mode = 0;
    (void)!write(STDOUT_FILENO, g_restore_bytes.data(), g_restore_length);
    if (g_have_saved_modes) tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_modes);
  }
  for (size_t k = 0; k < std::size(kCrashSignals); ++k) {
    if (kCrashSignals[k] == sig) sigaction(sig, &g_crash_before[k], nullptr);
  }
  if (info->si_code <= 0) {
    signal(sig, SIG_DFL);
    raise(sig);
  }
}

void InstallHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  std::atexit(RestoreAtExit);
  if (pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0) g_wake[0] = g_wake[1] = -1;
  const auto handle = [](int sig, void (*handler)(int), int flags) {
    struct sigaction old {};
    sigaction(sig, nullptr, &old);
    if (old.sa_handler == SIG_IGN) return;  // keep what the parent asked for
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = flags;
    sigaction(sig, &sa, nullptr);
  };
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) handle(sig, NoteSignal, 0);
  handle(SIGTSTP, NoteStop, 0);
  handle(SIGCONT, NoteContinue, SA_RESTART);
  handle(SIGWINCH, NoteResize, SA_RESTART);
  for (size_t k = 0; k < std::size(kCrashSignals); ++k) {
    struct sigaction sa {};
    sa.sa_sigaction = RestoreAfterCrash;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_SIGINFO;
    sigaction(kCrashSignals[k], &sa, &g_crash_before[k]);
  }
}

// A terminal session, or null with the reason.
std::unique_ptr<ConsoleSession> StartTerminal(Screen* screen, bool need_keys,
                                              std::string* why_not) {
  if (!isatty(STDOUT_FILENO) || (need_keys && !isatty(STDIN_FILENO))) {
    *why_not = "needs a terminal: standard input and output must be a terminal";
    return nullptr;
  }
  int rows = 0, cols = 0;
  if (!TerminalSize(&rows, &cols)) {
    *why_not = "cannot read the terminal size";
    return nullptr;
  }
  if (rows < Screen::kRows || cols < Screen::kColumns) {
    *why_not = "needs a terminal of at least 80 x 25; this one is " + std::to_string(cols) + " x " +
               std::to_string(rows);
    return nullptr;
  }
  if (g_active.load() != nullptr) {
    *why_not = "a terminal session is already active";
    return nullptr;
  }
  auto session = std::make_unique<TerminalSession>(screen);
  if (!session->Start(why_not)) return nullptr;
  InstallHandlers();
  g_active.store(session.get());
  g_curses_mode = 1;
  screen->AddObserver(session.get());
  return session;
}

}  // namespace

std::unique_ptr<ConsoleSession> AttachConsole(Screen* screen) {
  std::string why_not;
  if (auto session = StartTerminal(screen, false, &why_not)) return session;
  return AttachPlain(screen, STDOUT_FILENO);
}

std::unique_ptr<ConsoleSession> AttachTerminal(Screen* screen, std::string* why_not) {
  std::string reason;
  auto session = StartTerminal(screen, true, &reason);
  if (!session && why_not != nullptr) *why_not = reason;
  return session;
}

void RestoreTerminalNow() {
  TerminalSession* active = g_active.exchange(nullptr);
  if (active != nullptr) active->EndTerminal();
}

}  // namespace orv
