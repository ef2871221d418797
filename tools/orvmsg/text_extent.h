// Whether a message's text lies inside the area's data file (.JDT for JAM, MSGTXT.BBS
// for Hudson), from the header's offset and length against the file's size. A header
// may point past a data file that was cut short or lost while the headers stayed.
#pragma once

#include <cstdint>
#include <string>

#include "msgbase/message_base.h"
#include "platform/platform.h"

namespace orv::orvmsg {

class TextExtent {
 public:
  // `base` is open; `area_id` is its identifier (format letter and path).
  TextExtent(Platform& platform, MessageBase& base, const std::string& area_id);
  // After ReadHeader: empty when the whole text is inside the data file, else a line
  // naming the message, the file and how far the text reaches.
  std::string Beyond(MessageBase& base) const;

 private:
  bool jam_ = false;
  std::string file_;  // the data file's DOS path
  int64_t size_ = 0;  // its size in bytes (0 when it cannot be read)
};

}  // namespace orv::orvmsg
