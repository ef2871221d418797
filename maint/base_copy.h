// The files of one backup line as a message base's writers leave them: copied into a
// directory of their own, the files of a Hudson base (and USERS.BBS beside it) under the
// base's lock and each JAM area's under its own, one short hold each, so that the
// compressor, which takes its time, reads a base as one moment left it while the nodes
// and tossers go on storing.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

namespace orv {

// True when the files (upper-case names, as a directory search gives them) hold a
// message base: MSGINFO.BBS or a JAM area's .JHR.
bool HoldsMessageBase(const std::vector<DirEntry>& files);

// Copies the files of `source_dir` (a directory, no trailing backslash) into
// `copy_dir`, which is made for them, reachable by this user alone. A lock that another
// program keeps through the whole wait, or a file that cannot be copied, ends the copy
// (a listed file that is gone by then is left out):
// the text says why ("" when every file was copied). The copies keep their files'
// permission bits.
std::string CopyForBackup(Platform& platform, const std::string& source_dir,
                          const std::vector<DirEntry>& files, const std::string& copy_dir);

// Removes the copy directory with the files in it; one a stopped run left too. Nothing
// happens when there is none.
void RemoveCopy(Platform& platform, const std::string& copy_dir);

// Copies a whole file, in pieces; the copy is made new (or emptied) and keeps the
// permission bits of the original.
Status CopyWholeFile(Platform& platform, const std::string& from, const std::string& to);

}  // namespace orv
