// A file of fixed-size records accessed by record number, opened deny-none. Record k
// starts at k * record size; the record count is the file size divided by the record
// size, so a partial record at the end is never read, and an appended record lands
// right after the last whole one. The size is looked up again at every count, read and
// append, because the BBS may change the file while it is open. Every failure is a
// Status naming the file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace orv {

class RecordFile {
 public:
  RecordFile() = default;
  RecordFile(RecordFile&&) = default;
  RecordFile& operator=(RecordFile&&) = default;

  // Opens an existing file (read/write deny-none unless told otherwise).
  Status Open(Platform& platform, const std::string& dos_path, uint32_t record_size,
              OpenMode mode = OpenMode::kReadWrite);
  // Creates the file empty (or empties it) and opens it read/write.
  Status Create(Platform& platform, const std::string& dos_path, uint32_t record_size);

  bool is_open() const { return file_ != nullptr; }
  const std::string& path() const { return path_; }
  uint32_t record_size() const { return record_size_; }

  // Whole records in the file now; 0 when closed.
  uint32_t Count();
  // Bytes in the file now; 0 when closed.
  uint32_t Bytes();
  // Reads record k into rec (record_size bytes). 100 (read past end) when k is not a
  // whole record of the file.
  Status Read(uint32_t k, uint8_t* rec);
  // Writes record k from rec. k may be at most Count(); k == Count() appends.
  Status Write(uint32_t k, const uint8_t* rec);
  // Writes rec at Count() * record size.
  Status Append(const uint8_t* rec);
  // Writes n bytes at `offset` within record k, which must be a whole record: the rest
  // of the record stays as the file has it.
  Status WritePart(uint32_t k, uint32_t offset, const uint8_t* bytes, uint32_t n);
  // Reads up to `max` records from record k into buf (max * record size bytes) with one
  // read; *got receives the number of whole records read, 0 at or past the end (a
  // partial record at the end does not count).
  Status ReadRun(uint32_t k, uint32_t max, uint8_t* buf, uint32_t* got);
  Status Close();

  // For record classes with bytes() of the file's record size.
  template <class R>
  Status ReadRecord(uint32_t k, R* r) {
    return Read(k, r->bytes().data());
  }
  template <class R>
  Status WriteRecord(uint32_t k, const R& r) {
    return Write(k, r.bytes().data());
  }
  template <class R>
  Status AppendRecord(const R& r) {
    return Append(r.bytes().data());
  }

 private:
  Status NotOpen() const;

  std::unique_ptr<File> file_;
  std::string path_;
  uint32_t record_size_ = 1;
};

// Reads a record file from a record to its end, many records per read, for passes that
// look at every record in turn:
//   RecordReader reader(file);
//   while (reader.Next()) use(reader.record());
//   if (!reader.status().ok()) ...
// The end is where the file ends when the records are read.
class RecordReader {
 public:
  explicit RecordReader(RecordFile& file, uint32_t first = 0);
  // Moves to the next record; false at the end of the file or after a failure.
  bool Next();
  const uint8_t* record() const { return &buf_[size_t{at_} * file_.record_size()]; }
  uint32_t number() const { return number_; }  // of the record reached by Next
  const Status& status() const { return status_; }

 private:
  RecordFile& file_;
  std::unique_ptr<uint8_t[]> buf_;  // not cleared: only the records a read filled are looked at
  uint32_t next_;                   // record number of the next read
  uint32_t number_ = 0;
  uint32_t at_ = 0;     // index in buf_ of the current record
  uint32_t count_ = 0;  // records in buf_
  bool started_ = false;
  Status status_;
};

}  // namespace orv
