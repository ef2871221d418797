// Test ground for the file layer and the Hudson base: a scratch drive C (the current
// directory at its root) on the real platform, wrapped to fix the clock, count delays
// and inject faults (refused opens, refused locks, failing writes).
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "msgbase/message_base.h"
#include "platform/platform.h"
#include "tests/msgbase/composer_road.h"
#include "tools/fixture/temp_dir.h"

namespace orv::mbtest {

// 18 Jul 1996 09:05:30.
inline constexpr LocalTime kClock{1996, 7, 18, 9, 5, 30, 0, 4};

struct Faults {
  int open_denials = 0;   // the next n opens fail with 5
  int lock_refusals = 0;  // the next n lock attempts fail with this code
  uint16_t lock_code = dos::kLockViolation;
  std::string write_suffix;  // writes to files ending in this name fail ...
  int writes_left = -1;      // ... once this many have passed (negative: never)
  int opens = 0, lock_attempts = 0;
  std::vector<uint32_t> delays;
  std::vector<std::pair<uint32_t, uint32_t>> locked, unlocked;  // (offset, length)
};

class FaultFile : public FileWrapper {
 public:
  FaultFile(std::unique_ptr<File> f, Faults* faults, bool faulty_writes)
      : FileWrapper(std::move(f)), faults_(faults), faulty_writes_(faulty_writes) {}
  Status Write(const void* b, uint32_t n) override {
    if (faulty_writes_ && faults_->writes_left == 0) return Status::Error(dos::kDiskFull, Name());
    if (faulty_writes_ && faults_->writes_left > 0) --faults_->writes_left;
    return target().Write(b, n);
  }
  Status Lock(uint32_t o, uint32_t l) override {
    ++faults_->lock_attempts;
    if (faults_->lock_refusals > 0) {
      --faults_->lock_refusals;
      return Status::Error(faults_->lock_code, Name());
    }
    Status st = target().Lock(o, l);
    if (st.ok()) faults_->locked.push_back({o, l});
    return st;
  }
  Status Unlock(uint32_t o, uint32_t l) override {
    faults_->unlocked.push_back({o, l});
    return target().Unlock(o, l);
  }

 private:
  Faults* faults_;
  bool faulty_writes_;
};

class TestPlatform : public PlatformWrapper {
 public:
  explicit TestPlatform(Platform* target) : PlatformWrapper(target) {}
  LocalTime Now() override { return kClock; }
  // Counted, never waited for; `on_delay` lets a test act between lock attempts.
  void Delay(uint32_t ms) override {
    faults.delays.push_back(ms);
    if (on_delay) on_delay();
  }
  Status Open(const std::string& p, OpenMode m, std::unique_ptr<File>* out) override {
    ++faults.opens;
    if (faults.open_denials > 0) {
      --faults.open_denials;
      return Status::Error(dos::kAccessDenied, p);
    }
    return Wrap(PlatformWrapper::Open(p, m, out), p, out);
  }
  Status Create(const std::string& p, std::unique_ptr<File>* out) override {
    return Wrap(PlatformWrapper::Create(p, out), p, out);
  }

  Faults faults;
  std::function<void()> on_delay;

 private:
  Status Wrap(Status st, const std::string& p, std::unique_ptr<File>* out) {
    if (!st.ok()) return st;
    const std::string& s = faults.write_suffix;
    bool faulty =
        !s.empty() && p.size() >= s.size() && p.compare(p.size() - s.size(), s.size(), s) == 0;
    *out = std::make_unique<FaultFile>(std::move(*out), &faults, faulty);
    return st;
  }
};

// A scratch drive C with the current directory at its root; the base directory
// C:\MSGBASE exists (empty).
class Ground {
 public:
  Ground() {
    setenv("ORVN_DRIVES", ("C=" + dir_.path()).c_str(), 1);
    setenv("ORVN_PAUSE", "0", 1);
    old_cwd_ = getcwd(nullptr, 0);
    if (chdir(dir_.path().c_str()) != 0) abort();
    fixture::MakeHostDirs(dir_.path() + "/MSGBASE");
    real_ = NewPosixPlatform();
    platform = std::make_unique<TestPlatform>(real_.get());
  }
  ~Ground() {
    platform.reset();
    if (chdir(old_cwd_) != 0) abort();
    free(old_cwd_);
  }
  std::string Host(const std::string& rel) const { return dir_.path() + "/" + rel; }
  std::string Bytes(const std::string& rel) const { return dir_.Read(rel); }
  void Put(const std::string& rel, const std::string& bytes) const { dir_.Write(rel, bytes); }
  bool HostExists(const std::string& rel) const { return access(Host(rel).c_str(), F_OK) == 0; }

  std::unique_ptr<TestPlatform> platform;

 private:
  fixture::TempDir dir_;
  char* old_cwd_ = nullptr;
  std::unique_ptr<Platform> real_;
};

inline constexpr char kBoard1[] = "H001C:\\MSGBASE\\";

struct Post {
  std::string from = "Orvane";
  std::string to = "John Smith";
  std::string subject = "Thanks For Uploading Files!";
  std::vector<std::string> body = {"Hello John,", "thanks for the uploads."};
  bool is_private = true;
  std::string date = "07-18-96";
  std::string time = "09:05:30";
};
using msgtest::PostLikeComposer;
using msgtest::ReadAllText;

// The text PostLikeComposer stores for a post.
inline std::string ComposedText(const Post& post) {
  std::string text = "\x01PID: Orvane 1.00+\r";
  for (const std::string& line : post.body) text += line + "\r";
  return text + "\r--- Orvane v1.00\r";
}

}  // namespace orv::mbtest
