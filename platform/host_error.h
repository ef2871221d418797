// Host failures as DOS reports them. Every errno the platform sees goes through
// DosErrorFromErrno, so a failure maps to the same DOS code wherever it happens.
#pragma once

#include <cstdint>
#include <string>

#include "platform/status.h"

namespace orv {

// What the failing host call was doing; a few errno values mean different DOS errors
// depending on it (ENOENT is "file not found" for an open but "path not found" for a
// create or a directory change; EACCES is a lock violation for a range lock).
enum class HostOp : uint8_t {
  kOpen,       // opening, deleting or inspecting an existing file
  kCreate,     // creating a file in a directory
  kDirectory,  // searching or changing to a directory
  kRead,       // reading from an open file
  kWrite,      // writing to, cutting or forcing to disk an open file
  kSeek,       // moving the position of an open file
  kLock,       // locking or unlocking a byte range
  kClose,      // closing a handle
  kExec,       // starting a program
};

uint16_t DosErrorFromErrno(int err, HostOp op);

// "open", "read", ...: the operation as a failed Status names it.
const char* HostOpName(HostOp op);

// The status of a failed host call: the mapped code with the DOS path concerned and the
// operation's name.
Status HostError(int err, HostOp op, const std::string& dos_path);

}  // namespace orv
