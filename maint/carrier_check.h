// The carrier watchdog of the node log pass: a "Lost Carrier" line counts a drop against
// the caller in HANGMGR.DAT. Within HangupLimit the user is warned (CARRIER.<language>);
// beyond it the security level drops to HangupSecurity (SECDROP.<language>). EXEMPT.DAT
// in HomeDir lists entries that exempt a drop when found in the line before it.
#pragma once

#include <string>
#include <string_view>

#include "maint/log_progress.h"
#include "maint/macro_context.h"
#include "maint/run.h"

namespace orv {

// Applies to the current line of a call by `caller` (when HangupTracking is on and the
// line is a lost-carrier line); `previous` is the log line read before it. A drop
// counted leaves the caller's new count in left->drops, which the warning and the later
// messages show as %CD%. Nothing is done for an event an earlier run handled; for one
// whose drop an earlier run counted the count stands as HANGMGR.DAT holds it.
void CheckCarrierDrop(Run& run, const std::string& caller, std::string_view current,
                      std::string_view previous, MacroContext* left, LogEvent event = {});

// True when EXEMPT.DAT exists and one of its non-empty entries (the first 40 characters
// of a line), upper-cased, occurs in the upper-cased previous line.
bool IsExempt(Run& run, std::string_view previous);

}  // namespace orv
