// The drive list of ORVN_DRIVES judged before a program uses it, so that a mistake in it
// is named at the start instead of showing up later as a file that cannot be found.
#pragma once

#include <string>
#include <string_view>

namespace orv {

// The expected form, shown with every refusal.
inline constexpr char kDriveListForm[] =
    "LETTER=/host/dir entries separated by \";\", "
    "such as C=/srv/bbs/c;D=/srv/bbs/d";

// Why the drive list cannot be used, in one line that quotes what was read; empty when
// every entry is LETTER=/absolute/host/directory, each letter once, each directory
// present. Empty entries (a trailing ";") are allowed. Looks at the directories only.
std::string DriveListProblem(std::string_view text);

// Said once when ORVN_DRIVES is unset or empty: which drive then stands where.
inline constexpr char kNoDriveListNotice[] =
    "ORVN_DRIVES is not set: drive C: is the host root / and no other drive is mapped";

}  // namespace orv
