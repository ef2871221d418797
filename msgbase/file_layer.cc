/*
 * Wraps a platform file handle so that positions and sizes are counted in records, failures name
 * the operation, and opens, reads and writes repeat while the host denies access. A DosFile needs
 * its name and mode first, then an open or create call, which sets the record size that later
 * calls multiply and divide by. The functions that read or write a file by name use a record size
 * of 1, so that their counts are bytes, and join the result of the work with that of Close through
 * FirstError.
 */
#include "msgbase/file_layer.h"

#include <vector>

#include "common/text_routines.h"

namespace orv {
namespace {

// Run-time error of an operation on a file that is not open.
constexpr uint16_t kFileNotOpen = 103;
constexpr uint32_t kZeroBlock = 8000;

}  // namespace

void DosFile::AssignFile(const std::string& name) {
  (void)Close();
  name_ = name;
}

Status DosFile::OpenShared(uint32_t record_size) {
  (void)Close();
  Status st;
  // Success or any error other than access denied ends the loop at once; when every attempt is
  // denied, the last denial is what the caller gets.
  for (int attempt = 0; attempt < kRetryCount; ++attempt) {
    st = platform_->Open(name_, mode_, &file_);
    if (!st.Is(dos::kAccessDenied)) break;
  }
  // An empty handle is how the other methods tell that nothing is open, so whatever a failed open
  // left here is dropped.
  if (!st.ok()) file_.reset();
  // A size of 0 would make later divisions by the record size fail, so it is taken as 1.
  record_size_ = record_size == 0 ? 1 : record_size;
  return std::move(st).In("open");
}

Status DosFile::CreateFile(uint32_t record_size) {
  (void)Close();
  // Unlike OpenShared, this makes one attempt and does not consult mode_.
  Status st = platform_->Create(name_, &file_);
  if (!st.ok()) file_.reset();
  record_size_ = record_size == 0 ? 1 : record_size;
  return std::move(st).In("create");
}

Status DosFile::CreateNewFile(uint32_t record_size) {
  (void)Close();
  Status st = platform_->CreateNew(name_, &file_);
  if (!st.ok()) file_.reset();
  record_size_ = record_size == 0 ? 1 : record_size;
  return std::move(st).In("create");
}

Status DosFile::ReadBlock(void* buffer, uint32_t count, uint32_t* records_read) {
  if (records_read) *records_read = 0;
  if (!file_) return Status::Error(kFileNotOpen, name_, "read");
  // Kept because the read moves the position by bytes and a partial last record has to be given
  // back. With 128-byte records, a read at offset 256 that gets 300 bytes holds 2 whole records,
  // so the position returns to 256 + 2 * 128 = 512.
  const uint32_t start = file_->Tell();
  uint32_t got = 0;
  Status st;
  for (int attempt = 0; attempt < kRetryCount; ++attempt) {
    st = file_->Read(buffer, count * record_size_, &got);
    if (!st.Is(dos::kAccessDenied)) break;
  }
  if (!st.ok()) return std::move(st).In("read");
  const uint32_t whole = got / record_size_;
  if (got % record_size_ != 0) {
    // A partial record at the end of the file does not count; leave the position
    // after the last whole record. A seek within what was just read does not fail.
    (void)file_->Seek(start + whole * record_size_);
  }
  if (records_read) {
    *records_read = whole;
  } else if (whole < count) {
    return Status::Error(dos::kReadPastEnd, name_, "read");
  }
  return Status::Ok();
}

Status DosFile::WriteBlock(const void* buffer, uint32_t count) {
  if (!file_) return Status::Error(kFileNotOpen, name_, "write");
  Status st;
  for (int attempt = 0; attempt < kRetryCount; ++attempt) {
    st = file_->Write(buffer, count * record_size_);
    if (!st.Is(dos::kAccessDenied)) break;
  }
  return std::move(st).In("write");
}

Status DosFile::Seek(uint32_t record) {
  if (!file_) return Status::Error(kFileNotOpen, name_, "seek");
  return file_->Seek(record * record_size_).In("seek");
}

Status DosFile::SeekEnd(uint32_t* records) {
  if (records) *records = 0;
  if (!file_) return Status::Error(kFileNotOpen, name_, "seek");
  uint32_t bytes = 0;
  Status st = file_->Size(&bytes);
  if (!st.ok()) return std::move(st).In("size");
  // The end of the last whole record: a partial record at the end is overwritten by
  // the next append rather than shifting every later record.
  const uint32_t whole = bytes / record_size_;
  // With 1000 bytes and 128-byte records this gives 7 records and offset 896; the next append
  // starts over the 104 leftover bytes.
  if (records) *records = whole;
  return file_->Seek(whole * record_size_).In("seek");
}

Status DosFile::FileSize(uint32_t* records) {
  *records = 0;
  if (!file_) return Status::Error(kFileNotOpen, name_, "size");
  uint32_t bytes = 0;
  Status st = file_->Size(&bytes);
  if (st.ok()) *records = bytes / record_size_;
  return std::move(st).In("size");
}

Status DosFile::ByteSize(uint32_t* bytes) {
  *bytes = 0;
  if (!file_) return Status::Error(kFileNotOpen, name_, "size");
  return file_->Size(bytes).In("size");
}

Status DosFile::ByteSizeAtOpen(uint32_t* bytes) {
  *bytes = 0;
  if (!file_) return Status::Error(kFileNotOpen, name_, "size");
  return file_->SizeAtOpen(bytes).In("size");
}

// Truncate cuts at the current position, so the seek has to succeed first. It also supplies error
// 103 when nothing is open, before file_ is used.
Status DosFile::TruncateAt(uint32_t records) {
  Status st = Seek(records);
  return !st.ok() ? st : file_->Truncate().In("truncate");
}

uint32_t DosFile::FilePos() const { return file_ ? file_->Tell() / record_size_ : 0; }

Status DosFile::LockRegion(uint32_t offset, uint32_t length, int attempts) {
  if (!file_) return Status::Error(kFileNotOpen, name_, "lock");
  Status st;
  // The range is in bytes, not records. With the default 150 attempts, a range that stays locked
  // costs 150 delays of 100 before the violation is returned.
  for (int attempt = 0; attempt < attempts; ++attempt) {
    st = file_->Lock(offset, length);
    if (!st.Is(dos::kLockViolation)) break;
    platform_->Delay(kLockRetryDelay);
  }
  return std::move(st).In("lock");
}

Status DosFile::UnlockRegion(uint32_t offset, uint32_t length) {
  if (!file_) return Status::Error(kFileNotOpen, name_, "unlock");
  Status st = file_->Unlock(offset, length);
  return st.Is(dos::kInvalidFunction) ? Status::Ok() : std::move(st).In("unlock");
}

void DosFile::FlushFile() {
  if (file_) (void)file_->Flush();
}

Status DosFile::Close() {
  if (!file_) return Status::Ok();
  Status st = file_->Close();
  // Dropped even when the close failed, so a second Close, such as the destructor's, finds nothing
  // to do.
  file_.reset();
  return std::move(st).In("close");
}

bool FileExists(Platform& platform, const std::string& name) {
  std::vector<DirEntry> found;
  // Under DOS search rules a mask without the directory and system bits passes over such entries,
  // so a directory of this name does not count.
  Status st = platform.Find(name, attr::kReadOnly | attr::kHidden | attr::kArchive, &found);
  return st.ok() && !found.empty();
}

int32_t FileSizeByName(Platform& platform, const std::string& name) {
  std::vector<DirEntry> found;
  Status st = platform.Find(name, 0x3F, &found);
  if (!st.ok() || found.empty()) return -1;
  return static_cast<int32_t>(found.front().size);
}

Status ReadRecordAt(Platform& platform, const std::string& name, void* buffer, uint32_t count,
                    uint32_t position) {
  // Tested before the open, so that a missing file gives this layer's own code and not the host's
  // open error.
  if (!FileExists(platform, name)) return Status::Error(kNoSuchFile, name, "open");
  DosFile file(platform);
  file.AssignFile(name);
  file.SetOpenMode(OpenMode::kReadOnly);
  Status st = file.OpenShared(1);
  if (!st.ok()) return st;
  st = file.Seek(position);
  if (st.ok()) st = file.ReadBlock(buffer, count);
  // Close runs whatever the read returned, and the earlier failure wins.
  return FirstError(std::move(st), file.Close());
}

Status ReadRecord(Platform& platform, const std::string& name, void* buffer, uint32_t count) {
  return ReadRecordAt(platform, name, buffer, count, 0);
}

namespace {

// Opens a named file for update, creating it when missing.
Status OpenForUpdate(Platform& platform, DosFile* file, const std::string& name) {
  file->AssignFile(name);
  file->SetOpenMode(OpenMode::kReadWrite);
  // CreateFile empties what it finds, so it is used only when no file was found; otherwise a write
  // at a position would lose the rest of the contents.
  if (FileExists(platform, name)) return file->OpenShared(1);
  return file->CreateFile(1);
}

}  // namespace

Status WriteRecordAt(Platform& platform, const std::string& name, const void* buffer,
                     uint32_t count, uint32_t position) {
  DosFile file(platform);
  Status st = OpenForUpdate(platform, &file, name);
  if (!st.ok()) return st;
  st = file.Seek(position);
  // On DOS a write of zero bytes sets the end of the file at the current position, so a zero count
  // skips the write.
  if (st.ok() && count != 0) st = file.WriteBlock(buffer, count);
  return FirstError(std::move(st), file.Close());
}

Status WriteRecord(Platform& platform, const std::string& name, const void* buffer,
                   uint32_t count) {
  return WriteRecordAt(platform, name, buffer, count, 0);
}

Status ExtendFile(Platform& platform, const std::string& name, uint32_t size) {
  std::vector<uint8_t> zeros(kZeroBlock, 0);
  DosFile file(platform);
  Status st = OpenForUpdate(platform, &file, name);
  if (!st.ok()) return st;
  uint32_t current = 0;
  st = file.SeekEnd(&current);
  // The loop stops with 1 to 8000 bytes still missing, which the line after it writes. From 500 to
  // 20000 bytes: blocks bring it to 8500 and 16500, then 3500 bytes finish it.
  while (st.ok() && current + kZeroBlock < size) {
    st = file.WriteBlock(zeros.data(), kZeroBlock);
    current += kZeroBlock;
  }
  if (st.ok() && current < size) st = file.WriteBlock(zeros.data(), size - current);
  return FirstError(std::move(st), file.Close());
}

std::string TempFileName(Platform& platform, const std::string& directory) {
  std::string dir = WithBackslash(directory);
  std::string path;
  std::unique_ptr<File> file;
  // Creating the file makes the platform choose the name and shows that the directory accepts one.
  // The file is gone again on return, so the caller has to create it.
  if (!platform.CreateTemp(dir, &path, &file).ok()) return {};
  if (!file->Close().ok()) return {};
  file.reset();
  if (!platform.Delete(path).ok()) return {};
  return path;
}

Status DeleteFileByName(Platform& platform, const std::string& name) {
  return platform.Delete(name).In("delete");
}

Status ReadWholeFile(Platform& platform, const std::string& path, std::string* bytes) {
  bytes->clear();
  DosFile file(platform);
  file.AssignFile(path);
  file.SetOpenMode(OpenMode::kReadOnly);
  Status st = file.OpenShared(1);
  uint32_t size = 0;
  if (st.ok()) st = file.ByteSize(&size);
  if (st.ok()) {
    bytes->resize(size);
    uint32_t got = 0;
    // Taking the count accepts a short read: if the file shrank after its size was read, the
    // string is cut to what arrived. A failed read leaves the count at 0 and the string empty.
    st = file.ReadBlock(bytes->data(), size, &got);
    bytes->resize(got);
  }
  return FirstError(std::move(st), file.Close());
}

}  // namespace orv
