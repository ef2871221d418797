// Facts of the host that only a look over an installation needs, so that it can name
// the real cause of a failure: who owns a file and with what mode, which user this
// process runs as, which file system holds a path, and whether a program starts at all.
// Every argument is a host path (Platform::HostPath gives it).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

struct HostFileFacts {
  bool found = false;
  bool directory = false;
  uint32_t uid = 0;
  std::string owner;  // the user name, or "uid N" when it has none
  uint32_t mode = 0;  // the permission bits (0644)
};

// What lstat's target says of the path; found is false when it cannot be looked at.
HostFileFacts FactsOfHostFile(const std::string& host_path);

// The user this process acts as (its effective user), by name, or "uid N".
std::string ProcessUserName();
uint32_t ProcessUserId();

// The type of the file system that holds the path ("ext4", "nfs4", "cifs",
// "fuse.sshfs"), from /proc/self/mountinfo; empty when it cannot be told.
std::string FileSystemTypeOf(const std::string& host_path);
// The type of the mount of `mountinfo` (the text of /proc/self/mountinfo) whose mount
// point is the longest one holding `real_path` (an absolute path without links).
std::string FileSystemTypeIn(std::string_view mountinfo, std::string_view real_path);
// Whether a file system of that type lies on another machine, where record locks reach
// the other programs only when the share is set up for them.
bool IsNetworkFileSystem(std::string_view type);

// Starts the program once with the arguments, its output thrown away, and waits for it:
// the DOS result word of Platform::Execute.
uint16_t TryHostProgram(const std::string& host_program, const std::vector<std::string>& args);

}  // namespace orv
