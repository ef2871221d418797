// The backups of a maintenance run: every file listed in BACKUP.CTL archived with the
// configured compressor.
#pragma once

#include "maint/run.h"

namespace orv {

// Checks EnableBackups and BACKUP.CTL itself.
void RunBackups(Run& run);

}  // namespace orv
