/*
 * Reads, changes, searches and sorts the upgrade, offender and twit files. A record object is
 * nothing but its on-disk bytes, and the accessors decode or encode a field at its offset on each
 * call, so a record can be copied from or to a file without conversion. The file routines walk a
 * RecordFile with a RecordReader, whose loop ends both at the end of the file and on a failed
 * read, so the reader's status has to be looked at afterwards.
 */
#include "common/data_records.h"

#include <algorithm>
#include <vector>

#include "common/text_routines.h"
#include "platform/ascii.h"
#include "platform/coding.h"

namespace orv {

UpgradeRule::UpgradeRule(uint16_t target, uint16_t old_sec, uint16_t new_sec) : UpgradeRule() {
  SetTarget(target);
  SetOldSec(old_sec);
  SetNewSec(new_sec);
}

uint16_t UpgradeRule::Target() const { return DecodeFixed16(&bytes_[kTargetOffset]); }
uint16_t UpgradeRule::OldSec() const { return DecodeFixed16(&bytes_[kOldSecOffset]); }
uint16_t UpgradeRule::NewSec() const { return DecodeFixed16(&bytes_[kNewSecOffset]); }
void UpgradeRule::SetTarget(uint16_t v) { EncodeFixed16(&bytes_[kTargetOffset], v); }
void UpgradeRule::SetOldSec(uint16_t v) { EncodeFixed16(&bytes_[kOldSecOffset], v); }
void UpgradeRule::SetNewSec(uint16_t v) { EncodeFixed16(&bytes_[kNewSecOffset], v); }

std::string OffenderRecord::Offender() const {
  return GetPascal(&bytes_[kOffenderOffset], kOffenderCapacity);
}
void OffenderRecord::SetOffender(std::string_view name) {
  PutPascal(&bytes_[kOffenderOffset], kOffenderCapacity, name);
}
uint16_t OffenderRecord::Total() const { return DecodeFixed16(&bytes_[kTotalOffset]); }
void OffenderRecord::SetTotal(uint16_t v) { EncodeFixed16(&bytes_[kTotalOffset], v); }

std::string TwitRecord::TwitName() const {
  return GetPascal(&bytes_[kTwitNameOffset], kTwitNameCapacity);
}
void TwitRecord::SetTwitName(std::string_view name) {
  PutPascal(&bytes_[kTwitNameOffset], kTwitNameCapacity, name);
}

// The level must equal OldSec exactly; a higher one does not qualify. The count is compared as a
// signed 64-bit number, so a negative count stays below any Target: with Target 50 and OldSec 10,
// level 10 applies at count 50 but not at 49 or -1.
bool RuleApplies(const UpgradeRule& rule, uint16_t level, int64_t count) {
  return rule.Target() != 0 && level == rule.OldSec() && count >= rule.Target();
}

Status SortOffenders(RecordFile& file) {
  std::vector<OffenderRecord> records;
  RecordReader reader(file);
  while (reader.Next()) {
    records.emplace_back();
    std::copy_n(reader.record(), OffenderRecord::kSize, records.back().bytes().begin());
  }
  if (!reader.status().ok()) return reader.status();
  std::vector<uint32_t> order(records.size());
  for (uint32_t k = 0; k < order.size(); ++k) order[k] = k;
  // Sorts record numbers, not records, so that records[k] still shows what the file holds at k.
  // Totals 5, 9, 9 give the order 1, 2, 0.
  std::stable_sort(order.begin(), order.end(), [&records](uint32_t a, uint32_t b) {
    return records[a].Total() > records[b].Total();
  });
  for (uint32_t k = 0; k < order.size(); ++k) {
    if (order[k] == k || records[order[k]].bytes() == records[k].bytes()) continue;
    Status s = file.WriteRecord(k, records[order[k]]);
    if (!s.ok()) return s;
  }
  return Status::Ok();
}

Status FindOffender(RecordFile& file, const std::string& name, OffenderRecord* record,
                    uint32_t* index, bool* found) {
  *found = false;
  const std::string wanted = UpperCaseText(name);
  // The name field compared in place: its length byte (at most the capacity) and its
  // characters, upper-cased.
  auto same = [&wanted](const uint8_t* field) {
    const size_t length = std::min<size_t>(field[0], OffenderRecord::kOffenderCapacity);
    // The wanted name is not cut, so one longer than 35 characters matches no record.
    if (length != wanted.size()) return false;
    for (size_t i = 0; i < length; ++i) {
      if (UpperCaseChar(static_cast<char>(field[1 + i])) != wanted[i]) return false;
    }
    return true;
  };
  RecordReader reader(file);
  while (reader.Next()) {
    // The caller's record serves as the read buffer: after a search without a match it holds the
    // last record read, while *index is untouched.
    std::copy_n(reader.record(), OffenderRecord::kSize, record->bytes().begin());
    if (same(reader.record() + OffenderRecord::kOffenderOffset)) {
      *index = reader.number();
      *found = true;
      return Status::Ok();
    }
  }
  // No match and a failed read both end here with *found false; only the status tells them apart.
  return reader.status();
}

Status IsTwit(Platform& platform, const std::string& dos_path, const std::string& name,
              bool* twit) {
  *twit = false;
  RecordFile file;
  Status s = file.Open(platform, dos_path, TwitRecord::kSize);
  if (!s.ok()) return s;
  const std::string wanted = UpperCaseText(name);
  TwitRecord rec;
  RecordReader reader(file);
  while (!*twit && reader.Next()) {
    std::copy_n(reader.record(), TwitRecord::kSize, rec.bytes().begin());
    // An empty name marks a free slot, never a twit.
    *twit = !rec.TwitName().empty() && UpperCaseText(rec.TwitName()) == wanted;
  }
  if (!reader.status().ok()) return reader.status();
  return file.Close();
}

}  // namespace orv
