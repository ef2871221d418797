/*
 * Starts a program in its own process group, with its output and errors on two pipes, and collects
 * what it prints and how it ends. The constructor forks and executes, WaitForOutput reads until a
 * text appears, and Wait reads the rest and reaps the child. Wait closes the pipes, so
 * WaitForOutput belongs before it. Afterwards pid_ is -1, which turns Kill, a further Wait and the
 * destructor into no-ops.
 */
#include "tests/e2e/child_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace orv::e2e {
namespace {

// Reads both pipes to their ends.
void Drain(int out_fd, int err_fd, std::string* out, std::string* err) {
  // Both pipes are watched at once: reading one to its end first could leave the child blocked on
  // the other when it is full.
  struct pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  std::string* sinks[2] = {out, err};
  int open_count = 2;
  while (open_count > 0) {
    if (poll(fds, 2, -1) < 0) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buf[4096];
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        sinks[i]->append(buf, static_cast<size_t>(n));
      } else {
        close(fds[i].fd);
        // poll skips negative descriptors, so the finished pipe drops out while the other goes on.
        fds[i].fd = -1;
        --open_count;
      }
    }
  }
}

}  // namespace

void LimitFileSize(uint64_t bytes) {
  // With the signal ignored, a write past the limit fails with an error and does not kill the
  // process. An ignored signal stays ignored across exec.
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit limit;
  getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = static_cast<rlim_t>(bytes);
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(125);
}

ChildProgram::ChildProgram(const std::string& program, const std::vector<std::string>& args,
                           const std::vector<std::string>& env, const std::string& cwd,
                           uint64_t file_size_limit) {
  // Everything the child needs is made before the fork: a test with threads of its own
  // may hold the allocator's lock at that moment, and the child would wait on it forever.
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  int out_pipe[2], err_pipe[2];
  // Close-on-exec keeps these ends out of programs started by other threads; a write end held
  // there would keep the pipe from ever ending.
  if (pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0) abort();
  pid_ = fork();
  if (pid_ == 0) {
    setpgid(0, 0);
    int in = open("/dev/null", O_RDONLY);
    if (in < 0 || chdir(cwd.c_str()) != 0) _exit(126);
    // The copies made by dup2 do not carry close-on-exec, so they stay open in the new program.
    dup2(in, 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    for (int fd : {out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) close(fd);
    if (file_size_limit != 0) LimitFileSize(file_size_limit);
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  setpgid(pid_, pid_);  // either side may come first
  // The parent must give up its write ends, or its reads would never see the end of the output.
  close(out_pipe[1]);
  close(err_pipe[1]);
  out_fd_ = out_pipe[0];
  err_fd_ = err_pipe[0];
}

ChildProgram::~ChildProgram() {
  if (pid_ > 0) {
    Kill();
    (void)Wait();
  }
}

void ChildProgram::Kill() {
  // A negative number signals the whole group, which includes the child's own children that stayed
  // in it.
  if (pid_ > 0) kill(-pid_, SIGKILL);
}

bool ChildProgram::WaitForOutput(const std::string& text) {
  size_t from = 0;
  while (out_fd_ >= 0) {
    if (out_.find(text, from) != std::string::npos) return true;
    // Backs up by one less than the text's length to catch a match split between two reads: with
    // 10 bytes held and a text of 5, the search resumes at 6.
    from = out_.size() >= text.size() ? out_.size() - text.size() + 1 : 0;
    char buf[4096];
    const ssize_t n = read(out_fd_, buf, sizeof buf);
    if (n <= 0) return false;
    out_.append(buf, static_cast<size_t>(n));
  }
  return false;
}

ProgramResult ChildProgram::Wait() {
  ProgramResult result;
  if (pid_ <= 0) return result;
  // What WaitForOutput has already read comes first, so the result holds the whole output in
  // order.
  result.out = std::move(out_);
  Drain(out_fd_, err_fd_, &result.out, &result.err);
  int status = 0;
  if (waitpid(pid_, &status, 0) == pid_) {
    result.exited = WIFEXITED(status);
    if (result.exited) result.exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  }
  pid_ = -1;
  return result;
}

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::string>& env, const std::string& cwd) {
  return ChildProgram(program, args, env, cwd).Wait();
}

}  // namespace orv::e2e
