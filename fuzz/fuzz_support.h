// Common ground of the fuzz targets: one scratch drive C per process in a temporary
// directory (TMPDIR, else /dev/shm, else /tmp), emptied between inputs and removed at
// exit; a platform over it with a fixed clock and no waits; one input split into the
// contents of several files; a maintenance run over the scratch drive; and a check that
// aborts, so that the fuzzer reports a broken promise like a crash.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "maint/run.h"
#include "msgbase/message_base.h"
#include "platform/platform.h"
#include "platform/screen.h"
#include "tools/fixture/test_platform.h"

#define FUZZ_CHECK(cond)                                              \
  do {                                                                \
    if (!(cond)) ::orv::fuzz::CheckFailed(__FILE__, __LINE__, #cond); \
  } while (0)

namespace orv::fuzz {

// Reports the broken promise, removes the scratch drive and aborts.
[[noreturn]] void CheckFailed(const char* file, int line, const char* condition);

// The file contents in one input are separated by this line.
inline constexpr std::string_view kSeparator = "\n=====\n";

// The input cut at its first parts - 1 separators: always `parts` pieces, the missing
// ones empty, the last holding the rest of the input.
std::vector<std::string> SplitInput(const uint8_t* data, size_t size, size_t parts);

// The process's scratch drive C.
class ScratchDrive {
 public:
  static ScratchDrive& Get();
  ScratchDrive(const ScratchDrive&) = delete;
  ScratchDrive& operator=(const ScratchDrive&) = delete;
  ~ScratchDrive();

  // The real platform under the test platform: the clock fixed at 18 July 1996
  // 09:07:03 (a Thursday), no waits and no pauses. A temporary file asked for in the
  // current directory is made at the root of drive C, so that nothing lands outside the
  // scratch drive. No program is ever started: a launch is recorded and ends at once
  // with exit code 0.
  fixture::TestPlatform& platform() { return *platform_; }
  // Removes everything on the drive and puts the clock back.
  void Reset();
  // Host path of a file given relative to the drive's root ("RA/USERS.BBS").
  std::string Host(const std::string& rel) const { return root_ + "/" + rel; }
  // Writes a file (directories made as needed).
  void Write(const std::string& rel, std::string_view bytes) const;
  // The file's content, "" when it is missing.
  std::string Read(const std::string& rel) const;
  bool Exists(const std::string& rel) const;

 private:
  ScratchDrive();
  std::string dir_;   // the temporary directory
  std::string root_;  // dir_/c, drive C
  std::unique_ptr<Platform> real_;
  std::unique_ptr<fixture::TestPlatform> platform_;
};

// A maintenance run over a freshly emptied scratch drive: HomeDir C:\BBS\, USERS.BBS in
// C:\RA\, node logs C:\RA\NODE<n>.LOG, a Hudson base in C:\RA\MSGBASE\ (board 7), the
// run log open. The USERS.BBS of the run is opened by OpenUsers.
class FuzzRun {
 public:
  FuzzRun();
  ~FuzzRun();
  FuzzRun(const FuzzRun&) = delete;
  FuzzRun& operator=(const FuzzRun&) = delete;

  ScratchDrive& drive() { return drive_; }
  Run& run() { return run_; }
  // Writes USERS.BBS with the bytes and opens it for the run.
  void OpenUsers(std::string_view bytes);

 private:
  ScratchDrive& drive_;
  Screen screen_;
  Run run_;
};

// The lines of a text file as the node log reader gives them: CR LF, LF and CR each end
// a line, and a line keeps its first 255 characters.
std::vector<std::string> LogLines(const std::string& text);

// A few whole USERS.BBS records for the targets whose input is not the user file.
std::string SampleUsers();

// Reads the current message's text whole (at most max_chars characters), then again
// wrapped at `width`; checks that the wrapped reading ends and takes no more than was
// there. Returns the characters read.
size_t ReadTextBothWays(MessageBase& base, size_t width, size_t max_chars);

}  // namespace orv::fuzz
