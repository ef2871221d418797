/*
 * Looks up environment variables and tests for files and directories through the platform; a
 * search that fails counts as nothing found, so callers cannot tell an error from absence.
 */
#include "common/file_routines.h"

#include <vector>

#include "common/text_routines.h"

namespace orv {

std::string GetEnvVar(Platform& platform, const std::string& name) {
  return platform.GetEnv(UpperCaseText(name.substr(0, 31)));
}

bool FilePresent(Platform& platform, const std::string& dos_path) {
  std::vector<DirEntry> entries;
  if (!platform.Find(dos_path, attr::kArchive, &entries).ok()) return false;
  for (const DirEntry& e : entries) {
    // One ordinary match is enough, even when a wildcard also finds excluded entries.
    if ((e.attributes & (attr::kDirectory | attr::kHidden | attr::kSystem | attr::kVolume)) == 0) {
      return true;
    }
  }
  return false;
}

bool DirectoryExists(Platform& platform, const std::string& dos_path) {
  std::string path = dos_path;
  // "C:\DOS\" is searched as "C:\DOS"; a lone "\" becomes empty and gives false.
  if (!path.empty() && path.back() == '\\') path.pop_back();
  if (path.empty()) return false;
  // A bare drive ("C:") names no directory entry.
  if (path.size() == 2 && path[1] == ':') return false;
  std::vector<DirEntry> entries;
  return platform.Find(path, attr::kDirectory, &entries).ok() && !entries.empty();
}

}  // namespace orv
