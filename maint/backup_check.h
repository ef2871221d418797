// The backups as a maintenance run makes them: the archive directory writable, every
// source directory of BACKUP.CTL present, and the compressor found from each of them as
// the run finds it there and started once.
#pragma once

#include <string>

#include "common/config_record.h"
#include "maint/finding.h"
#include "platform/platform.h"

namespace orv {

// `home` is HomeDir: empty or ending in a backslash.
void CheckBackups(Platform& platform, Findings& out, const ConfigRecord& c,
                  const std::string& home);

}  // namespace orv
