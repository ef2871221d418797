// Web forms of the bulletins: where ORVN_WEB names a directory (a DOS path on a mapped
// drive), every bulletin ORVANE writes is also written there as NAME.html (a page that
// looks like the caller's terminal) and NAME.txt (its text in UTF-8), NAME being the
// bulletin's file name (FDCALL.ANS.html). Off without the variable.
#pragma once

#include <string>
#include <string_view>

#include "maint/run.h"

namespace orv {

inline constexpr char kWebVariable[] = "ORVN_WEB";

// The web directory ending in a backslash, or empty when web forms are off.
std::string WebDirectory(Platform& platform);

// Writes both web forms of the bulletin written to `bulletin_path` with `bytes`. A form
// that cannot be created is named on the console and left out; the run goes on, since
// the bulletin itself is written. Any other failure is fatal.
void WriteWebForms(Run& run, const std::string& web_dir, const std::string& bulletin_path,
                   std::string_view bytes);

}  // namespace orv
