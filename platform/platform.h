// The DOS services the programs need, supplied on the host. One POSIX implementation
// (PosixPlatform) serves the programs; tests may wrap it (PlatformWrapper) to fake the
// clock, count pauses or inject faults. Objects receive the Platform they use; only
// main picks the real one.
//
// All paths given to and returned by this interface are DOS texts ("C:\RA\USERS.BBS",
// "MSGBASE\", "..\X"); only the implementation maps them to host paths, at the moment a
// file is touched. Every host failure becomes a DOS error code in the returned Status,
// which also carries the DOS path concerned.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform_options.h"
#include "platform/status.h"

namespace orv {

// DOS file attributes as find-first reports and filters them.
namespace attr {
inline constexpr uint8_t kReadOnly = 0x01;
inline constexpr uint8_t kHidden = 0x02;
inline constexpr uint8_t kSystem = 0x04;
inline constexpr uint8_t kVolume = 0x08;
inline constexpr uint8_t kDirectory = 0x10;
inline constexpr uint8_t kArchive = 0x20;
}  // namespace attr

enum class OpenMode : uint8_t {
  kReadOnly = 0x40,   // read access, deny none
  kReadWrite = 0x42,  // read/write access, deny none
};

// An open file. Positions and sizes are 32-bit, as on DOS.
class File {
 public:
  virtual ~File() = default;

  // Reads up to n bytes at the current position and advances; *got is the count read
  // (fewer at the end of the file, 0 there). Errors: 5 access denied, 6 invalid handle.
  virtual Status Read(void* buf, uint32_t n, uint32_t* got) = 0;
  // Writes n bytes at the current position and advances. A short write (disk full, file
  // size limit) is 101; what was written stays written.
  virtual Status Write(const void* buf, uint32_t n) = 0;
  virtual Status Seek(uint32_t pos) = 0;
  virtual uint32_t Tell() const = 0;
  virtual Status Size(uint32_t* size) = 0;
  // The size the open found, without asking the host again: for judging a file just
  // opened, never for where to write (a size from before a lock is no size to append at).
  virtual Status SizeAtOpen(uint32_t* size) { return Size(size); }
  // Cuts the file at the current position.
  virtual Status Truncate() = 0;
  // One attempt at a write lock of the byte range (an OFD lock: it conflicts with other
  // processes' locks and with other handles of this process). 33 on conflict.
  virtual Status Lock(uint32_t offset, uint32_t length) = 0;
  virtual Status Unlock(uint32_t offset, uint32_t length) = 0;
  // Forces written data to disk (fdatasync).
  virtual Status Flush() = 0;
  // Closes the handle; later calls return OK and do nothing. The destructor closes too.
  virtual Status Close() = 0;
  // The DOS path the file was opened by.
  virtual const std::string& Name() const = 0;
};

// One entry of a directory search.
struct DirEntry {
  std::string name;  // as DOS reports it: upper case ("ORVANE.CFG")
  uint8_t attributes = 0;
  uint32_t size = 0;
  uint32_t packed_time = 0;  // DOS packed date (high word) and time (low word), local time
};

// Local date and time, as DOS reports them.
struct LocalTime {
  int year = 1980, month = 1, day = 1;  // four-digit year, month 1-12, day 1-31
  int hour = 0, minute = 0, second = 0, hundredths = 0;
  int weekday = 2;  // 0 = Sunday
};

class Platform {
 public:
  virtual ~Platform() = default;

  // --- files (every open is deny-none) ---
  // Opens an existing file. 2 when it does not exist, 3 when its directory does not.
  virtual Status Open(const std::string& dos_path, OpenMode mode, std::unique_ptr<File>* out) = 0;
  // Creates the file, or empties an existing one, and opens it read/write.
  virtual Status Create(const std::string& dos_path, std::unique_ptr<File>* out) = 0;
  // Creates the file only when no file of that name exists (80 file exists otherwise,
  // and nothing is emptied) and opens it read/write: DOS "create new file". This default
  // looks first and then creates; the host platform does both in one step, so that of
  // two programs creating the same file one finds it made.
  virtual Status CreateNew(const std::string& dos_path, std::unique_ptr<File>* out) {
    std::vector<DirEntry> found;
    if (Find(dos_path, 0x3F, &found).ok() && !found.empty()) {
      return Status::Error(dos::kFileExists, dos_path, "create");
    }
    return Create(dos_path, out);
  }
  // Creates a new file with a unique name in the directory (empty text: the current
  // directory) and opens it read/write; *dos_path receives its full DOS path.
  virtual Status CreateTemp(const std::string& dos_dir, std::string* dos_path,
                            std::unique_ptr<File>* out) = 0;
  virtual Status Delete(const std::string& dos_path) = 0;
  // Gives the file `from` the name `to` in one step, replacing a file of that name: a
  // reader sees the old file or the new one, never neither (POSIX rename; both must lie
  // in one directory). A replaced file's permissions and owner pass to the new one, and
  // the directory is forced to disk. 5 when `to` is read-only; `from` then stays.
  virtual Status Rename(const std::string& from, const std::string& to) = 0;
  // Makes an empty directory (5 when it exists or cannot be made, 3 when its parent is
  // missing); RemoveDirectory removes an empty one (5 when it is not empty).
  virtual Status MakeDirectory(const std::string& dos_path) = 0;
  virtual Status RemoveDirectory(const std::string& dos_path) = 0;
  // The host permission bits of a file or directory (owner, group, others: read 4, write
  // 2, execute 1, as 0750). DOS has none: they only keep a file made from others no more
  // open than those are. SetPermissions changes them on a file.
  virtual Status Permissions(const std::string& dos_path, uint16_t* bits) = 0;
  virtual Status SetPermissions(const std::string& dos_path, uint16_t bits) = 0;

  // --- directory search (find-first / find-next) ---
  // All entries matching the mask, in host name order. The last component may hold the
  // DOS wildcards * and ? (name and extension matched apart, without regard to case).
  // Ordinary, read-only and archive files always qualify; directories, hidden and
  // system entries only when their bit is in attr_mask. 18 (no more files) when nothing
  // matches, 3 when the directory does not exist.
  virtual Status Find(const std::string& dos_mask, uint8_t attr_mask,
                      std::vector<DirEntry>* out) = 0;

  // --- paths and directories ---
  // The full DOS path of a DOS path relative to the current drive and directory
  // ("..\X" from C:\BBS gives "C:\X"), without touching the disk.
  virtual Status FullPath(const std::string& dos_path, std::string* full) = 0;
  // The host path a DOS path maps to (case-insensitive lookup of each component; a
  // missing last component keeps the name as given).
  virtual Status HostPath(const std::string& dos_path, std::string* host) = 0;
  // OK when this process may change the file, or create and delete files in the
  // directory, without touching either; 5 when it may not, 2 or 3 when it is missing.
  virtual Status CheckWritable(const std::string& dos_path) = 0;
  // The DOS path of a host path (upper case), or 15 when it lies on no mapped drive.
  virtual Status DosPath(const std::string& host_path, std::string* dos) = 0;
  // Current drive and directory as DOS reports them: "C:\BBS" (no trailing backslash
  // except at a root, "C:\").
  virtual Status CurrentDirectory(std::string* dos) = 0;
  // Changes the current directory, and the current drive when the path names one.
  virtual Status ChangeDirectory(const std::string& dos_path) = 0;

  // --- process ---
  // The value of an environment variable; the name is upper-cased before the look-up.
  // Empty when unset.
  virtual std::string GetEnv(const std::string& name) = 0;
  // The DOS name of the running program ("C:\OPT\BBS\ORVANE.EXE").
  virtual std::string ProgramName() = 0;
  // Runs a host program with its arguments (no shell) and waits for it. Returns the DOS
  // result word: low byte exit code; high byte 0 normal end, 1 interrupted, 2 ended by
  // another signal; 0x0200 not found; 0x0300 + DOS error when it cannot be started.
  virtual uint16_t Execute(const std::string& host_program,
                           const std::vector<std::string>& args) = 0;
  // The host path of the regular file `name` in the host directory `host_dir` (one of
  // the host PATH's; relative to the working directory when not absolute), looked up as
  // drive paths are: an exact match wins, otherwise the first name in byte order that
  // matches without regard to case. Empty when there is none.
  virtual std::string FindHostFile(const std::string& host_dir, const std::string& name) = 0;

  // --- clock and delay ---
  virtual LocalTime Now() = 0;
  // A wait that serves a function (between lock attempts): always kept.
  virtual void Delay(uint32_t ms) = 0;
  // A pause that only paces the console: skipped when the platform makes no pacing pauses
  // (ORVN_PAUSE=0).
  virtual void Pause(uint32_t ms) = 0;
};

// The real platform, made with `options` (platform_options.h): the drive map, pacing
// pauses, a fixed clock start (time then runs on from it) and the sleeper of its waits.
std::unique_ptr<Platform> NewPosixPlatform(PlatformOptions options);

// Forwards every call to a wrapped file; tests and benchmarks override what they need
// (a write that fails, a flush skipped).
class FileWrapper : public File {
 public:
  explicit FileWrapper(std::unique_ptr<File> target) : f_(std::move(target)) {}
  File& target() const { return *f_; }

  Status Read(void* b, uint32_t n, uint32_t* got) override { return f_->Read(b, n, got); }
  Status Write(const void* b, uint32_t n) override { return f_->Write(b, n); }
  Status Seek(uint32_t pos) override { return f_->Seek(pos); }
  uint32_t Tell() const override { return f_->Tell(); }
  Status Size(uint32_t* size) override { return f_->Size(size); }
  Status SizeAtOpen(uint32_t* size) override { return f_->SizeAtOpen(size); }
  Status Truncate() override { return f_->Truncate(); }
  Status Lock(uint32_t o, uint32_t l) override { return f_->Lock(o, l); }
  Status Unlock(uint32_t o, uint32_t l) override { return f_->Unlock(o, l); }
  Status Flush() override { return f_->Flush(); }
  Status Close() override { return f_->Close(); }
  const std::string& Name() const override { return f_->Name(); }

 private:
  std::unique_ptr<File> f_;
};

// Forwards every call to a target; tests override what they need (a fixed clock, a
// counted delay, a write that fails).
class PlatformWrapper : public Platform {
 public:
  explicit PlatformWrapper(Platform* target) : target_(target) {}
  Platform* target() const { return target_; }

  Status Open(const std::string& p, OpenMode m, std::unique_ptr<File>* out) override {
    return target_->Open(p, m, out);
  }
  Status Create(const std::string& p, std::unique_ptr<File>* out) override {
    return target_->Create(p, out);
  }
  Status CreateNew(const std::string& p, std::unique_ptr<File>* out) override {
    return target_->CreateNew(p, out);
  }
  Status CreateTemp(const std::string& d, std::string* p, std::unique_ptr<File>* out) override {
    return target_->CreateTemp(d, p, out);
  }
  Status Delete(const std::string& p) override { return target_->Delete(p); }
  Status Rename(const std::string& f, const std::string& t) override {
    return target_->Rename(f, t);
  }
  Status MakeDirectory(const std::string& p) override { return target_->MakeDirectory(p); }
  Status RemoveDirectory(const std::string& p) override { return target_->RemoveDirectory(p); }
  Status Permissions(const std::string& p, uint16_t* b) override {
    return target_->Permissions(p, b);
  }
  Status SetPermissions(const std::string& p, uint16_t b) override {
    return target_->SetPermissions(p, b);
  }
  Status Find(const std::string& m, uint8_t a, std::vector<DirEntry>* out) override {
    return target_->Find(m, a, out);
  }
  Status FullPath(const std::string& p, std::string* f) override { return target_->FullPath(p, f); }
  Status HostPath(const std::string& p, std::string* h) override { return target_->HostPath(p, h); }
  Status CheckWritable(const std::string& p) override { return target_->CheckWritable(p); }
  Status DosPath(const std::string& h, std::string* d) override { return target_->DosPath(h, d); }
  Status CurrentDirectory(std::string* d) override { return target_->CurrentDirectory(d); }
  Status ChangeDirectory(const std::string& p) override { return target_->ChangeDirectory(p); }
  std::string GetEnv(const std::string& n) override { return target_->GetEnv(n); }
  std::string ProgramName() override { return target_->ProgramName(); }
  uint16_t Execute(const std::string& p, const std::vector<std::string>& a) override {
    return target_->Execute(p, a);
  }
  std::string FindHostFile(const std::string& d, const std::string& n) override {
    return target_->FindHostFile(d, n);
  }
  LocalTime Now() override { return target_->Now(); }
  void Delay(uint32_t ms) override { target_->Delay(ms); }
  void Pause(uint32_t ms) override { target_->Pause(ms); }

 private:
  Platform* target_;
};

}  // namespace orv
