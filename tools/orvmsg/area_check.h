// The test an area identifier passes before orvmsg touches anything: a known format, a
// Hudson board that a node can show (1 to 200), a path, and a drive that is mapped.
#pragma once

#include <string>

#include "platform/platform.h"

namespace orv::orvmsg {

// Empty when the identifier can be used, else what is wrong with it.
std::string AreaIdProblem(Platform& platform, const std::string& id);

}  // namespace orv::orvmsg
