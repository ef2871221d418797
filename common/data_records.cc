#include "common/data_records.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "common/text_routines.h"
#include "common/whole_file.h"
#include "platform/ascii.h"
#include "platform/coding.h"

namespace orv {

UpgradeRule::UpgradeRule(uint16_t target, uint16_t old_sec, uint16_t new_sec) : UpgradeRule() {
  SetTarget(target);
  SetOldSec(old_sec);
  SetNewSec(new_sec);
}

void UpgradeRule::SetTarget(uint16_t v) { EncodeFixed16(&bytes_[kTargetOffset], v); }
void UpgradeRule::SetOldSec(uint16_t v) { EncodeFixed16(&bytes_[kOldSecOffset], v); }
void UpgradeRule::SetNewSec(uint16_t v) { EncodeFixed16(&bytes_[kNewSecOffset], v); }

std::string OffenderRecord::Offender() const {
  return GetPascal(&bytes_[kOffenderOffset], kOffenderCapacity);
}
void OffenderRecord::SetOffender(std::string_view name) {
  PutPascal(&bytes_[kOffenderOffset], kOffenderCapacity, name);
}
bool OffenderRecord::IsOffender(std::string_view name) const {
  return SameIgnoringCase(PascalText(&bytes_[kOffenderOffset], kOffenderCapacity), name);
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

namespace {

std::string OffenderBytes(const std::vector<OffenderRecord>& records) {
  std::string bytes;
  bytes.reserve(records.size() * OffenderRecord::kSize);
  for (const OffenderRecord& r : records) {
    bytes.append(reinterpret_cast<const char*>(r.bytes().data()), OffenderRecord::kSize);
  }
  return bytes;
}

}  // namespace

Status SaveOffenders(Platform& platform, const std::string& dos_path,
                     const std::vector<OffenderRecord>& records, const std::string& tail) {
  return ReplaceWholeFile(platform, dos_path, OffenderBytes(records) + tail);
}

Status LoadOffenders(Platform& platform, const std::string& dos_path,
                     std::vector<OffenderRecord>* records, std::string* tail) {
  std::unique_ptr<File> file;
  Status s = platform.Open(dos_path, OpenMode::kReadOnly, &file);
  if (!s.ok()) return s;
  uint32_t size = 0;
  s = file->Size(&size);
  std::string bytes(size, '\0');
  uint32_t got = 0;
  if (s.ok()) s = file->Read(bytes.data(), size, &got);
  const Status closed = file->Close();
  if (!s.ok()) return s;
  if (!closed.ok()) return closed;
  const size_t whole = got / OffenderRecord::kSize;
  records->resize(whole);
  for (size_t k = 0; k < whole; ++k) {
    std::memcpy((*records)[k].bytes().data(), bytes.data() + k * OffenderRecord::kSize,
                OffenderRecord::kSize);
  }
  *tail = bytes.substr(whole * OffenderRecord::kSize, got - whole * OffenderRecord::kSize);
  return Status::Ok();
}

Status SortOffenders(Platform& platform, const std::string& dos_path) {
  std::vector<OffenderRecord> records;
  std::string tail;
  Status s = LoadOffenders(platform, dos_path, &records, &tail);
  if (!s.ok()) return s;
  std::vector<OffenderRecord> sorted = records;
  std::stable_sort(
      sorted.begin(), sorted.end(),
      [](const OffenderRecord& a, const OffenderRecord& b) { return a.Total() > b.Total(); });
  bool moved = false;
  for (size_t k = 0; k < sorted.size() && !moved; ++k) {
    moved = sorted[k].bytes() != records[k].bytes();
  }
  return moved ? SaveOffenders(platform, dos_path, sorted, tail) : Status::Ok();
}

Status FindOffender(RecordFile& file, const std::string& name, OffenderRecord* record,
                    uint32_t* index, bool* found) {
  *found = false;
  RecordReader reader(file);
  while (reader.Next()) {
    std::copy_n(reader.record(), OffenderRecord::kSize, record->bytes().begin());
    if (record->IsOffender(name)) {
      *index = reader.number();
      *found = true;
      return Status::Ok();
    }
  }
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
