// The messages of an open area in number order, and one message found by its number,
// alike for both formats, deleted messages included. A JAM area's numbers start at its
// BaseMsgNum, which is above 1 once a tosser has purged and packed it. A deleted Hudson
// message keeps its header, but MSGIDX.BBS no longer numbers it: Hudson boards are
// walked by their headers.
#pragma once

#include <cstdint>
#include <functional>

#include "msgbase/message_base.h"

namespace orv::orvmsg {

// Calls `visit` for every message of the area, its header read.
void ForEachMessage(MessageBase& base, const std::function<void()>& visit);

enum class Lookup { kFound, kDeleted, kMissing };

// Seeks message `number` and reads its header. kDeleted only when no message of that
// number stands undeleted.
Lookup SeekMessage(MessageBase& base, int32_t number);

}  // namespace orv::orvmsg
