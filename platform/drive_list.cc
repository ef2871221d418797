/*
 * Checks a drive list entry by entry and words the first problem found as a refusal.
 * DriveListProblem cuts the text at each ";" and hands the non-empty pieces to EntryProblem, which
 * tests form, repeated letter, joined entries and finally the directory on disk. The `seen` array
 * is shared across one call, so a repeated letter is noticed in either case.
 */
#include "platform/drive_list.h"

#include <sys/stat.h>

#include <array>

#include "platform/ascii.h"

namespace orv {

namespace {

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// A directory text that holds ",X=/" is most likely two entries joined by a comma.
bool LooksJoined(std::string_view dir) {
  // Written as i + 3 < size because size() - 3 would wrap around for a text shorter than three
  // characters. For "/a,D=/b" the match is at i = 2.
  for (size_t i = 0; i + 3 < dir.size(); ++i) {
    if (dir[i] == ',' && IsLetter(dir[i + 1]) && dir[i + 2] == '=' && dir[i + 3] == '/') {
      return true;
    }
  }
  return false;
}

std::string EntryProblem(std::string_view entry, std::array<bool, 26>& seen) {
  if (entry.size() < 3 || !IsLetter(entry[0]) || entry[1] != '=' || entry[2] != '/') {
    return "entry " + Quoted(entry) + " is not LETTER=/host/dir";
  }
  const int letter = UpperCaseChar(entry[0]) - 'A';
  if (seen[letter]) return "drive " + std::string(1, UpperCaseChar(entry[0])) + ": is mapped twice";
  seen[letter] = true;
  // The leading "/" stays in dir, since entry[2] was checked above.
  std::string_view dir = entry.substr(2);
  if (LooksJoined(dir)) return "entry " + Quoted(entry) + " holds a \",\" where \";\" separates";
  struct stat st;
  // stat follows symbolic links, so a link to a directory is accepted.
  if (stat(std::string(dir).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    return "entry " + Quoted(entry) + ": " + std::string(dir) + " is no directory";
  }
  return {};
}

}  // namespace

std::string DriveListProblem(std::string_view text) {
  std::array<bool, 26> seen = {};
  size_t start = 0;
  // With "C=/a;" the second round starts at 5, the size of the text, and sees an empty entry;
  // start then becomes 6 and the loop ends.
  while (start <= text.size()) {
    size_t end = text.find(';', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view entry = text.substr(start, end - start);
    if (!entry.empty()) {
      std::string problem = EntryProblem(entry, seen);
      if (!problem.empty()) {
        return "ORVN_DRIVES='" + std::string(text) + "' is refused: " + problem + "; expected " +
               kDriveListForm;
      }
    }
    start = end + 1;
  }
  return {};
}

}  // namespace orv
