/*
 * Walks the stored subfields once and turns each known kind into a text line, its id choosing the
 * lead and which of the two strings it joins.
 */
#include "msgbase/jam_control_lines.h"

#include "msgbase/jam_layout.h"
#include "msgbase/jam_subfields.h"

namespace orv {

JamControlLines ControlLinesOf(std::string_view area) {
  JamControlLines lines;
  JamSubfieldReader reader(reinterpret_cast<const uint8_t*>(area.data()),
                           static_cast<uint32_t>(area.size()));
  JamSubfield sub;
  while (!reader.AtEnd() && reader.Next(&sub).ok()) {
    std::string* to = &lines.before;
    const char* lead = nullptr;
    switch (sub.lo_id) {
      case jam_sub::kMsgId:
        lead = "\x01MSGID: ";
        break;
      case jam_sub::kReplyId:
        lead = "\x01REPLY: ";
        break;
      case jam_sub::kPid:
        lead = "\x01PID: ";
        break;
      case jam_sub::kFtsKludge:
        // WriteKludge stores the whole line, keyword included, so only Ctrl-A goes in front.
        lead = "\x01";
        break;
      case jam_sub::kFlags:
        // Split in two because F is a hex digit: in one literal the escape would read on as \x01F.
        lead =
            "\x01"
            "FLAGS ";
        break;
      case jam_sub::kTzUtcInfo:
        lead = "\x01TZUTC: ";
        break;
      case jam_sub::kSeenBy2D:
        lead = "SEEN-BY: ";
        to = &lines.after;
        break;
      case jam_sub::kPath2D:
        lead = "\x01PATH: ";
        to = &lines.after;
        break;
      default:
        // Goes on with the while loop, so `lead` is never used while null.
        continue;
    }
    // A line end inside a value would start a line of its own.
    std::string value(sub.data);
    for (char& c : value) {
      if (c == '\r' || c == '\n') c = ' ';
    }
    *to += lead + value + '\r';
  }
  return lines;
}

}  // namespace orv
