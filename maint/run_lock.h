// One run of each kind at a time on an installation. ORVANE.LCK in HomeDir carries a
// write lock on byte 0 for the whole of a maintenance run and on byte 1 for the whole
// of a bulletin run: record locks that the DOS side honours too, and that end with the
// process however it ends. A run that finds its kind's lock held gives up at once, as
// a run started by cron while the last one still works should. Byte 2 is held for the
// moment a run creates, opens or deletes ORVANE.LOG, so that no run opens the log that
// a finishing run is deleting, and no two runs create it over each other.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "maint/run.h"
#include "platform/status.h"

namespace orv {

enum class RunKind { kMaintenance, kBulletin };

inline constexpr char kRunLockFile[] = "ORVANE.LCK";
// A byte of ORVANE.LCK that no run takes: the installation check locks it to see that
// the file system gives locks, without ever making a starting run give up.
inline constexpr uint32_t kRunLockTrialByte = 3;

// Opens HomeDir's lock file (creating it when missing) into run.lock_file and makes one
// attempt at the lock of the run's kind: false when another run holds it. Any other
// failure ends the run with the run-time error of the lock file.
bool TakeRunLock(Run& run, RunKind kind);

// Runs the action under the run log's lock, waiting a bounded time for another run to
// let go of it; without an open lock file (no configuration found) the action runs as
// it is.
Status WithRunLogLock(Run& run, const std::function<Status()>& action);

// The console and run-log lines of a run that gives up because another holds its lock.
std::string OtherRunText(RunKind kind);

}  // namespace orv
