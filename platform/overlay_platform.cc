/*
 * Lets a program run against real files while its changes stay in memory. Paths resolve through
 * the target platform to a key, and entries_ holds one shared Entry per key, so handles opened on
 * the same file see each other's writes. OverlayFile keeps the position and mode of one handle and
 * passes the work to its Entry. The first change calls Touch, which fixes the disk size; after
 * that, reads merge changed pages, disk bytes and zeros. Deleted files keep their Entry, which
 * hides the disk copy, and Changes compares the entries with what the disk held.
 */
#include "platform/overlay_platform.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/dir_search.h"
#include "platform/drive_map.h"
#include "platform/host_error.h"
#include "platform/host_file_kind.h"
#include "platform/wildcard.h"
#include "platform/write_rule.h"

namespace orv {

namespace {

// Changes are kept by page: a record rewritten in a large file costs a page or two.
constexpr uint32_t kPage = 4096;

// A name without a slash lies in "."; for "/a" the result is empty, so joining with "/" gives "/a"
// again.
std::string DirectoryOf(const std::string& host) {
  size_t slash = host.rfind('/');
  return slash == std::string::npos ? std::string(".") : host.substr(0, slash);
}

std::string BaseName(const std::string& host) { return host.substr(host.rfind('/') + 1); }

}  // namespace

// One file as the run sees it. Until the run first changes it, the disk holds it and
// every handle reads the disk. From then on (touched) size and pages are the overlay's:
// a byte lies in a page, or below disk_valid and is the disk's, or else is 0 (what a
// truncation and a later growth leave).
struct OverlayPlatform::Entry {
  struct Page {
    std::string before;  // the disk's bytes when the page was first changed
    std::string after;   // kPage bytes: the overlay's
  };

  Platform* disk = nullptr;
  std::string dos_path;   // the name it was first reached by, to read the disk copy
  std::string host_path;  // where it lives on the host
  bool existed = false;   // a file on disk when first reached
  bool exists = false;    // a file in the overlay now
  bool touched = false;
  uint32_t size_before = 0;  // the disk file's size when touched
  uint32_t size = 0;
  // Set by Touch and only lowered afterwards. A file of 9000 bytes cut to 3000 and grown back to
  // 9000 must read 0 from 3000 on, although the disk still has bytes there.
  uint32_t disk_valid = 0;
  std::map<uint32_t, Page> pages;  // by page number
  // One read-only handle serves all disk reads of the entry, so its position means nothing between
  // calls and ReadDisk seeks each time.
  std::unique_ptr<File> disk_file;

  // Must run before size, disk_valid or pages are used. It takes effect once, so size_before keeps
  // the size from before the first change; on failure touched stays false and the next change
  // tries again.
  Status Touch() {
    if (touched) return Status::Ok();
    if (existed) {
      Status s = DiskFile();
      if (s.ok()) s = disk_file->Size(&size_before);
      if (!s.ok()) return s;
    }
    size = disk_valid = size_before;
    touched = true;
    return Status::Ok();
  }

  // Bytes [at, at + n) of the disk file as it is, cut where it ends.
  Status ReadDisk(uint32_t at, uint32_t n, char* out, uint32_t* got) {
    *got = 0;
    Status s = DiskFile();
    if (s.ok()) s = disk_file->Seek(at);
    if (s.ok()) s = disk_file->Read(out, n, got);
    return s;
  }

  // Bytes [at, at + n) as the overlay has them, at == size and past it none.
  Status Read(uint32_t at, uint32_t n, char* out, uint32_t* got) {
    *got = 0;
    if (at >= size) return Status::Ok();
    n = std::min(n, size - at);
    while (*got < n) {
      const uint32_t pos = at + *got;
      const uint32_t page = pos / kPage;
      const uint32_t in_page = pos % kPage;
      uint32_t take = std::min(n - *got, kPage - in_page);
      auto it = pages.find(page);
      if (it != pages.end()) {
        std::memcpy(out + *got, it->second.after.data() + in_page, take);
      } else if (pos < disk_valid) {
        // Stops at the end of the valid disk bytes; the next round of the loop fills the rest of
        // the page with zeros.
        take = std::min(take, disk_valid - pos);
        uint32_t read = 0;
        Status s = ReadDisk(pos, take, out + *got, &read);
        if (!s.ok()) return s;
        std::memset(out + *got + read, 0, take - read);  // the disk shrank meanwhile
      } else {
        std::memset(out + *got, 0, take);
      }
      *got += take;
    }
    return Status::Ok();
  }

  // Gives the page for changing, making it on first use. Touch must have run, since both
  // size_before and Read depend on it.
  Status PageOf(uint32_t page, Page** out) {
    auto it = pages.find(page);
    if (it == pages.end()) {
      Page p;
      const uint32_t start = page * kPage;
      if (existed && start < size_before) {
        // The last page of the disk file is kept short: with 10000 bytes, page 2 starts at 8192
        // and before gets 1808 bytes. A page wholly past the old end keeps before empty.
        p.before.resize(std::min(kPage, size_before - start));
        uint32_t got = 0;
        Status s = ReadDisk(start, static_cast<uint32_t>(p.before.size()), p.before.data(), &got);
        if (!s.ok()) return s;
        p.before.resize(got);
      }
      p.after.assign(kPage, '\0');
      uint32_t got = 0;
      // Read has to run before the page enters the map, or it would find the new page and copy its
      // zeros instead of the disk's bytes. What lies past size stays 0 from the assign above.
      Status s = Read(start, kPage, p.after.data(), &got);
      if (!s.ok()) return s;
      it = pages.emplace(page, std::move(p)).first;
    }
    *out = &it->second;
    return Status::Ok();
  }

  Status Write(uint32_t at, const char* data, uint32_t n) {
    Status s = Touch();
    for (uint32_t done = 0; s.ok() && done < n;) {
      const uint32_t pos = at + done;
      const uint32_t in_page = pos % kPage;
      const uint32_t take = std::min(n - done, kPage - in_page);
      Page* page = nullptr;
      s = PageOf(pos / kPage, &page);
      if (!s.ok()) break;
      std::memcpy(page->after.data() + in_page, data + done, take);
      done += take;
    }
    // Size grows only after the pages are filled, so PageOf still sees the old end. Writing 100
    // bytes at 6000 into a 5000-byte file fills page 1 with 904 old bytes, zeros up to 6000 and
    // the data; size becomes 6100.
    if (s.ok()) size = std::max(size, at + n);
    return s;
  }

  // The file ends at `at`; bytes after it read as 0 when the file grows again.
  Status Truncate(uint32_t at) {
    Status s = Touch();
    // A cut at or past the end changes nothing; this call never makes a file longer.
    if (!s.ok() || at >= size) return s;
    size = at;
    disk_valid = std::min(disk_valid, at);
    // Pages are blanked, not erased, because Changes still needs their before bytes. For a cut at
    // 5000, page 1 starts at 4096 and keeps 904 bytes; later pages keep none.
    for (auto it = pages.lower_bound(at / kPage); it != pages.end(); ++it) {
      const uint32_t start = it->first * kPage;
      const uint32_t keep = at > start ? at - start : 0;
      std::memset(it->second.after.data() + keep, 0, kPage - keep);
    }
    return Status::Ok();
  }

 private:
  // Opened on first need, so an entry for a file the overlay made never looks for a disk copy.
  Status DiskFile() {
    if (disk_file) return Status::Ok();
    return disk->Open(dos_path, OpenMode::kReadOnly, &disk_file);
  }
};

namespace {

// A handle on an overlay entry, with the mode it was opened in. Until the entry is first
// changed, reads come from a read-only handle on the disk file; from then on every
// handle of the entry sees the overlay's bytes.
class OverlayFile : public File {
 public:
  OverlayFile(std::shared_ptr<OverlayPlatform::Entry> entry, std::unique_ptr<File> real,
              OpenMode mode, std::string name)
      : entry_(std::move(entry)), real_(std::move(real)), mode_(mode), name_(std::move(name)) {}

  Status Read(void* buf, uint32_t n, uint32_t* got) override {
    *got = 0;
    if (closed_) return Status::Error(dos::kInvalidHandle, name_);
    Status s;
    // Asked on each read, because another handle may have touched the entry since. A null real_ is
    // never reached here: it goes with an entry touched at open, and touched is not reset.
    if (!entry_->touched) {
      // The disk handle follows pos_, as Seek on this class moves only pos_.
      s = real_->Seek(pos_);
      if (s.ok()) s = real_->Read(buf, n, got);
    } else {
      s = entry_->Read(pos_, n, static_cast<char*>(buf), got);
    }
    pos_ += *got;
    return s;
  }

  Status Write(const void* buf, uint32_t n) override {
    Status s = Writable();
    if (s.ok()) s = entry_->Write(pos_, static_cast<const char*>(buf), n);
    if (s.ok()) pos_ += n;
    return s;
  }

  Status Seek(uint32_t pos) override {
    if (closed_) return Status::Error(dos::kInvalidHandle, name_);
    pos_ = pos;
    return Status::Ok();
  }
  uint32_t Tell() const override { return pos_; }

  Status Size(uint32_t* size) override {
    if (closed_) return Status::Error(dos::kInvalidHandle, name_);
    if (!entry_->touched) return real_->Size(size);
    *size = entry_->size;
    return Status::Ok();
  }

  Status Truncate() override {
    Status s = Writable();
    return s.ok() ? entry_->Truncate(pos_) : s;
  }

  // No range is locked on the host or recorded here; the call fails only on a closed handle.
  Status Lock(uint32_t, uint32_t) override { return Handle(); }
  Status Unlock(uint32_t, uint32_t) override { return Handle(); }
  Status Flush() override { return Handle(); }
  Status Close() override {
    if (!closed_ && real_) (void)real_->Close();  // a read-only handle: nothing to lose
    closed_ = true;
    return Status::Ok();
  }
  const std::string& Name() const override { return name_; }

 private:
  Status Handle() const {
    return closed_ ? Status::Error(dos::kInvalidHandle, name_) : Status::Ok();
  }
  // As the real platform: a handle opened for reading refuses to write.
  Status Writable() const {
    if (closed_) return Status::Error(dos::kInvalidHandle, name_);
    if (mode_ == OpenMode::kReadOnly) return Status::Error(dos::kAccessDenied, name_);
    return Status::Ok();
  }

  std::shared_ptr<OverlayPlatform::Entry> entry_;
  std::unique_ptr<File> real_;  // null when the entry was touched at open
  OpenMode mode_;
  std::string name_;
  uint32_t pos_ = 0;
  bool closed_ = false;
};

}  // namespace

OverlayPlatform::OverlayPlatform(Platform* target) : target_(target) {}
OverlayPlatform::~OverlayPlatform() = default;

// Upper-casing the last part lets names that differ only in case share one entry. The directory
// part stays as the target spelled it, so other lookups must build their keys the same way.
Status OverlayPlatform::KeyOf(const std::string& dos_path, std::string* key, std::string* host) {
  Status s = target_->HostPath(dos_path, host);
  if (!s.ok()) return s;
  *key = DirectoryOf(*host) + "/" + UpperDos(BaseName(*host));
  return Status::Ok();
}

std::shared_ptr<OverlayPlatform::Entry> OverlayPlatform::Lookup(const std::string& key) {
  auto it = entries_.find(key);
  return it == entries_.end() ? nullptr : it->second;
}

// Callers come here only after Lookup found nothing; storing over an existing entry would part its
// open handles from later ones.
std::shared_ptr<OverlayPlatform::Entry> OverlayPlatform::NewEntry(const std::string& key,
                                                                  const std::string& dos_path,
                                                                  const std::string& host,
                                                                  bool existed) {
  auto entry = std::make_shared<Entry>();
  entry->disk = target_;
  entry->dos_path = dos_path;
  entry->host_path = host;
  entry->existed = entry->exists = existed;
  entries_[key] = entry;
  return entry;
}

// WriteRefusal answers with an errno, 0 meaning that writing is allowed.
Status OverlayPlatform::WriteAllowed(const std::string& host, const std::string& dos_path) {
  const int refusal = WriteRefusal(host);
  return refusal == 0 ? Status::Ok() : HostError(refusal, HostOp::kOpen, dos_path);
}

// The real platform's write rule on the host file, or on its directory for a file the
// overlay would make there.
Status OverlayPlatform::CheckWritable(const std::string& p) {
  std::string key, host;
  Status s = KeyOf(p, &key, &host);
  if (!s.ok()) return s;
  std::shared_ptr<Entry> entry = Lookup(key);
  // The host has no such file to ask about, so its directory answers.
  if (entry && entry->exists && !entry->existed) return WriteAllowed(DirectoryOf(host), p);
  return WriteAllowed(host, p);
}

Status OverlayPlatform::Open(const std::string& p, OpenMode m, std::unique_ptr<File>* out) {
  std::string key, host;
  Status s = KeyOf(p, &key, &host);
  if (!s.ok()) return s;
  std::shared_ptr<Entry> entry = Lookup(key);
  if (entry && !entry->exists) return Status::Error(dos::kFileNotFound, p);
  std::unique_ptr<File> real;
  // An untouched file is opened on the target even when an entry exists, so a missing or
  // unreadable file fails with the target's own error.
  if (!entry || !entry->touched) {
    s = target_->Open(p, OpenMode::kReadOnly, &real);
    if (!s.ok()) return s;
  }
  // A file the overlay made passed the rule on its directory in Create and has no host file to
  // check.
  if (m == OpenMode::kReadWrite && (!entry || entry->existed)) {
    s = WriteAllowed(host, p);
    if (!s.ok()) return s;
  }
  // The entry is added after the checks, so a refused open leaves none behind.
  if (!entry) entry = NewEntry(key, p, host, true);
  if (entry->touched && real) (void)real->Close(), real.reset();  // read-only: nothing lost
  *out = std::make_unique<OverlayFile>(entry, std::move(real), m, p);
  return Status::Ok();
}

Status OverlayPlatform::Create(const std::string& p, std::unique_ptr<File>* out) {
  std::string key, host;
  Status s = KeyOf(p, &key, &host);
  if (!s.ok()) return s;
  if (!IsDirectory(DirectoryOf(host))) return Status::Error(dos::kPathNotFound, p);
  std::shared_ptr<Entry> entry = Lookup(key);
  // An entry's existed flag outlives a delete, so recreating a deleted disk file is still judged
  // by the rule for that file and later reported as a change to it.
  const bool on_disk = entry ? entry->existed : IsRegularFile(host);
  s = WriteAllowed(on_disk ? host : DirectoryOf(host), p);
  if (!s.ok()) return s;
  if (!entry) entry = NewEntry(key, p, host, on_disk);
  // Touches the entry even when it is already empty, which records the old size for Changes. The
  // file counts as existing only once this has worked.
  s = entry->Truncate(0);
  if (!s.ok()) return s;
  entry->exists = true;
  *out = std::make_unique<OverlayFile>(entry, nullptr, OpenMode::kReadWrite, p);
  return Status::Ok();
}

Status OverlayPlatform::CreateTemp(const std::string& d, std::string* p,
                                   std::unique_ptr<File>* out) {
  std::string dir = d;
  if (dir.empty()) {
    Status s = target_->CurrentDirectory(&dir);
    if (!s.ok()) return s;
  }
  // A bare "C:" gets no backslash, since "C:\" would mean the root instead of the drive's current
  // directory.
  if (dir.back() != '\\' && dir.back() != '/' && dir.back() != ':') dir += '\\';
  for (;;) {
    char name[16];
    // The counter's low 20 bits give five hex digits, so the first name is ORV00001.TMP, an 8.3
    // name.
    std::snprintf(name, sizeof name, "ORV%05X.TMP", ++temp_counter_ & 0xFFFFF);
    std::string key, host;
    Status s = KeyOf(dir + name, &key, &host);
    if (!s.ok()) return s;
    // Any entry rules the name out, even that of a deleted file, so a temporary name is not handed
    // out twice while its entry lasts.
    if (IsRegularFile(host) || Lookup(key)) continue;
    s = Create(dir + name, out);
    if (s.ok()) s = target_->FullPath(dir + name, p);
    return s;
  }
}

Status OverlayPlatform::Delete(const std::string& p) {
  std::string key, host;
  Status s = KeyOf(p, &key, &host);
  if (!s.ok()) return s;
  std::shared_ptr<Entry> entry = Lookup(key);
  if (entry && !entry->exists) return Status::Error(dos::kFileNotFound, p);
  if (!entry && !IsRegularFile(host)) return Status::Error(dos::kFileNotFound, p);
  const bool on_disk = !entry || entry->existed;
  if (on_disk) {
    // As the real platform: a read-only file stays, and the directory must let go of it.
    struct stat st {};
    if (stat(host.c_str(), &st) == 0 && ReadOnlyFile(st)) {
      return Status::Error(dos::kAccessDenied, p);
    }
    s = WriteAllowed(DirectoryOf(host), p);
    if (!s.ok()) return s;
  }
  if (!entry) entry = NewEntry(key, p, host, true);
  // Emptying the entry first records the old size through Touch. Handles still open on it then
  // find an empty file, and the entry stays in the map so the disk copy remains hidden.
  s = entry->Truncate(0);
  if (!s.ok()) return s;
  entry->exists = false;
  return Status::Ok();
}

// Renames by copying: the whole content is read into memory, written to a new entry and the old
// name deleted. The delete comes last, so a failed copy leaves the source. Changes sees two
// separate files, not a move.
Status OverlayPlatform::Rename(const std::string& f, const std::string& t) {
  std::unique_ptr<File> from;
  Status s = Open(f, OpenMode::kReadOnly, &from);
  uint32_t size = 0;
  if (s.ok()) s = from->Size(&size);
  std::string bytes(size, '\0');
  uint32_t got = 0;
  if (s.ok()) s = from->Read(bytes.data(), size, &got);
  if (s.ok()) s = from->Close();
  if (!s.ok()) return s;
  std::unique_ptr<File> to;
  s = Create(t, &to);
  if (s.ok()) s = to->Write(bytes.data(), got);
  if (s.ok()) s = to->Close();
  if (!s.ok()) return s;
  return Delete(f);
}

Status OverlayPlatform::MakeDirectory(const std::string& p) {
  return Status::Error(dos::kAccessDenied, p, "make directory");
}

Status OverlayPlatform::RemoveDirectory(const std::string& p) {
  return Status::Error(dos::kAccessDenied, p, "remove directory");
}

// Only resolves the path, so a bad one is still reported; no permission is changed or remembered.
Status OverlayPlatform::SetPermissions(const std::string& p, uint16_t) {
  std::string key, host;
  return KeyOf(p, &key, &host);
}

// Runs the target's search, then corrects it from the entries: deleted files drop out, touched
// ones show their overlay size, and matching entries not yet listed are added.
Status OverlayPlatform::Find(const std::string& m, uint8_t a, std::vector<DirEntry>* out) {
  Status s = target_->Find(m, a, out);
  // Finding nothing on disk is no failure yet, because the overlay may hold a match.
  if (!s.ok() && !s.Is(dos::kNoMoreFiles)) return s;
  const size_t start = m.size() >= 2 && m[1] == ':' ? 2 : 0;
  const size_t sep = m.find_last_of("\\/");
  // Splits after the last separator or the drive colon: "C:\DATA\*.DAT" gives "C:\DATA\" and
  // "*.DAT", while "C:*.TXT" gives "C:" and "*.TXT". The bare drive is then resolved as "C:.", its
  // current directory.
  const size_t name_at = sep == std::string::npos || sep < start ? start : sep + 1;
  const std::string pattern = m.substr(name_at);
  std::string dir_host;
  std::string dir = m.substr(0, name_at);
  if (!target_->HostPath(dir.empty() || dir.back() == ':' ? dir + "." : dir, &dir_host).ok()) {
    return s;
  }
  while (dir_host.size() > 1 && dir_host.back() == '/') dir_host.pop_back();
  const LocalTime t = Now();
  const uint32_t now = PackDosFields(t.year, t.month, t.day, t.hour, t.minute, t.second);
  std::vector<DirEntry> found;
  for (DirEntry& e : *out) {
    std::shared_ptr<Entry> entry = Lookup(dir_host + "/" + UpperDos(e.name));
    if (entry && !entry->exists) continue;
    if (entry && entry->touched) {
      e.size = entry->size;
      e.packed_time = now;
    }
    found.push_back(e);
  }
  // Keys carry the host directory, so comparing it with dir_host keeps the search to one
  // directory, without subdirectories.
  for (const auto& [key, entry] : entries_) {
    if (!entry->exists || DirectoryOf(key) != dir_host) continue;
    const std::string name = UpperDos(BaseName(key));
    if (!WildcardMatch(pattern, name)) continue;
    bool listed = std::any_of(found.begin(), found.end(),
                              [&](const DirEntry& e) { return UpperDos(e.name) == name; });
    if (listed) continue;
    DirEntry e;
    e.name = name;
    e.attributes = attr::kArchive;
    e.size = entry->size;
    e.packed_time = now;
    found.push_back(e);
  }
  *out = std::move(found);
  if (out->empty()) return Status::Error(dos::kNoMoreFiles, m);
  return Status::Ok();
}

// Nothing is started: the launch is recorded, shown to the observer if one is set, and reported as
// successful with 0.
uint16_t OverlayPlatform::Execute(const std::string& p, const std::vector<std::string>& a) {
  launches_.push_back({p, a});
  if (observer_) observer_(launches_.back());
  return 0;
}

Status OverlayPlatform::ReadNow(const std::string& host_path, uint32_t at, uint32_t n,
                                std::string* out) {
  out->clear();
  std::shared_ptr<Entry> entry =
      Lookup(DirectoryOf(host_path) + "/" + UpperDos(BaseName(host_path)));
  if (!entry || !entry->exists) return Status::Error(dos::kFileNotFound, host_path);
  out->resize(n);
  uint32_t got = 0;
  // An untouched entry must be read from disk directly, because its size is still 0 and
  // Entry::Read would return no bytes.
  Status s = entry->touched ? entry->Read(at, n, out->data(), &got)
                            : entry->ReadDisk(at, n, out->data(), &got);
  out->resize(got);
  return s;
}

std::vector<OverlayPlatform::Change> OverlayPlatform::Changes() {
  std::vector<Change> changes;
  for (const auto& [key, entry] : entries_) {
    // Leaves out files that were only read, and files the run both made and deleted, which leave
    // no trace on disk.
    if (!entry->touched || (!entry->existed && !entry->exists)) continue;
    Change c;
    c.host_path = entry->host_path;
    c.existed = entry->existed;
    c.exists = entry->exists;
    c.size_before = entry->existed ? entry->size_before : 0;
    c.size_after = entry->exists ? entry->size : 0;
    // A truncation below the old size may have replaced bytes no page holds.
    bool changed = c.existed != c.exists || c.size_before != c.size_after ||
                   entry->disk_valid < std::min(c.size_before, c.size_after);
    for (const auto& [number, page] : entry->pages) {
      const uint32_t start = number * kPage;
      // Pages come in ascending order, so the first one past the end finishes the list. A deleted
      // file reports no ranges, only its sizes.
      if (!c.exists || start >= c.size_after) break;
      std::string after = page.after.substr(0, std::min(kPage, c.size_after - start));
      // A page rewritten with the same bytes is no change. Both sides are cut to their file's end,
      // so a page that grew or shrank differs even where the shared bytes match.
      if (after == page.before) continue;
      c.ranges.push_back({start, page.before, std::move(after)});
      changed = true;
    }
    if (changed) changes.push_back(std::move(c));
  }
  return changes;
}

}  // namespace orv
