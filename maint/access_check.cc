/*
 * Tries each operation through the Platform and asks the host for owner and mode when a refusal
 * has to be explained or root's leftovers found. A cause is first built as a Problem, obstacle and
 * remedy apart, so that callers can put words before the obstacle; Said then joins both with the
 * consequence. An empty obstacle means no problem and ends as an empty string. The Platform takes
 * DOS paths, while the host facts and the chown and chmod advice take host paths, which HostOf
 * supplies. TryLock runs AccessProblem before it tries its lock.
 */
#include "maint/access_check.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "common/file_routines.h"
#include "platform/host_facts.h"

namespace orv {
namespace {

// The mask drops the file type and leaves at most four octal digits, so the text fits its buffer:
// 0100600 gives "0600".
std::string Octal(uint32_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", mode & 07777);
  return text;
}

// What stands in a run's way, and what to do about it when that is known.
struct Problem {
  std::string what;
  std::string fix;
};

std::string Said(const Problem& p, const std::string& consequence) {
  if (p.what.empty()) return {};
  std::string text = p.what;
  if (!consequence.empty()) text += ", so " + consequence;
  return p.fix.empty() ? text : text + ": " + p.fix;
}

// "permission denied (owner root, mode 0600; this check runs as bbs)" and what to do.
Problem Denied(const std::string& host_path, bool write) {
  const std::string user = ProcessUserName();
  const HostFileFacts facts = FactsOfHostFile(host_path);
  // Even the facts cannot be had, so the refusal is put down to a directory above the file, and no
  // owner or mode can be named.
  if (!facts.found) {
    return {"permission denied: a directory on the way to " + host_path +
                " cannot be searched by " + user,
            {}};
  }
  Problem p{"permission denied (owner " + facts.owner + ", mode " + Octal(facts.mode) +
                "; this check runs as " + user + ")",
            {}};
  // Tested before the owner test below; a process that is root itself goes on to that one, as its
  // own user id is 0 too.
  if (facts.uid == 0 && ProcessUserId() != 0) {
    p.fix = "it was left owned by root, as by a run as root; give it to the BBS's user: chown " +
            user + " " + host_path;
  } else if (facts.uid == ProcessUserId()) {
    // The file already belongs to this user, so its mode is what has to change. A directory also
    // needs x to reach the names in it: writing asks for u+rwx there, reading a plain file for
    // u+r.
    p.fix =
        std::string("chmod u+") + (write ? "rw" : "r") + (facts.directory ? "x " : " ") + host_path;
  } else {
    p.fix =
        "run as " + facts.owner + ", or give it to " + user + ": chown " + user + " " + host_path;
  }
  return p;
}

// A check run as root may write anything, but the runs of the BBS's user may not write
// what root left in that user's directories.
Problem LeftByRoot(const std::string& host_path) {
  if (ProcessUserId() != 0) return {};
  const HostFileFacts file = FactsOfHostFile(host_path);
  const HostFileFacts dir = FactsOfHostFile(host_path.substr(0, host_path.rfind('/') + 1));
  // A root file in a directory of root's own is no leftover, so both owners are needed to tell.
  if (!file.found || file.uid != 0 || !dir.found || dir.uid == 0) return {};
  return {"belongs to root (mode " + Octal(file.mode) + ") in a directory of " + dir.owner +
              ", whose runs cannot write it",
          "it was left by a run as root; give it back: chown " + dir.owner + " " + host_path};
}

std::string HostOf(Platform& platform, const std::string& dos_path) {
  std::string host;
  return platform.HostPath(dos_path, &host).ok() ? host : dos_path;
}

Problem OfDirectory(Platform& platform, const std::string& dos_dir) {
  const std::string dir = dos_dir.empty() ? std::string(".") : dos_dir;
  Status s = platform.CheckWritable(dir);
  if (s.ok()) return {};
  if (s.Is(dos::kAccessDenied)) {
    Problem p = Denied(HostOf(platform, dir), true);
    p.what = "no file can be made in it: " + p.what;
    return p;
  }
  if (s.Is(dos::kFileNotFound) || s.Is(dos::kPathNotFound)) return {"does not exist", {}};
  return {"cannot be written: " + s.ToString(), {}};
}

// Why a file the run needs is not there: missing, or in a directory it may not read.
Problem Missing(Platform& platform, const std::string& dos_path) {
  const std::string dir = DirectoryOf(dos_path);
  std::vector<DirEntry> entries;
  // The entries are not used: the search is made for its status, and a status other than access
  // denied counts as a plain missing file.
  if (platform.Find(dir + "*.*", attr::kDirectory, &entries).Is(dos::kAccessDenied)) {
    Problem p = Denied(HostOf(platform, dir.empty() ? "." : dir), false);
    p.what = "cannot be looked for, as its directory cannot be read: " + p.what;
    return p;
  }
  return {"not found", {}};
}

}  // namespace

std::string DirectoryOf(const std::string& dos_path) {
  // A colon ends the directory part as well, so "C:X" gives "C:".
  const size_t at = dos_path.find_last_of("\\:");
  return at == std::string::npos ? std::string() : dos_path.substr(0, at + 1);
}

std::string DirectoryProblem(Platform& platform, const std::string& dos_dir,
                             const std::string& consequence) {
  return Said(OfDirectory(platform, dos_dir), consequence);
}

std::string AccessProblem(Platform& platform, const std::string& dos_path, RunOpen how,
                          const std::string& consequence) {
  if (!FilePresent(platform, dos_path)) {
    if (how != RunOpen::kMade) return Said(Missing(platform, dos_path), consequence);
    const std::string dir = DirectoryOf(dos_path);
    Problem p = OfDirectory(platform, dir);
    if (!p.what.empty()) p.what = "cannot be made: its directory " + dir + " " + p.what;
    return Said(p, consequence);
  }
  const bool write = how != RunOpen::kRead;
  std::unique_ptr<File> file;
  Status s = platform.Open(dos_path, write ? OpenMode::kReadWrite : OpenMode::kReadOnly, &file);
  // That root can open the file for writing says nothing of the later runs, so its ownership is
  // still looked at.
  if (s.ok()) return write ? Said(LeftByRoot(HostOf(platform, dos_path)), consequence) : "";
  const std::string what = write ? "cannot be opened for reading and writing, as the run opens it"
                                 : "cannot be opened for reading";
  Problem p{what + ": " + s.ToString(), {}};
  if (s.Is(dos::kAccessDenied)) {
    p = Denied(HostOf(platform, dos_path), write);
    p.what = what + ": " + p.what;
  }
  return Said(p, consequence);
}

LockTrial TryLock(Platform& platform, const std::string& dos_path, uint32_t offset,
                  bool read_only) {
  if (std::string problem =
          AccessProblem(platform, dos_path, read_only ? RunOpen::kRead : RunOpen::kReadWrite, "");
      !problem.empty()) {
    return {LockTrial::kCannotOpen, problem};
  }
  std::unique_ptr<File> file;
  // AccessProblem leaves no file open, so it is opened afresh here. Should this open fail after
  // all, the lock is skipped and the open's status goes through the same tests as a lock error.
  Status s = platform.Open(dos_path, read_only ? OpenMode::kReadOnly : OpenMode::kReadWrite, &file);
  if (s.ok()) s = file->Lock(offset, 1);
  if (s.ok()) {
    (void)file->Unlock(offset, 1);
    return {LockTrial::kLocked, {}};
  }
  if (s.Is(dos::kLockViolation)) return {LockTrial::kHeld, {}};
  return {LockTrial::kFails, s.ToString()};
}

std::string NetworkFileSystemOf(Platform& platform, const std::string& dos_path) {
  const std::string type = FileSystemTypeOf(HostOf(platform, dos_path.empty() ? "." : dos_path));
  return IsNetworkFileSystem(type) ? type : std::string();
}

}  // namespace orv
