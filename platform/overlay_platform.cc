/*
 * Keeps a program's file changes in memory on top of a real platform: reads come from the disk
 * until a file is first changed, and from then on from a shared entry. KeyOf turns a DOS path into
 * the key of entries_, which Open, Create and Delete fill and which Find and Changes read. An
 * entry stays in the map once added, even after a delete, because it then hides the disk file.
 * Handles share the entry, so a change made through one shows in the others. Execute starts
 * nothing; it records the launch and tells the observer.
 */
#include "platform/overlay_platform.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/wildcard.h"

namespace orv {

// Shared by the map and the open handles. `existed` is set when the entry is made and kept, so
// Changes can compare with the start; `materialized` only ever goes from false to true.
struct OverlayPlatform::Entry {
  std::string dos_path;       // the name it was first reached by, to read the disk copy
  std::string host_path;      // where it lives on the host
  bool existed = false;       // a file on disk when first touched
  bool exists = false;        // a file in the overlay now
  bool materialized = false;  // `data` holds the content; otherwise the disk does
  std::string data;
};

namespace {

// Changes ASCII letters only, so keys do not depend on the locale.
std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

std::string DirectoryOf(const std::string& host) {
  size_t slash = host.rfind('/');
  return slash == std::string::npos ? std::string(".") : host.substr(0, slash);
}

std::string BaseName(const std::string& host) { return host.substr(host.rfind('/') + 1); }

// stat follows links, so a link to a regular file counts, and a path that cannot be inspected does
// not.
bool IsRegularFile(const std::string& host) {
  struct stat st {};
  return stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsDirectory(const std::string& host) {
  struct stat st {};
  return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A file that cannot be opened gives empty text, not an error.
std::string DiskBytes(const std::string& host) {
  std::ifstream in(host, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

uint32_t PackedTime(const LocalTime& t) {
  uint32_t date = static_cast<uint32_t>(((t.year - 1980) << 9) | (t.month << 5) | t.day);
  // DOS keeps seconds in units of two: 13:30:20 packs as 13, 30 and 10, which is 0x6BCA.
  uint32_t time = static_cast<uint32_t>((t.hour << 11) | (t.minute << 5) | (t.second / 2));
  return (date << 16) | time;
}

// A handle on an overlay entry. Until the entry is first changed, reads come from a
// read-only handle on the disk file; from then on every handle of the entry sees the
// overlay bytes.
class OverlayFile : public File {
 public:
  OverlayFile(Platform* disk, std::shared_ptr<OverlayPlatform::Entry> entry,
              std::unique_ptr<File> real, std::string name)
      : disk_(disk), entry_(std::move(entry)), real_(std::move(real)), name_(std::move(name)) {}

  Status Read(void* buf, uint32_t n, uint32_t* got) override {
    *got = 0;
    if (closed_) return Status::Error(dos::kInvalidHandle, name_);
    if (!entry_->materialized) {
      // The position lives in this handle, not in the disk handle, so reading goes on at the same
      // offset when another handle materializes the entry in between.
      Status s = real_->Seek(pos_);
      if (s.ok()) s = real_->Read(buf, n, got);
      pos_ += *got;
      return s;
    }
    const std::string& data = entry_->data;
    // At or past the end the read succeeds with 0 bytes; with 10 bytes of data and position 8, a
    // request for 5 gets 2.
    if (pos_ < data.size()) {
      *got = static_cast<uint32_t>(std::min<size_t>(n, data.size() - pos_));
      std::memcpy(buf, data.data() + pos_, *got);
    }
    pos_ += *got;
    return Status::Ok();
  }

  Status Write(const void* buf, uint32_t n) override {
    if (closed_) return Status::Error(dos::kInvalidHandle, name_);
    // The old content must be in memory before the first change, or the bytes around the written
    // range would be lost.
    Status s = Materialize();
    if (!s.ok()) return s;
    std::string& data = entry_->data;
    // A write past the end fills the gap with zeros: 3 bytes of data, position 5 and 2 bytes
    // written give 7 bytes, with 3 and 4 zero.
    if (data.size() < pos_ + static_cast<size_t>(n)) data.resize(pos_ + static_cast<size_t>(n));
    std::memcpy(data.data() + pos_, buf, n);
    pos_ += n;
    return Status::Ok();
  }

  Status Seek(uint32_t pos) override {
    if (closed_) return Status::Error(dos::kInvalidHandle, name_);
    // Any position is accepted, even past the end; the data grows only on Write or Truncate.
    pos_ = pos;
    return Status::Ok();
  }
  uint32_t Tell() const override { return pos_; }

  Status Size(uint32_t* size) override {
    if (closed_) return Status::Error(dos::kInvalidHandle, name_);
    if (!entry_->materialized) return real_->Size(size);
    *size = static_cast<uint32_t>(entry_->data.size());
    return Status::Ok();
  }

  Status Truncate() override {
    if (closed_) return Status::Error(dos::kInvalidHandle, name_);
    Status s = Materialize();
    // Cuts the data at the current position, or extends it with zeros when the position lies past
    // the end.
    if (s.ok()) entry_->data.resize(pos_);
    return s;
  }

  // Locks are not passed to the disk; they succeed on any open handle.
  Status Lock(uint32_t, uint32_t) override { return Handle(); }
  Status Unlock(uint32_t, uint32_t) override { return Handle(); }
  Status Flush() override { return Handle(); }
  // Closing twice is harmless and succeeds. The entry keeps its data, so a later Open sees what
  // was written.
  Status Close() override {
    if (!closed_ && real_) (void)real_->Close();
    closed_ = true;
    return Status::Ok();
  }
  const std::string& Name() const override { return name_; }

 private:
  Status Handle() const {
    return closed_ ? Status::Error(dos::kInvalidHandle, name_) : Status::Ok();
  }

  // Copies the disk file into the entry, once for all its handles. The data is set only after the
  // whole file has been read, so after a failed read the entry still uses the disk.
  Status Materialize() {
    if (entry_->materialized) return Status::Ok();
    std::string bytes;
    if (entry_->existed) {
      // Uses a fresh handle, since this one may have been opened by Create without a disk handle
      // and has its own position.
      std::unique_ptr<File> f;
      Status s = disk_->Open(entry_->dos_path, OpenMode::kReadOnly, &f);
      if (!s.ok()) return s;
      char block[65536];
      uint32_t got = 0;
      do {
        s = f->Read(block, sizeof block, &got);
        if (!s.ok()) return s;
        bytes.append(block, got);
      } while (got > 0);
    }
    entry_->data = std::move(bytes);
    entry_->materialized = true;
    return Status::Ok();
  }

  Platform* disk_;
  std::shared_ptr<OverlayPlatform::Entry> entry_;
  std::unique_ptr<File> real_;  // null once the entry is materialized at open
  std::string name_;
  uint32_t pos_ = 0;
  bool closed_ = false;
};

}  // namespace

OverlayPlatform::OverlayPlatform(Platform* target) : PlatformWrapper(target) {}
OverlayPlatform::~OverlayPlatform() = default;

Status OverlayPlatform::KeyOf(const std::string& dos_path, std::string* key, std::string* host) {
  Status s = target()->HostPath(dos_path, host);
  if (!s.ok()) return s;
  *key = DirectoryOf(*host) + "/" + Upper(BaseName(*host));
  return Status::Ok();
}

std::shared_ptr<OverlayPlatform::Entry> OverlayPlatform::Lookup(const std::string& key) {
  auto it = entries_.find(key);
  return it == entries_.end() ? nullptr : it->second;
}

Status OverlayPlatform::Open(const std::string& p, OpenMode m, std::unique_ptr<File>* out) {
  std::string key, host;
  Status s = KeyOf(p, &key, &host);
  if (!s.ok()) return s;
  std::shared_ptr<Entry> entry = Lookup(key);
  // The entry decides before the disk is asked; otherwise a deleted file could be opened again
  // from the disk.
  if (entry && !entry->exists) return Status::Error(dos::kFileNotFound, p);
  std::unique_ptr<File> real;
  // Materialized content needs no disk handle, and a file created in the overlay may have no disk
  // file at all.
  if (!entry || !entry->materialized) {
    s = target()->Open(p, OpenMode::kReadOnly, &real);
    if (!s.ok()) return s;
    // The disk file is opened read-only even for writing, so the missing write permission has to
    // be found here.
    if (m == OpenMode::kReadWrite && access(host.c_str(), W_OK) != 0) {
      return Status::Error(dos::kAccessDenied, p);
    }
  }
  if (!entry) {
    entry = std::make_shared<Entry>();
    entry->dos_path = p;
    entry->host_path = host;
    // Only opening a file leaves `materialized` false, so Changes passes over files that were
    // merely read.
    entry->existed = entry->exists = true;
    entries_[key] = entry;
  }
  if (entry->materialized && real) (void)real->Close(), real.reset();
  *out = std::make_unique<OverlayFile>(target(), entry, std::move(real), p);
  return Status::Ok();
}

Status OverlayPlatform::Create(const std::string& p, std::unique_ptr<File>* out) {
  std::string key, host;
  Status s = KeyOf(p, &key, &host);
  if (!s.ok()) return s;
  // The overlay holds files, not directories, so the parent directory must be on the host.
  if (!IsDirectory(DirectoryOf(host))) return Status::Error(dos::kPathNotFound, p);
  std::shared_ptr<Entry> entry = Lookup(key);
  if (!entry) {
    entry = std::make_shared<Entry>();
    entry->dos_path = p;
    entry->host_path = host;
    entry->existed = IsRegularFile(host);
    entries_[key] = entry;
  }
  // Replacing a file needs write permission on the file, adding one needs it on the directory, as
  // on the disk.
  const bool writable = entry->existed ? access(host.c_str(), W_OK) == 0
                                       : access(DirectoryOf(host).c_str(), W_OK) == 0;
  if (!writable) return Status::Error(dos::kAccessDenied, p);
  entry->exists = entry->materialized = true;
  // Handles already open on this entry see the file emptied as well.
  entry->data.clear();
  *out = std::make_unique<OverlayFile>(target(), entry, nullptr, p);
  return Status::Ok();
}

Status OverlayPlatform::CreateTemp(const std::string& d, std::string* p,
                                   std::unique_ptr<File>* out) {
  std::string dir = d;
  if (dir.empty()) {
    Status s = target()->CurrentDirectory(&dir);
    if (!s.ok()) return s;
  }
  // A bare "C:" gets no backslash, because "C:\" would mean the root instead of the current
  // directory of that drive.
  if (dir.back() != '\\' && dir.back() != '/' && dir.back() != ':') dir += '\\';
  for (;;) {
    char name[16];
    // The mask keeps the number to five hex digits, so the name has eight characters before the
    // dot, as DOS allows.
    std::snprintf(name, sizeof name, "ORV%05X.TMP", ++temp_counter_ & 0xFFFFF);
    std::string key, host;
    Status s = KeyOf(dir + name, &key, &host);
    if (!s.ok()) return s;
    // A name with an entry is skipped even if its file was deleted, so a temporary name is not
    // used twice.
    if (IsRegularFile(host) || Lookup(key)) continue;
    s = Create(dir + name, out);
    if (s.ok()) s = target()->FullPath(dir + name, p);
    return s;
  }
}

Status OverlayPlatform::Delete(const std::string& p) {
  std::string key, host;
  Status s = KeyOf(p, &key, &host);
  if (!s.ok()) return s;
  std::shared_ptr<Entry> entry = Lookup(key);
  if (!entry) {
    if (!IsRegularFile(host)) return Status::Error(dos::kFileNotFound, p);
    // A file not touched before gets an entry just to record the delete; the disk file stays in
    // place.
    entry = std::make_shared<Entry>();
    entry->dos_path = p;
    entry->host_path = host;
    entry->existed = true;
    entries_[key] = entry;
  } else if (!entry->exists) {
    return Status::Error(dos::kFileNotFound, p);
  }
  if (access(DirectoryOf(host).c_str(), W_OK) != 0) return Status::Error(dos::kAccessDenied, p);
  entry->exists = false;
  // Marks the entry as changed, so that Changes reports the delete and open handles stop reading
  // the disk.
  entry->materialized = true;
  entry->data.clear();
  return Status::Ok();
}

Status OverlayPlatform::Find(const std::string& m, uint8_t a, std::vector<DirEntry>* out) {
  Status s = target()->Find(m, a, out);
  // No match on the disk is not final, as files that exist only in the overlay may still match.
  if (!s.ok() && !s.Is(dos::kNoMoreFiles)) return s;
  const size_t start = m.size() >= 2 && m[1] == ':' ? 2 : 0;
  const size_t sep = m.find_last_of("\\/");
  // Splits the mask into directory and name: "C:\BBS\*.*" splits at 7, and "C:*.TXT" at 2, right
  // after the drive.
  const size_t name_at = sep == std::string::npos || sep < start ? start : sep + 1;
  const std::string pattern = m.substr(name_at);
  std::string dir_host;
  std::string dir = m.substr(0, name_at);
  // An empty directory or a bare drive gets a "." so that it names the current directory.
  if (!target()->HostPath(dir.empty() || dir.back() == ':' ? dir + "." : dir, &dir_host).ok()) {
    return s;
  }
  while (dir_host.size() > 1 && dir_host.back() == '/') dir_host.pop_back();
  const uint32_t now = PackedTime(Now());
  std::vector<DirEntry> found;
  for (DirEntry& e : *out) {
    std::shared_ptr<Entry> entry = Lookup(dir_host + "/" + Upper(e.name));
    // Files deleted in the overlay are dropped from the disk's list.
    if (entry && !entry->exists) continue;
    if (entry && entry->materialized) {
      // Changed files report their size in memory and the present time, since the disk still holds
      // the old values.
      e.size = static_cast<uint32_t>(entry->data.size());
      e.packed_time = now;
    }
    found.push_back(e);
  }
  // Adds overlay files the disk search did not list. Keys hold upper-case names, so the listed
  // names are upper-cased for comparison.
  for (const auto& [key, entry] : entries_) {
    if (!entry->exists || DirectoryOf(key) != dir_host) continue;
    const std::string name = Upper(BaseName(key));
    if (!WildcardMatch(pattern, name)) continue;
    bool listed = std::any_of(found.begin(), found.end(),
                              [&](const DirEntry& e) { return Upper(e.name) == name; });
    if (listed) continue;
    DirEntry e;
    e.name = name;
    e.attributes = attr::kArchive;
    e.size = static_cast<uint32_t>(entry->data.size());
    e.packed_time = now;
    found.push_back(e);
  }
  *out = std::move(found);
  if (out->empty()) return Status::Error(dos::kNoMoreFiles, m);
  return Status::Ok();
}

uint16_t OverlayPlatform::Execute(const std::string& p, const std::vector<std::string>& a) {
  launches_.push_back({p, a});
  // The launch is stored first, and the observer gets the stored record.
  if (observer_) observer_(launches_.back());
  return 0;
}

std::vector<OverlayPlatform::Change> OverlayPlatform::Changes() {
  std::vector<Change> changes;
  for (const auto& [key, entry] : entries_) {
    // Entries that were only opened for reading have no content of their own to compare.
    if (!entry->materialized) continue;
    Change c;
    c.host_path = entry->host_path;
    c.existed = entry->existed;
    c.exists = entry->exists;
    // The old content is read from the disk now, which works because the overlay never writes
    // there.
    c.before = entry->existed ? DiskBytes(entry->host_path) : std::string();
    c.after = entry->exists ? entry->data : std::string();
    // Leaves out files rewritten with the same bytes, and files both created and deleted in the
    // overlay.
    if (c.existed == c.exists && c.before == c.after) continue;
    changes.push_back(std::move(c));
  }
  return changes;
}

}  // namespace orv
