// Real programs run as child processes by the end-to-end and fault tests: exactly the
// given environment, standard input empty, standard output and error captured.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace orv::e2e {

struct ProgramResult {
  int exit_code = -1;  // -1 unless it ended by itself
  std::string out;     // standard output as written (UTF-8 in plain mode)
  std::string err;
  bool exited = false;  // ended by itself (else by a signal)
  int signal = 0;
};

// In the calling process: writes beyond `bytes` of any file fail with EFBIG (disk full)
// instead of raising SIGXFSZ.
void LimitFileSize(uint64_t bytes);

// A host program started in the host directory `cwd`; with a file size limit when
// `file_size_limit` is not 0. It leads a process group of its own, so that a kill takes
// the programs it started too.
class ChildProgram {
 public:
  ChildProgram(const std::string& program, const std::vector<std::string>& args,
               const std::vector<std::string>& env, const std::string& cwd,
               uint64_t file_size_limit = 0);
  ChildProgram(const ChildProgram&) = delete;
  ChildProgram& operator=(const ChildProgram&) = delete;
  ~ChildProgram();  // kills and reaps a child still running

  void Kill();  // SIGKILL to its process group
  // Reads its standard output until the text has appeared in it; false when the output
  // ends first. What was read stays part of the output Wait returns.
  bool WaitForOutput(const std::string& text);
  ProgramResult Wait();

 private:
  pid_t pid_ = -1;
  int out_fd_ = -1, err_fd_ = -1;
  std::string out_;  // read by WaitForOutput
};

// Starts the program and waits for it.
ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::string>& env, const std::string& cwd);

}  // namespace orv::e2e
