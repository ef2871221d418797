// The program's own data files: the upgrade tables ORVANE.U-L and ORVANE.MSG
// (UpgradeRule, 6 bytes), the carrier offender file HANGMGR.DAT (OffenderRecord, 39)
// and the twit list TWITLIST.DAT (TwitRecord, 36). Records back to back from offset 0,
// numbers unsigned little-endian, names length-prefixed strings of 35.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/record_file.h"
#include "platform/coding.h"
#include "platform/platform.h"

namespace orv {

class UpgradeRule {
 public:
  static constexpr size_t kSize = 6;
  static constexpr size_t kTargetOffset = 0;
  static constexpr size_t kOldSecOffset = 2;
  static constexpr size_t kNewSecOffset = 4;
  static_assert(kNewSecOffset + 2 == kSize);

  UpgradeRule() { bytes_.fill(0); }
  UpgradeRule(uint16_t target, uint16_t old_sec, uint16_t new_sec);

  std::array<uint8_t, kSize>& bytes() { return bytes_; }
  const std::array<uint8_t, kSize>& bytes() const { return bytes_; }

  // Read for every rule of a table for every user: decoded in place.
  uint16_t Target() const { return DecodeFixed16(&bytes_[kTargetOffset]); }  // 0: empty slot
  uint16_t OldSec() const { return DecodeFixed16(&bytes_[kOldSecOffset]); }
  uint16_t NewSec() const { return DecodeFixed16(&bytes_[kNewSecOffset]); }
  void SetTarget(uint16_t v);
  void SetOldSec(uint16_t v);
  void SetNewSec(uint16_t v);

 private:
  std::array<uint8_t, kSize> bytes_;
};

class OffenderRecord {
 public:
  static constexpr size_t kSize = 39;
  static constexpr size_t kOffenderOffset = 0;  // string of 35
  static constexpr size_t kOffenderCapacity = 35;
  static constexpr size_t kTimesOffset = 36;
  static constexpr size_t kTotalOffset = 37;
  static_assert(kTotalOffset + 2 == kSize);

  OffenderRecord() { bytes_.fill(0); }

  std::array<uint8_t, kSize>& bytes() { return bytes_; }
  const std::array<uint8_t, kSize>& bytes() const { return bytes_; }

  std::string Offender() const;
  void SetOffender(std::string_view name);  // cut to 35
  // Whether Offender() is the name, ASCII letters taken in either case; compared in
  // place.
  bool IsOffender(std::string_view name) const;
  uint8_t Times() const { return bytes_[kTimesOffset]; }
  void SetTimes(uint8_t v) { bytes_[kTimesOffset] = v; }
  uint16_t Total() const;
  void SetTotal(uint16_t v);

 private:
  std::array<uint8_t, kSize> bytes_;
};

class TwitRecord {
 public:
  static constexpr size_t kSize = 36;
  static constexpr size_t kTwitNameOffset = 0;  // string of 35; empty = free slot
  static constexpr size_t kTwitNameCapacity = 35;
  static_assert(kTwitNameOffset + kTwitNameCapacity + 1 == kSize);

  TwitRecord() { bytes_.fill(0); }

  std::array<uint8_t, kSize>& bytes() { return bytes_; }
  const std::array<uint8_t, kSize>& bytes() const { return bytes_; }

  std::string TwitName() const;
  void SetTwitName(std::string_view name);  // cut to 35

 private:
  std::array<uint8_t, kSize> bytes_;
};

// Number of records of a table created by the editor.
inline constexpr uint32_t kUpgradeTableRecords = 16;
inline constexpr uint32_t kTwitListRecords = 23;

// A rule applies when the level equals OldSec, the count reaches Target and Target is
// not 0. (Upload counts are signed 32-bit, post counts unsigned 16-bit.)
bool RuleApplies(const UpgradeRule& rule, uint16_t level, int64_t count);

// HANGMGR.DAT read whole: its records, and the bytes of a partial record after them.
Status LoadOffenders(Platform& platform, const std::string& dos_path,
                     std::vector<OffenderRecord>* records, std::string* tail);

// HANGMGR.DAT at dos_path replaced whole by the records and then `tail` (see
// whole_file.h), so that a kill or a power loss leaves the old file or the new one.
Status SaveOffenders(Platform& platform, const std::string& dos_path,
                     const std::vector<OffenderRecord>& records, const std::string& tail = "");

// Sorts HANGMGR.DAT descending by Total; equal totals keep their order, so the file
// ends as repeated bubble passes from the end would leave it. The records are sorted in
// memory (the file holds one per offender) and the file is replaced whole when any of
// them moves.
Status SortOffenders(Platform& platform, const std::string& dos_path);

// Reads from record 0 until an Offender equal to the name, both upper-cased. When
// found, *record holds it and *index its number.
Status FindOffender(RecordFile& file, const std::string& name, OffenderRecord* record,
                    uint32_t* index, bool* found);

// True when TWITLIST.DAT at dos_path holds the name (both upper-cased). The file must
// exist; its absence is tested by the caller.
Status IsTwit(Platform& platform, const std::string& dos_path, const std::string& name, bool* twit);

}  // namespace orv
