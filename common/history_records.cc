/*
 * Decodes and encodes the fields of the caller and inbound-mail history records, and builds the
 * arrival time shown for a mail entry. Both record classes keep the raw bytes as the file has
 * them, and each accessor works directly on the bytes at its field's offset, so nothing is cached
 * and a change shows at once in bytes().
 */
#include "common/history_records.h"

#include "common/text_routines.h"
#include "platform/coding.h"

namespace orv {

// The capacities given here must agree with the offsets in the header, as a string takes one byte
// more than its capacity: the name at 1 with 35 characters ends where the handle starts, at 37.
std::string CallRecord::CallName() const { return GetPascal(&bytes_[kCallNameOffset], 35); }
std::string CallRecord::CallHandle() const { return GetPascal(&bytes_[kCallHandleOffset], 35); }
std::string CallRecord::CallCity() const { return GetPascal(&bytes_[kCallCityOffset], 25); }
uint16_t CallRecord::CallBaud() const { return DecodeFixed16(&bytes_[kCallBaudOffset]); }
uint32_t CallRecord::CallCount() const { return DecodeFixed32(&bytes_[kCallCountOffset]); }
std::string CallRecord::CallLogOn() const { return GetPascal(&bytes_[kCallLogOnOffset], 5); }
std::string CallRecord::CallLogOff() const { return GetPascal(&bytes_[kCallLogOffOffset], 5); }

void CallRecord::SetCallName(std::string_view t) { PutPascal(&bytes_[kCallNameOffset], 35, t); }
void CallRecord::SetCallHandle(std::string_view t) { PutPascal(&bytes_[kCallHandleOffset], 35, t); }
void CallRecord::SetCallCity(std::string_view t) { PutPascal(&bytes_[kCallCityOffset], 25, t); }
void CallRecord::SetCallBaud(uint16_t v) { EncodeFixed16(&bytes_[kCallBaudOffset], v); }
void CallRecord::SetCallCount(uint32_t v) { EncodeFixed32(&bytes_[kCallCountOffset], v); }
void CallRecord::SetCallLogOn(std::string_view t) { PutPascal(&bytes_[kCallLogOnOffset], 5, t); }
void CallRecord::SetCallLogOff(std::string_view t) { PutPascal(&bytes_[kCallLogOffOffset], 5, t); }

// The offset is not checked; the two bytes from it on must lie inside the record, so 100 is the
// highest usable.
uint16_t InboundRecord::Word(size_t off) const { return DecodeFixed16(&bytes_[off]); }
void InboundRecord::SetWord(size_t off, uint16_t v) { EncodeFixed16(&bytes_[off], v); }
std::string InboundRecord::HistName() const { return GetPascal(&bytes_[kHistNameOffset], 30); }
std::string InboundRecord::HistText() const { return GetPascal(&bytes_[kHistTextOffset], 38); }
uint32_t InboundRecord::HistNumber92() const { return DecodeFixed32(&bytes_[kHistNumber92Offset]); }
uint32_t InboundRecord::HistNumber96() const { return DecodeFixed32(&bytes_[kHistNumber96Offset]); }
// Reader and writer of a field must use the same capacity: 30 here fills bytes 20 to 50, right up
// to the text at 51.
void InboundRecord::SetHistName(std::string_view t) { PutPascal(&bytes_[kHistNameOffset], 30, t); }
void InboundRecord::SetHistText(std::string_view t) { PutPascal(&bytes_[kHistTextOffset], 38, t); }
void InboundRecord::SetHistNumber92(uint32_t v) { EncodeFixed32(&bytes_[kHistNumber92Offset], v); }
void InboundRecord::SetHistNumber96(uint32_t v) { EncodeFixed32(&bytes_[kHistNumber96Offset], v); }

namespace {

// Pads only a single digit: 7 gives "07" and 0 gives "00", while 123 keeps its three digits.
std::string TwoDigits(uint16_t v) {
  std::string t = WordToText(v);
  return t.size() == 1 ? "0" + t : t;
}

}  // namespace

// Hour and minute are not range-checked: an hour of 123 and a minute of 45 give "123:4" after the
// cut.
std::string ArrivalTime(const InboundRecord& record) {
  // A text of at most 5 characters, as the bulletin field holds it.
  return (TwoDigits(record.HistHour()) + ":" + TwoDigits(record.HistMinute())).substr(0, 5);
}

}  // namespace orv
