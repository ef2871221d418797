#include "msgbase/message_base.h"

namespace orv {

namespace {
// Characters 2 to 129 of the identifier go to the object.
constexpr size_t kMaxPathPart = 128;
}  // namespace

Status OpenArea(Platform& platform, std::unique_ptr<MessageBase>* area,
                const std::string& area_id) {
  area->reset();
  if (area_id.empty()) return Status::Error(dos::kInvalidFunction, area_id, "open");
  std::unique_ptr<MessageBase> base;
  switch (area_id[0]) {
    case 'H':
    case 'h':
      base = NewHudsonMessageBase(platform);
      break;
    case 'J':
    case 'j':
      base = NewJamMessageBase(platform);
      break;
    default:
      return Status::Error(dos::kInvalidFunction, area_id, "open");
  }
  base->SetPath(area_id.substr(1, kMaxPathPart));
  *area = std::move(base);
  Status st = (*area)->Open();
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

}  // namespace orv
