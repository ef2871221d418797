// A temporary host directory tree for platform tests, the options of a platform on it,
// and environment settings that are put back when the test ends.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>

#include "platform/platform_options.h"

namespace orv::testing {

class ScratchDir {
 public:
  ScratchDir() {
    char templ[] = "/tmp/orv-platform-XXXXXX";
    path_ = mkdtemp(templ);
    path_ = std::filesystem::canonical(path_).string();
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  std::string Host(const std::string& rel) const { return path_ + "/" + rel; }

  void Dir(const std::string& rel) const { std::filesystem::create_directories(Host(rel)); }
  void File(const std::string& rel, const std::string& bytes = {}, mode_t mode = 0644) const {
    std::filesystem::create_directories(std::filesystem::path(Host(rel)).parent_path());
    std::ofstream(Host(rel), std::ios::binary) << bytes;
    chmod(Host(rel).c_str(), mode);
  }
  std::string Contents(const std::string& rel) const {
    std::ifstream in(Host(rel), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::string path_;
};

// Options of a real platform on the drives ("C=/dir;D=/dir"), without pacing pauses.
inline PlatformOptions OnDrives(std::string drives) {
  PlatformOptions options;
  options.drives = std::move(drives);
  options.pauses = false;
  return options;
}

// Sets (or with nullopt unsets) an environment variable for the life of the object.
class EnvSetting {
 public:
  EnvSetting(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  ~EnvSetting() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Changes the working directory for the life of the object.
class WorkingDir {
 public:
  explicit WorkingDir(const std::string& dir) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~WorkingDir() {
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
  }

 private:
  std::filesystem::path old_;
};

}  // namespace orv::testing
