// The history files of the outside programs that feed the caller and inbound-mail
// bulletins: RemoteAccess's LASTCALL.BBS (CallRecord, 118 bytes) and the FrontDoor
// mailer's INBOUND.HIS (InboundRecord, 102 bytes). Only read, never changed.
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
