// Who holds a byte-range lock on a file, as far as the host tells: the lock that
// conflicts with a write lock on the range (F_OFD_GETLK), the host's lock table
// (/proc/locks) for its kind and process, and for an open-file-description lock, which
// the table shows without a process, the open files of the processes this user may look
// at (/proc/PID/fdinfo lists the locks held through each).
#pragma once

#include <string>
#include <vector>

namespace orv::orvmsg {

struct LockHolder {
  std::string kind;         // "POSIX record", "open-file-description", "whole-file flock"
  bool write = true;        // else a read lock
  long start = 0, end = 0;  // bytes, inclusive; end -1 for "to the end of the file"
  std::vector<long> pids;   // the processes that hold it, where known
};

struct LockReport {
  bool readable = false;  // false: the file could not be opened (`problem` says why)
  std::string problem;
  bool held = false;
  std::vector<LockHolder> holders;
};

// The locks of other handles on bytes `offset` to `offset + length - 1` of the host file.
LockReport FindLockHolders(const std::string& host_path, long offset, long length);

// "1234 (tosser, /usr/bin/tosser -x)": the process's name and command line where the
// host tells them.
std::string ProcessText(long pid);

}  // namespace orv::orvmsg
