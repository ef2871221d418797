// One message as orvmsg shows it, alike for both formats: the fields a mail reader
// shows (addresses, every attribute by name, reply links, four-digit dates), the text
// as readers read it, the control lines, and every field of the stored header for
// scripts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "msgbase/message_base.h"
#include "tools/orvmsg/command_line.h"

namespace orv::orvmsg {

// A field of the stored header by its format's name: a number, or a CP437 text.
struct HeaderField {
  std::string name;
  bool is_text = false;
  uint64_t number = 0;
  std::string text;
};

// A JAM subfield as stored.
struct StoredSubfield {
  uint16_t lo_id = 0, hi_id = 0;
  std::string data;  // CP437
};

struct MessageView {
  int32_t number = 0;
  int board = 0;                  // Hudson; 0 for JAM
  std::string date;               // "MM-DD-YYYY"
  std::string time;               // "hh:mm"
  int32_t day = 0;                // year * 10000 + month * 100 + day, 0 when the date is no day
  std::string from, to, subject;  // CP437
  std::string orig, dest;         // "zone:net/node.point"; empty when the message has none
  std::vector<std::string> attributes;  // every attribute set, by name
  std::string flags;                    // the short flags of a list line
  bool deleted = false;
  int32_t reply_to = 0;          // the message this one answers, 0 none
  std::vector<int32_t> replies;  // links to answers (first, next), 0s left out
  std::string text;              // CP437 as stored, as far as readers read it
  // The text as a reader shows it: a JAM message's control subfields become the lines
  // a Hudson message carries in its text.
  std::string shown;
  std::vector<std::string> control;       // control lines, CP437, without the Ctrl-A
  uint32_t text_records = 0;              // Hudson: records the header gives
  uint32_t shown_records = 0;             // Hudson: records readers read (at most 64)
  std::vector<HeaderField> header;        // the stored header, field by field
  std::vector<StoredSubfield> subfields;  // JAM
};

// The current message of `base` (its header read).
MessageView ViewOf(MessageBase& base);

// The message passes the filter.
bool Passes(const MessageView& view, const MessageFilter& filter);

}  // namespace orv::orvmsg
