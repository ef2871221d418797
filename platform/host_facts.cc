/*
 * Answers questions about host files, users and mounts by asking the system afresh on each call,
 * with nothing cached. Lookups that fail give a default value, an empty string or a "uid N" text
 * instead of an error. FileSystemTypeOf resolves the path and reads the mount table, then leaves
 * the choice of mount to FileSystemTypeIn, which works on text alone and so can be run on any
 * sample table.
 */
#include "platform/host_facts.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/program_launch.h"

namespace orv {
namespace {

// The entry's strings live in buf, so the name is copied into the result before buf goes away. A
// failed lookup, including an entry too long for buf, falls back to the number.
std::string UserName(uid_t uid) {
  struct passwd pw;
  struct passwd* found = nullptr;
  char buf[1024];
  if (getpwuid_r(uid, &pw, buf, sizeof buf, &found) == 0 && found != nullptr) {
    return found->pw_name;
  }
  return "uid " + std::to_string(uid);
}

// A mount point as mountinfo writes it: space, tab, newline and backslash as \ooo.
std::string Unescaped(std::string_view field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      // Three octal digits make one byte: \040 gives 0 * 64 + 4 * 8 + 0 = 32, a space.
      out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                               (field[i + 3] - '0'));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

bool Holds(const std::string& mount_point, std::string_view path) {
  if (mount_point == "/") return true;
  // A bare prefix is not enough: /mnt/a holds /mnt/a and /mnt/a/x but not /mnt/ab, so the path
  // must end there or go on with a slash.
  return path.substr(0, mount_point.size()) == mount_point &&
         (path.size() == mount_point.size() || path[mount_point.size()] == '/');
}

}  // namespace

HostFileFacts FactsOfHostFile(const std::string& host_path) {
  HostFileFacts facts;
  struct stat st;
  if (stat(host_path.c_str(), &st) != 0) return facts;
  facts.found = true;
  facts.directory = S_ISDIR(st.st_mode);
  facts.uid = st.st_uid;
  facts.owner = UserName(st.st_uid);
  facts.mode = st.st_mode & 07777;
  return facts;
}

std::string ProcessUserName() { return UserName(geteuid()); }
uint32_t ProcessUserId() { return geteuid(); }

std::string FileSystemTypeIn(std::string_view mountinfo, std::string_view real_path) {
  std::string best_type;
  size_t best_length = 0;
  std::istringstream lines{std::string(mountinfo)};
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::vector<std::string> fields;
    for (std::string w; words >> w;) fields.push_back(w);
    // Six fixed fields come first, the mount point being number 4 counted from 0. Then comes a
    // varying number of optional fields, closed by "-", and the type follows that dash.
    size_t dash = 6;
    while (dash < fields.size() && fields[dash] != "-") ++dash;
    if (fields.size() < 5 || dash + 1 >= fields.size()) continue;
    const std::string mount_point = Unescaped(fields[4]);
    // With equal lengths the later line wins, because a later mount on the same point covers the
    // earlier one.
    if (Holds(mount_point, real_path) && mount_point.size() >= best_length) {
      best_length = mount_point.size();
      best_type = fields[dash + 1];
    }
  }
  return best_type;
}

std::string FileSystemTypeOf(const std::string& host_path) {
  char real[PATH_MAX];
  // Links must be resolved first, as the mount points are compared with the path as text. A path
  // that does not exist ends here with an empty type.
  if (realpath(host_path.c_str(), real) == nullptr) return {};
  std::ifstream in("/proc/self/mountinfo");
  std::stringstream text;
  text << in.rdbuf();
  return FileSystemTypeIn(text.str(), real);
}

bool IsNetworkFileSystem(std::string_view type) {
  for (std::string_view net : {"nfs", "nfs4", "cifs", "smb3", "smbfs", "9p", "afs", "ceph",
                               "glusterfs", "fuse.sshfs", "fuse.glusterfs", "ncpfs", "coda"}) {
    if (type == net) return true;
  }
  return false;
}

uint16_t TryHostProgram(const std::string& host_program, const std::vector<std::string>& args) {
  return RunHostProgram(host_program, args, true);
}

}  // namespace orv
