#include "common/record_file.h"

#include <algorithm>
#include <utility>

namespace orv {

Status RecordFile::Open(Platform& platform, const std::string& dos_path, uint32_t record_size,
                        OpenMode mode) {
  file_.reset();
  path_ = dos_path;
  // A size of 0 becomes 1 because Count, ReadRun and RunRecords divide by it.
  record_size_ = record_size == 0 ? 1 : record_size;
  std::unique_ptr<File> f;
  Status s = platform.Open(dos_path, mode, &f);
  if (!s.ok()) return Status::Error(s.code(), dos_path);
  file_ = std::move(f);
  return Status::Ok();
}

Status RecordFile::Create(Platform& platform, const std::string& dos_path, uint32_t record_size) {
  file_.reset();
  path_ = dos_path;
  record_size_ = record_size == 0 ? 1 : record_size;
  std::unique_ptr<File> f;
  Status s = platform.Create(dos_path, &f);
  if (!s.ok()) return Status::Error(s.code(), dos_path);
  file_ = std::move(f);
  return Status::Ok();
}

Status RecordFile::NotOpen() const { return Status::Error(dos::kInvalidHandle, path_); }

uint32_t RecordFile::Count() { return Bytes() / record_size_; }

uint32_t RecordFile::Bytes() {
  uint32_t size = 0;
  if (!file_ || !file_->Size(&size).ok()) return 0;
  return size;
}

Status RecordFile::Read(uint32_t k, uint8_t* rec) {
  if (!file_) return NotOpen();
  if (k >= Count()) return Status::Error(dos::kReadPastEnd, path_);
  Status s = file_->Seek(k * record_size_);
  uint32_t got = 0;
  if (s.ok()) s = file_->Read(rec, record_size_, &got);
  if (!s.ok()) return Status::Error(s.code(), path_);
  // The file shrank between the count and the read.
  if (got != record_size_) return Status::Error(dos::kReadPastEnd, path_);
  return Status::Ok();
}

Status RecordFile::Write(uint32_t k, const uint8_t* rec) {
  if (!file_) return NotOpen();
  if (k > Count()) return Status::Error(dos::kReadPastEnd, path_);
  // k equal to Count overwrites a partial tail: with 10-byte records in a 25-byte file, record 2
  // starts at byte 20.
  Status s = file_->Seek(k * record_size_);
  if (s.ok()) s = file_->Write(rec, record_size_);
  if (!s.ok()) return Status::Error(s.code(), path_);
  return Status::Ok();
}

Status RecordFile::WritePart(uint32_t k, uint32_t offset, const uint8_t* bytes, uint32_t n) {
  if (!file_) return NotOpen();
  // Comparing n with the room left, after offset is known to fit, avoids the wrap that offset + n
  // could have.
  if (k >= Count() || offset > record_size_ || n > record_size_ - offset) {
    return Status::Error(dos::kReadPastEnd, path_);
  }
  Status s = file_->Seek(k * record_size_ + offset);
  if (s.ok()) s = file_->Write(bytes, n);
  if (!s.ok()) return Status::Error(s.code(), path_);
  return Status::Ok();
}

Status RecordFile::Append(const uint8_t* rec) {
  if (!file_) return NotOpen();
  return Write(Count(), rec);
}

Status RecordFile::ReadRun(uint32_t k, uint32_t max, uint8_t* buf, uint32_t* got) {
  *got = 0;
  if (!file_) return NotOpen();
  uint64_t start = uint64_t{k} * record_size_;
  // Seek offsets are 32-bit, so a start beyond them counts as the end of the file.
  if (max == 0 || start > 0xFFFFFFFFu) return Status::Ok();
  uint32_t room = static_cast<uint32_t>(
      std::min<uint64_t>(uint64_t{max} * record_size_, 0xFFFFFFFFu - start + 1));
  Status s = file_->Seek(static_cast<uint32_t>(start));
  uint32_t bytes = 0;
  if (s.ok()) s = file_->Read(buf, room - room % record_size_, &bytes);
  if (!s.ok()) return Status::Error(s.code(), path_);
  *got = bytes / record_size_;
  return Status::Ok();
}

Status RecordFile::Close() {
  if (!file_) return Status::Ok();
  Status s = file_->Close();
  file_.reset();
  if (!s.ok()) return Status::Error(s.code(), path_);
  return Status::Ok();
}

namespace {

// About 32 KB per read.
uint32_t RunRecords(uint32_t record_size) { return std::max<uint32_t>(1, 32768 / record_size); }

}  // namespace

RecordReader::RecordReader(RecordFile& file, uint32_t first)
    : file_(file),
      buf_(std::make_unique_for_overwrite<uint8_t[]>(size_t{RunRecords(file.record_size())} *
                                                     file.record_size())),
      next_(first) {}

bool RecordReader::Next() {
  if (!status_.ok()) return false;
  if (started_ && at_ + 1 < count_) {
    ++at_;
    ++number_;
    return true;
  }
  const uint32_t run = RunRecords(file_.record_size());
  status_ = file_.ReadRun(next_, run, buf_.get(), &count_);
  if (!status_.ok() || count_ == 0) {
    count_ = 0;
    return false;
  }
  started_ = true;
  at_ = 0;
  number_ = next_;
  next_ += count_;
  return true;
}

}  // namespace orv
