// A program started as root works as the owner of the directory it works in, so that
// every file it makes belongs to the BBS's user and group, as the files beside it do,
// and a later run as that user can use them. Done before anything is opened.
#pragma once

#include <string>

namespace orv {

struct OwnerSwitch {
  enum class Outcome {
    kNotRoot,       // nothing to do: the process is not root
    kSwitched,      // now the directory's user and group, with that user's groups
    kRootOwned,     // the directory belongs to root: the process stays root
    kUnknownOwner,  // the directory cannot be examined: the process stays root
    kFailed,        // the owner's identity could not be taken: do not go on
  };
  Outcome outcome = Outcome::kNotRoot;
  std::string line;  // what to say about it, naming `shown`; empty for kNotRoot
};

// When the process runs as root (effective user 0), takes the user and group that own
// the host directory `host_dir` (the user's supplementary groups from the group
// database, or none when the owner has no account). `shown` names the directory in the
// line, "C:\BBS\ (/srv/bbs/c/BBS)".
OwnerSwitch SwitchToOwnerOf(const std::string& host_dir, const std::string& shown);

}  // namespace orv
