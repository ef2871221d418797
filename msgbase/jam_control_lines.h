// The control subfields of a JAM header as the lines a FidoNet message reader shows, so
// that a message reads alike from a JAM area and from a Hudson board, which keeps them in
// the text: MSGID, REPLY, PID, TZUTC, FLAGS and other kludges as Ctrl-A lines before the
// text; SEEN-BY and PATH after it, where a packet carries them. Addresses, names and the
// subject belong to the header and give no line.
#pragma once

#include <string>
#include <string_view>

namespace orv {

struct JamControlLines {
  std::string before, after;  // CP437 lines, each ended by a carriage return
};

// The lines of the subfields in `area` (as stored after the fixed header), in their
// order. A damaged subfield ends the walk; the lines before it stay.
JamControlLines ControlLinesOf(std::string_view area);

}  // namespace orv
