// The thin DOS file layer under the message bases and the composer: shared opens,
// retries while another program holds a file, byte-range locks, forcing data to disk,
// whole-block reads and writes of a named file, and a few small file services.
//
// Results are Statuses carrying the file's DOS path and the failed operation; their
// codes are those of the message base world: a DOS error code, a run-time I/O code (100
// read past end, 101 disk full, 103 file not open) or this layer's own (8888: file does
// not exist).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/platform.h"

namespace orv {

// Attempts made by the retrying open, read, write and lock operations.
inline constexpr int kRetryCount = 150;
// Pause after each lock attempt that fails with a lock violation.
inline constexpr uint32_t kLockRetryDelay = 100;
// ReadRecordAt of a file that does not exist.
inline constexpr uint16_t kNoSuchFile = 8888;

// A DOS "untyped file": a bound name, a record size, the open mode used by the next
// open, and the handle while open. Positions and sizes are counted in records.
class DosFile {
 public:
  explicit DosFile(Platform& platform) : platform_(&platform) {}
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;
  ~DosFile() { (void)Close(); }

  // Binds the name (closing a file still open).
  void AssignFile(const std::string& name);
  // The access and sharing mode of the next open only.
  void SetOpenMode(OpenMode mode) { mode_ = mode; }
  // Opens the existing file in the current open mode, retrying while the status is 5
  // (up to kRetryCount attempts, no pauses); on failure the file is not open.
  Status OpenShared(uint32_t record_size);
  // Creates (empties) the file and opens it read/write.
  Status CreateFile(uint32_t record_size);
  // Creates the file only when it does not exist (80 otherwise; nothing is emptied) and
  // opens it read/write.
  Status CreateNewFile(uint32_t record_size);
  // Reads up to `count` records, retrying on 5. Only whole records count: *records_read
  // receives their number and the position moves past them only. Without records_read
  // a short read is run-time error 100.
  Status ReadBlock(void* buffer, uint32_t count, uint32_t* records_read = nullptr);
  // Writes `count` records, retrying on 5; what was written before a failure stays
  // written.
  Status WriteBlock(const void* buffer, uint32_t count);
  // Moves to a record number; a position beyond the end is allowed, as on DOS.
  Status Seek(uint32_t record);
  // Seeks to the end; *records (may be null) receives the size in records.
  Status SeekEnd(uint32_t* records = nullptr);
  // Size in whole records (0 when not open or on failure).
  Status FileSize(uint32_t* records);
  // Size in bytes, a partial last record included.
  Status ByteSize(uint32_t* bytes);
  // The byte size the open found (no host call): to judge a file just opened by, not
  // to write at.
  Status ByteSizeAtOpen(uint32_t* bytes);
  uint32_t FilePos() const;
  // Cuts the file after `records` records.
  Status TruncateAt(uint32_t records);
  // Locks a byte range, retrying a lock violation (33) up to `attempts` times with a
  // kLockRetryDelay pause after each failing attempt (the last one too). Any other
  // failure is returned at once: on the host every file system the programs share has
  // record locks, so a refused lock (1 invalid function, ...) never means "go ahead
  // unlocked".
  Status LockRegion(uint32_t offset, uint32_t length, int attempts = kRetryCount);
  // One unlock attempt; status 1 counts as success.
  Status UnlockRegion(uint32_t offset, uint32_t length);
  // Forces the written data to disk; the file stays open. Errors are ignored.
  void FlushFile();
  // Closes the handle when open; OK when it was not open. The file is closed either way.
  Status Close();

  bool IsOpen() const { return file_ != nullptr; }
  const std::string& Name() const { return name_; }
  uint32_t RecordSize() const { return record_size_; }

 private:
  Platform* platform_;
  std::string name_;
  OpenMode mode_ = OpenMode::kReadWrite;
  uint32_t record_size_ = 128;
  std::unique_ptr<File> file_;
};

// Operations on a file named by a path; each opens, works and closes.

// A find-first with attributes read-only, hidden and archive (0x23) succeeds.
bool FileExists(Platform& platform, const std::string& name);
// Size from a find-first with attributes 0x3F; -1 when nothing matches.
int32_t FileSizeByName(Platform& platform, const std::string& name);
// Reads `count` bytes at `position`; 8888 when the file does not exist; a short read
// is 100. The file is closed on every path.
Status ReadRecordAt(Platform& platform, const std::string& name, void* buffer, uint32_t count,
                    uint32_t position);
Status ReadRecord(Platform& platform, const std::string& name, void* buffer, uint32_t count);
// Writes `count` bytes at `position`, creating the file when missing. Closed on every
// path.
Status WriteRecordAt(Platform& platform, const std::string& name, const void* buffer,
                     uint32_t count, uint32_t position);
Status WriteRecord(Platform& platform, const std::string& name, const void* buffer, uint32_t count);
// Appends zero bytes (in blocks of 8000) until the file has at least `size` bytes; a
// missing file is created; a file at or beyond the size is left unchanged.
Status ExtendFile(Platform& platform, const std::string& name, uint32_t size);
// A new unique file name in the directory (created, closed and deleted again), or
// empty text when the directory cannot take a new file.
std::string TempFileName(Platform& platform, const std::string& directory);
// Deletes the file.
Status DeleteFileByName(Platform& platform, const std::string& name);
// The whole file, read-only shared.
Status ReadWholeFile(Platform& platform, const std::string& path, std::string* bytes);

// The first failure of two steps that both ran.
inline Status FirstError(Status current, Status next) {
  return current.ok() ? std::move(next) : std::move(current);
}

}  // namespace orv
