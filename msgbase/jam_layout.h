// The fixed records of a JAM message base: the 1024-byte base header at the start of
// the .JHR file, the 76-byte message header that precedes each message's subfields,
// the 8-byte subfield head, the 8-byte .JDX index record and the 16-byte .JLR last-read
// record. Each record is its byte array with accessors at named offsets; bytes the
// system does not set ride through untouched.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "platform/coding.h"

namespace orv {

inline constexpr uint8_t kJamSignature[4] = {'J', 'A', 'M', 0};
inline constexpr uint32_t kJamNoCrc = 0xFFFFFFFF;

// A fixed-size little-endian record: the bytes and 32-bit accessors over them.
template <size_t N>
class JamRecord {
 public:
  static constexpr size_t kSize = N;
  uint8_t* data() { return bytes_.data(); }
  const uint8_t* data() const { return bytes_.data(); }
  void Clear() { bytes_.fill(0); }
  uint32_t Get32(size_t off) const { return DecodeFixed32(bytes_.data() + off); }
  void Set32(size_t off, uint32_t v) { EncodeFixed32(bytes_.data() + off, v); }
  uint16_t Get16(size_t off) const { return DecodeFixed16(bytes_.data() + off); }
  void Set16(size_t off, uint16_t v) { EncodeFixed16(bytes_.data() + off, v); }
  bool HasSignature() const { return std::memcmp(bytes_.data(), kJamSignature, 4) == 0; }
  void SetSignature() { std::memcpy(bytes_.data(), kJamSignature, 4); }

 private:
  std::array<uint8_t, N> bytes_{};
};

// Base header: the first 1024 bytes of the .JHR file.
namespace jam_base {
inline constexpr size_t kSignatureOffset = 0;
inline constexpr size_t kDateCreatedOffset = 4;
inline constexpr size_t kModCounterOffset = 8;
inline constexpr size_t kActiveMsgsOffset = 12;
inline constexpr size_t kPasswordCrcOffset = 16;
inline constexpr size_t kBaseMsgNumOffset = 20;
inline constexpr size_t kReservedOffset = 24;
inline constexpr size_t kReservedSize = 1000;
inline constexpr size_t kSize = 1024;
static_assert(kReservedOffset + kReservedSize == kSize);
// The area's lock, which every writer takes: the first byte of the .JHR file.
inline constexpr uint32_t kLockOffset = 0;
inline constexpr uint32_t kLockLength = 1;
}  // namespace jam_base

class JamBaseHeader : public JamRecord<jam_base::kSize> {
 public:
  uint32_t DateCreated() const { return Get32(jam_base::kDateCreatedOffset); }
  void SetDateCreated(uint32_t v) { Set32(jam_base::kDateCreatedOffset, v); }
  uint32_t ModCounter() const { return Get32(jam_base::kModCounterOffset); }
  void SetModCounter(uint32_t v) { Set32(jam_base::kModCounterOffset, v); }
  uint32_t ActiveMsgs() const { return Get32(jam_base::kActiveMsgsOffset); }
  void SetActiveMsgs(uint32_t v) { Set32(jam_base::kActiveMsgsOffset, v); }
  uint32_t PasswordCrc() const { return Get32(jam_base::kPasswordCrcOffset); }
  void SetPasswordCrc(uint32_t v) { Set32(jam_base::kPasswordCrcOffset, v); }
  uint32_t BaseMsgNum() const { return Get32(jam_base::kBaseMsgNumOffset); }
  void SetBaseMsgNum(uint32_t v) { Set32(jam_base::kBaseMsgNumOffset, v); }
};

// Message header: 76 fixed bytes, followed in the .JHR file by SubfieldLen bytes of
// subfields.
namespace jam_hdr {
inline constexpr size_t kSignatureOffset = 0;
inline constexpr size_t kRevisionOffset = 4;      // 16-bit
inline constexpr size_t kReservedWordOffset = 6;  // 16-bit
inline constexpr size_t kSubfieldLenOffset = 8;
inline constexpr size_t kTimesReadOffset = 12;
inline constexpr size_t kMsgIdCrcOffset = 16;
inline constexpr size_t kReplyCrcOffset = 20;
inline constexpr size_t kReplyToOffset = 24;
inline constexpr size_t kReply1stOffset = 28;
inline constexpr size_t kReplyNextOffset = 32;
inline constexpr size_t kDateWrittenOffset = 36;
inline constexpr size_t kDateReceivedOffset = 40;
inline constexpr size_t kDateProcessedOffset = 44;
inline constexpr size_t kMessageNumberOffset = 48;
inline constexpr size_t kAttributeOffset = 52;
inline constexpr size_t kAttribute2Offset = 56;
inline constexpr size_t kTxtOffsetOffset = 60;
inline constexpr size_t kTxtLenOffset = 64;
inline constexpr size_t kPasswordCrcOffset = 68;
inline constexpr size_t kCostOffset = 72;
inline constexpr size_t kSize = 76;
static_assert(kCostOffset + 4 == kSize);
}  // namespace jam_hdr

// Attribute bits.
namespace jam_attr {
inline constexpr uint32_t kLocal = 0x00000001;
inline constexpr uint32_t kPrivate = 0x00000004;
inline constexpr uint32_t kRead = 0x00000008;
inline constexpr uint32_t kSent = 0x00000010;
inline constexpr uint32_t kKillSent = 0x00000020;
inline constexpr uint32_t kCrash = 0x00000100;
inline constexpr uint32_t kFileRequest = 0x00001000;
inline constexpr uint32_t kFileAttach = 0x00002000;
inline constexpr uint32_t kReceiptRequest = 0x00010000;
inline constexpr uint32_t kConfirmRequest = 0x00020000;
inline constexpr uint32_t kTypeLocal = 0x00800000;
inline constexpr uint32_t kTypeEcho = 0x01000000;
inline constexpr uint32_t kTypeNet = 0x02000000;
inline constexpr uint32_t kDeleted = 0x80000000;
}  // namespace jam_attr

class JamMsgHeader : public JamRecord<jam_hdr::kSize> {
 public:
  uint16_t Revision() const { return Get16(jam_hdr::kRevisionOffset); }
  void SetRevision(uint16_t v) { Set16(jam_hdr::kRevisionOffset, v); }
#define ORV_JAM_FIELD(Name, Offset)                        \
  uint32_t Name() const { return Get32(jam_hdr::Offset); } \
  void Set##Name(uint32_t v) { Set32(jam_hdr::Offset, v); }
  ORV_JAM_FIELD(SubfieldLen, kSubfieldLenOffset)
  ORV_JAM_FIELD(TimesRead, kTimesReadOffset)
  ORV_JAM_FIELD(MsgIdCrc, kMsgIdCrcOffset)
  ORV_JAM_FIELD(ReplyCrc, kReplyCrcOffset)
  ORV_JAM_FIELD(ReplyTo, kReplyToOffset)
  ORV_JAM_FIELD(Reply1st, kReply1stOffset)
  ORV_JAM_FIELD(ReplyNext, kReplyNextOffset)
  ORV_JAM_FIELD(DateWritten, kDateWrittenOffset)
  ORV_JAM_FIELD(DateReceived, kDateReceivedOffset)
  ORV_JAM_FIELD(DateProcessed, kDateProcessedOffset)
  ORV_JAM_FIELD(MessageNumber, kMessageNumberOffset)
  ORV_JAM_FIELD(Attribute, kAttributeOffset)
  ORV_JAM_FIELD(Attribute2, kAttribute2Offset)
  ORV_JAM_FIELD(TxtOffset, kTxtOffsetOffset)
  ORV_JAM_FIELD(TxtLen, kTxtLenOffset)
  ORV_JAM_FIELD(PasswordCrc, kPasswordCrcOffset)
  ORV_JAM_FIELD(Cost, kCostOffset)
#undef ORV_JAM_FIELD
  bool HasAttribute(uint32_t bit) const { return (Attribute() & bit) != 0; }
  void SetAttributeBit(uint32_t bit, bool on) {
    SetAttribute(on ? (Attribute() | bit) : (Attribute() & ~bit));
  }
};

// Subfield head: LoID, HiID, DatLen, then DatLen bytes of data.
namespace jam_sub {
inline constexpr size_t kLoIdOffset = 0;  // 16-bit
inline constexpr size_t kHiIdOffset = 2;  // 16-bit
inline constexpr size_t kDatLenOffset = 4;
inline constexpr size_t kHeadSize = 8;
static_assert(kDatLenOffset + 4 == kHeadSize);

// Room for the subfields of one header, as this system holds them.
inline constexpr uint32_t kAreaSize = 4000;

inline constexpr uint16_t kOrigAddress = 0;
inline constexpr uint16_t kDestAddress = 1;
inline constexpr uint16_t kSenderName = 2;
inline constexpr uint16_t kReceiverName = 3;
inline constexpr uint16_t kMsgId = 4;
inline constexpr uint16_t kReplyId = 5;
inline constexpr uint16_t kSubject = 6;
inline constexpr uint16_t kPid = 7;
inline constexpr uint16_t kEnclosedFile = 9;
inline constexpr uint16_t kFileRequest = 11;
inline constexpr uint16_t kFtsKludge = 2000;
inline constexpr uint16_t kSeenBy2D = 2001;
inline constexpr uint16_t kPath2D = 2002;
inline constexpr uint16_t kFlags = 2003;
inline constexpr uint16_t kTzUtcInfo = 2004;
}  // namespace jam_sub

// Index record of the .JDX file, one per message number from BaseMsgNum on.
namespace jam_idx {
inline constexpr size_t kToCrcOffset = 0;
inline constexpr size_t kHdrOffsetOffset = 4;
inline constexpr size_t kSize = 8;
static_assert(kHdrOffsetOffset + 4 == kSize);
}  // namespace jam_idx

class JamIndexRecord : public JamRecord<jam_idx::kSize> {
 public:
  uint32_t ToCrc() const { return Get32(jam_idx::kToCrcOffset); }
  void SetToCrc(uint32_t v) { Set32(jam_idx::kToCrcOffset, v); }
  uint32_t HdrOffset() const { return Get32(jam_idx::kHdrOffsetOffset); }
  void SetHdrOffset(uint32_t v) { Set32(jam_idx::kHdrOffsetOffset, v); }
  // Both fields 0xFFFFFFFF: a slot whose message a packer removed.
  bool IsEmptySlot() const { return ToCrc() == kJamNoCrc && HdrOffset() == kJamNoCrc; }
};

// Last-read record of the .JLR file.
namespace jam_lr {
inline constexpr size_t kUserCrcOffset = 0;
inline constexpr size_t kUserIdOffset = 4;
inline constexpr size_t kLastReadMsgOffset = 8;
inline constexpr size_t kHighReadMsgOffset = 12;
inline constexpr size_t kSize = 16;
static_assert(kHighReadMsgOffset + 4 == kSize);
}  // namespace jam_lr

class JamLastReadRecord : public JamRecord<jam_lr::kSize> {
 public:
  uint32_t UserCrc() const { return Get32(jam_lr::kUserCrcOffset); }
  void SetUserCrc(uint32_t v) { Set32(jam_lr::kUserCrcOffset, v); }
  uint32_t UserId() const { return Get32(jam_lr::kUserIdOffset); }
  void SetUserId(uint32_t v) { Set32(jam_lr::kUserIdOffset, v); }
  uint32_t LastReadMsg() const { return Get32(jam_lr::kLastReadMsgOffset); }
  void SetLastReadMsg(uint32_t v) { Set32(jam_lr::kLastReadMsgOffset, v); }
  uint32_t HighReadMsg() const { return Get32(jam_lr::kHighReadMsgOffset); }
  void SetHighReadMsg(uint32_t v) { Set32(jam_lr::kHighReadMsgOffset, v); }
};

}  // namespace orv
