// A platform that keeps every change in memory: files written, created or deleted live in
// an overlay over the real disk, so that a whole run can be made and looked at while
// nothing on disk changes. Later reads see earlier writes exactly as on disk. Real files
// are only ever opened read-only; programs are not started, their command lines are
// recorded; byte-range locks are granted at once, since nothing is written for them to
// guard and a look at the board must never keep a node waiting.
//
// It fails closed: it derives from Platform itself and forwards by name only what reads,
// so a new platform service does not compile here until someone decides what it does
// in a dry run. What it refuses is what the real platform refuses (the one write rule,
// and writes through a handle opened for reading). It holds only the pages a run
// changed, each with the disk's bytes as they were when the run first touched it, so a
// dry run over a large user file costs what the run changes, not the file's size.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace orv {

class OverlayPlatform : public Platform {
 public:
  explicit OverlayPlatform(Platform* target);
  ~OverlayPlatform() override;

  Platform* target() const { return target_; }

  // A file whose overlay differs from the disk.
  struct Change {
    std::string host_path;  // where it lives, or would live, on the host
    bool existed = false;   // on disk when the run first touched it
    bool exists = false;    // in the overlay after the run
    uint32_t size_before = 0;
    uint32_t size_after = 0;
    // The changed bytes, by page: the disk's when first touched (shorter where the file
    // ended) and the overlay's now. Bytes outside them did not change.
    struct Range {
      uint32_t offset = 0;
      std::string before;
      std::string after;
    };
    std::vector<Range> ranges;
  };
  // Every file whose content or existence would change, in host path order.
  std::vector<Change> Changes();
  // Bytes [at, at + n) of the file at host path as the overlay has them now, cut where
  // the file ends.
  Status ReadNow(const std::string& host_path, uint32_t at, uint32_t n, std::string* out);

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

  // What changes files: in the overlay.
  Status Open(const std::string& p, OpenMode m, std::unique_ptr<File>* out) override;
  Status Create(const std::string& p, std::unique_ptr<File>* out) override;
  Status CreateNew(const std::string& p, std::unique_ptr<File>* out) override {
    return Platform::CreateNew(p, out);
  }
  Status CreateTemp(const std::string& d, std::string* p, std::unique_ptr<File>* out) override;
  Status Delete(const std::string& p) override;
  // The bytes of `from` become those of `to` in the overlay, and `from` is gone.
  Status Rename(const std::string& f, const std::string& t) override;
  // The overlay holds files only: making or removing a directory is refused (5), and
  // permission bits are left as they are on disk.
  Status MakeDirectory(const std::string& p) override;
  Status RemoveDirectory(const std::string& p) override;
  Status SetPermissions(const std::string& p, uint16_t bits) override;
  Status Find(const std::string& m, uint8_t a, std::vector<DirEntry>* out) override;
  uint16_t Execute(const std::string& p, const std::vector<std::string>& a) override;
  Status CheckWritable(const std::string& p) override;

  // What only reads, or touches no file: the real platform's.
  Status FullPath(const std::string& p, std::string* f) override { return target_->FullPath(p, f); }
  Status HostPath(const std::string& p, std::string* h) override { return target_->HostPath(p, h); }
  Status Permissions(const std::string& p, uint16_t* b) override {
    return target_->Permissions(p, b);
  }
  Status DosPath(const std::string& h, std::string* d) override { return target_->DosPath(h, d); }
  Status CurrentDirectory(std::string* d) override { return target_->CurrentDirectory(d); }
  Status ChangeDirectory(const std::string& p) override { return target_->ChangeDirectory(p); }
  std::string GetEnv(const std::string& n) override { return target_->GetEnv(n); }
  std::string ProgramName() override { return target_->ProgramName(); }
  std::string FindHostFile(const std::string& d, const std::string& n) override {
    return target_->FindHostFile(d, n);
  }
  LocalTime Now() override { return target_->Now(); }
  void Delay(uint32_t ms) override { target_->Delay(ms); }
  void Pause(uint32_t ms) override { target_->Pause(ms); }

  struct Entry;

 private:
  // The overlay key of a DOS path: its host directory and upper-cased name, so that every
  // spelling of one DOS name meets the same entry.
  Status KeyOf(const std::string& dos_path, std::string* key, std::string* host);
  std::shared_ptr<Entry> Lookup(const std::string& key);
  // The real platform's write rule on a host file or directory.
  Status WriteAllowed(const std::string& host, const std::string& dos_path);
  std::shared_ptr<Entry> NewEntry(const std::string& key, const std::string& dos_path,
                                  const std::string& host, bool existed);

  Platform* target_;
  std::map<std::string, std::shared_ptr<Entry>> entries_;
  std::vector<Launch> launches_;
  std::function<void(const Launch&)> observer_;
  uint32_t temp_counter_ = 0;
};

}  // namespace orv
