// Which history entries the caller and inbound-mail bulletins list.
#pragma once

#include "common/config_record.h"
#include "common/history_records.h"
#include "maint/inbound_history.h"
#include "platform/platform.h"

namespace orv {

// A call is left out when it is the sysop's (HideSysOp; names compared upper-cased), a
// local log-in (HideLocalLogin), marked hidden (HonourHidden) or has no name. With
// MaskBaudrate on, a local log-in that is still listed gets BaudMask as its speed: the
// record in memory is changed for that, the file never.
bool CallListed(const ConfigRecord& config, CallRecord* call);

// An inbound entry is listed when it is dated today (a binkd session: started today) and
// has a name.
bool InboundListed(const InboundEntry& entry, const LocalTime& now);

}  // namespace orv
