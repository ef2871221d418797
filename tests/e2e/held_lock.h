// A lock another program holds: an OFD write lock on bytes of a host file, taken through
// a descriptor of its own, so that it conflicts with every other handle of the file, this
// process's included, until Release or the end of the object.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <string>

namespace orv::e2e {

class HeldLock {
 public:
  HeldLock(const std::string& host_path, off_t offset, off_t length = 1, bool create = false)
      : fd_(open(host_path.c_str(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0644)) {
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = offset;
    fl.l_len = length;
    held_ = fd_ >= 0 && fcntl(fd_, F_OFD_SETLK, &fl) == 0;
  }
  ~HeldLock() { Release(); }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;

  bool held() const { return held_; }
  void Release() {
    if (fd_ >= 0) close(fd_);  // drops the lock
    fd_ = -1;
  }

 private:
  int fd_;
  bool held_ = false;
};

}  // namespace orv::e2e
