// Every file below a directory with its size, modification time and bytes: two equal
// snapshots mean that nothing in the tree was changed, not even touched.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace orv::e2e {

inline std::map<std::string, std::string> TreeSnapshot(const std::string& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    struct stat st {};
    if (lstat(entry.path().c_str(), &st) != 0) continue;
    std::string mark = std::to_string(st.st_mtim.tv_sec) + "." +
                       std::to_string(st.st_mtim.tv_nsec) + " " + std::to_string(st.st_size);
    if (S_ISREG(st.st_mode)) {
      std::ifstream in(entry.path(), std::ios::binary);
      mark += " " + std::string(std::istreambuf_iterator<char>(in), {});
    }
    files[entry.path().string()] = mark;
  }
  return files;
}

}  // namespace orv::e2e
