#include "msgbase/file_layer.h"

#include <vector>

#include "common/text_routines.h"

namespace orv {
namespace {

// Run-time error of an operation on a file that is not open.
constexpr uint16_t kFileNotOpen = 103;
constexpr uint32_t kZeroBlock = 8000;

uint16_t g_last_file_error = 0;

uint16_t Record(uint16_t code) {
  g_last_file_error = code;
  return code;
}

}  // namespace

uint16_t LastFileError() { return g_last_file_error; }
void SetLastFileError(uint16_t code) { g_last_file_error = code; }

bool DosFile::AssignFile(const std::string& name) {
  (void)Close();
  name_ = name;
  return Record(0) == 0;
}

bool DosFile::OpenShared(uint32_t record_size) {
  (void)Close();
  Status st;
  for (int attempt = 0; attempt < kRetryCount; ++attempt) {
    st = platform_->Open(name_, mode_, &file_);
    if (!st.Is(dos::kAccessDenied)) break;
  }
  if (!st.ok()) file_.reset();
  record_size_ = record_size == 0 ? 1 : record_size;
  return Record(st.code()) == 0;
}

uint16_t DosFile::CreateFile(uint32_t record_size) {
  (void)Close();
  Status st = platform_->Create(name_, &file_);
  if (!st.ok()) file_.reset();
  record_size_ = record_size == 0 ? 1 : record_size;
  return Record(st.code());
}

bool DosFile::ReadBlock(void* buffer, uint32_t count, uint32_t* records_read) {
  if (records_read) *records_read = 0;
  if (!file_) return Record(kFileNotOpen) == 0;
  const uint32_t start = file_->Tell();
  uint32_t got = 0;
  Status st;
  for (int attempt = 0; attempt < kRetryCount; ++attempt) {
    st = file_->Read(buffer, count * record_size_, &got);
    if (!st.Is(dos::kAccessDenied)) break;
  }
  if (!st.ok()) return Record(st.code()) == 0;
  const uint32_t whole = got / record_size_;
  if (got % record_size_ != 0) {
    // A partial record at the end of the file does not count; leave the position
    // after the last whole record.
    (void)file_->Seek(start + whole * record_size_);
  }
  if (records_read) {
    *records_read = whole;
  } else if (whole < count) {
    return Record(dos::kReadPastEnd) == 0;
  }
  return Record(0) == 0;
}

bool DosFile::WriteBlock(const void* buffer, uint32_t count) {
  if (!file_) return Record(kFileNotOpen) == 0;
  Status st;
  for (int attempt = 0; attempt < kRetryCount; ++attempt) {
    st = file_->Write(buffer, count * record_size_);
    if (!st.Is(dos::kAccessDenied)) break;
  }
  return Record(st.code()) == 0;
}

uint16_t DosFile::Seek(uint32_t record) {
  if (!file_) return kFileNotOpen;
  return file_->Seek(record * record_size_).code();
}

uint16_t DosFile::SeekEnd(uint32_t* records) {
  if (records) *records = 0;
  if (!file_) return kFileNotOpen;
  uint32_t bytes = 0;
  Status st = file_->Size(&bytes);
  if (!st.ok()) return st.code();
  // The end of the last whole record: a partial record at the end is overwritten by
  // the next append rather than shifting every later record.
  const uint32_t whole = bytes / record_size_;
  if (records) *records = whole;
  return file_->Seek(whole * record_size_).code();
}

uint16_t DosFile::FileSize(uint32_t* records) {
  *records = 0;
  if (!file_) return kFileNotOpen;
  uint32_t bytes = 0;
  Status st = file_->Size(&bytes);
  if (st.ok()) *records = bytes / record_size_;
  return st.code();
}

uint16_t DosFile::TruncateAt(uint32_t records) {
  uint16_t code = Seek(records);
  return code != 0 ? code : file_->Truncate().code();
}

uint32_t DosFile::FilePos() const { return file_ ? file_->Tell() / record_size_ : 0; }

uint16_t DosFile::LockRegion(uint32_t offset, uint32_t length) {
  if (!file_) return kFileNotOpen;
  uint16_t code = 0;
  for (int attempt = 0; attempt < kRetryCount; ++attempt) {
    code = file_->Lock(offset, length).code();
    if (code != dos::kLockViolation) break;
    platform_->Delay(kLockRetryDelay);
  }
  return code == dos::kInvalidFunction ? 0 : code;
}

uint16_t DosFile::UnlockRegion(uint32_t offset, uint32_t length) {
  if (!file_) return kFileNotOpen;
  uint16_t code = file_->Unlock(offset, length).code();
  return code == dos::kInvalidFunction ? 0 : code;
}

void DosFile::FlushFile() {
  if (file_) (void)file_->Flush();
}

uint16_t DosFile::Close() {
  if (!file_) return 0;
  uint16_t code = file_->Close().code();
  file_.reset();
  return code;
}

bool FileExists(Platform& platform, const std::string& name) {
  std::vector<DirEntry> found;
  Status st = platform.Find(name, attr::kReadOnly | attr::kHidden | attr::kArchive, &found);
  return st.ok() && !found.empty();
}

int32_t FileSizeByName(Platform& platform, const std::string& name) {
  std::vector<DirEntry> found;
  Status st = platform.Find(name, 0x3F, &found);
  if (!st.ok() || found.empty()) return -1;
  return static_cast<int32_t>(found.front().size);
}

uint16_t ReadRecordAt(Platform& platform, const std::string& name, void* buffer, uint32_t count,
                      uint32_t position) {
  if (!FileExists(platform, name)) return kNoSuchFile;
  DosFile file(platform);
  (void)file.AssignFile(name);
  file.SetOpenMode(OpenMode::kReadOnly);
  if (!file.OpenShared(1)) return LastFileError();
  uint16_t code = file.Seek(position);
  if (code == 0 && !file.ReadBlock(buffer, count)) code = LastFileError();
  uint16_t close_code = file.Close();
  return code != 0 ? code : close_code;
}

uint16_t ReadRecord(Platform& platform, const std::string& name, void* buffer, uint32_t count) {
  return ReadRecordAt(platform, name, buffer, count, 0);
}

namespace {

// Opens a named file for update, creating it when missing.
uint16_t OpenForUpdate(Platform& platform, DosFile* file, const std::string& name) {
  (void)file->AssignFile(name);
  file->SetOpenMode(OpenMode::kReadWrite);
  if (FileExists(platform, name)) return file->OpenShared(1) ? 0 : LastFileError();
  return file->CreateFile(1);
}

}  // namespace

uint16_t WriteRecordAt(Platform& platform, const std::string& name, const void* buffer,
                       uint32_t count, uint32_t position) {
  DosFile file(platform);
  uint16_t code = OpenForUpdate(platform, &file, name);
  if (code != 0) return code;
  code = file.Seek(position);
  if (code == 0 && count != 0 && !file.WriteBlock(buffer, count)) code = LastFileError();
  uint16_t close_code = file.Close();
  return code != 0 ? code : close_code;
}

uint16_t WriteRecord(Platform& platform, const std::string& name, const void* buffer,
                     uint32_t count) {
  return WriteRecordAt(platform, name, buffer, count, 0);
}

uint16_t ExtendFile(Platform& platform, const std::string& name, uint32_t size) {
  std::vector<uint8_t> zeros(kZeroBlock, 0);
  DosFile file(platform);
  uint16_t code = OpenForUpdate(platform, &file, name);
  if (code != 0) return code;
  uint32_t current = 0;
  code = file.SeekEnd(&current);
  while (code == 0 && current + kZeroBlock < size) {
    if (!file.WriteBlock(zeros.data(), kZeroBlock)) code = LastFileError();
    current += kZeroBlock;
  }
  if (code == 0 && current < size && !file.WriteBlock(zeros.data(), size - current)) {
    code = LastFileError();
  }
  uint16_t close_code = file.Close();
  return code != 0 ? code : close_code;
}

std::string TempFileName(Platform& platform, const std::string& directory) {
  std::string dir = WithBackslash(directory);
  std::string path;
  std::unique_ptr<File> file;
  if (!platform.CreateTemp(dir, &path, &file).ok()) return {};
  if (!file->Close().ok()) return {};
  file.reset();
  if (!platform.Delete(path).ok()) return {};
  return path;
}

bool DeleteFileByName(Platform& platform, const std::string& name) {
  return platform.Delete(name).ok();
}

}  // namespace orv
