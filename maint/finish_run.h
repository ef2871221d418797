// The end of a maintenance run: the run log completed and closed, posted to the system
// operator as the maintenance report when that is on, and deleted; the screen cleared.
#pragma once

#include "maint/run.h"

namespace orv {

// The report holds the run log's lines as they stand: nothing in them is expanded. A
// log that cannot be read, or whose report is not stored, is kept (its last
// RunLog::kKeptSize bytes) for the next run's report.
void FinishRun(Run& run);

}  // namespace orv
