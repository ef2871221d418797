// Test ground for the file layer and the message bases: a scratch drive C (the current
// directory at its root) on the real platform, under the test platform with the clock
// fixed.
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
#include "tools/fixture/scratch_drive.h"
#include "tools/fixture/test_platform.h"

namespace orv::mbtest {

// 18 Jul 1996 09:05:30.
inline constexpr LocalTime kClock{1996, 7, 18, 9, 5, 30, 0, 4};

// A scratch drive C with the current directory at its root, the clock at `clock` and the
// base directory C:\<base_dir> made (empty).
class Ground {
 public:
  explicit Ground(const LocalTime& clock = kClock, const std::string& base_dir = "MSGBASE") {
    old_cwd_ = getcwd(nullptr, 0);
    if (chdir(root().c_str()) != 0) abort();
    fixture::MakeHostDirs(Host(base_dir));
    platform = std::make_unique<fixture::TestPlatform>(&drive_.platform());
    platform->now = clock;
  }
  ~Ground() {
    platform.reset();
    if (chdir(old_cwd_) != 0) abort();
    free(old_cwd_);
  }
  Ground(const Ground&) = delete;
  Ground& operator=(const Ground&) = delete;

  // The host directory of C:\.
  std::string root() const { return drive_.root() + "/c"; }
  std::string Host(const std::string& rel) const { return drive_.Host(rel); }
  std::string Bytes(const std::string& rel) const { return drive_.Read(rel); }
  void Put(const std::string& rel, const std::string& bytes) const { drive_.Write(rel, bytes); }
  bool HostExists(const std::string& rel) const { return access(Host(rel).c_str(), F_OK) == 0; }
  // The drive list, for a program started on the ground.
  const std::string& drives() const { return drive_.drives(); }
  // A platform of its own on the same drive: another process's view of the files.
  std::unique_ptr<Platform> NewPlatform() const { return NewPosixPlatform(drive_.Options()); }

  std::unique_ptr<fixture::TestPlatform> platform;

 private:
  fixture::ScratchDrive drive_;
  char* old_cwd_ = nullptr;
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
