#include "msgbase/message_base.h"

namespace orv {

namespace {
// Characters 2 to 129 of the identifier go to the object.
constexpr size_t kMaxPathPart = 128;
}  // namespace

bool OpenArea(Platform& platform, std::unique_ptr<MessageBase>* area, const std::string& area_id) {
  area->reset();
  if (area_id.empty()) return false;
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
      return false;
  }
  if (!base) return false;
  base->SetPath(area_id.substr(1, kMaxPathPart));
  *area = std::move(base);
  if ((*area)->Open() != 0) {
    DisposeArea(area);
    return false;
  }
  return true;
}

bool CloseArea(std::unique_ptr<MessageBase>* area) {
  if (!*area) return false;
  const uint16_t status = (*area)->Close();
  area->reset();
  return status == 0;
}

void DisposeArea(std::unique_ptr<MessageBase>* area) { area->reset(); }

}  // namespace orv
