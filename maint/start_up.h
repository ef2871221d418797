// The start of an ORVANE run: banner, home directory, configuration, run log, run mode
// and the existence tests that guard a maintenance run; and the bulletin run.
#pragma once

#include <string>
#include <vector>

#include "common/start_settings.h"
#include "maint/run.h"
#include "maint/run_mode.h"

namespace orv {

enum class StartUpResult {
  kMaintenance,  // every check passed; the user scan follows
  kBulletin,     // bulletin mode: RunBulletinSequence follows
  kAborted,      // an abort was reported and the run log closed: end with exit code 0
};

// Finds HomeDir (writing the PathScan or "not found" line when ORVN is unset).
void FindHomeDir(Run& run);

// Start-up from the banner to the maintenance checks. params are the command-line
// parameters without the program name.
StartUpResult StartUp(Run& run, const std::vector<std::string>& params);

// The bulletin run after start-up: history file checks, splash, the bulletins the mode
// asks for, and the cleared screen (left as it is when a bulletin stopped the run). The
// run log is closed and keeps what it holds.
void RunBulletinSequence(Run& run, const RunModeChoice& mode);

}  // namespace orv
