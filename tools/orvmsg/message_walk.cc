/*
 * Walks an area's messages and finds one by number. A Hudson base is gone through header record by
 * header record, while a JAM area is followed with SeekFirst and SeekNext. A visitor gets no
 * argument: it works on the base's current message, whose header has just been read.
 */
#include "tools/orvmsg/message_walk.h"

#include <algorithm>

#include "msgbase/hudson_message_base.h"
#include "msgbase/jam_message_base.h"

namespace orv::orvmsg {
namespace {

// Visits the headers of a Hudson board (or of every board) until `visit` answers true.
void WalkHeaders(HudsonMessageBase& hudson, const std::function<bool()>& visit, bool every_board) {
  const uint32_t records = hudson.IndexCount();
  for (uint32_t r = 0; r < records; ++r) {
    hudson.SetPosition(static_cast<int32_t>(r));
    hudson.ReadHeader();
    // A header that fails to read is passed over and the walk goes on with the next record.
    if (hudson.ReadError().ok() && (every_board || hudson.GetBoard() == hudson.BoardNum()) &&
        visit()) {
      return;
    }
  }
}

int32_t LowestNumber(MessageBase& base) {
  if (auto* jam = dynamic_cast<JamMessageBase*>(&base)) {
    // BaseMsgNum is unsigned; capped at INT32_MAX, the cast cannot turn negative.
    return static_cast<int32_t>(std::min<uint32_t>(jam->BaseHeader().BaseMsgNum(), INT32_MAX));
  }
  return 1;
}

}  // namespace

void ForEachMessage(MessageBase& base, const std::function<void()>& visit, bool every_board) {
  if (auto* hudson = dynamic_cast<HudsonMessageBase*>(&base)) {
    WalkHeaders(
        *hudson,
        [&] {
          visit();
          return false;
        },
        every_board);
    return;
  }
  for (base.SeekFirst(LowestNumber(base)); base.SeekFound(); base.SeekNext()) {
    base.ReadHeader();
    visit();
  }
}

Lookup SeekMessage(MessageBase& base, int32_t number, bool every_board) {
  auto* hudson = dynamic_cast<HudsonMessageBase*>(&base);
  if (hudson != nullptr && every_board) {
    // Hudson numbers are the base's, so one number is one message on some board.
    Lookup found = Lookup::kMissing;
    WalkHeaders(
        *hudson,
        [&] {
          if (hudson->GetMsgNumber() != number) return false;
          found = hudson->IsDeleted() ? Lookup::kDeleted : Lookup::kFound;
          // A deleted match does not end the walk, since a later header may carry the same number
          // undeleted.
          return found == Lookup::kFound;
        },
        true);
    return found;
  }
  base.SeekFirst(number);
  if (base.SeekFound()) base.ReadHeader();
  // A successful seek is not yet a match, so the number is compared as well.
  if (base.SeekFound() && base.GetMsgNumber() == number) {
    return base.IsDeleted() ? Lookup::kDeleted : Lookup::kFound;
  }
  if (hudson == nullptr) return Lookup::kMissing;
  bool deleted = false;
  WalkHeaders(
      *hudson,
      [&] {
        deleted = hudson->IsDeleted() && hudson->GetMsgNumber() == number;
        return deleted;
      },
      false);
  return deleted ? Lookup::kDeleted : Lookup::kMissing;
}

}  // namespace orv::orvmsg
