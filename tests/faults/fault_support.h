// Helpers of the fault tests: real programs started as child processes that may get a
// file size limit or be killed, the sample installation in its Hudson and JAM forms,
// the verdict of orvmsg check, a lock attempt by another process, and message areas
// read back whole through the read side (never creating a missing base).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "msgbase/message_base.h"
#include "platform/platform.h"
#include "tests/e2e/e2e_support.h"
#include "tests/msgbase/msgbase_ground.h"
#include "tools/fixture/temp_dir.h"

namespace orv::faults {

// The sample's day; also the clock start of its runs.
inline constexpr LocalTime kSampleDay{1996, 7, 18, 9, 7, 3, 0, 4};
inline constexpr char kHudsonArea[] = "H001C:\\RA\\MSGBASE\\";
inline constexpr char kJamArea[] = "JC:\\RA\\JAM\\AUTO";

// In the calling process: writes beyond `bytes` of any file fail with EFBIG (disk full)
// instead of raising SIGXFSZ.
void LimitFileSize(uint64_t bytes);

struct ChildResult {
  bool exited = false;  // ended by itself (else by a signal)
  int exit_code = -1;
  int signal = 0;
  std::string out, err;
};

// A host program started with exactly `env` in the host directory `cwd`, standard input
// empty, output captured; with a file size limit when `file_size_limit` is not 0. It
// leads a process group of its own, so that a kill takes the programs it started too.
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
  ChildResult Wait();

 private:
  pid_t pid_ = -1;
  int out_fd_ = -1, err_fd_ = -1;
  std::string out_;  // read by WaitForOutput
};

std::string OrvmsgProgram();

// The sample installation (dated kSampleDay) with its message templates. With `jam` the
// configuration posts into the JAM area kJamArea, which is created empty.
std::unique_ptr<e2e::Installation> MakeSample(bool jam = false);
std::string AreaOf(bool jam);
// The environment orvane runs with on an installation (drive C, no pauses, the clock).
std::vector<std::string> OrvaneEnv(const e2e::Installation& inst);
std::unique_ptr<ChildProgram> StartOrvane(const e2e::Installation& inst,
                                          uint64_t file_size_limit = 0);
ChildResult RunOrvane(const e2e::Installation& inst, uint64_t file_size_limit = 0);

// build/orvmsg check: exit 0 sound, 1 damaged (the damage named), 2 cannot be read.
struct Verdict {
  int exit_code = -1;
  std::string out;  // standard output and error
};
Verdict OrvmsgCheck(const std::string& drives, const std::string& area_id);

// A lock attempt on one byte of the file through a descriptor of its own, as another
// program would make it; released again at once. True when it was granted.
bool OtherProcessCanLock(const std::string& host_path, off_t offset);

// A real platform on the given drives (ORVN_DRIVES form), the lock waits shortened to
// `delay_us` microseconds so that processes contending for a lock stay fast.
std::unique_ptr<Platform> PlatformOn(const std::string& drives, unsigned delay_us = 1000);

struct ReadBack {
  int32_t number = 0;
  std::string from, to, subject, text;
  uint16_t error = 0;  // the read side's error status after header and text
};
struct AreaContent {
  bool exists = false;
  uint16_t open_status = 0;
  std::vector<ReadBack> messages;  // in number order
};
AreaContent ReadArea(Platform& platform, const std::string& area_id);

// One message on the composer's road (open, write, close), as another BBS program
// would post it. The status of WriteMessage, or 0xFFFF when the area did not open.
uint16_t PostOne(Platform& platform, const std::string& area_id, const mbtest::Post& post);
// The text a posting stores: the product id line is text in a Hudson base and a
// header subfield in a JAM area.
std::string StoredText(const std::string& area_id, const mbtest::Post& post);

}  // namespace orv::faults
