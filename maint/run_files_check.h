// The files of the home directory that a run rewrites or makes (the run log, the run
// lock, the state file and the data files), the bulletins it writes and the run lock's
// trial: each opened as the run opens it, as the user this check runs as.
#pragma once

#include <string>

#include "common/config_record.h"
#include "maint/finding.h"
#include "platform/platform.h"

namespace orv {

// `home` is HomeDir: empty or ending in a backslash.
void CheckHomeFiles(Platform& platform, Findings& out, const ConfigRecord& c,
                    const std::string& home);

// The bulletin files of the settings that are on: present ones rewritable, missing ones
// creatable in their directory.
void CheckBulletinFiles(Platform& platform, Findings& out, const ConfigRecord& c);

// The history files a bulletin run reads while its bulletins are on.
void CheckHistoryFiles(Platform& platform, Findings& out, const ConfigRecord& c);

}  // namespace orv
