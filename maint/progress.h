// Console and run-log writers of the maintenance steps. Console texts go through the
// colour writer into the current window (the progress window once the splash screen is
// drawn); log texts become one line of the run log each.
#pragma once

#include <string_view>

#include "maint/run.h"

namespace orv {

// Writes the text with WriteColour and ends the line.
void Show(Run& run, std::string_view text);
// Writes the text with WriteColour and leaves the line open.
void ShowNoEnd(Run& run, std::string_view text);
// Ends the console line.
void EndLine(Run& run);
// Writes the text as one line of the run log; a failure is fatal.
void Log(Run& run, std::string_view text);

}  // namespace orv
