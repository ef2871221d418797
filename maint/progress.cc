/*
 * Sends the maintenance steps' text to the run's screen or run log; only the log write has its
 * status checked.
 */
#include "maint/progress.h"

#include "common/console_routines.h"
#include "common/fatal_error.h"

namespace orv {

void Show(Run& run, std::string_view text) {
  WriteColour(run.screen, text);
  run.screen.WriteLn();
}

void ShowNoEnd(Run& run, std::string_view text) { WriteColour(run.screen, text); }

void EndLine(Run& run) { run.screen.WriteLn(); }

void Log(Run& run, std::string_view text) { Check(run.log.WriteLine(text)); }

}  // namespace orv
