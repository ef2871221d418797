// What a host path names, following links: a regular file, a directory, or neither
// (missing, a dangling link, a device).
#pragma once

#include <sys/stat.h>

#include <string>

namespace orv {

inline bool IsRegularFile(const std::string& host) {
  struct stat st {};
  return stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

inline bool IsDirectory(const std::string& host) {
  struct stat st {};
  return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace orv
