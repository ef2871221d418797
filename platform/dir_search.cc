#include "platform/dir_search.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <map>

#include "platform/drive_map.h"
#include "platform/name_choice.h"
#include "platform/wildcard.h"

namespace orv {

namespace {

struct Candidate {
  // Kept beside the entry because the entry's name is upper-cased, while sorting needs the host
  // spelling.
  std::string host_name;
  DirEntry entry;
};

bool Inspect(const std::string& host_dir, const std::string& name, DirEntry* entry) {
  std::string path = host_dir;
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  struct stat st;
  // stat follows symbolic links, so a link is listed as its target and a dangling one is left out.
  if (stat(path.c_str(), &st) != 0) return false;
  if (S_ISDIR(st.st_mode)) {
    entry->attributes = attr::kDirectory;
    entry->size = 0;
  } else if (S_ISREG(st.st_mode)) {
    entry->attributes = attr::kArchive;
    // Read-only means that nobody has write permission, not merely that this process lacks it.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) entry->attributes |= attr::kReadOnly;
    // The DOS size field has 32 bits; larger files show the maximum.
    entry->size = st.st_size > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<uint32_t>(st.st_size);
  } else {
    return false;
  }
  entry->name = UpperDos(name);
  entry->packed_time = PackDosTime(st.st_mtime);
  return true;
}

// A mask without wildcards whose name and extension are both given matches one DOS name
// only, and the listing below would take its upper-case host name whenever there is
// one: found that way, a lookup of a file by name is one stat instead of a listing.
bool FoundByName(const std::string& host_dir, std::string_view mask, uint8_t attr_mask,
                 std::vector<DirEntry>* out) {
  const size_t dot = mask.rfind('.');
  if (HasWildcards(mask) || dot == std::string_view::npos || dot == 0 || dot + 1 == mask.size()) {
    return false;
  }
  DirEntry entry;
  if (!Inspect(host_dir, UpperDos(mask), &entry)) return false;
  if (!(entry.attributes & attr::kDirectory) || (attr_mask & attr::kDirectory)) {
    out->push_back(std::move(entry));
  }
  return true;
}

}  // namespace

int SearchHostDirectory(const std::string& host_dir, std::string_view mask, uint8_t attr_mask,
                        std::vector<DirEntry>* out) {
  if (FoundByName(host_dir, mask, attr_mask, out)) return 0;
  DIR* d = opendir(host_dir.c_str());
  if (d == nullptr) return errno;
  // One host name per DOS name: the one an open of the DOS name takes.
  std::map<std::string, std::string> chosen;  // DOS name -> host name
  while (const dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == ".." || !WildcardMatch(mask, name)) continue;
    std::string dos_name = UpperDos(name);
    auto [at, fresh] = chosen.try_emplace(dos_name, name);
    if (!fresh && ChosenBefore(dos_name, name, at->second)) at->second = name;
  }
  closedir(d);
  std::vector<Candidate> found;
  for (auto& [dos_name, host_name] : chosen) {
    Candidate c{host_name, {}};
    if (!Inspect(host_dir, host_name, &c.entry)) continue;
    if ((c.entry.attributes & attr::kDirectory) && !(attr_mask & attr::kDirectory)) continue;
    found.push_back(std::move(c));
  }
  std::sort(found.begin(), found.end(),
            [](const Candidate& a, const Candidate& b) { return a.host_name < b.host_name; });
  for (Candidate& c : found) out->push_back(std::move(c.entry));
  return 0;
}

uint32_t PackDosTime(time_t t) {
  struct tm lt;
  if (localtime_r(&t, &lt) == nullptr) return PackDosFields(1980, 1, 1, 0, 0, 0);
  return PackDosFields(lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday, lt.tm_hour, lt.tm_min,
                       lt.tm_sec);
}

uint32_t PackDosFields(int year, int month, int day, int hour, int minute, int second) {
  if (year < 1980) return (1u << 5 | 1u) << 16;
  if (year > 2107) return (127u << 9 | 12u << 5 | 31u) << 16 | (23u << 11 | 59u << 5 | 29u);
  uint32_t date = static_cast<uint32_t>((year - 1980) << 9 | month << 5 | day);
  uint32_t time = static_cast<uint32_t>(hour << 11 | minute << 5 | second / 2);
  return date << 16 | time;
}

}  // namespace orv
