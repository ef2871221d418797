// USERS.BBS opened for a whole pass: deny-none read/write, one record buffer, records
// rewritten whole and without a lock. The BBS may grow or shrink the file meanwhile, so
// the record count is taken from the file size whenever it matters and nothing is read
// or written outside a whole record.
//
// Two things keep a pass over a large file cheap without changing what it sees:
// - Records read in turn come from a read-ahead of many records per read. A record is
//   taken from it only while the read-ahead is young (kReadAheadMs) and nothing has been
//   written or searched since it was filled; otherwise the record is read afresh. The
//   record read stays where it lies in the read-ahead until the buffer is asked for or
//   the read-ahead is about to be filled again: a pass that only looks at its fields
//   (view()) copies nothing.
// - FindUserByName keeps a hash of every name read so far, by record number, and reads
//   only the records whose names may match (and those added to the file since). Every
//   candidate is read from the file and compared before it counts; a candidate whose
//   name is no longer the one hashed, or a file that has shrunk, makes the search fall
//   back to reading the file from record 0 again.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "common/record_file.h"
#include "common/user_record.h"
#include "platform/coarse_clock.h"
#include "platform/platform.h"

namespace orv {

class UserFile {
 public:
  static constexpr int kReadAheadMs = 20;

  Status Open(Platform& platform, const std::string& dos_path);
  bool is_open() const { return file_.is_open(); }
  const std::string& path() const { return file_.path(); }

  // Whole records in the file now.
  uint32_t Count() { return file_.Count(); }
  // Whether record k is a whole record of the file (k < Count()), answered from the
  // read-ahead when it holds record k, else by filling it from record k.
  bool HasRecord(uint32_t k);
  // Reads record k into the buffer; afterwards Position() is k + 1. 100 when k is not
  // a whole record.
  Status Read(uint32_t k);
  // Writes the whole buffer as record k. k must be a whole record or Count() (append).
  Status Rewrite(uint32_t k);
  // Reads record k from the file itself, never from the read-ahead, for a record about
  // to be changed. 100 when k is not a whole record.
  Status ReadAgain(uint32_t k);
  // Writes bytes [offset, offset + length) of the buffer into record k, a whole record,
  // leaving the rest of it as the file has it.
  Status RewriteField(uint32_t k, uint32_t offset, uint32_t length);

  // Searches from record 0 for a UserName equal to the name, both upper-cased. When
  // found the buffer holds the match and Position() is the record after it, so the
  // record to rewrite is Position() - 1. When not found, the buffer holds the last
  // record of the file and Position() is the count.
  Status FindUserByName(const std::string& name, bool* found);

  // The record number after the last one read ("the file position").
  uint32_t Position() const { return position_; }

  // The buffer: the record last read, or as the caller has changed it since.
  UserRecord& record() {
    KeepRecord();
    return record_;
  }
  // The buffer's fields, for reading them; valid until the next call on this file.
  UserRecordView view() const {
    return UserRecordView(in_ahead_ ? &ahead_[ahead_offset_] : record_.bytes().data());
  }

  Status Close();

 private:
  using Clock = CoarseClock;

  // Copies the record last read from the read-ahead into the buffer, where it is still
  // only there; before the buffer or the read-ahead changes.
  void KeepRecord();
  bool ReadAheadHolds(uint32_t k) const;
  Status FillReadAhead(uint32_t k);
  void DropReadAhead() {
    ahead_count_ = 0;
    vouched_ = ~uint32_t{0};
  }

  void NoteName(uint32_t k, const uint8_t* rec);
  void ClearNames();
  void Rehash(size_t buckets);
  Status HashNewRecords();
  // 1: found, 0: not found, -1: the hashes no longer match the file.
  int SearchCandidates(const std::string& wanted, uint32_t hash, Status* status);
  // The search record by record from record 0.
  Status SearchFromStart(const std::string& wanted, bool* found);

  RecordFile file_;
  UserRecord record_;
  uint32_t position_ = 0;

  bool in_ahead_ = false;  // the buffer's record is the one at ahead_offset_
  size_t ahead_offset_ = 0;
  std::vector<uint8_t> ahead_;
  uint32_t ahead_first_ = 0;
  uint32_t ahead_count_ = 0;
  Clock::time_point ahead_time_;
  uint32_t vouched_ = ~uint32_t{0};  // the record HasRecord found in the read-ahead last

  std::vector<uint32_t> hashes_;  // name hash of records 0 .. size-1
  std::vector<uint32_t> lower_;   // by record: the next lower record in its bucket
  std::vector<uint32_t> heads_;   // by bucket: its highest record
};

}  // namespace orv
