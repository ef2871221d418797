// Test ground for the JAM area tests: a scratch drive C (the current directory at its
// root), a platform over it with a fixed clock, counted lock delays and write faults on
// demand, and a poster that takes the composer's road.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "msgbase/jam_message_base.h"
#include "platform/platform.h"
#include "tests/msgbase/composer_road.h"
#include "tools/fixture/temp_dir.h"

namespace orv::jamtest {

// 22 Dec 2026 10:30:00 local time.
inline constexpr LocalTime kClock{2026, 12, 22, 10, 30, 0, 0, 2};
inline constexpr uint32_t kClockUnix = 1797935400;

// A file whose writes fail with 101 once `*writes_left` reaches 0 (negative: never).
class FaultyFile : public FileWrapper {
 public:
  FaultyFile(std::unique_ptr<File> f, int* writes_left)
      : FileWrapper(std::move(f)), left_(writes_left) {}
  Status Write(const void* b, uint32_t n) override {
    if (*left_ == 0) return Status::Error(dos::kDiskFull, target().Name());
    if (*left_ > 0) --*left_;
    return target().Write(b, n);
  }

 private:
  int* left_;
};

class TestPlatform : public PlatformWrapper {
 public:
  explicit TestPlatform(Platform* target) : PlatformWrapper(target) {}
  LocalTime Now() override { return kClock; }
  // Lock retries are counted; `delay_us` per call stands in for the 100 ms wait where
  // processes really contend (0: no wait at all).
  void Delay(uint32_t ms) override {
    ++delays;
    if (delay_us > 0) usleep(delay_us);
  }
  Status Open(const std::string& p, OpenMode m, std::unique_ptr<File>* out) override {
    return Wrap(PlatformWrapper::Open(p, m, out), p, out);
  }
  Status Create(const std::string& p, std::unique_ptr<File>* out) override {
    return Wrap(PlatformWrapper::Create(p, out), p, out);
  }
  Status CreateTemp(const std::string& d, std::string* p, std::unique_ptr<File>* out) override {
    ++temps_created;
    return PlatformWrapper::CreateTemp(d, p, out);
  }

  int delays = 0;
  unsigned delay_us = 0;
  int temps_created = 0;
  // Writes to files whose name ends in fault_suffix fail after fault_writes writes.
  std::string fault_suffix;
  int fault_writes = -1;

 private:
  Status Wrap(Status st, const std::string& p, std::unique_ptr<File>* out) {
    if (st.ok() && !fault_suffix.empty() && p.size() >= fault_suffix.size() &&
        p.compare(p.size() - fault_suffix.size(), fault_suffix.size(), fault_suffix) == 0) {
      *out = std::make_unique<FaultyFile>(std::move(*out), &fault_writes);
    }
    return st;
  }
};

// A scratch drive C with an area directory C:\MSG; the current directory is C:\.
class Ground {
 public:
  Ground() {
    setenv("ORVN_DRIVES", ("C=" + dir_.path()).c_str(), 1);
    old_cwd_ = getcwd(nullptr, 0);
    if (chdir(dir_.path().c_str()) != 0) abort();
    fixture::MakeHostDirs(dir_.path() + "/MSG");
    real_ = NewPosixPlatform();
    platform = std::make_unique<TestPlatform>(real_.get());
  }
  ~Ground() {
    if (chdir(old_cwd_) != 0) abort();
    free(old_cwd_);
    unsetenv("ORVN_DRIVES");
  }
  const std::string& root() const { return dir_.path(); }
  std::string Host(const std::string& rel) const { return dir_.path() + "/" + rel; }
  std::string Bytes(const std::string& rel) const { return dir_.Read(rel); }
  void Put(const std::string& rel, const std::string& bytes) const { dir_.Write(rel, bytes); }

  // A JAM object bound to C:\MSG\AREA (created first when `create`), opened.
  std::unique_ptr<JamMessageBase> OpenArea(bool create = true,
                                           const std::string& path = "C:\\MSG\\AREA") {
    auto base = std::make_unique<JamMessageBase>(*platform);
    base->SetPath(path);
    if (create && !base->Create(0, 0).ok()) return nullptr;
    if (!base->Open().ok()) return nullptr;
    return base;
  }

  std::unique_ptr<TestPlatform> platform;

 private:
  fixture::TempDir dir_;
  char* old_cwd_ = nullptr;
  std::unique_ptr<Platform> real_;
};

struct Post {
  std::string from = "Orvane";
  std::string to = "Test User";
  std::string subject = "Thanks For Uploading Files!";
  std::vector<std::string> body = {"Hello Test User,", "thank you for the uploads."};
  bool is_private = true;
  std::string date = "12-22-26";
  std::string time = "10:30";
};
using msgtest::PostLikeComposer;
using msgtest::ReadAllText;

}  // namespace orv::jamtest
