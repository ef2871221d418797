#include "platform/program_launch.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/ascii.h"
#include "platform/host_error.h"
#include "platform/host_file_kind.h"

namespace orv {

namespace {

constexpr uint16_t kNotFound = 0x0200;
constexpr uint16_t kCannotStart = 0x0300;

// The mask keeps the DOS code inside the low byte: code 5 gives 0x0305.
uint16_t StartFailure(int err) {
  return static_cast<uint16_t>(kCannotStart | (DosErrorFromErrno(err, HostOp::kExec) & 0xFF));
}

// In the child: default signal handling (ignored signals survive exec), then exec;
// on failure the errno goes to the parent through the close-on-exec pipe.
[[noreturn]] void ExecChild(const std::string& program, const std::vector<std::string>& args,
                            int report_fd, bool quiet) {
  if (quiet) {
    const int null = open("/dev/null", O_RDWR);
    for (int fd = 0; null >= 0 && fd <= 2; ++fd) dup2(null, fd);
    if (null > 2) close(null);
  }
  for (int sig : {SIGINT, SIGQUIT, SIGXFSZ, SIGPIPE}) signal(sig, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(program.c_str(), argv.data());
  int err = errno;
  ssize_t ignored = write(report_fd, &err, sizeof err);
  (void)ignored;
  _exit(127);
}

// Reads the child's exec errno; 0 when the pipe closed on a successful exec.
int ReadExecError(int fd) {
  int err = 0;
  ssize_t got;
  do {
    got = read(fd, &err, sizeof err);
  } while (got < 0 && errno == EINTR);
  return got == static_cast<ssize_t>(sizeof err) ? err : 0;
}

int WaitFor(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return status;
}

// Exit code 3 gives 0x0003, SIGINT (2) gives 0x0102 and SIGKILL (9) gives 0x0209. Signal numbers
// start at 1, so a signal result never equals kNotFound.
uint16_t ResultWord(int status) {
  if (status < 0) return StartFailure(ECHILD);
  if (WIFEXITED(status)) return static_cast<uint16_t>(WEXITSTATUS(status) & 0xFF);
  int sig = WTERMSIG(status);
  uint16_t how = sig == SIGINT ? 0x0100 : 0x0200;
  return static_cast<uint16_t>(how | (sig & 0xFF));
}

}  // namespace

uint16_t RunHostProgram(const std::string& host_program, const std::vector<std::string>& args,
                        bool quiet) {
  struct stat st;
  if (stat(host_program.c_str(), &st) != 0) {
    return (errno == ENOENT || errno == ENOTDIR) ? kNotFound : StartFailure(errno);
  }
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return StartFailure(errno);

  struct sigaction ignore = {}, old_int, old_quit;
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGINT, &ignore, &old_int);
  sigaction(SIGQUIT, &ignore, &old_quit);

  uint16_t result;
  pid_t pid = fork();
  int fork_err = errno;
  if (pid == 0) ExecChild(host_program, args, report[1], quiet);
  close(report[1]);
  if (pid < 0) {
    result = StartFailure(fork_err);
  } else {
    int err = ReadExecError(report[0]);
    int status = WaitFor(pid);
    result = err != 0 ? StartFailure(err) : ResultWord(status);
  }
  close(report[0]);
  sigaction(SIGINT, &old_int, nullptr);
  sigaction(SIGQUIT, &old_quit, nullptr);
  return result;
}

std::string FindHostFile(const std::string& host_dir, const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") {
    return {};
  }
  const std::string dir = host_dir.empty() || host_dir.back() == '/' ? host_dir : host_dir + "/";
  if (IsRegularFile(dir + name)) return dir + name;
  DIR* d = opendir(host_dir.empty() ? "." : host_dir.c_str());
  if (d == nullptr) return {};
  std::vector<std::string> matches;
  while (const dirent* e = readdir(d)) {
    if (SameIgnoringCase(e->d_name, name)) matches.emplace_back(e->d_name);
  }
  closedir(d);
  // readdir gives names in no fixed order; sorting makes the choice repeatable.
  std::sort(matches.begin(), matches.end());
  for (const std::string& m : matches) {
    if (IsRegularFile(dir + m)) return dir + m;
  }
  return {};
}

}  // namespace orv
