/*
 * Decides which history entries a bulletin shows, by the configuration for calls and by today's
 * date for inbound mail.
 */
#include "maint/bulletin_listing.h"

#include "common/text_routines.h"

namespace orv {

bool CallListed(const ConfigRecord& config, CallRecord* call) {
  if (config.HideSysOp() && UpperCaseText(call->CallName()) == UpperCaseText(config.SysOpName())) {
    return false;
  }
  if (config.HideLocalLogin() && call->CallBaud() == 0) return false;
  if (config.HonourHidden() && call->CallFlags() != 0) return false;
  // Must follow the local log-in test above, which knows such a call by its speed of 0.
  if (config.MaskBaudrate() && call->CallBaud() == 0) call->SetCallBaud(config.BaudMask());
  return !call->CallName().empty();
}

bool InboundListed(const InboundEntry& entry, const LocalTime& now) {
  return entry.year == now.year && entry.month == now.month && entry.day == now.day &&
         !entry.name.empty();
}

}  // namespace orv
