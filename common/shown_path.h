// A DOS path as the sysop needs to see it in a line about a file that is missing or
// cannot be used: the DOS path with the host path it maps to, "C:\RA\ (/srv/bbs/c/RA)".
#pragma once

#include <string>

#include "platform/platform.h"

namespace orv {

// The host path a full DOS path ("C:\...") maps to, looked up as an open would; the
// part that does not exist is added as written. Empty for any other text or an
// unmapped drive.
std::string ShownHostPath(Platform& platform, const std::string& dos_path);

// "C:\RA\ (/srv/bbs/c/RA)", or the text alone when it maps to no host path.
std::string ShownPath(Platform& platform, const std::string& dos_path);

}  // namespace orv
