// The today's-callers bulletin from LASTCALL.BBS and the inbound-mail bulletin from
// INBOUND.HIS or binkd's history, each in the ANSI and/or ASCII form its toggles ask for. Every
// form is a top template, the middle template once per listed entry and a bottom template from the
// home directory (RA... for callers, FD... for inbound mail), expanded into the configured bulletin
// file.
#pragma once

#include <cstdint>

#include "common/history_records.h"
#include "maint/inbound_history.h"
#include "maint/run.h"

namespace orv {

// What the field codes of a template show besides the configuration: the history
// records read last (all zero before any), whichever output or bulletin read them, and
// the list counter as the last output left it.
struct BulletinRecords {
  CallRecord call;
  InboundEntry inbound;
  uint16_t list_number = 0;  // ListNumber
};

// Each returns false when a missing template or a bulletin file that cannot be created
// stopped the bulletin run (reported on the console; the run ends with exit code 0).
// The templates show *left, which each record read and each entry listed changes.
bool MakeCallerBulletin(Run& run, BulletinRecords* left);
bool MakeInboundBulletin(Run& run, BulletinRecords* left);

}  // namespace orv
