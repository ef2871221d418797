// Platform on POSIX: DOS paths through the drive map, files as plain descriptors with
// open-file-description range locks, directory search over the host entries.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <ctime>

#include "platform/coarse_clock.h"
#include "platform/dir_search.h"
#include "platform/drive_map.h"
#include "platform/host_error.h"
#include "platform/platform.h"
#include "platform/program_launch.h"
#include "platform/wildcard.h"
#include "platform/write_rule.h"

namespace orv {

namespace {

class PosixFile : public File {
 public:
  PosixFile(int fd, OpenMode mode, std::string name, off_t open_size = 0)
      : fd_(fd), open_size_(open_size), mode_(mode), name_(std::move(name)) {}
  ~PosixFile() override { (void)Close(); }

  Status Read(void* buf, uint32_t n, uint32_t* got) override {
    *got = 0;
    if (fd_ < 0) return Status::Error(dos::kInvalidHandle, name_);
    char* p = static_cast<char*>(buf);
    while (*got < n) {
      ssize_t r = pread(fd_, p + *got, n - *got, pos_);
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) return HostError(errno, HostOp::kRead, name_);
      if (r == 0) break;
      *got += static_cast<uint32_t>(r);
      pos_ += r;
    }
    return Status::Ok();
  }

  Status Write(const void* buf, uint32_t n) override {
    if (fd_ < 0) return Status::Error(dos::kInvalidHandle, name_);
    if (mode_ == OpenMode::kReadOnly) return Status::Error(dos::kAccessDenied, name_);
    const char* p = static_cast<const char*>(buf);
    uint32_t done = 0;
    while (done < n) {
      ssize_t w = pwrite(fd_, p + done, n - done, pos_);
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) return HostError(errno, HostOp::kWrite, name_);
      if (w == 0) return Status::Error(dos::kDiskFull, name_);
      done += static_cast<uint32_t>(w);
      pos_ += w;
    }
    return Status::Ok();
  }

  Status Seek(uint32_t pos) override {
    if (fd_ < 0) return Status::Error(dos::kInvalidHandle, name_);
    pos_ = pos;
    return Status::Ok();
  }

  uint32_t Tell() const override { return fd_ < 0 ? 0 : static_cast<uint32_t>(pos_); }

  // Sizes beyond 32 bits are held at 0xFFFFFFFF rather than wrapped: a file of 4 GiB + 10 bytes
  // must not pass for one of 10 bytes.
  Status Size(uint32_t* size) override {
    *size = 0;
    if (fd_ < 0) return Status::Error(dos::kInvalidHandle, name_);
    struct stat st;
    if (fstat(fd_, &st) != 0) return HostError(errno, HostOp::kOpen, name_);
    *size = st.st_size > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<uint32_t>(st.st_size);
    return Status::Ok();
  }

  Status SizeAtOpen(uint32_t* size) override {
    *size = 0;
    if (fd_ < 0) return Status::Error(dos::kInvalidHandle, name_);
    *size = open_size_ > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<uint32_t>(open_size_);
    return Status::Ok();
  }

  Status Truncate() override {
    if (fd_ < 0) return Status::Error(dos::kInvalidHandle, name_);
    if (mode_ == OpenMode::kReadOnly) return Status::Error(dos::kAccessDenied, name_);
    if (ftruncate(fd_, pos_) != 0) return HostError(errno, HostOp::kWrite, name_);
    return Status::Ok();
  }

  Status Lock(uint32_t offset, uint32_t length) override { return SetLock(offset, length, true); }
  Status Unlock(uint32_t offset, uint32_t length) override {
    return SetLock(offset, length, false);
  }

  Status Flush() override {
    if (fd_ < 0) return Status::Error(dos::kInvalidHandle, name_);
    // EINVAL means that this kind of descriptor cannot be synced, which is no loss of data, so it
    // counts as success.
    if (fdatasync(fd_) != 0 && errno != EINVAL) return HostError(errno, HostOp::kWrite, name_);
    return Status::Ok();
  }

  Status Close() override {
    if (fd_ < 0) return Status::Ok();
    int fd = fd_;
    // Forgotten before close is tried, so that a second Close or the destructor cannot close a
    // number that the process has since given to another file. For the same reason an interrupted
    // close is not repeated.
    fd_ = -1;
    if (close(fd) != 0 && errno != EINTR) return HostError(errno, HostOp::kClose, name_);
    return Status::Ok();
  }

  const std::string& Name() const override { return name_; }

 private:
  // A write lock for a read/write handle; a handle opened for reading can only hold a
  // read lock on the host, which still conflicts with every other process's write lock.
  Status SetLock(uint32_t offset, uint32_t length, bool lock) {
    if (fd_ < 0) return Status::Error(dos::kInvalidHandle, name_);
    // To fcntl a length of 0 means everything from the offset to the end of the file, so an empty
    // range must stop here.
    if (length == 0) return Status::Ok();
    struct flock fl = {};
    // The host grants a write lock only on a descriptor open for writing, hence the read lock for
    // read-only handles. Two such handles can therefore hold the same range together.
    fl.l_type = !lock ? F_UNLCK : mode_ == OpenMode::kReadOnly ? F_RDLCK : F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(offset);
    fl.l_len = static_cast<off_t>(length);
    // Open-file-description locks require l_pid to be 0; otherwise fcntl fails with EINVAL.
    fl.l_pid = 0;
    // F_OFD_SETLK does not wait for a holder. The loop repeats only after a signal; a conflict
    // returns at once and any waiting is left to the caller.
    while (fcntl(fd_, F_OFD_SETLK, &fl) != 0) {
      if (errno != EINTR) return HostError(errno, HostOp::kLock, name_);
    }
    return Status::Ok();
  }

  int fd_;
  // The file position is the handle's own: every read and write names its offset, so a
  // record access is one system call.
  off_t pos_ = 0;
  off_t open_size_;  // from the open's fstat (a created file is empty)
  OpenMode mode_;
  std::string name_;
};

// The permission bits a new file in the directory gets: read and write for each class
// only where the directory grants that class the same, so that a file made among
// private files is private too; the umask narrows them further.
mode_t NewFileMode(const std::string& host_file) {
  const size_t slash = host_file.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : host_file.substr(0, slash + 1);
  struct stat st;
  if (stat(dir.c_str(), &st) != 0) return 0666;
  return st.st_mode & 0666;
}

std::string HostCwd() {
  char buf[PATH_MAX];
  return getcwd(buf, sizeof buf) != nullptr ? std::string(buf) : std::string();
}

void NanoSleep(uint32_t ms) {
  // 1500 ms becomes 1 s and 500000000 ns. nanosleep writes the unslept rest back into left, so a
  // signal does not shorten or restart the wait.
  struct timespec left = {static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

class PosixPlatform : public Platform {
 public:
  explicit PosixPlatform(PlatformOptions options)
      : drives_(options.drives),
        sleep_(options.sleep ? std::move(options.sleep) : SleepFunction(NanoSleep)),
        pauses_(options.pauses) {
    if (options.clock_start) {
      fixed_clock_ = true;
      clock_start_ = *options.clock_start;
      mono_start_ = CoarseClock::now();
    }
  }

  Status Open(const std::string& dos_path, OpenMode mode, std::unique_ptr<File>* out) override {
    std::string full, host;
    Status s = Resolve(dos_path, false, dos_path, &full, &host);
    if (!s.ok()) return s;
    int flags = (mode == OpenMode::kReadOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC | O_NONBLOCK;
    int fd = open(host.c_str(), flags);
    if (fd < 0) return HostError(errno, HostOp::kOpen, dos_path);
    struct stat st;
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) ||
        (mode == OpenMode::kReadWrite && ReadOnlyFile(st))) {
      close(fd);
      return Status::Error(dos::kAccessDenied, dos_path);
    }
    // Opened without blocking so that a FIFO in a file's place cannot hang the run; a
    // regular file ignores the flag.
    if (!S_ISREG(st.st_mode)) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    *out = std::make_unique<PosixFile>(fd, mode, dos_path, st.st_size);
    return Status::Ok();
  }

  Status Create(const std::string& dos_path, std::unique_ptr<File>* out) override {
    std::string full, host;
    Status s = Resolve(dos_path, false, dos_path, &full, &host);
    if (!s.ok()) return s;
    struct stat st;
    if (stat(host.c_str(), &st) == 0 && ReadOnlyFile(st)) {
      return Status::Error(dos::kAccessDenied, dos_path);
    }
    int fd = open(host.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, NewFileMode(host));
    if (fd < 0) return HostError(errno, HostOp::kCreate, dos_path);
    *out = std::make_unique<PosixFile>(fd, OpenMode::kReadWrite, dos_path);
    return Status::Ok();
  }

  Status CreateNew(const std::string& dos_path, std::unique_ptr<File>* out) override {
    std::string full, host;
    Status s = Resolve(dos_path, false, dos_path, &full, &host);
    if (!s.ok()) return s;
    int fd = open(host.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, NewFileMode(host));
    if (fd < 0) return HostError(errno, HostOp::kCreate, dos_path);
    *out = std::make_unique<PosixFile>(fd, OpenMode::kReadWrite, dos_path);
    return Status::Ok();
  }

  Status CreateTemp(const std::string& dos_dir, std::string* dos_path,
                    std::unique_ptr<File>* out) override {
    std::string full, host;
    Status s = Resolve(dos_dir, true, dos_dir, &full, &host);
    if (!s.ok()) return s;
    std::string templ = host + (host.back() == '/' ? "" : "/") + "ORXXXXXX.TMP";
    // 4 is the length of ".TMP", which must follow the six X's directly. mkostemps writes the
    // chosen name into templ and opens the file read/write.
    int fd = mkostemps(templ.data(), 4, O_CLOEXEC);
    if (fd < 0) return HostError(errno, HostOp::kCreate, dos_dir);
    // The random part may hold lower-case letters: a host file ORaB3xYz.TMP is reported as
    // ORAB3XYZ.TMP, and later opens find it because path look-up ignores case.
    std::string name = UpperDos(templ.substr(templ.rfind('/') + 1));
    *dos_path = full + (full.back() == '\\' ? "" : "\\") + name;
    *out = std::make_unique<PosixFile>(fd, OpenMode::kReadWrite, *dos_path);
    return Status::Ok();
  }

  Status Delete(const std::string& dos_path) override {
    std::string full, host;
    Status s = Resolve(dos_path, false, dos_path, &full, &host);
    if (!s.ok()) return s;
    struct stat st;
    // unlink asks for write permission on the directory, not on the file, so without this test a
    // read-only file would be deleted.
    if (stat(host.c_str(), &st) == 0 && (S_ISDIR(st.st_mode) || ReadOnlyFile(st))) {
      return Status::Error(dos::kAccessDenied, dos_path);
    }
    if (unlink(host.c_str()) != 0) return HostError(errno, HostOp::kOpen, dos_path);
    return Status::Ok();
  }

  Status Rename(const std::string& from, const std::string& to) override {
    std::string full_from, host_from, full_to, host_to;
    Status s = Resolve(from, false, from, &full_from, &host_from);
    if (s.ok()) s = Resolve(to, false, to, &full_to, &host_to);
    if (!s.ok()) return s;
    struct stat st;
    if (stat(host_to.c_str(), &st) == 0) {
      if (S_ISDIR(st.st_mode) || ReadOnlyFile(st)) return Status::Error(dos::kAccessDenied, to);
      // The file keeps what the BBS's programs rely on: who may read and write it.
      (void)chown(host_from.c_str(), st.st_uid, st.st_gid);
      (void)chmod(host_from.c_str(), st.st_mode & 07777);
    } else {
      const mode_t mask = umask(0);
      umask(mask);
      (void)chmod(host_from.c_str(), NewFileMode(host_to) & ~mask);
    }
    if (rename(host_from.c_str(), host_to.c_str()) != 0) {
      return HostError(errno, HostOp::kCreate, to);
    }
    const std::string dir = host_to.substr(0, host_to.rfind('/') + 1);
    const int fd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
      (void)fsync(fd);
      close(fd);
    }
    return Status::Ok();
  }

  Status MakeDirectory(const std::string& dos_path) override {
    std::string full, host;
    Status s = Resolve(dos_path, false, dos_path, &full, &host);
    if (!s.ok()) return s;
    if (mkdir(host.c_str(), 0700) != 0) return HostError(errno, HostOp::kDirectory, dos_path);
    return Status::Ok();
  }

  Status RemoveDirectory(const std::string& dos_path) override {
    std::string full, host;
    Status s = Resolve(dos_path, true, dos_path, &full, &host);
    if (!s.ok()) return s;
    if (rmdir(host.c_str()) != 0) return HostError(errno, HostOp::kDirectory, dos_path);
    return Status::Ok();
  }

  Status Permissions(const std::string& dos_path, uint16_t* bits) override {
    std::string full, host;
    Status s = Resolve(dos_path, false, dos_path, &full, &host);
    if (!s.ok()) return s;
    struct stat st;
    if (stat(host.c_str(), &st) != 0) return HostError(errno, HostOp::kOpen, dos_path);
    *bits = static_cast<uint16_t>(st.st_mode & 0777);
    return Status::Ok();
  }

  Status SetPermissions(const std::string& dos_path, uint16_t bits) override {
    std::string full, host;
    Status s = Resolve(dos_path, false, dos_path, &full, &host);
    if (!s.ok()) return s;
    if (chmod(host.c_str(), bits & 0777) != 0) return HostError(errno, HostOp::kOpen, dos_path);
    return Status::Ok();
  }

  Status Find(const std::string& dos_mask, uint8_t attr_mask, std::vector<DirEntry>* out) override {
    out->clear();
    // Splits directory from pattern. "C:\RA\*.*" gives "C:\RA\" and "*.*"; "C:*.BBS" has no
    // separator, so the split falls after the colon and gives "C:" and "*.BBS". A mask that ends
    // in a separator has no pattern and finds nothing.
    size_t start = dos_mask.size() >= 2 && dos_mask[1] == ':' ? 2 : 0;
    size_t sep = dos_mask.find_last_of("\\/");
    size_t name_at = sep == std::string::npos || sep < start ? start : sep + 1;
    std::string pattern = dos_mask.substr(name_at);
    if (pattern.empty()) return Status::Error(dos::kNoMoreFiles, dos_mask);
    std::string full, host;
    Status s = Resolve(dos_mask.substr(0, name_at), true, dos_mask, &full, &host);
    if (!s.ok()) return s;
    if (pattern == "." || pattern == "..")
      return FindDotEntry(dos_mask, full, host, pattern, attr_mask, out);
    int err = SearchHostDirectory(host, pattern, attr_mask, out);
    if (err != 0) return HostError(err, HostOp::kDirectory, dos_mask);
    if (out->empty()) return Status::Error(dos::kNoMoreFiles, dos_mask);
    return Status::Ok();
  }

  Status FullPath(const std::string& dos_path, std::string* full) override {
    std::string normal;
    Status s = FullDos(dos_path, dos_path, &normal);
    // Upper-casing is done only for the caller; Resolve works on the text with its case kept, so
    // that a new file gets its name as given.
    if (s.ok()) *full = UpperDos(normal);
    return s;
  }

  Status HostPath(const std::string& dos_path, std::string* host) override {
    std::string full;
    return Resolve(dos_path, false, dos_path, &full, host);
  }

  Status CheckWritable(const std::string& dos_path) override {
    std::string host;
    Status s = HostPath(dos_path, &host);
    if (!s.ok()) return s;
    const int refusal = WriteRefusal(host);
    return refusal == 0 ? Status::Ok() : HostError(refusal, HostOp::kOpen, dos_path);
  }

  Status DosPath(const std::string& host_path, std::string* dos) override {
    std::string absolute = host_path;
    if (absolute.empty() || absolute[0] != '/') absolute = HostCwd() + "/" + absolute;
    return drives_.ToDos(absolute, dos);
  }

  Status CurrentDirectory(std::string* dos) override {
    std::string cwd = HostCwd();
    Status s = drives_.ToDos(cwd, dos);
    if (!s.ok()) {
      return Status::Error(dos::kInvalidDrive,
                           "working directory " + cwd + " lies on no mapped drive");
    }
    return s;
  }

  Status ChangeDirectory(const std::string& dos_path) override {
    std::string full, host;
    Status s = Resolve(dos_path, true, dos_path, &full, &host);
    if (!s.ok()) return s;
    if (chdir(host.c_str()) != 0) return HostError(errno, HostOp::kDirectory, dos_path);
    return Status::Ok();
  }

  std::string GetEnv(const std::string& name) override { return Env(UpperDos(name).c_str()); }

  std::string ProgramName() override {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    std::string dos;
    if (!drives_.ToDos(std::string(buf, static_cast<size_t>(n)), &dos).ok()) return {};
    // The dot is sought only after the last backslash, so "C:\V1.2\ORVANE" still gets its ".EXE".
    size_t last = dos.rfind('\\');
    if (dos.find('.', last) == std::string::npos) dos += ".EXE";
    return dos;
  }

  uint16_t Execute(const std::string& host_program, const std::vector<std::string>& args) override {
    return RunHostProgram(host_program, args);
  }

  std::string FindHostFile(const std::string& host_dir, const std::string& name) override {
    // The qualified name is needed: without it the call would find this method and recurse without
    // end.
    return orv::FindHostFile(host_dir, name);
  }

  // The clock is read for many records of a pass; the coarse clocks are read without
  // a system call and are finer than the DOS clock's 55 ms ticks.
  LocalTime Now() override {
    struct timespec ts;
    if (fixed_clock_) {
      ts = ClockFromStart();
    } else {
#ifdef CLOCK_REALTIME_COARSE
      clock_gettime(CLOCK_REALTIME_COARSE, &ts);
#else
      clock_gettime(CLOCK_REALTIME, &ts);
#endif
    }
    // The calendar fields change once a second; callers that read the clock for every
    // record of a file get them from the last reading within the same second.
    if (!have_tm_ || ts.tv_sec != tm_second_) {
      localtime_r(&ts.tv_sec, &tm_);
      tm_second_ = ts.tv_sec;
      have_tm_ = true;
    }
    const struct tm& lt = tm_;
    LocalTime now;
    now.year = lt.tm_year + 1900;
    now.month = lt.tm_mon + 1;
    now.day = lt.tm_mday;
    now.hour = lt.tm_hour;
    now.minute = lt.tm_min;
    now.second = lt.tm_sec > 59 ? 59 : lt.tm_sec;
    now.hundredths = static_cast<int>(ts.tv_nsec / 10000000);
    now.weekday = lt.tm_wday;
    return now;
  }

  void Delay(uint32_t ms) override { sleep_(ms); }
  void Pause(uint32_t ms) override {
    if (pauses_) sleep_(ms);
  }

 private:
  // Static because the constructor calls it while drives_ is still being built.
  static std::string Env(const char* name) {
    const char* v = getenv(name);
    return v == nullptr ? std::string() : std::string(v);
  }

  // Every DOS directory but a drive's root holds the entries "." and "..", which a search
  // for exactly that name finds; the host's own are never listed.
  static Status FindDotEntry(const std::string& dos_mask, const std::string& full_dir,
                             const std::string& host_dir, const std::string& name,
                             uint8_t attr_mask, std::vector<DirEntry>* out) {
    struct stat st;
    // find-first on a missing directory must say so before the test for a root or the attribute
    // mask can answer "no more files".
    if (stat(host_dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      return Status::Error(dos::kPathNotFound, dos_mask);
    }
    if (full_dir.size() <= 3 || !(attr_mask & attr::kDirectory)) {  // a root: "C:\"
      return Status::Error(dos::kNoMoreFiles, dos_mask);
    }
    out->push_back(DirEntry{name, attr::kDirectory, 0, PackDosTime(st.st_mtime)});
    return Status::Ok();
  }

  // The full DOS path (case kept) against the current directory. Errors name
  // `report`; when the working directory lies on no drive and the path needs it, the
  // text says so.
  Status FullDos(const std::string& dos_path, const std::string& report, std::string* full) {
    // A path with a drive and a root does not depend on the current directory.
    std::string cwd, current;
    if (DriveMap::NeedsCurrent(dos_path)) {
      cwd = HostCwd();
      // An empty current directory marks the working directory as unmapped; the error text below
      // depends on it.
      if (!drives_.ToDos(cwd, &current).ok()) current.clear();
    }
    Status s = drives_.Normalise(dos_path, current, full);
    if (s.ok()) return s;
    if (current.empty() && DriveMap::NeedsCurrent(dos_path)) {
      return Status::Error(s.code(),
                           report + " (working directory " + cwd + " lies on no mapped drive)");
    }
    return Status::Error(s.code(), report);
  }

  // The full DOS path and the host path it maps to; with `must_exist` the last component
  // must exist too (a directory to search, change to or create in).
  Status Resolve(const std::string& dos_path, bool must_exist, const std::string& report,
                 std::string* full, std::string* host) {
    // Errors carry `report`, the caller's own spelling, instead of the expanded path. Find passes
    // its whole mask there although it resolves only the directory part.
    Status s = FullDos(dos_path, report, full);
    if (!s.ok()) return s;
    s = drives_.ToHost(*full, must_exist, host);
    if (!s.ok()) return Status::Error(s.code(), report);
    return s;
  }

  struct timespec ClockFromStart() const {
    const long long ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(CoarseClock::now() - mono_start_)
            .count();
    struct timespec ts;
    ts.tv_sec = clock_start_ + static_cast<time_t>(ns / 1000000000LL);
    ts.tv_nsec = static_cast<long>(ns % 1000000000LL);
    return ts;
  }

  DriveMap drives_;
  SleepFunction sleep_;
  bool have_tm_ = false;
  time_t tm_second_ = 0;
  struct tm tm_ = {};
  bool pauses_ = true;
  bool fixed_clock_ = false;
  time_t clock_start_ = 0;
  CoarseClock::time_point mono_start_;
};

}  // namespace

std::unique_ptr<Platform> NewPosixPlatform(PlatformOptions options) {
  // A file size limit must show as a failed write (EFBIG, disk full), not end the program.
  signal(SIGXFSZ, SIG_IGN);
  return std::make_unique<PosixPlatform>(std::move(options));
}

}  // namespace orv
