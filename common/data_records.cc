#include "common/data_records.h"

#include "common/text_routines.h"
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

bool RuleApplies(const UpgradeRule& rule, uint16_t level, int64_t count) {
  return rule.Target() != 0 && level == rule.OldSec() && count >= rule.Target();
}

Status SortOffenders(RecordFile& file) {
  OffenderRecord upper, lower;  // records k-1 and k
  bool exchanged = true;
  while (exchanged) {
    exchanged = false;
    uint32_t n = file.Count();
    if (n < 2) return Status::Ok();
    for (uint32_t k = n - 1; k >= 1; --k) {
      Status s = file.ReadRecord(k, &lower);
      if (s.ok()) s = file.ReadRecord(k - 1, &upper);
      if (!s.ok()) return s;
      if (upper.Total() < lower.Total()) {
        s = file.WriteRecord(k, upper);
        if (s.ok()) s = file.WriteRecord(k - 1, lower);
        if (!s.ok()) return s;
        exchanged = true;
      }
    }
  }
  return Status::Ok();
}

Status FindOffender(RecordFile& file, const std::string& name, OffenderRecord* record,
                    uint32_t* index, bool* found) {
  *found = false;
  const std::string wanted = UpperCaseText(name);
  for (uint32_t k = 0; k < file.Count(); ++k) {
    Status s = file.ReadRecord(k, record);
    if (!s.ok()) return s;
    if (UpperCaseText(record->Offender()) == wanted) {
      *index = k;
      *found = true;
      return Status::Ok();
    }
  }
  return Status::Ok();
}

Status IsTwit(Platform& platform, const std::string& dos_path, const std::string& name,
              bool* twit) {
  *twit = false;
  RecordFile file;
  Status s = file.Open(platform, dos_path, TwitRecord::kSize);
  if (!s.ok()) return s;
  const std::string wanted = UpperCaseText(name);
  TwitRecord rec;
  for (uint32_t k = 0; k < file.Count() && !*twit; ++k) {
    s = file.ReadRecord(k, &rec);
    if (!s.ok()) return s;
    // An empty name marks a free slot, never a twit.
    *twit = !rec.TwitName().empty() && UpperCaseText(rec.TwitName()) == wanted;
  }
  return file.Close();
}

}  // namespace orv
