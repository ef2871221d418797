// Record layouts of the Hudson message base files. Each record is the byte array of
// its exact size with accessors at fixed offsets; bytes the system does not own ride
// through unchanged.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/coding.h"

namespace orv::hudson {

// Gives typed access to the fixed-size records of the base by wrapping raw bytes instead of
// mapping structs, so compiler padding plays no part. MsgInfo holds the base-wide counters and
// MsgHeader one message's header; callers read and write the files directly through data(), and
// the accessors work on those same bytes. The index, recipient, text and last-read records have
// only sizes here and are taken apart where they are used. The constants depend on one another,
// and static_asserts tie the two larger layouts to their record sizes.
inline constexpr int kMaxBoards = 200;

// MSGINFO.BBS: the counters of the whole base.
inline constexpr uint32_t kInfoSize = 406;
inline constexpr uint32_t kLowMsgOffset = 0;
inline constexpr uint32_t kHighMsgOffset = 2;
inline constexpr uint32_t kTotalMsgsOffset = 4;
inline constexpr uint32_t kActiveMsgsOffset = 6;
// Three 16-bit counters take bytes 0 to 5, then 200 board counters of two bytes fill 6 to 405.
static_assert(kActiveMsgsOffset + 2 * kMaxBoards == kInfoSize);

// The base's lock: bytes 406 and 407 of MSGINFO.BBS, just past the record, locked as
// one range. Programs that lock byte 406 alone and programs that lock 407 alone both
// conflict with it.
inline constexpr uint32_t kLockOffset = 406;
// Because the range lies behind the record, holding the lock does not stop other programs from
// reading the counters.
inline constexpr uint32_t kLockLength = 2;

// The counters of MSGINFO.BBS, all zero until a record is read into data(). Board numbers are
// checked here because they turn into offsets.
class MsgInfo {
 public:
  uint16_t LowMsg() const { return Get(kLowMsgOffset); }
  uint16_t HighMsg() const { return Get(kHighMsgOffset); }
  uint16_t TotalMsgs() const { return Get(kTotalMsgsOffset); }
  // board 1..200; 0 for any other number.
  uint16_t ActiveMsgs(int board) const {
    // Board 1 is at offset 6 and board 200 at 404, the last two bytes of the record.
    return ValidBoard(board) ? Get(kActiveMsgsOffset + 2 * (board - 1)) : 0;
  }
  void SetLowMsg(uint16_t v) { Put(kLowMsgOffset, v); }
  void SetHighMsg(uint16_t v) { Put(kHighMsgOffset, v); }
  void SetTotalMsgs(uint16_t v) { Put(kTotalMsgsOffset, v); }
  // Ignored for boards outside 1..200, so that no byte outside the array changes.
  void SetActiveMsgs(int board, uint16_t v) {
    if (ValidBoard(board)) Put(kActiveMsgsOffset + 2 * (board - 1), v);
  }
  static bool ValidBoard(int board) { return board >= 1 && board <= kMaxBoards; }

  uint8_t* data() { return bytes_.data(); }
  const uint8_t* data() const { return bytes_.data(); }
  // Compares all 406 bytes, since the byte array is the only member.
  bool operator==(const MsgInfo&) const = default;

 private:
  // No range check: the offset must leave two bytes inside the record, so 404 is the highest.
  uint16_t Get(uint32_t off) const { return DecodeFixed16(bytes_.data() + off); }
  void Put(uint32_t off, uint16_t v) { EncodeFixed16(bytes_.data() + off, v); }
  std::array<uint8_t, kInfoSize> bytes_{};
};

// MSGHDR.BBS: one header per message.
inline constexpr uint32_t kHeaderSize = 187;
inline constexpr uint32_t kMsgNumOffset = 0;
inline constexpr uint32_t kPrevReplyOffset = 2;
inline constexpr uint32_t kNextReplyOffset = 4;
inline constexpr uint32_t kTimesReadOffset = 6;
// The first MSGTXT.BBS record of the message, which StartText seeks to. Sixteen bits are enough
// because kMaxTextRecords is below 65536.
inline constexpr uint32_t kStartBlockOffset = 8;
inline constexpr uint32_t kNumBlocksOffset = 10;
inline constexpr uint32_t kDestNetOffset = 12;
inline constexpr uint32_t kDestNodeOffset = 14;
inline constexpr uint32_t kOrigNetOffset = 16;
inline constexpr uint32_t kOrigNodeOffset = 18;
// Zones have one byte each, unlike net and node with two, so only 0 to 255 can be stored.
inline constexpr uint32_t kDestZoneOffset = 20;
inline constexpr uint32_t kOrigZoneOffset = 21;
inline constexpr uint32_t kCostOffset = 22;
inline constexpr uint32_t kMsgAttrOffset = 24;
inline constexpr uint32_t kNetAttrOffset = 25;
inline constexpr uint32_t kBoardOffset = 26;
// Each text field is a count byte plus its capacity, which gives the next offset: 27 + 1 + 5 = 33,
// 33 + 1 + 8 = 42, 42 + 1 + 35 = 78.
inline constexpr uint32_t kPostTimeOffset = 27;  // text of 5
inline constexpr uint32_t kPostDateOffset = 33;  // text of 8
// Count byte and name together are 36 bytes, the same as a MSGTOIDX.BBS record, so RewriteHeader
// can copy the field as it is.
inline constexpr uint32_t kWhoToOffset = 42;     // text of 35
inline constexpr uint32_t kWhoFromOffset = 78;   // text of 35
inline constexpr uint32_t kSubjectOffset = 114;  // text of 72
// Without the count byte; kToIdxSize is one more.
inline constexpr uint32_t kNameLength = 35;
inline constexpr uint32_t kSubjectLength = 72;
static_assert(kSubjectOffset + 1 + kSubjectLength == kHeaderSize);

// MsgAttr bits.
inline constexpr uint8_t kAttrDeleted = 0x01;
inline constexpr uint8_t kAttrNetUnsent = 0x02;
inline constexpr uint8_t kAttrNetMail = 0x04;
inline constexpr uint8_t kAttrPrivate = 0x08;
inline constexpr uint8_t kAttrReceived = 0x10;
inline constexpr uint8_t kAttrEchoUnsent = 0x20;
inline constexpr uint8_t kAttrLocal = 0x40;
// NetAttr bits.
inline constexpr uint8_t kNetKillSent = 0x01;
// Both attribute bytes use the same bit values: 0x04 is net mail in one and file attach in the
// other. A kNet constant therefore belongs only with the NetAttr accessors, and a kAttr constant
// only with the MsgAttr ones.
inline constexpr uint8_t kNetSent = 0x02;
inline constexpr uint8_t kNetFileAttach = 0x04;
inline constexpr uint8_t kNetCrash = 0x08;
inline constexpr uint8_t kNetReceiptRequest = 0x10;
inline constexpr uint8_t kNetAuditRequest = 0x20;
inline constexpr uint8_t kNetIsReceipt = 0x40;
inline constexpr uint8_t kNetFileRequest = 0x80;

// One MSGHDR.BBS record. Setters change only the bytes in memory; nothing reaches the file until
// the record is written through data(). Bytes without an accessor keep what was read.
class MsgHeader {
 public:
  uint16_t MsgNum() const { return U16(kMsgNumOffset); }
  void SetMsgNum(uint16_t v) { SetU16(kMsgNumOffset, v); }
  uint16_t PrevReply() const { return U16(kPrevReplyOffset); }
  void SetPrevReply(uint16_t v) { SetU16(kPrevReplyOffset, v); }
  uint16_t NextReply() const { return U16(kNextReplyOffset); }
  void SetNextReply(uint16_t v) { SetU16(kNextReplyOffset, v); }
  uint16_t StartBlock() const { return U16(kStartBlockOffset); }
  void SetStartBlock(uint16_t v) { SetU16(kStartBlockOffset, v); }
  uint16_t NumBlocks() const { return U16(kNumBlocksOffset); }
  void SetNumBlocks(uint16_t v) { SetU16(kNumBlocksOffset, v); }
  uint16_t DestNet() const { return U16(kDestNetOffset); }
  void SetDestNet(uint16_t v) { SetU16(kDestNetOffset, v); }
  uint16_t DestNode() const { return U16(kDestNodeOffset); }
  void SetDestNode(uint16_t v) { SetU16(kDestNodeOffset, v); }
  uint16_t OrigNet() const { return U16(kOrigNetOffset); }
  void SetOrigNet(uint16_t v) { SetU16(kOrigNetOffset, v); }
  uint16_t OrigNode() const { return U16(kOrigNodeOffset); }
  void SetOrigNode(uint16_t v) { SetU16(kOrigNodeOffset, v); }
  uint8_t DestZone() const { return bytes_[kDestZoneOffset]; }
  void SetDestZone(uint8_t v) { bytes_[kDestZoneOffset] = v; }
  uint8_t OrigZone() const { return bytes_[kOrigZoneOffset]; }
  void SetOrigZone(uint8_t v) { bytes_[kOrigZoneOffset] = v; }
  uint16_t Cost() const { return U16(kCostOffset); }
  void SetCost(uint16_t v) { SetU16(kCostOffset, v); }
  uint8_t MsgAttr() const { return bytes_[kMsgAttrOffset]; }
  // With several bits given, one that is set is enough for true.
  bool HasMsgAttr(uint8_t bits) const { return Has(kMsgAttrOffset, bits); }
  void SetMsgAttr(uint8_t bits, bool on) { Set(kMsgAttrOffset, bits, on); }
  bool HasNetAttr(uint8_t bits) const { return Has(kNetAttrOffset, bits); }
  void SetNetAttr(uint8_t bits, bool on) { Set(kNetAttrOffset, bits, on); }
  uint8_t Board() const { return bytes_[kBoardOffset]; }
  // Stored unchecked, unlike the board numbers passed to MsgInfo; all 200 boards fit in the byte.
  void SetBoard(uint8_t v) { bytes_[kBoardOffset] = v; }
  std::string PostTime() const { return Text(kPostTimeOffset, 5); }
  void SetPostTime(const std::string& t) { SetText(kPostTimeOffset, 5, t); }
  std::string PostDate() const { return Text(kPostDateOffset, 8); }
  void SetPostDate(const std::string& d) { SetText(kPostDateOffset, 8, d); }
  std::string WhoTo() const { return Text(kWhoToOffset, kNameLength); }
  void SetWhoTo(const std::string& name) { SetText(kWhoToOffset, kNameLength, name); }
  std::string WhoFrom() const { return Text(kWhoFromOffset, kNameLength); }
  void SetWhoFrom(const std::string& name) { SetText(kWhoFromOffset, kNameLength, name); }
  std::string Subject() const { return Text(kSubjectOffset, kSubjectLength); }
  void SetSubject(const std::string& s) { SetText(kSubjectOffset, kSubjectLength, s); }

  // Zero count bytes make all the text fields empty, and all attributes are off.
  void Clear() { bytes_.fill(0); }
  uint8_t* data() { return bytes_.data(); }
  const uint8_t* data() const { return bytes_.data(); }

 private:
  uint16_t U16(uint32_t off) const { return DecodeFixed16(bytes_.data() + off); }
  void SetU16(uint32_t off, uint16_t v) { EncodeFixed16(bytes_.data() + off, v); }
  // The capacity leaves out the count byte at the offset itself, so a field takes up capacity + 1
  // bytes.
  std::string Text(uint32_t off, size_t capacity) const {
    return GetPascal(bytes_.data() + off, capacity);
  }
  // The capacity must be that of the field at this offset; a larger one would let the text run
  // into the next field.
  void SetText(uint32_t off, size_t capacity, const std::string& text) {
    PutPascal(bytes_.data() + off, capacity, text);
  }
  bool Has(uint32_t off, uint8_t bits) const { return (bytes_[off] & bits) != 0; }
  void Set(uint32_t off, uint8_t bits, bool on) {
    // Other bits stay as they are: clearing 0x08 in 0x0C leaves 0x04. The operators work on int,
    // so the result is cut back to a byte.
    bytes_[off] = static_cast<uint8_t>(on ? bytes_[off] | bits : bytes_[off] & ~bits);
  }
  std::array<uint8_t, kHeaderSize> bytes_{};
};

// MSGIDX.BBS: MsgNum (0xFFFF: deleted) and Board.
inline constexpr uint32_t kIdxSize = 3;
inline constexpr uint16_t kDeletedMsgNum = 0xFFFF;
// MSGTOIDX.BBS: the recipient as a text of 35.
inline constexpr uint32_t kToIdxSize = 36;
// MSGTXT.BBS: a count byte and 255 text bytes.
inline constexpr uint32_t kTextRecordSize = 256;
inline constexpr uint32_t kTextBytesPerRecord = 255;
// The text records of one message as writers of the format (and readers) hold it.
inline constexpr uint16_t kStoreTextRecords = 64;
// LASTREAD.BBS: 200 last-read numbers per user.
inline constexpr uint32_t kLastReadSize = 400;
// MSGTXT.BBS may not grow beyond this many records.
inline constexpr uint32_t kMaxTextRecords = 65280;

}  // namespace orv::hudson
