// USERS.BBS opened for a whole pass: deny-none read/write, one record buffer, records
// rewritten whole and without a lock. The BBS may grow or shrink the file meanwhile, so
// the record count is taken from the file size whenever it matters and nothing is read
// or written outside a whole record.
#pragma once

#include <cstdint>
#include <string>

#include "common/record_file.h"
#include "common/user_record.h"
#include "platform/platform.h"

namespace orv {

class UserFile {
 public:
  Status Open(Platform& platform, const std::string& dos_path);
  bool is_open() const { return file_.is_open(); }
  const std::string& path() const { return file_.path(); }

  // Whole records in the file now.
  uint32_t Count() { return file_.Count(); }
  // Reads record k into the buffer; afterwards Position() is k + 1. 100 when k is not
  // a whole record.
  Status Read(uint32_t k);
  // Writes the whole buffer as record k. k must be a whole record or Count() (append).
  Status Rewrite(uint32_t k);

  // Searches from record 0 for a UserName equal to the name, both upper-cased. When
  // found the buffer holds the match and Position() is the record after it, so the
  // record to rewrite is Position() - 1. When not found, the buffer holds the last
  // record read and Position() is the count.
  Status FindUserByName(const std::string& name, bool* found);

  // The record number after the last one read ("the file position").
  uint32_t Position() const { return position_; }

  UserRecord& record() { return record_; }
  const UserRecord& record() const { return record_; }

  Status Close() { return file_.Close(); }

 private:
  RecordFile file_;
  UserRecord record_;
  uint32_t position_ = 0;
};

}  // namespace orv
