// Test ground for the file layer and the Hudson base: a scratch drive C (the current
// directory at its root) on the real platform, under the test platform with the clock
// fixed at kClock.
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
#include "tools/fixture/test_platform.h"

namespace orv::mbtest {

// 18 Jul 1996 09:05:30.
inline constexpr LocalTime kClock{1996, 7, 18, 9, 5, 30, 0, 4};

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
    platform = std::make_unique<fixture::TestPlatform>(real_.get());
    platform->now = kClock;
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

  std::unique_ptr<fixture::TestPlatform> platform;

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
