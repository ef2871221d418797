// Whether the host lets this process write a file: the one rule of the real platform's
// opens, creations, deletions and writability checks, and of the dry run's overlay, so
// that a dry run refuses exactly what the real run would.
#pragma once

#include <sys/stat.h>

#include <string>

namespace orv {

// A regular file that nobody may write carries the DOS read-only attribute: DOS refuses
// to write, empty or delete it, whoever asks (root included).
inline bool ReadOnlyFile(const struct stat& st) {
  return S_ISREG(st.st_mode) && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// 0 when a file or directory at host may be written (a directory: have files made and
// removed in it); else the errno the write would meet, EACCES for a read-only file.
int WriteRefusal(const std::string& host);

}  // namespace orv
