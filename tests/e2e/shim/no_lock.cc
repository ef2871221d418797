// Preloaded into a program under test, stands in for a file system that gives no record
// locks to one file: every lock and unlock of a file named ORVANE.LCK (in any case)
// fails with ENOLCK, as on a share mounted without a lock manager. Everything else goes
// through to the C library.
#include <dlfcn.h>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

using Fcntl = int (*)(int, int, ...);

bool IsLockCommand(int cmd) {
  return cmd == F_SETLK || cmd == F_SETLKW || cmd == F_OFD_SETLK || cmd == F_OFD_SETLKW;
}

bool IsRunLockFile(int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char path[4096];
  const ssize_t n = readlink(link, path, sizeof path - 1);
  if (n <= 0) return false;
  path[n] = '\0';
  const char* base = std::strrchr(path, '/');
  return strcasecmp(base == nullptr ? path : base + 1, "ORVANE.LCK") == 0;
}

int Call(Fcntl real, int fd, int cmd, void* arg) {
  if (IsLockCommand(cmd) && IsRunLockFile(fd)) {
    errno = ENOLCK;
    return -1;
  }
  return real(fd, cmd, arg);
}

}  // namespace

extern "C" int fcntl(int fd, int cmd, ...) {
  static const Fcntl real = reinterpret_cast<Fcntl>(dlsym(RTLD_NEXT, "fcntl"));
  va_list ap;
  va_start(ap, cmd);
  void* arg = va_arg(ap, void*);
  va_end(ap);
  return Call(real, fd, cmd, arg);
}

extern "C" int fcntl64(int fd, int cmd, ...) {
  static const Fcntl real = reinterpret_cast<Fcntl>(dlsym(RTLD_NEXT, "fcntl64"));
  va_list ap;
  va_start(ap, cmd);
  void* arg = va_arg(ap, void*);
  va_end(ap);
  return Call(real, fd, cmd, arg);
}
