// A real program inside a detached tmux session of 80 x 25: keys go in through
// send-keys, the screen comes back through capture-pane. The command runs under sh and
// writes its exit code to a file, which WaitForExit polls.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "tools/fixture/temp_dir.h"

namespace orv::e2e {

inline bool HaveTmux() { return std::system("tmux -V >/dev/null 2>&1") == 0; }

class TmuxSession {
 public:
  // `command` is a shell command line; its exit code goes to `rc_file`.
  TmuxSession(const std::string& name, const std::string& command, const std::string& rc_file)
      : socket_(name + "-" + std::to_string(getpid()) + "-" + std::to_string(NextNumber())),
        rc_file_(rc_file) {
    std::remove(rc_file_.c_str());
    // The shell that starts tmux would expand $? inside the double quotes at once;
    // escaped, it is the status of the command in the pane.
    const std::string inner = command + "; echo \\$? > '" + rc_file_ + "'";
    started_ = Tmux("new-session -d -x 80 -y 25 -s orv \"" + inner + "\"") == 0;
  }
  ~TmuxSession() { Tmux("kill-server"); }
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  bool started() const { return started_; }
  int Tmux(const std::string& args) const {
    return std::system(("tmux -L " + socket_ + " " + args + " >/dev/null 2>&1").c_str());
  }
  void Keys(const std::string& keys) const { Tmux("send-keys -t orv " + keys); }
  void Literal(const std::string& text) const { Tmux("send-keys -t orv -l '" + text + "'"); }
  std::string Screen() const { return Output("capture-pane -p -t orv"); }
  // The pane with its attributes as escape sequences (capture-pane -e).
  std::string ScreenWithAttributes() const { return Output("capture-pane -e -p -t orv"); }
  // The pane's state in a tmux format ("#{alternate_on}").
  std::string Display(const std::string& format) const {
    std::string out = Output("display-message -p -t orv '" + format + "'");
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }
  std::string Output(const std::string& args) const {
    std::string out;
    FILE* p = popen(("tmux -L " + socket_ + " " + args + " 2>/dev/null").c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
  }
  // Polls the pane until it shows the text; false after the bounded wait.
  bool WaitFor(const std::string& text) const {
    for (int i = 0; i < 400; ++i) {
      if (Screen().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
  }
  // Polls for the program's exit code; -1 after the bounded wait.
  int WaitForExit() const {
    for (int i = 0; i < 400; ++i) {
      std::string rc = fixture::ReadHostFile(rc_file_);
      if (!rc.empty()) return std::atoi(rc.c_str());
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return -1;
  }

 private:
  // Each session of a process gets its own server: a server told to end may still be
  // going away when the next session starts.
  static int NextNumber() {
    static int number = 0;
    return ++number;
  }

  std::string socket_;
  std::string rc_file_;
  bool started_ = false;
};

}  // namespace orv::e2e
