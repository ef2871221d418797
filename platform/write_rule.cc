/*
 * Asks the host whether a write would succeed, testing the read-only rule before the permission
 * check, which root would pass.
 */
#include "platform/write_rule.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace orv {

int WriteRefusal(const std::string& host) {
  struct stat st;
  if (stat(host.c_str(), &st) != 0) return errno;
  if (ReadOnlyFile(st)) return EACCES;
  const int mode = S_ISDIR(st.st_mode) ? W_OK | X_OK : W_OK;
  return faccessat(AT_FDCWD, host.c_str(), mode, AT_EACCESS) == 0 ? 0 : errno;
}

}  // namespace orv
