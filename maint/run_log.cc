#include "maint/run_log.h"

#include <algorithm>

#include "common/file_routines.h"

namespace orv {
namespace {

// Runs that append to one log take turns from finding its end to writing the line: a
// lock on a byte far beyond any log's end. A log on a file system without locks is
// written as before.
constexpr uint32_t kAppendLockOffset = 0x7FFFFFF0;
constexpr int kAppendLockAttempts = 100;
constexpr uint32_t kAppendLockDelay = 10;

// Takes the append lock of the open log, waiting a bounded time; false when another run
// kept it (the line is then written all the same) or the file system has no locks.
bool LockForAppend(File& file, Platform& platform) {
  for (int attempt = 0; attempt < kAppendLockAttempts; ++attempt) {
    Status lock = file.Lock(kAppendLockOffset, 1);
    if (!lock.Is(dos::kLockViolation)) return lock.ok();
    platform.Delay(kAppendLockDelay);
  }
  return false;
}

}  // namespace

Status RunLog::KeepLast(Platform& platform, const std::string& dos_path, uint32_t limit) {
  if (!FilePresent(platform, dos_path)) return Status::Ok();
  std::unique_ptr<File> file;
  Status s = platform.Open(dos_path, OpenMode::kReadWrite, &file);
  if (!s.ok()) return s;
  const bool locked = LockForAppend(*file, platform);
  uint32_t size = 0;
  s = file->Size(&size);
  if (s.ok() && size > limit) {
    std::string bytes(size, '\0');
    uint32_t got = 0;
    s = file->Seek(0);
    if (s.ok()) s = file->Read(bytes.data(), size, &got);
    // The kept part starts at a line's start and fits beside the note.
    constexpr size_t kNoteRoom = 128;
    size_t from = got - std::min<size_t>(got, limit - kNoteRoom);
    if (from > 0 && bytes[from - 1] != '\n') {
      const size_t end = bytes.find('\n', from);
      from = end == std::string::npos ? got : end + 1;
    }
    const std::string note = "\xFA The first " + std::to_string(from) +
                             " bytes of this log were cut: the reports that held them could "
                             "not be posted.\r\n";
    const std::string kept = note + bytes.substr(from, got - from);
    if (s.ok()) s = file->Seek(0);
    if (s.ok()) s = file->Write(kept.data(), static_cast<uint32_t>(kept.size()));
    if (s.ok()) s = file->Truncate();
  }
  if (locked) (void)file->Unlock(kAppendLockOffset, 1);
  Status closed = file->Close();
  return s.ok() ? closed : s;
}

Status RunLog::Append(Platform& platform, const std::string& dos_path, std::string_view text) {
  RunLog log;
  Status s = log.Open(platform, dos_path);
  if (s.ok()) s = log.WriteLine(text);
  Status closed = log.Close();
  return s.ok() ? closed : s;
}

std::string RunLog::HeaderLine(const std::string& clock_text) {
  return "\xFE Orvane Log - Created at " + clock_text;
}

Status RunLog::CreateIfMissing(Platform& platform, const std::string& dos_path,
                               const std::string& clock_text) {
  if (FilePresent(platform, dos_path)) return Status::Ok();
  std::unique_ptr<File> file;
  Status s = platform.Create(dos_path, &file);
  if (!s.ok()) return s;
  std::string text = HeaderLine(clock_text) + "\r\n\r\n";
  s = file->Write(text.data(), static_cast<uint32_t>(text.size()));
  if (!s.ok()) return s;
  return file->Close();
}

Status RunLog::Open(Platform& platform, const std::string& dos_path) {
  std::unique_ptr<File> file;
  Status s = platform.Open(dos_path, OpenMode::kReadWrite, &file);
  if (!s.ok()) return s;
  uint32_t size = 0;
  s = file->Size(&size);
  if (s.ok()) s = file->Seek(size);
  if (!s.ok()) return s;
  file_ = std::move(file);
  path_ = dos_path;
  platform_ = &platform;
  return Status::Ok();
}

Status RunLog::WriteLine(std::string_view text) {
  if (!file_) return Status::Error(dos::kInvalidHandle, path_);
  // Other runs append to the same log (one that gives up, a bulletin run), so each line
  // goes at the end as it stands now.
  const bool locked = LockForAppend(*file_, *platform_);
  uint32_t size = 0;
  Status s = file_->Size(&size);
  if (s.ok()) s = file_->Seek(size);
  std::string line(text);
  line += "\r\n";
  if (s.ok()) s = file_->Write(line.data(), static_cast<uint32_t>(line.size()));
  if (locked) {
    Status unlock = file_->Unlock(kAppendLockOffset, 1);
    if (s.ok()) s = unlock;
  }
  return s;
}

Status RunLog::Close() {
  if (!file_) return Status::Ok();
  Status s = file_->Close();
  file_.reset();
  return s;
}

}  // namespace orv
