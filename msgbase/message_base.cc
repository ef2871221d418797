/*
 * Turns an area identifier into a message base object, opens and closes it, and words the cause of
 * a failed lock. OpenArea builds on NewArea, which leaves the files alone, so a caller that must
 * set lock attempts first calls NewArea and then Open itself. The unique_ptr the caller passes
 * owns the object throughout.
 */
#include "msgbase/message_base.h"

namespace orv {

namespace {
// Characters 2 to 129 of the identifier go to the object.
constexpr size_t kMaxPathPart = 128;
}  // namespace

std::unique_ptr<MessageBase> NewArea(Platform& platform, const std::string& area_id,
                                     JamAreaMarks* jam_marks) {
  std::unique_ptr<MessageBase> base;
  if (area_id.empty()) return base;
  switch (area_id[0]) {
    case 'H':
    case 'h':
      base = NewHudsonMessageBase(platform);
      break;
    case 'J':
    case 'j':
      base = NewJamMessageBase(platform, jam_marks);
      break;
    default:
      return base;
  }
  // "J" alone passes an empty path, since substr may start at the very end; the empty identifier,
  // for which it would throw, has already returned.
  base->SetPath(area_id.substr(1, kMaxPathPart));
  return base;
}

Status OpenArea(Platform& platform, std::unique_ptr<MessageBase>* area, const std::string& area_id,
                JamAreaMarks* jam_marks) {
  area->reset();
  *area = NewArea(platform, area_id, jam_marks);
  if (!*area) return Status::Error(dos::kInvalidFunction, area_id, "open");
  Status st = (*area)->Open();
  // The object goes, and its FailureCause with it; only the status reaches the caller.
  if (!st.ok()) DisposeArea(area);
  return st;
}

Status CloseArea(std::unique_ptr<MessageBase>* area) {
  if (!*area) return Status::Error(dos::kInvalidHandle, {}, "close");
  Status st = (*area)->Close();
  area->reset();
  return st;
}

void DisposeArea(std::unique_ptr<MessageBase>* area) { area->reset(); }

void MessageBase::LockFailed(const std::string& path, uint16_t code) {
  lock_held_ = code == dos::kLockViolation;
  if (lock_held_) {
    // Whole seconds, rounded down: 1500 ms reads "1 s", 999 ms stays "999 ms".
    const uint32_t waited_ms = static_cast<uint32_t>(lock_attempts_) * kLockRetryDelay;
    // Short enough to stand on a console line of its own beside a usual path.
    failure_cause_ = "lock held by another program: " + path + " (gave up after " +
                     (waited_ms >= 1000 ? std::to_string(waited_ms / 1000) + " s"
                                        : std::to_string(waited_ms) + " ms") +
                     ")";
  } else {
    failure_cause_ = "lock refused: " + path + " (error " + std::to_string(code) + ", " +
                     DosErrorText(code) + "); nothing stored";
  }
}

}  // namespace orv
