/*
 * Maps each entry to the first record that held it, in a hash table fed by reading the file onward
 * or by the run's own appends. Both ways go through Note and then move records_read_ on, so the
 * next read starts there. Clear resets table and position together.
 */
#include "maint/new_user_index.h"

#include <algorithm>

#include "platform/coding.h"

namespace orv {

Status NewUserIndex::ReadNew(RecordFile& file) {
  if (file.Count() < records_read_) Clear();
  RecordReader reader(file, records_read_);
  while (reader.Next()) {
    Note(DecodeFixed32(reader.record()), reader.number());
    records_read_ = reader.number() + 1;
  }
  return reader.status();
}

std::optional<uint32_t> NewUserIndex::FirstRecordOf(uint32_t entry) const {
  if (slots_.empty()) return std::nullopt;
  const auto& slot = slots_[SlotOf(entry)];
  if (slot.second == 0) return std::nullopt;
  return slot.second - 1;
}

void NewUserIndex::Appended(uint32_t entry, uint32_t k) {
  if (k != records_read_) return;
  Note(entry, k);
  records_read_ = k + 1;
}

void NewUserIndex::Clear() {
  slots_.clear();
  filled_ = 0;
  records_read_ = 0;
}

void NewUserIndex::Note(uint32_t entry, uint32_t k) {
  // Growing before the insert keeps slots free, and a free slot is what ends SlotOf's search for
  // an absent entry.
  if ((filled_ + 1) * 2 > slots_.size()) {
    std::vector<std::pair<uint32_t, uint32_t>> old = std::move(slots_);
    slots_.assign(std::max<size_t>(1024, old.size() * 2), {0, 0});
    for (const auto& slot : old) {
      if (slot.second != 0) slots_[SlotOf(slot.first)] = slot;
    }
  }
  auto& slot = slots_[SlotOf(entry)];
  if (slot.second != 0) return;  // an entry keeps the first record that held it
  slot = {entry, k + 1};
  ++filled_;
}

// The table must not be empty, and its size must be a power of two for the mask to work.
size_t NewUserIndex::SlotOf(uint32_t entry) const {
  const size_t mask = slots_.size() - 1;
  size_t at = (entry * 2654435761u) & mask;
  while (slots_[at].second != 0 && slots_[at].first != entry) at = (at + 1) & mask;
  return at;
}

}  // namespace orv
