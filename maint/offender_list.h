// The top-10 carrier offender bulletin: HANGMGR.DAT sorted on disk by Total and its
// first ten names written, centred, into the operator's TOPHANG.TXT at the code %H.
#pragma once

#include "maint/macro_context.h"
#include "maint/run.h"

namespace orv {

// Writes the HangupBulletin from HomeDir TOPHANG.TXT; nothing happens unless both
// TOPHANG.TXT and HANGMGR.DAT exist. Each name listed leaves its drop count in
// left->drops for the later messages' %CD%. The caller checks TopHangupList.
void WriteOffenderList(Run& run, MacroContext* left);

}  // namespace orv
