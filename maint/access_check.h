// Whether a run can open a file the way it opens it, as the user this process runs as,
// and the real cause when it cannot: a file that is there but may not be opened is named
// with its owner and mode and how to give it to this user, never as missing; a lock that
// fails is told apart from a file that cannot be opened for the lock.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace orv {

enum class RunOpen {
  kRead,       // an existing file, opened for reading
  kReadWrite,  // an existing file, opened for reading and writing
  kMade,       // opened for reading and writing when present, else created in its directory
};

// Empty when the run can open the file so; otherwise what stands in its way, what
// follows from it (`consequence`, when not empty) and what to do, to follow the file's
// name in a finding: "cannot be opened for reading and writing, as the run opens it:
// permission denied (owner root, mode 0600; this check runs as bbs), so <consequence>:
// ... chown bbs /srv/bbs/c/RA/USERS.BBS". A missing file is "not found" (or names the
// directory that cannot be read), and no problem at all for kMade when its directory
// takes new files.
std::string AccessProblem(Platform& platform, const std::string& dos_path, RunOpen how,
                          const std::string& consequence);

// Empty when files can be created and deleted in the directory; otherwise why not, in
// the same form ("does not exist" for a missing one).
std::string DirectoryProblem(Platform& platform, const std::string& dos_dir,
                             const std::string& consequence);

// The directory part of a DOS path, with its backslash ("C:\RA\" of "C:\RA\X"); empty
// for a bare name.
std::string DirectoryOf(const std::string& dos_path);

struct LockTrial {
  enum Outcome { kLocked, kHeld, kCannotOpen, kFails } outcome;
  std::string cause;  // for kCannotOpen, as AccessProblem; for kFails, the error
};

// Opens the file (for reading and writing, or with `read_only` for reading, where the
// host gives a read lock), takes the one byte at `offset` and lets go of it at once.
LockTrial TryLock(Platform& platform, const std::string& dos_path, uint32_t offset,
                  bool read_only = false);

// The type of the host file system that holds the path ("cifs", "nfs4") when it is a
// network one; empty for a local one or one that cannot be told.
std::string NetworkFileSystemOf(Platform& platform, const std::string& dos_path);

}  // namespace orv
