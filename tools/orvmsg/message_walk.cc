/*
 * Walks an area in one of two ways, chosen by the object's dynamic type. Hudson boards are read
 * header by header, while other areas use the seek calls from their lowest number upwards. The
 * lookup tries the seek first and turns to the header walk only for a Hudson number that the seek
 * did not give.
 */
#include "tools/orvmsg/message_walk.h"

#include <algorithm>

#include "msgbase/hudson_message_base.h"
#include "msgbase/jam_message_base.h"

namespace orv::orvmsg {
namespace {

// Visits the headers of a Hudson board until `visit` answers true.
void WalkHeaders(HudsonMessageBase& hudson, const std::function<bool()>& visit) {
  const uint32_t records = hudson.IndexCount();
  for (uint32_t r = 0; r < records; ++r) {
    hudson.SetPosition(static_cast<int32_t>(r));
    hudson.ReadHeader();
    // Records that fail to read or belong to another board are passed over without a visit.
    if (hudson.ReadError().ok() && hudson.GetBoard() == hudson.BoardNum() && visit()) return;
  }
}

int32_t LowestNumber(MessageBase& base) {
  if (auto* jam = dynamic_cast<JamMessageBase*>(&base)) {
    // The unsigned number is capped at INT32_MAX, because SeekFirst takes a signed one.
    return static_cast<int32_t>(std::min<uint32_t>(jam->BaseHeader().BaseMsgNum(), INT32_MAX));
  }
  return 1;
}

}  // namespace

void ForEachMessage(MessageBase& base, const std::function<void()>& visit) {
  if (auto* hudson = dynamic_cast<HudsonMessageBase*>(&base)) {
    WalkHeaders(*hudson, [&] {
      visit();
      return false;
    });
    return;
  }
  for (base.SeekFirst(LowestNumber(base)); base.SeekFound(); base.SeekNext()) {
    base.ReadHeader();
    visit();
  }
}

Lookup SeekMessage(MessageBase& base, int32_t number) {
  base.SeekFirst(number);
  if (base.SeekFound()) base.ReadHeader();
  // The number is compared as well, so a seek that lands on another message does not count as a
  // hit.
  if (base.SeekFound() && base.GetMsgNumber() == number) {
    return base.IsDeleted() ? Lookup::kDeleted : Lookup::kFound;
  }
  auto* hudson = dynamic_cast<HudsonMessageBase*>(&base);
  if (hudson == nullptr) return Lookup::kMissing;
  bool deleted = false;
  WalkHeaders(*hudson, [&] {
    deleted = hudson->IsDeleted() && hudson->GetMsgNumber() == number;
    return deleted;
  });
  return deleted ? Lookup::kDeleted : Lookup::kMissing;
}

}  // namespace orv::orvmsg
