#include "maint/on_line_users.h"

#include "common/fatal_error.h"
#include "common/on_line_file.h"
#include "maint/progress.h"

namespace orv {

bool LeftWhileOnLine(Run& run, const std::string& name) {
  bool on_line = false;
  Check(IsOnLine(run.platform, run.config.RaPath() + "USERON.BBS", name, &on_line));
  if (!on_line) return false;
  const std::string line = "\xFA " + name + " is on line: left for the next run";
  EndLine(run);
  Show(run, " " + line);
  Log(run, line);
  return true;
}

}  // namespace orv
