// A platform that keeps every change in memory: files written, created or deleted live in
// an overlay over the real disk, so that a whole run can be made and looked at while
// nothing on disk changes. Later reads see earlier writes exactly as on disk. Real files
// are only ever opened read-only; programs are not started, their command lines are
// recorded; byte-range locks are granted at once, since nothing is written for them to
// guard and a look at the board must never keep a node waiting.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace orv {

class OverlayPlatform : public PlatformWrapper {
 public:
  explicit OverlayPlatform(Platform* target);
  ~OverlayPlatform() override;

  // A file whose overlay differs from the disk.
  struct Change {
    std::string host_path;  // where it lives, or would live, on the host
    bool existed = false;   // on disk before the run
    bool exists = false;    // in the overlay after the run
    std::string before;     // the bytes on disk ("" when it did not exist)
    std::string after;      // the bytes in the overlay ("" when it was deleted)
  };
  // Every file whose content or existence would change, in host path order.
  std::vector<Change> Changes();

  // A program start that did not happen.
  struct Launch {
    std::string program;  // host program
    std::vector<std::string> args;
  };
  const std::vector<Launch>& Launches() const { return launches_; }
  // Called at each program start that does not happen, so that it can be shown.
  void SetLaunchObserver(std::function<void(const Launch&)> observer) {
    observer_ = std::move(observer);
  }

  Status Open(const std::string& p, OpenMode m, std::unique_ptr<File>* out) override;
  Status Create(const std::string& p, std::unique_ptr<File>* out) override;
  // In the overlay, as every other change.
  Status CreateNew(const std::string& p, std::unique_ptr<File>* out) override {
    return Platform::CreateNew(p, out);
  }
  Status CreateTemp(const std::string& d, std::string* p, std::unique_ptr<File>* out) override;
  Status Delete(const std::string& p) override;
  Status Find(const std::string& m, uint8_t a, std::vector<DirEntry>* out) override;
  uint16_t Execute(const std::string& p, const std::vector<std::string>& a) override;

  struct Entry;

 private:
  // The overlay key of a DOS path: its host directory and upper-cased name, so that every
  // spelling of one DOS name meets the same entry.
  Status KeyOf(const std::string& dos_path, std::string* key, std::string* host);
  std::shared_ptr<Entry> Lookup(const std::string& key);

  std::map<std::string, std::shared_ptr<Entry>> entries_;
  std::vector<Launch> launches_;
  std::function<void(const Launch&)> observer_;
  uint32_t temp_counter_ = 0;
};

}  // namespace orv
