// The today's-callers bulletin from LASTCALL.BBS and the inbound-mail bulletin from
// INBOUND.HIS, each in the ANSI and/or ASCII form its toggles ask for. Every form is a
// top template, the middle template once per listed entry and a bottom template from
// the home directory (RA... for callers, FD... for inbound mail), expanded into the
// configured bulletin file.
#pragma once

#include "maint/run.h"

namespace orv {

// Each returns false when a missing template or a bulletin file that cannot be created
// stopped the bulletin run (reported on the console; the run ends with exit code 0).
// The history records read last stay in the run, the list counter as the last output
// left it.
bool MakeCallerBulletin(Run& run);
bool MakeInboundBulletin(Run& run);

}  // namespace orv
