// The JAM area tests' ground: the message base ground with the clock on a day of 2026,
// an area directory C:\MSG, and a poster that takes the composer's road.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "msgbase/jam_message_base.h"
#include "tests/msgbase/composer_road.h"
#include "tests/msgbase/msgbase_ground.h"

namespace orv::jamtest {

// 22 Dec 2026 10:30:00 local time.
inline constexpr LocalTime kClock{2026, 12, 22, 10, 30, 0, 0, 2};
inline constexpr uint32_t kClockUnix = 1797935400;

// A scratch drive C with an area directory C:\MSG; the current directory is C:\.
class Ground : public mbtest::Ground {
 public:
  Ground() : mbtest::Ground(kClock, "MSG") {}

  // A JAM object bound to C:\MSG\AREA (created first when `create`), opened.
  std::unique_ptr<JamMessageBase> OpenArea(bool create = true,
                                           const std::string& path = "C:\\MSG\\AREA") {
    auto base = std::make_unique<JamMessageBase>(*platform);
    base->SetPath(path);
    if (create && !base->Create(0, 0).ok()) return nullptr;
    if (!base->Open().ok()) return nullptr;
    return base;
  }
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

// C:\MSG\AREA made, with "Message 0" to "Message 2" stored; false when a step failed.
inline bool MakeAreaOfThree(Ground& g) {
  auto area = g.OpenArea();
  for (int i = 0; i < 3 && area; ++i) {
    Post post;
    post.subject = "Message " + std::to_string(i);
    if (PostLikeComposer(*area, post) != 0) return false;
  }
  return area && area->Close().ok();
}

}  // namespace orv::jamtest
