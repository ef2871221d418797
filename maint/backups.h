// The backups of a maintenance run: every directory listed in BACKUP.CTL archived with
// the configured compressor, the archive named after today's weekday.
#pragma once

#include "maint/run.h"

namespace orv {

// Does nothing unless EnableBackups is on and HomeDir + BACKUP.CTL exists. For each line
// whose directory exists: that directory made current, the line " · Creating Archive:
// NAME.DAY", the screen saved and cleared to black, the compressor run on it (the
// terminal handed over while it runs), the screen restored and the progress window
// reopened. A missing directory gives " · Backup of SOURCE failed." with its tones.
// The current directory is made what it was before. An unreadable BACKUP.CTL or a
// directory that cannot be made current is fatal.
void RunBackups(Run& run);

}  // namespace orv
