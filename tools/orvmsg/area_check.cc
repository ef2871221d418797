#include "tools/orvmsg/area_check.h"

#include <cctype>

#include "common/text_routines.h"
#include "msgbase/hudson_message_base.h"
#include "tools/orvmsg/message_text.h"

namespace orv::orvmsg {

std::string AreaIdProblem(Platform& platform, const std::string& id) {
  std::string path;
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
  if (const size_t colon = path.find(':');
      colon != std::string::npos &&
      (colon != 1 || !std::isalpha(static_cast<unsigned char>(path[0])))) {
    return "\"" + path + "\" is no DOS path: only a drive letter goes before the colon" +
           (format == 'H' ? " (H, three digits of the board, the directory: H001C:\\RA\\MSGBASE\\)"
                          : " (J, the path and base name: JC:\\RA\\JAM\\AUTO)");
  }
  std::string full;
  if (Status st = platform.FullPath(path, &full); st.Is(dos::kInvalidDrive)) {
    return std::string("drive ") + path.substr(0, 2) + " is not mapped (set it in ORVN_DRIVES)";
  }
  return "";
}

AreaPlace PlaceOf(const std::string& id) {
  AreaPlace p;
  p.hudson = !id.empty() && (id[0] == 'H' || id[0] == 'h');
  if (p.hudson) {
    p.where = WithBackslash(id.size() > 4 ? id.substr(4, 128) : "");
    p.lock_file = p.where + "MSGINFO.BBS";
    p.lock_offset = hudson::kLockOffset;
    p.lock_length = hudson::kLockLength;
  } else {
    p.where = id.empty() ? "" : id.substr(1, 124);
    p.lock_file = p.where + ".JHR";
    p.lock_length = 1;
  }
  return p;
}

std::string InWords(const Status& st, const std::string& id) {
  if (st.code() == HudsonMessageBase::kInconsistent) {
    return FieldText(id) +
           ": the base files are incomplete or their sizes disagree (orvmsg check names what)";
  }
  std::string what = FieldText(st.path().empty() ? id : st.path()) + ": " + DosErrorText(st.code());
  if (*st.op() != '\0') what += " (" + std::string(st.op()) + ")";
  return what;
}

}  // namespace orv::orvmsg
