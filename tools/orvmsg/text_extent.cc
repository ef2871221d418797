/*
 * Takes the data file's size once, on construction, and holds each header the base has loaded
 * against it, so later growth of the file goes unnoticed. The format found then also picks the
 * cast in Beyond, which therefore needs a base of the same kind.
 */
#include "tools/orvmsg/text_extent.h"

#include "msgbase/file_layer.h"
#include "msgbase/hudson_message_base.h"
#include "msgbase/jam_message_base.h"

namespace orv::orvmsg {

TextExtent::TextExtent(Platform& platform, MessageBase& base, const std::string& area_id) {
  if (auto* hudson = dynamic_cast<HudsonMessageBase*>(&base)) {
    file_ = hudson->BaseDir() + "MSGTXT.BBS";
  } else {
    jam_ = true;
    file_ = area_id.substr(1, 124) + ".JDT";
  }
  // A negative size counts as 0, so every message that has text is then reported.
  size_ = std::max<int64_t>(0, FileSizeByName(platform, file_));
}

std::string TextExtent::Beyond(MessageBase& base) const {
  const std::string message = "message " + std::to_string(base.GetMsgNumber()) + ": ";
  if (jam_) {
    const JamMsgHeader& h = static_cast<JamMessageBase&>(base).Header();
    // Widened to 64 bits so the sum cannot wrap; offset 100 plus length 50 just fits 150 bytes.
    if (h.TxtLen() == 0 || int64_t{h.TxtOffset()} + h.TxtLen() <= size_) return "";
    return message + "text of " + std::to_string(h.TxtLen()) + " bytes at offset " +
           std::to_string(h.TxtOffset()) + " lies beyond the end of " + file_ + " (" +
           std::to_string(size_) + " bytes)";
  }
  const hudson::MsgHeader& h = static_cast<HudsonMessageBase&>(base).Header();
  // Whole records only: a partial one at the end is dropped by the division.
  const int64_t records = size_ / hudson::kTextRecordSize;
  if (h.NumBlocks() == 0 || int64_t{h.StartBlock()} + h.NumBlocks() <= records) return "";
  return message + "text records " + std::to_string(h.StartBlock()) + "+" +
         std::to_string(h.NumBlocks()) + " lie beyond the end of " + file_ + " (" +
         std::to_string(records) + " records)";
}

}  // namespace orv::orvmsg
