// A look over an installation before its first run: the configuration and the drives
// it names, the RemoteAccess files, the message base, the templates the enabled steps
// need, the compressor, the backup sources and the home directory. Reads only; the one
// thing it takes is the message base lock, released at once.
#pragma once

#include <string>
#include <vector>

#include "maint/finding.h"
#include "platform/platform.h"

namespace orv {

// `home_dir` is HomeDir: empty or ending in a backslash.
std::vector<Finding> CheckInstallation(Platform& platform, const std::string& home_dir);

// The home directory a run would use: from ORVN, else the program's own directory when
// ORVANE.CFG is there, else the current directory (empty).
std::string CheckedHomeDir(Platform& platform);

// "ok: ...", "warning: ...", "error: ...".
std::string FindingLine(const Finding& finding);

}  // namespace orv
