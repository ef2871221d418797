#include "tools/orvmsg/lock_holders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace orv::orvmsg {
namespace {

// A line of the host's lock table: "1: OFDLCK ADVISORY  WRITE -1 fe:00:1234 406 407".
struct TableLine {
  std::string kind, type, file;
  long pid = 0, start = 0, end = 0;
};

bool ParseLockLine(const std::string& line, TableLine* out) {
  std::istringstream in(line);
  std::string number, mode, end;
  if (!(in >> number >> out->kind)) return false;
  if (out->kind == "->") return false;  // a waiter, not a holder
  if (!(in >> mode >> out->type >> out->pid >> out->file >> out->start >> end)) return false;
  if (end == "EOF") {
    out->end = -1;
    return true;
  }
  char* tail = nullptr;
  out->end = std::strtol(end.c_str(), &tail, 10);
  return tail != end.c_str() && *tail == '\0';
}

bool Overlaps(const TableLine& l, long first, long last) {
  return l.start <= last && (l.end < 0 || l.end >= first);
}

// A small file of /proc whole; "" when it cannot be read. A process may end, or close
// the file descriptor, between the listing and the read: that is no error.
std::string ReadSmall(const std::string& path) {
  std::string s;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return s;
  char block[4096];
  for (;;) {
    const ssize_t n = read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    s.append(block, static_cast<size_t>(n));
  }
  close(fd);
  return s;
}

// The processes whose open files hold a lock of the table's `file` and range.
std::vector<long> OfdOwners(const TableLine& wanted) {
  std::vector<long> pids;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return pids;
  while (dirent* e = readdir(proc)) {
    char* tail = nullptr;
    const long pid = strtol(e->d_name, &tail, 10);
    if (pid <= 0 || *tail != '\0') continue;
    const std::string dir = "/proc/" + std::string(e->d_name) + "/fdinfo";
    DIR* fds = opendir(dir.c_str());
    if (fds == nullptr) continue;  // another user's process
    bool holds = false;
    while (dirent* f = readdir(fds)) {
      if (f->d_name[0] == '.') continue;
      std::istringstream info(ReadSmall(dir + "/" + f->d_name));
      for (std::string line; std::getline(info, line) && !holds;) {
        if (line.rfind("lock:", 0) != 0) continue;
        TableLine l;
        holds = ParseLockLine(line.substr(5), &l) && l.kind == wanted.kind &&
                l.file == wanted.file && l.start == wanted.start && l.end == wanted.end;
      }
    }
    closedir(fds);
    if (holds && pid != getpid()) pids.push_back(pid);
  }
  closedir(proc);
  return pids;
}

const char* KindText(const std::string& kind) {
  if (kind == "POSIX") return "POSIX record";
  if (kind == "OFDLCK") return "open-file-description";
  if (kind == "FLOCK") return "whole-file flock";
  return "other";
}

}  // namespace

LockReport FindLockHolders(const std::string& host_path, long offset, long length) {
  LockReport r;
  const int fd = open(host_path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st = {};
  if (fd < 0 || fstat(fd, &st) != 0) {
    r.problem = std::strerror(errno);
    if (fd >= 0) close(fd);
    return r;
  }
  r.readable = true;
  struct flock fl = {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = offset;
  fl.l_len = length;
  fl.l_pid = 0;
  const bool asked = fcntl(fd, F_OFD_GETLK, &fl) == 0;
  close(fd);
  r.held = asked && fl.l_type != F_UNLCK;
  // The host's table names every lock on the range, and the process of a POSIX one.
  char file[64];
  snprintf(file, sizeof file, "%02x:%02x:%lu", major(st.st_dev), minor(st.st_dev),
           static_cast<unsigned long>(st.st_ino));
  std::istringstream table(ReadSmall("/proc/locks"));
  for (std::string line; std::getline(table, line);) {
    TableLine l;
    if (!ParseLockLine(line, &l) || l.file != file || !Overlaps(l, offset, offset + length - 1)) {
      continue;
    }
    LockHolder h{KindText(l.kind), l.type == "WRITE", l.start, l.end, {}};
    if (l.pid > 0) h.pids.push_back(l.pid);
    if (l.kind == "OFDLCK") h.pids = OfdOwners(l);
    r.holders.push_back(h);
  }
  if (r.held && r.holders.empty()) {
    // No table to read: what the lock query told.
    LockHolder h{fl.l_pid > 0 ? "POSIX record" : "open-file-description",
                 fl.l_type == F_WRLCK,
                 static_cast<long>(fl.l_start),
                 fl.l_len == 0 ? -1 : static_cast<long>(fl.l_start + fl.l_len - 1),
                 {}};
    if (fl.l_pid > 0) h.pids.push_back(fl.l_pid);
    r.holders.push_back(h);
  }
  r.held = r.held || !r.holders.empty();
  return r;
}

std::string ProcessText(long pid) {
  const std::string dir = "/proc/" + std::to_string(pid);
  std::string name = ReadSmall(dir + "/comm");
  if (!name.empty() && name.back() == '\n') name.pop_back();
  std::string cmdline = ReadSmall(dir + "/cmdline");
  for (char& c : cmdline) {
    if (c == '\0') c = ' ';
  }
  while (!cmdline.empty() && cmdline.back() == ' ') cmdline.pop_back();
  // Enough of the command line to tell one program from another.
  constexpr size_t kShown = 80;
  if (cmdline.size() > kShown) cmdline = cmdline.substr(0, kShown) + "...";
  std::string text = std::to_string(pid);
  if (name.empty() && cmdline.empty()) return text + " (the host does not say which program)";
  return text + " (" + name + (cmdline.empty() ? "" : ": " + cmdline) + ")";
}

}  // namespace orv::orvmsg
