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

// Calls `visit` for every message of the area, its header read; with `every_board`,
// for every message of a Hudson base, whatever its board.
void ForEachMessage(MessageBase& base, const std::function<void()>& visit,
                    bool every_board = false);

enum class Lookup { kFound, kDeleted, kMissing };

// Seeks message `number` and reads its header. kDeleted only when no message of that
// number stands undeleted. With `every_board` a Hudson message is sought on any board.
Lookup SeekMessage(MessageBase& base, int32_t number, bool every_board = false);

}  // namespace orv::orvmsg
