#include "common/history_records.h"

#include <algorithm>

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

std::string ArrivalTime(uint16_t hour, uint16_t minute) {
  // A text of at most 5 characters, as the bulletin field holds it.
  return (TwoDigits(hour) + ":" + TwoDigits(minute)).substr(0, 5);
}

std::string ArrivalTime(const InboundRecord& record) {
  return ArrivalTime(record.HistHour(), record.HistMinute());
}

uint16_t BinkdHistoryRecord::Word(size_t off) const { return DecodeFixed16(&bytes_[off]); }
uint32_t BinkdHistoryRecord::Long(size_t off) const { return DecodeFixed32(&bytes_[off]); }

std::string BinkdHistoryRecord::Text(size_t off, size_t size) const {
  size_t n = 0;
  while (n < size && bytes_[off + n] != 0) ++n;
  return std::string(reinterpret_cast<const char*>(&bytes_[off]), n);
}

void BinkdHistoryRecord::SetText(size_t off, size_t size, std::string_view t) {
  t = t.substr(0, size - 1);
  std::fill(bytes_.begin() + off, bytes_.begin() + off + size, 0);
  std::copy(t.begin(), t.end(), bytes_.begin() + off);
}

void BinkdHistoryRecord::SetAddress(uint16_t zone, uint16_t net, uint16_t node, uint16_t point) {
  EncodeFixed16(&bytes_[kZoneOffset], zone);
  EncodeFixed16(&bytes_[kNetOffset], net);
  EncodeFixed16(&bytes_[kNodeOffset], node);
  EncodeFixed16(&bytes_[kPointOffset], point);
}

void BinkdHistoryRecord::SetTimes(uint32_t start, uint32_t end) {
  EncodeFixed32(&bytes_[kTimeStartOffset], start);
  EncodeFixed32(&bytes_[kTimeEndOffset], end);
}

void BinkdHistoryRecord::SetCounts(uint32_t received, uint32_t sent, uint32_t cost) {
  EncodeFixed32(&bytes_[kReceivedOffset], received);
  EncodeFixed32(&bytes_[kSentOffset], sent);
  EncodeFixed32(&bytes_[kCostOffset], cost);
}

}  // namespace orv
