// Runs a child process on a pseudo-terminal of 80 x 25 and keeps every byte it writes
// to the terminal, typing keys when the output has shown a given text; and checks of
// such a byte stream for control bytes that did not come from the renderer.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orv::ptytest {

// The bytes without the renderer's attribute changes: ESC [ digits/semicolons m (SGR)
// and ESC ( B (the character set curses selects with them). What remains of a text
// drawn in several colours reads as the text.
inline std::string WithoutAttributeChanges(const std::string& bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\x1B' && bytes.compare(i, 3, "\x1B(B") == 0) {
      i += 2;
      continue;
    }
    if (bytes[i] == '\x1B' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      size_t j = i + 2;
      while (j < bytes.size() && (bytes[j] == ';' || (bytes[j] >= '0' && bytes[j] <= '9'))) ++j;
      if (j < bytes.size() && bytes[j] == 'm') {
        i = j;
        continue;
      }
    }
    out += bytes[i];
  }
  return out;
}

// The terminal type the runs use is described on this system (curses can start).
inline bool HaveTerminalType() {
  for (const char* dir : {"/lib/terminfo", "/usr/share/terminfo", "/etc/terminfo"}) {
    if (access((std::string(dir) + "/x/xterm-256color").c_str(), R_OK) == 0) return true;
  }
  return false;
}

// When `wait_for` has appeared in the output (after the previous step's text, with the
// attribute changes taken out: see WithoutAttributeChanges), `keys` are written to the
// terminal.
struct PtyStep {
  std::string wait_for;
  std::string keys;
};

struct PtyResult {
  int exit_code = -1;  // -1: killed after the time limit, or not started
  std::string bytes;   // everything written to the terminal
  size_t steps_done = 0;
};

// Forks; the child gets the terminal as standard input, output and error and as its
// controlling terminal, TERM=xterm-256color, and runs `child` (which may exec), then
// exits 0. The parent reads until the terminal is closed or 20 seconds have passed.
inline PtyResult RunOnPty(const std::function<void()>& child, const std::vector<PtyStep>& steps) {
  PtyResult result;
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return result;
  const std::string slave_name = ptsname(master);
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  ioctl(master, TIOCSWINSZ, &size);
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    const int slave = open(slave_name.c_str(), O_RDWR);
    if (slave < 0) _exit(126);
    ioctl(slave, TIOCSCTTY, 0);
    dup2(slave, 0);
    dup2(slave, 1);
    dup2(slave, 2);
    if (slave > 2) close(slave);
    close(master);
    setenv("TERM", "xterm-256color", 1);
    child();
    _exit(0);
  }
  if (pid < 0) {
    close(master);
    return result;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  size_t searched = 0;
  bool timed_out = false;
  std::string text;
  for (;;) {
    if (std::chrono::steady_clock::now() > deadline) {
      timed_out = true;
      break;
    }
    pollfd pfd{master, POLLIN, 0};
    if (poll(&pfd, 1, 50) < 0 && errno != EINTR) break;
    if (pfd.revents & (POLLIN | POLLHUP | POLLERR)) {
      char buffer[4096];
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0 && !(n < 0 && errno == EINTR)) break;  // EIO: every holder closed it
      if (n > 0) {
        result.bytes.append(buffer, static_cast<size_t>(n));
        if (result.steps_done < steps.size()) text = WithoutAttributeChanges(result.bytes);
      }
    }
    while (result.steps_done < steps.size()) {
      const PtyStep& step = steps[result.steps_done];
      const size_t at = text.find(step.wait_for, searched);
      if (at == std::string::npos) break;
      searched = at + step.wait_for.size();
      if (write(master, step.keys.data(), step.keys.size()) < 0) break;
      ++result.steps_done;
    }
  }
  if (timed_out) kill(pid, SIGKILL);
  int status = 0;
  if (waitpid(pid, &status, 0) == pid && WIFEXITED(status) && !timed_out) {
    result.exit_code = WEXITSTATUS(status);
  }
  close(master);
  return result;
}

// Runs a program with exactly the given environment (TERM added unless it has one) in
// the directory.
inline PtyResult RunProgramOnPty(const std::string& program, const std::vector<std::string>& args,
                                 const std::vector<std::string>& env, const std::string& cwd,
                                 const std::vector<PtyStep>& steps = {}) {
  return RunOnPty(
      [&] {
        if (chdir(cwd.c_str()) != 0) _exit(126);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        std::vector<std::string> all = env;
        if (std::none_of(all.begin(), all.end(),
                         [](const std::string& e) { return e.rfind("TERM=", 0) == 0; })) {
          all.push_back("TERM=xterm-256color");
        }
        std::vector<char*> envp;
        for (std::string& e : all) envp.push_back(e.data());
        envp.push_back(nullptr);
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
      },
      steps);
}

// An empty text when the bytes are well-formed UTF-8 without C1 control characters
// (U+0080..U+009F, which a terminal may take as CSI, OSC and the like); otherwise what
// and where the first fault is.
inline std::string C1OrBadUtf8(const std::string& bytes) {
  for (size_t i = 0; i < bytes.size();) {
    const uint8_t b = static_cast<uint8_t>(bytes[i]);
    const int extra = b < 0x80             ? 0
                      : (b & 0xE0) == 0xC0 ? 1
                      : (b & 0xF0) == 0xE0 ? 2
                      : (b & 0xF8) == 0xF0 ? 3
                                           : -1;
    if (extra < 0 || i + extra >= bytes.size()) {
      return "bad UTF-8 at " + std::to_string(i);
    }
    uint32_t c = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      const uint8_t next = static_cast<uint8_t>(bytes[i + k]);
      if ((next & 0xC0) != 0x80) return "bad UTF-8 at " + std::to_string(i);
      c = (c << 6) | (next & 0x3F);
    }
    if (c >= 0x80 && c <= 0x9F) {
      return "C1 control " + std::to_string(c) + " at " + std::to_string(i);
    }
    i += static_cast<size_t>(extra) + 1;
  }
  return "";
}

}  // namespace orv::ptytest
