// The end of a maintenance run: the run log completed and closed, posted to the system
// operator as the maintenance report when that is on, and deleted; the screen cleared.
#pragma once

#include "maint/macro_context.h"
#include "maint/run.h"

namespace orv {

// The report's macros show `left` and the user of the record read last.
void FinishRun(Run& run, const MacroContext& left);

}  // namespace orv
