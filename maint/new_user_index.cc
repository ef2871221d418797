#include "maint/new_user_index.h"

#include <algorithm>

#include "platform/coding.h"

namespace orv {
namespace {

// Entries noted since the last sort wait in the tail until there are this many; looking
// them up is a short linear search, and merging them costs a pass over the array.
constexpr size_t kTailLimit = 1024;

uint32_t EntryOf(uint64_t key) { return static_cast<uint32_t>(key >> 32); }

bool EntryLess(uint64_t key, uint32_t entry) { return EntryOf(key) < entry; }

// Keeps the first key of each entry in a sorted range; returns its new end.
std::vector<uint64_t>::iterator UniqueEntries(std::vector<uint64_t>::iterator first,
                                              std::vector<uint64_t>::iterator last) {
  return std::unique(first, last, [](uint64_t a, uint64_t b) { return EntryOf(a) == EntryOf(b); });
}

}  // namespace

Status NewUserIndex::ReadNew(RecordFile& file) {
  const uint32_t count = file.Count();
  if (count < records_read_) Clear();
  if (count > records_read_) MakeRoomFor(count - records_read_);
  RecordReader reader(file, records_read_);
  while (reader.Next()) {
    Note(DecodeFixed32(reader.record()), reader.number());
    records_read_ = reader.number() + 1;
  }
  if (keys_.size() - sorted_ > kTailLimit) Sort();
  return reader.status();
}

std::optional<uint32_t> NewUserIndex::FirstRecordOf(uint32_t entry) const {
  auto end = keys_.begin() + static_cast<ptrdiff_t>(sorted_);
  auto it = std::lower_bound(keys_.begin(), end, entry, EntryLess);
  if (it != end && EntryOf(*it) == entry) return static_cast<uint32_t>(*it);
  // The tail holds later records than the sorted part, in record order.
  for (auto t = end; t != keys_.end(); ++t) {
    if (EntryOf(*t) == entry) return static_cast<uint32_t>(*t);
  }
  return std::nullopt;
}

void NewUserIndex::Appended(uint32_t entry, uint32_t k) {
  if (k != records_read_) return;
  MakeRoomFor(1);
  Note(entry, k);
  records_read_ = k + 1;
  if (keys_.size() - sorted_ > kTailLimit) Sort();
}

void NewUserIndex::Clear() {
  keys_.clear();
  keys_.shrink_to_fit();
  sorted_ = 0;
  records_read_ = 0;
}

// Grows the array ahead of a read by what the read adds and a little more, so that the
// run's own appends after it do not make it grow again.
void NewUserIndex::MakeRoomFor(size_t more) {
  const size_t needed = keys_.size() + more;
  if (needed <= keys_.capacity()) return;
  keys_.reserve(needed + needed / 64 + kTailLimit);
}

// Merges the tail into the sorted part in place. A tail entry already in the sorted
// part, or earlier in the tail, is dropped: its first record is the one kept.
void NewUserIndex::Sort() {
  const auto begin = keys_.begin();
  const auto mid = begin + static_cast<ptrdiff_t>(sorted_);
  if (mid == keys_.end()) return;
  if (sorted_ == 0) {
    std::sort(begin, keys_.end());
    keys_.erase(UniqueEntries(begin, keys_.end()), keys_.end());
    sorted_ = keys_.size();
    return;
  }
  std::vector<uint64_t> tail(mid, keys_.end());
  std::sort(tail.begin(), tail.end());
  tail.erase(UniqueEntries(tail.begin(), tail.end()), tail.end());
  std::erase_if(tail, [&](uint64_t key) {
    auto it = std::lower_bound(begin, mid, EntryOf(key), EntryLess);
    return it != mid && EntryOf(*it) == EntryOf(key);
  });
  // Merge from the back, so that no element is overwritten before it is moved.
  keys_.resize(sorted_ + tail.size());
  auto out = keys_.end();
  auto a = mid;
  auto b = tail.end();
  while (b != tail.begin()) {
    if (a != begin && *(a - 1) > *(b - 1)) {
      *--out = *--a;
    } else {
      *--out = *--b;
    }
  }
  sorted_ = keys_.size();
}

}  // namespace orv
