// Files a program owns outright (HANGMGR.DAT, ORVANE.CFG) are replaced whole: the new
// bytes go to a temporary file beside the old one, are forced to disk, and the
// temporary file is renamed over the old one. A program killed at any instruction, or
// a machine that loses power, leaves the old file or the new one, never a mix.
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace orv {

// Makes the file at dos_path hold exactly `bytes` (creating it when missing). On
// failure the file is as it was, the temporary file is removed as far as it can be,
// and the status names dos_path.
Status ReplaceWholeFile(Platform& platform, const std::string& dos_path, std::string_view bytes);

}  // namespace orv
