// How orvmsg writes a message: a line of `list`, the header and text of `read`, and a
// JSON object (one line) for scripts.
#pragma once

#include <string>

#include "tools/orvmsg/message_view.h"

namespace orv::orvmsg {

// Number, date, time, sender, recipient, subject and flags; the board first when
// `board_column`.
std::string ListLine(const MessageView& v, bool board_column);

// The header as a reader shows it, then the text; `colour` passes ANSI colours.
std::string ReadBlock(const MessageView& v, bool colour);

// Every field of the message on one line.
std::string JsonLine(const MessageView& v, const std::string& area_id);

}  // namespace orv::orvmsg
