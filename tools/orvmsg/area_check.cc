/*
 * Checks an identifier in steps that end at the first problem: format letter, board number for
 * Hudson, then a path whose drive must resolve. The path is what follows the letter, or the letter
 * and three digits.
 */
#include "tools/orvmsg/area_check.h"

#include <cctype>

namespace orv::orvmsg {

std::string AreaIdProblem(Platform& platform, const std::string& id) {
  std::string path;
  // An empty id reads as a null character here and ends in the last branch.
  const char format = static_cast<char>(std::toupper(static_cast<unsigned char>(id[0])));
  if (format == 'H') {
    std::string board = id.substr(1, 3);
    bool digits = board.size() == 3;
    for (char c : board) digits = digits && std::isdigit(static_cast<unsigned char>(c));
    if (!digits) return "the Hudson board must be three digits, 001 to 200";
    int number = std::stoi(board);
    if (number < 1 || number > 200) {
      return "Hudson board " + std::to_string(number) + " is outside 1 to 200";
    }
    path = id.substr(4);
  } else if (format == 'J') {
    path = id.substr(1);
  } else {
    return "not an area identifier (H or J)";
  }
  if (path.empty()) return "no path after the format letter";
  std::string full;
  // Only an unmapped drive counts as a problem; another failing status still gives the empty
  // answer.
  if (Status st = platform.FullPath(path, &full); st.Is(dos::kInvalidDrive)) {
    return std::string("drive ") + path.substr(0, 2) + " is not mapped (set it in ORVN_DRIVES)";
  }
  return "";
}

}  // namespace orv::orvmsg
