// A look over an installation before its first run, as the user it runs as: every file a
// maintenance run and a bulletin run open, in the mode they open it (the configuration
// and the drives it names, the upgrade tables, the RemoteAccess and mailer files, the
// run's own files, the message base, the templates, the bulletins, the backups and the
// compressor), each failure named by its real cause. Changes nothing; the locks it tries
// (the run lock's and the message base's) are released at once.
#pragma once

#include <string>
#include <vector>

#include "maint/finding.h"
#include "platform/platform.h"

namespace orv {

// The whole of orvane --check once the start has been judged as for a run (drive list
// and ORVN usable, the owner taken, the home directory entered): the start's `notices`
// first (a missing drive list among them, as an error), then a start off the drives
// (`started`, the current directory as it was before the home directory was entered),
// then the installation.
std::vector<Finding> CheckFromTheStart(Platform& platform, std::vector<Finding> notices,
                                       const Status& started);

// Writes one line per finding on standard output; the exit code of the check, 1 when
// there is an error, else 0.
int PrintFindings(const std::vector<Finding>& findings);

// `home_dir` is HomeDir: empty or ending in a backslash.
std::vector<Finding> CheckInstallation(Platform& platform, const std::string& home_dir);

// "ok: ...", "warning: ...", "error: ...".
std::string FindingLine(const Finding& finding);

}  // namespace orv
