// The history files of the outside programs that feed the caller and inbound-mail
// bulletins: RemoteAccess's LASTCALL.BBS (CallRecord, 118 bytes), the FrontDoor
// mailer's INBOUND.HIS (InboundRecord, 102 bytes) and binkd's fdinhist file
// (BinkdHistoryRecord, 116 bytes). Only read, never changed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/record_file.h"
#include "platform/platform.h"

namespace orv {

class CallRecord {
 public:
  static constexpr size_t kSize = 118;
  static constexpr size_t kCallNodeOffset = 0;      // u8
  static constexpr size_t kCallNameOffset = 1;      // string of 35
  static constexpr size_t kCallHandleOffset = 37;   // string of 35
  static constexpr size_t kCallCityOffset = 73;     // string of 25
  static constexpr size_t kCallBaudOffset = 99;     // u16; 0 = local log-in
  static constexpr size_t kCallCountOffset = 101;   // 32-bit
  static constexpr size_t kCallLogOnOffset = 105;   // string of 5
  static constexpr size_t kCallLogOffOffset = 111;  // string of 5
  static constexpr size_t kCallFlagsOffset = 117;   // u8; non-zero = hidden
  static_assert(kCallFlagsOffset + 1 == kSize);

  CallRecord() { bytes_.fill(0); }

  std::array<uint8_t, kSize>& bytes() { return bytes_; }
  const std::array<uint8_t, kSize>& bytes() const { return bytes_; }

  uint8_t CallNode() const { return bytes_[kCallNodeOffset]; }
  std::string CallName() const;
  std::string CallHandle() const;
  std::string CallCity() const;
  uint16_t CallBaud() const;
  uint32_t CallCount() const;
  std::string CallLogOn() const;
  std::string CallLogOff() const;
  uint8_t CallFlags() const { return bytes_[kCallFlagsOffset]; }

  void SetCallNode(uint8_t v) { bytes_[kCallNodeOffset] = v; }
  void SetCallName(std::string_view t);
  void SetCallHandle(std::string_view t);
  void SetCallCity(std::string_view t);
  void SetCallBaud(uint16_t v);
  void SetCallCount(uint32_t v);
  void SetCallLogOn(std::string_view t);
  void SetCallLogOff(std::string_view t);
  void SetCallFlags(uint8_t v) { bytes_[kCallFlagsOffset] = v; }

 private:
  std::array<uint8_t, kSize> bytes_;
};

class InboundRecord {
 public:
  static constexpr size_t kSize = 102;
  static constexpr size_t kHistYearOffset = 0;
  static constexpr size_t kHistMonthOffset = 2;
  static constexpr size_t kHistDayOffset = 4;
  static constexpr size_t kHistHourOffset = 6;
  static constexpr size_t kHistMinuteOffset = 8;
  static constexpr size_t kHistZoneOffset = 12;
  static constexpr size_t kHistNetOffset = 14;
  static constexpr size_t kHistNodeOffset = 16;
  static constexpr size_t kHistNameOffset = 20;        // string of 30
  static constexpr size_t kHistTextOffset = 51;        // string of 38
  static constexpr size_t kHistNumber90Offset = 90;    // u16
  static constexpr size_t kHistNumber92Offset = 92;    // u32 (bytes received)
  static constexpr size_t kHistNumber96Offset = 96;    // u32 (bytes sent)
  static constexpr size_t kHistNumber100Offset = 100;  // u16
  static_assert(kHistNumber100Offset + 2 == kSize);

  InboundRecord() { bytes_.fill(0); }

  std::array<uint8_t, kSize>& bytes() { return bytes_; }
  const std::array<uint8_t, kSize>& bytes() const { return bytes_; }

  uint16_t HistYear() const { return Word(kHistYearOffset); }
  uint16_t HistMonth() const { return Word(kHistMonthOffset); }
  uint16_t HistDay() const { return Word(kHistDayOffset); }
  uint16_t HistHour() const { return Word(kHistHourOffset); }
  uint16_t HistMinute() const { return Word(kHistMinuteOffset); }
  uint16_t HistZone() const { return Word(kHistZoneOffset); }
  uint16_t HistNet() const { return Word(kHistNetOffset); }
  uint16_t HistNode() const { return Word(kHistNodeOffset); }
  std::string HistName() const;
  std::string HistText() const;
  uint16_t HistNumber90() const { return Word(kHistNumber90Offset); }
  uint32_t HistNumber92() const;
  uint32_t HistNumber96() const;
  uint16_t HistNumber100() const { return Word(kHistNumber100Offset); }

  void SetHistYear(uint16_t v) { SetWord(kHistYearOffset, v); }
  void SetHistMonth(uint16_t v) { SetWord(kHistMonthOffset, v); }
  void SetHistDay(uint16_t v) { SetWord(kHistDayOffset, v); }
  void SetHistHour(uint16_t v) { SetWord(kHistHourOffset, v); }
  void SetHistMinute(uint16_t v) { SetWord(kHistMinuteOffset, v); }
  void SetHistZone(uint16_t v) { SetWord(kHistZoneOffset, v); }
  void SetHistNet(uint16_t v) { SetWord(kHistNetOffset, v); }
  void SetHistNode(uint16_t v) { SetWord(kHistNodeOffset, v); }
  void SetHistName(std::string_view t);
  void SetHistText(std::string_view t);
  void SetHistNumber90(uint16_t v) { SetWord(kHistNumber90Offset, v); }
  void SetHistNumber92(uint32_t v);
  void SetHistNumber96(uint32_t v);
  void SetHistNumber100(uint16_t v) { SetWord(kHistNumber100Offset, v); }

 private:
  uint16_t Word(size_t off) const;
  void SetWord(size_t off, uint16_t v);

  std::array<uint8_t, kSize> bytes_;
};

// One session of binkd's FrontDoor-style history (its fdinhist and fdouthist files), as
// binkd writes it: texts are NUL-terminated within their fields, and both times are
// seconds since 1970 in the host's local time (binkd adds the zone's offset), so their
// date and time read as they stand, with no zone applied.
class BinkdHistoryRecord {
 public:
  static constexpr size_t kSize = 116;
  static constexpr size_t kZoneOffset = 0;  // u16 each: Zone, Net, Node, Point
  static constexpr size_t kNetOffset = 2;
  static constexpr size_t kNodeOffset = 4;
  static constexpr size_t kPointOffset = 6;
  static constexpr size_t kDomainOffset = 8;  // 16 bytes
  static constexpr size_t kDomainSize = 16;
  static constexpr size_t kTimeStartOffset = 24;  // u32
  static constexpr size_t kTimeEndOffset = 28;    // u32
  static constexpr size_t kStationNameOffset = 32;
  static constexpr size_t kStationNameSize = 32;
  static constexpr size_t kStationLocOffset = 64;
  static constexpr size_t kStationLocSize = 40;
  static constexpr size_t kReceivedOffset = 104;  // u32 bytes each
  static constexpr size_t kSentOffset = 108;
  static constexpr size_t kCostOffset = 112;
  static_assert(kCostOffset + 4 == kSize);

  BinkdHistoryRecord() { bytes_.fill(0); }

  std::array<uint8_t, kSize>& bytes() { return bytes_; }
  const std::array<uint8_t, kSize>& bytes() const { return bytes_; }

  uint16_t Zone() const { return Word(kZoneOffset); }
  uint16_t Net() const { return Word(kNetOffset); }
  uint16_t Node() const { return Word(kNodeOffset); }
  uint16_t Point() const { return Word(kPointOffset); }
  std::string Domain() const { return Text(kDomainOffset, kDomainSize); }
  uint32_t TimeStart() const { return Long(kTimeStartOffset); }
  uint32_t TimeEnd() const { return Long(kTimeEndOffset); }
  std::string StationName() const { return Text(kStationNameOffset, kStationNameSize); }
  std::string StationLoc() const { return Text(kStationLocOffset, kStationLocSize); }
  uint32_t Received() const { return Long(kReceivedOffset); }
  uint32_t Sent() const { return Long(kSentOffset); }
  uint32_t Cost() const { return Long(kCostOffset); }

  void SetAddress(uint16_t zone, uint16_t net, uint16_t node, uint16_t point);
  void SetDomain(std::string_view t) { SetText(kDomainOffset, kDomainSize, t); }
  void SetTimes(uint32_t start, uint32_t end);
  void SetStationName(std::string_view t) { SetText(kStationNameOffset, kStationNameSize, t); }
  void SetStationLoc(std::string_view t) { SetText(kStationLocOffset, kStationLocSize, t); }
  void SetCounts(uint32_t received, uint32_t sent, uint32_t cost);

 private:
  uint16_t Word(size_t off) const;
  uint32_t Long(size_t off) const;
  // Up to the first NUL, never past the field (a full field has no NUL).
  std::string Text(size_t off, size_t size) const;
  // Cut to size - 1 characters, NUL-filled to the end of the field.
  void SetText(size_t off, size_t size, std::string_view t);

  std::array<uint8_t, kSize> bytes_;
};

// "HH:MM" of an hour and minute, each given a leading "0" when it has one digit: "07:05";
// at most 5 characters.
std::string ArrivalTime(uint16_t hour, uint16_t minute);

// "HH:MM" of the entry's hour and minute, each given a leading "0" when it has one
// digit: "07:05".
std::string ArrivalTime(const InboundRecord& record);

// A history file opened read/write deny-none (the outside program keeps writing it);
// Count() whole records, a partial tail never read, an empty file has none.
class HistoryFile {
 public:
  Status Open(Platform& platform, const std::string& dos_path, uint32_t record_size) {
    return file_.Open(platform, dos_path, record_size);
  }
  uint32_t Count() { return file_.Count(); }
  template <class R>
  Status Read(uint32_t k, R* record) {
    return file_.ReadRecord(k, record);
  }
  Status Close() { return file_.Close(); }

 private:
  RecordFile file_;
};

}  // namespace orv
