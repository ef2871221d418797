// What the account steps need to handle an event exactly once: whether the run state
// can record it (said once, on the console and in the run log, when it cannot), the
// area's highest message number to record before a message is stored, and whether the
// area holds the message that a run stopped before its record may have stored.
#pragma once

#include <cstdint>
#include <string>

#include "maint/run.h"

namespace orv {

// A high mark that no lookup finds a message above: the area could not be read.
inline constexpr int32_t kUnknownHigh = -1;

// True when node-log events and birthdays can be recorded, or no run state is loaded
// (nothing is remembered, as before the first run). Otherwise the trouble is said once.
bool EventsRecordable(Run& run);

// The highest message number of the configured area; 0 when it has no files yet,
// kUnknownHigh when it cannot be read.
int32_t AreaHighMark(Run& run);

// Looks, once and before anything is stored, for the messages of the events and
// greetings that an earlier run began and may have stored: the configured area (its
// board, for a Hudson base) holding a counted message from the configured sender to the
// recipient numbered above the recorded high mark (RunState::ResolveStored).
void ResolveBegunEvents(Run& run);

}  // namespace orv
