/*
 * Decides, one history record at a time, whether a bulletin lists it.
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
  // Comes after the local log-in test, which needs the speed still at 0. The change lasts until
  // the next record is read over it, so the middle template shows the masked speed.
  if (config.MaskBaudrate() && call->CallBaud() == 0) call->SetCallBaud(config.BaudMask());
  return !call->CallName().empty();
}

bool InboundListed(const InboundRecord& entry, const LocalTime& now) {
  return entry.HistYear() == now.year && entry.HistMonth() == now.month &&
         entry.HistDay() == now.day && !entry.HistName().empty();
}

}  // namespace orv
