// What a run made over an in-memory overlay would have changed, told after it: users
// whose level would rise or fall, messages that would be posted, bulletins and data files
// that would be written, and archives that would be made.
#pragma once

#include <string>
#include <vector>

#include "common/config_record.h"
#include "platform/overlay_platform.h"

namespace orv {

// The summary lines (CP437, console form), from the overlay's changes and launches.
std::vector<std::string> DryRunSummary(OverlayPlatform& overlay, const ConfigRecord& config);

// The console line shown where a program would have been started.
std::string WouldRunLine(const OverlayPlatform::Launch& launch);

}  // namespace orv
