// The end of a maintenance run: the run log completed and closed, posted to the system
// operator as the maintenance report when that is on, and deleted; the screen cleared.
#pragma once

#include "maint/run.h"

namespace orv {

void FinishRun(Run& run);

}  // namespace orv
