#include "platform/drive_map.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/ascii.h"
#include "platform/name_choice.h"

namespace orv {

namespace {

std::string JoinHost(const std::string& dir, std::string_view name) {
  std::string out = dir;
  if (out.empty() || out.back() != '/') out += '/';
  out += name;
  return out;
}

// realpath fails for a directory that does not exist; the root is then the lexically cleaned text,
// so the drive stays mapped.
std::string CanonicalRoot(std::string_view dir) {
  std::string lexical = LexicalHostPath(dir);
  char resolved[PATH_MAX];
  if (realpath(lexical.c_str(), resolved) != nullptr) return resolved;
  return lexical;
}

// kNoDirectory means that the directory searched is absent or is no directory, which ToHost
// refuses even for the last component; kMissing there may still be a name about to be created.
enum class Lookup { kFound, kMissing, kNoDirectory };

// Finds `name` in the host directory `dir` without regard to case.
Lookup FindEntry(const std::string& dir, std::string_view name, std::string* actual) {
  struct stat st;
  // lstat does not follow a link, so a dangling link counts as an existing name.
  if (lstat(JoinHost(dir, name).c_str(), &st) == 0) {
    *actual = std::string(name);
    return Lookup::kFound;
  }
  if (errno == ENOTDIR) return Lookup::kNoDirectory;
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) {
    return (errno == ENOENT || errno == ENOTDIR) ? Lookup::kNoDirectory : Lookup::kMissing;
  }
  bool found = false;
  while (const dirent* e = readdir(d)) {
    std::string_view candidate(e->d_name);
    if (!SameIgnoringCase(candidate, name)) continue;
    // readdir gives names in no fixed order, so the whole directory is read and ChosenBefore
    // decides between the matches; stopping at the first one would make the result depend on the
    // file system.
    if (!found || ChosenBefore(name, candidate, *actual)) *actual = std::string(candidate);
    found = true;
  }
  closedir(d);
  return found ? Lookup::kFound : Lookup::kMissing;
}

// A rooted path (after its drive) that the normalisation below gives back as it is:
// backslashes only, each followed by a name, none of them "." or "..".
bool AlreadyNormal(std::string_view rest) {
  size_t at = 0;
  while (at < rest.size()) {
    if (rest[at] != '\\') return false;
    // The end is also sought at "/", so that a forward slash inside the path is met at the start
    // of the next round and refused there.
    const size_t end = std::min(rest.find_first_of("\\/", at + 1), rest.size());
    const std::string_view name = rest.substr(at + 1, end - at - 1);
    // An empty name comes from a doubled or trailing backslash, and from the bare root "\", which
    // therefore takes the longer way through Normalise.
    if (name.empty() || name == "." || name == "..") return false;
    at = end;
  }
  return !rest.empty();
}

}  // namespace

bool DriveMap::NeedsCurrent(std::string_view dos_path) {
  bool drive = dos_path.size() >= 2 && dos_path[1] == ':';
  std::string_view rest = drive ? dos_path.substr(2) : dos_path;
  return !drive || rest.empty() || (rest[0] != '\\' && rest[0] != '/');
}

std::string UpperDos(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = UpperCaseChar(c);
  return out;
}

std::string LexicalHostPath(std::string_view path) {
  std::vector<std::string_view> kept;
  for (std::string_view part : SplitAt(path, "/")) {
    if (part == ".") continue;
    if (part == "..") {
      // At the root there is nothing to remove, so "/../a" gives "/a".
      if (!kept.empty()) kept.pop_back();
      continue;
    }
    kept.push_back(part);
  }
  std::string out;
  for (std::string_view part : kept) {
    out += '/';
    out += part;
  }
  return out.empty() ? "/" : out;
}

DriveMap::DriveMap(std::string_view drives_text) {
  for (std::string_view entry : SplitAt(drives_text, ";")) {
    if (entry.size() < 3 || !IsLetter(entry[0]) || entry[1] != '=' || entry[2] != '/') continue;
    // When a letter occurs twice, the later entry replaces the earlier one.
    roots_[UpperCaseChar(entry[0]) - 'A'] = CanonicalRoot(entry.substr(2));
  }
  if (roots_['C' - 'A'].empty()) roots_['C' - 'A'].assign(1, '/');
}

const std::string* DriveMap::Root(char drive) const {
  if (!IsLetter(drive)) return nullptr;
  const std::string& root = roots_[UpperCaseChar(drive) - 'A'];
  return root.empty() ? nullptr : &root;
}

// With `current` "C:\BBS", "X" and "C:X" give "C:\BBS\X", "\X" gives "C:\X" and "D:X" gives "D:\X"
// if D is mapped. A non-empty `current` must begin with its drive letter and colon, because its
// first two characters are cut off unchecked.
Status DriveMap::Normalise(std::string_view dos_path, const std::string& current,
                           std::string* full) const {
  std::string_view rest = dos_path;
  char drive = 0;
  if (rest.size() >= 2 && rest[1] == ':') {
    drive = UpperCaseChar(rest[0]);
    rest.remove_prefix(2);
  }
  bool rooted = !rest.empty() && (rest[0] == '\\' || rest[0] == '/');
  if ((drive == 0 || !rooted) && current.empty()) {
    return Status::Error(dos::kInvalidDrive, std::string(dos_path));
  }
  if (drive == 0) drive = UpperCaseChar(current[0]);
  if (Root(drive) == nullptr) return Status::Error(dos::kInvalidDrive, std::string(dos_path));

  if (rooted && AlreadyNormal(rest)) {
    std::string out;
    out.reserve(rest.size() + 2);
    out += drive;
    out += ':';
    out += rest;
    *full = std::move(out);
    return Status::Ok();
  }
  std::vector<std::string_view> parts;
  if (!rooted && UpperCaseChar(current[0]) == drive)
    parts = SplitAt(std::string_view(current).substr(2), "\\");
  for (std::string_view part : SplitAt(rest, "\\/")) {
    if (part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  // The parts are views into dos_path and `current`, so the result is built in a string of its own
  // and moved to *full last; this holds even if *full is one of those texts.
  std::string out;
  out += drive;
  out += ":\\";
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += '\\';
    out += parts[i];
  }
  *full = std::move(out);
  return Status::Ok();
}

Status DriveMap::ToHost(const std::string& full_dos, bool last_must_exist,
                        std::string* host) const {
  // The length check comes first because full_dos[0] and full_dos[1] are read without a further
  // test.
  const std::string* root = full_dos.size() >= 3 ? Root(full_dos[0]) : nullptr;
  if (root == nullptr || full_dos[1] != ':') return Status::Error(dos::kInvalidDrive, full_dos);
  // A path whose every component is there as written is the one the search below finds
  // (it tries each name as written first): one lstat instead of one per component.
  std::string exact;
  exact.reserve(root->size() + full_dos.size());
  exact = *root;
  bool any = false;
  // Starts at the backslash after the colon. With root "/srv/bbs/c", "C:\BBS\X" adds nothing at 2,
  // then "/BBS" from 3 to 6 and "/X" from 7 to 8, giving "/srv/bbs/c/BBS/X".
  for (size_t at = 2; at < full_dos.size();) {
    const size_t end = std::min(full_dos.find('\\', at), full_dos.size());
    if (end > at) {
      if (exact.back() != '/') exact += '/';
      exact.append(full_dos, at, end - at);
      any = true;
    }
    at = end + 1;
  }
  struct stat st;
  // A bare root such as "C:\" leaves `any` false; the search below then has no parts and returns
  // the root without asking the disk.
  if (any && lstat(exact.c_str(), &st) == 0) {
    *host = std::move(exact);
    return Status::Ok();
  }
  std::vector<std::string_view> parts = SplitAt(std::string_view(full_dos).substr(2), "\\");
  std::string path = *root;
  for (size_t i = 0; i < parts.size(); ++i) {
    bool last = i + 1 == parts.size();
    std::string actual;
    Lookup found = FindEntry(path, parts[i], &actual);
    if (found == Lookup::kNoDirectory ||
        (found == Lookup::kMissing && (!last || last_must_exist))) {
      return Status::Error(dos::kPathNotFound, full_dos);
    }
    // The next round searches in the name as the host spells it. The name as given is used just
    // for a last component that is missing.
    path = JoinHost(path, found == Lookup::kFound ? actual : std::string(parts[i]));
  }
  *host = std::move(path);
  return Status::Ok();
}

Status DriveMap::ToDos(std::string_view host_path, std::string* dos) const {
  std::string path = LexicalHostPath(host_path);
  int best = -1;
  size_t best_len = 0;
  for (int i = 0; i < 26; ++i) {
    const std::string& root = roots_[i];
    if (root.empty()) continue;
    // The root "/" counts as length 0, since it is a prefix of every absolute path and any longer
    // root must win over it. For other roots the character after the prefix must be "/" or the
    // end, so "/srv/bbs/cd" is not inside "/srv/bbs/c".
    size_t len = root == "/" ? 0 : root.size();
    bool inside =
        len == 0 || (path.compare(0, len, root) == 0 && (path.size() == len || path[len] == '/'));
    // The test best < 0 lets a root of length 0 be taken at all. Between equal roots the lowest
    // letter stays, because a later one must be strictly longer.
    if (inside && (best < 0 || len > best_len)) {
      best = i;
      best_len = len;
    }
  }
  if (best < 0) return Status::Error(dos::kInvalidDrive, path);
  std::string out;
  out += static_cast<char>('A' + best);
  out += ":\\";
  // Cutting off the root leaves the part below it: "/srv/bbs/c/x/y" with C at "/srv/bbs/c" has
  // best_len 10, leaves "/x/y" and gives "C:\X\Y".
  std::vector<std::string_view> parts = SplitAt(std::string_view(path).substr(best_len), "/");
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += '\\';
    out += UpperDos(parts[i]);
  }
  *dos = std::move(out);
  return Status::Ok();
}

}  // namespace orv
