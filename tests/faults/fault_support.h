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
#include "tools/fixture/test_platform.h"

namespace orv::faults {

// The sample's day; also the clock start of its runs.
inline constexpr LocalTime kSampleDay{1996, 7, 18, 9, 7, 3, 0, 4};
inline constexpr char kHudsonArea[] = "H001C:\\RA\\MSGBASE\\";
inline constexpr char kJamArea[] = "JC:\\RA\\JAM\\AUTO";

using e2e::ChildProgram;
using e2e::LimitFileSize;
using e2e::ProgramResult;

std::string OrvmsgProgram();

// The sample installation (dated kSampleDay) with its message templates. With `jam` the
// configuration posts into the JAM area kJamArea, which is created empty.
std::unique_ptr<e2e::Installation> MakeSample(bool jam = false);
std::string AreaOf(bool jam);
// The environment orvane runs with on an installation (drive C, no pauses, the clock).
std::vector<std::string> OrvaneEnv(const e2e::Installation& inst);
std::unique_ptr<ChildProgram> StartOrvane(const e2e::Installation& inst,
                                          uint64_t file_size_limit = 0);
ProgramResult RunOrvane(const e2e::Installation& inst, uint64_t file_size_limit = 0);

// build/orvmsg check: exit 0 sound, 1 damaged (the damage named), 2 cannot be read.
struct Verdict {
  int exit_code = -1;
  std::string out;  // standard output and error
};
Verdict OrvmsgCheck(const std::string& drives, const std::string& area_id);

// A lock attempt on one byte of the file through a descriptor of its own, as another
// program would make it; released again at once. True when it was granted.
bool OtherProcessCanLock(const std::string& host_path, off_t offset);

// The test platform over a real one on the given drives (ORVN_DRIVES form): the clock on
// kSampleDay, no pauses, the lock waits shortened to `delay_us` microseconds so that
// processes contending for a lock stay fast.
std::unique_ptr<fixture::TestPlatform> PlatformOn(const std::string& drives,
                                                  unsigned delay_us = 1000);

struct ReadBack {
  int32_t number = 0;
  std::string from, to, subject, text;
  uint16_t error = 0;  // the read side's error status after header and text
};
struct AreaContent {
  bool exists = false;
  uint16_t open_status = 0;
  std::vector<ReadBack> messages;  // in number order, deleted ones left out
};
AreaContent ReadArea(Platform& platform, const std::string& area_id);

// One message on the composer's road (open, write, close), as another BBS program
// would post it. The status of WriteMessage, or 0xFFFF when the area did not open.
uint16_t PostOne(Platform& platform, const std::string& area_id, const mbtest::Post& post);
// The text a posting stores: the product id line is text in a Hudson base and a
// header subfield in a JAM area.
std::string StoredText(const std::string& area_id, const mbtest::Post& post);

}  // namespace orv::faults
