// One directory search over ordinary and read-only files (attributes 0x21), as the
// composer walks the template files matching a mask.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace orv {

class FileFinder {
 public:
  explicit FileFinder(Platform& platform) : platform_(&platform) {}

  // Expands the mask to a full DOS path, splits it into Dir (with trailing backslash),
  // Name and Ext, and finds the first match. An invalid mask or directory leaves the
  // search with nothing found.
  void StartFind(const std::string& mask);
  // The last find-first or find-next succeeded.
  bool FoundAny() const { return dos_error_ == 0; }
  // The found file name (at most 12 characters), or empty text when nothing is found.
  std::string FoundName() const;
  // Dir + FoundName.
  std::string FoundPath() const { return dir_ + FoundName(); }
  // Continues the search.
  void FindNext();

  const std::string& Dir() const { return dir_; }
  const std::string& Name() const { return name_; }
  const std::string& Ext() const { return ext_; }
  uint16_t DosError() const { return dos_error_; }

 private:
  Platform* platform_;
  std::vector<DirEntry> entries_;
  size_t next_ = 0;
  DirEntry found_;
  std::string dir_, name_, ext_;
  uint16_t dos_error_ = 1;  // 1 until the first search
};

std::unique_ptr<FileFinder> NewFileFinder(Platform& platform);
void FreeFileFinder(std::unique_ptr<FileFinder>* finder);

inline void StartFind(FileFinder& f, const std::string& mask) { f.StartFind(mask); }
inline bool FoundAny(const FileFinder& f) { return f.FoundAny(); }
inline std::string FoundName(const FileFinder& f) { return f.FoundName(); }
inline std::string FoundPath(const FileFinder& f) { return f.FoundPath(); }
inline void FindNext(FileFinder& f) { f.FindNext(); }

}  // namespace orv
