// DOS drives on the host: which host directory each drive letter stands for, how a DOS
// path is completed against the current directory, and how DOS paths and host paths
// map onto each other.
//
// Drive letters come from ORVN_DRIVES ("C=/srv/bbs/c;D=/srv/bbs/d", letters in any
// case). Without an entry, C is the host root "/"; any other letter without an entry is
// an invalid drive (15).
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/status.h"

namespace orv {

class DriveMap {
 public:
  // Parses the drive list; malformed entries (no letter, no "=", empty directory) are
  // skipped. Host roots are made canonical (trailing slashes dropped; symbolic links
  // resolved when the directory exists) so that they compare with getcwd's text.
  explicit DriveMap(std::string_view drives_text);

  // The host root of a drive letter (either case), or nullptr when it is not mapped.
  const std::string* Root(char drive) const;

  // Completes a DOS path against the current directory `current` (a full DOS path such
  // as "C:\BBS", or empty text when the host working directory lies on no drive):
  // drive letter, `\` or `/` separators, "." and ".." (never above a drive's root).
  // Other drives than the current one are taken from their roots. Keeps the case of
  // the components; gives "C:\" for a root and no trailing backslash otherwise.
  // Errors: 15 for an unmapped or malformed drive, and for a path that needs the
  // current directory (NeedsCurrent) when it is unknown.
  Status Normalise(std::string_view dos_path, const std::string& current, std::string* full) const;

  // True when completing the path takes the current drive or directory: it has no
  // drive letter, or it is relative ("C:X").
  static bool NeedsCurrent(std::string_view dos_path);

  // The host path of a full DOS path (as Normalise gives it). Each component is looked
  // up in its host directory without regard to case: an exact match wins, otherwise the
  // first case-insensitive match in byte order of the host names (name_choice.h). A missing last
  // component keeps the name as given, unless `last_must_exist`; a missing directory on
  // the way is 3 (path not found).
  Status ToHost(const std::string& full_dos, bool last_must_exist, std::string* host) const;

  // The DOS path of an absolute host path (upper case), on the drive whose root is the
  // longest prefix of it; 15 when it lies on no mapped drive.
  Status ToDos(std::string_view host_path, std::string* dos) const;

 private:
  std::array<std::string, 26> roots_;  // empty: unmapped
};

// "C:\BBS\X" -> "C:\BBS\X" with ASCII letters upper-cased (DOS reports names so).
std::string UpperDos(std::string_view text);

// Collapses "//", "." and ".." of an absolute host path ("/a/./b/../c/" -> "/a/c").
std::string LexicalHostPath(std::string_view path);

}  // namespace orv
