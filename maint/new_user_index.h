// The entries of NEWUSER.DAT as far as a run has read them, each with the first record
// that held it. The file is only ever appended to, so reading goes on after the last
// record read and each new user costs only what was added since.
//
// An installation may have welcomed a million users, so an entry costs 8 bytes: a
// sorted array of (entry, first record) with a short unsorted tail of the entries noted
// since it was last sorted, and no growth that holds two copies at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "common/record_file.h"
#include "platform/status.h"

namespace orv {

class NewUserIndex {
 public:
  // Reads the records after those read so far. A file of fewer records than that is
  // not the file read before: everything is forgotten and it is read from its start.
  Status ReadNew(RecordFile& file);

  // The first record read that held the entry.
  std::optional<uint32_t> FirstRecordOf(uint32_t entry) const;

  // The run has appended the entry as record k. It is noted when k is the next record
  // to read; otherwise others appended before it, and the next ReadNew reads them all.
  void Appended(uint32_t entry, uint32_t k);

  // Forgets every entry: the next ReadNew reads from record 0.
  void Clear();

  uint32_t records_read() const { return records_read_; }

 private:
  void Note(uint32_t entry, uint32_t k) { keys_.push_back(uint64_t{entry} << 32 | k); }
  void Sort();
  void MakeRoomFor(size_t more);

  // keys_[0, sorted_) sorted by entry, one key per entry; keys_[sorted_, end) in record
  // order. A key is entry << 32 | record.
  std::vector<uint64_t> keys_;
  size_t sorted_ = 0;
  uint32_t records_read_ = 0;
};

}  // namespace orv
