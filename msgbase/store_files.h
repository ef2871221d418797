// The files of a message base as a take-back sees them, named as in the base
// ("MSGHDR.BBS", "ECHOMAIL.BBS"; for a JAM area the extension, ".JHR"). A writer hands
// over its open files, `orvmsg repair` copies of the files in memory, so that both take
// back an unfinished store through the same routine.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "msgbase/file_layer.h"
#include "platform/platform.h"
#include "platform/status.h"

namespace orv {

class StoreFiles {
 public:
  virtual ~StoreFiles() = default;
  // The whole file; *exists false (and OK) when the base has no such file.
  virtual Status Read(const std::string& name, std::string* bytes, bool* exists) = 0;
  // Cuts the file to `size` bytes (a whole number of its records).
  virtual Status Cut(const std::string& name, uint32_t size) = 0;
  // Writes `bytes` at `offset` of the file, inside it.
  virtual Status WriteAt(const std::string& name, uint32_t offset, const std::string& bytes) = 0;
};

// Files held in memory: read from the base on first use, changed only here. What
// changed is in `changed` (name to new bytes) once the take-back is done.
class StoreFilesInMemory : public StoreFiles {
 public:
  // `prefix` + name is the DOS path of a file (the base directory, or the JAM path).
  StoreFilesInMemory(Platform& platform, std::string prefix)
      : platform_(&platform), prefix_(std::move(prefix)) {}
  Status Read(const std::string& name, std::string* bytes, bool* exists) override;
  Status Cut(const std::string& name, uint32_t size) override;
  Status WriteAt(const std::string& name, uint32_t offset, const std::string& bytes) override;

  std::map<std::string, std::string> changed;

 private:
  Status Load(const std::string& name, bool* exists);
  Platform* platform_;
  std::string prefix_;
  std::map<std::string, std::string> files_;
};

// A writer's open files (name to file), under the base lock; a file not among them
// (an export list) is opened by name for each step.
class StoreFilesOpen : public StoreFiles {
 public:
  StoreFilesOpen(Platform& platform, std::string prefix, std::map<std::string, DosFile*> open)
      : platform_(&platform), prefix_(std::move(prefix)), open_(std::move(open)) {}
  Status Read(const std::string& name, std::string* bytes, bool* exists) override;
  Status Cut(const std::string& name, uint32_t size) override;
  // Only into an open file, at a whole record.
  Status WriteAt(const std::string& name, uint32_t offset, const std::string& bytes) override;

 private:
  Platform* platform_;
  std::string prefix_;
  std::map<std::string, DosFile*> open_;
};

}  // namespace orv
