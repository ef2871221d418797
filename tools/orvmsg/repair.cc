#include "tools/orvmsg/repair.h"

#include <cstdio>
#include <vector>

#include "common/text_routines.h"
#include "msgbase/file_layer.h"
#include "tools/orvmsg/area_check.h"
#include "tools/orvmsg/diagnosis.h"
#include "tools/orvmsg/message_text.h"

namespace orv::orvmsg {
namespace {

// kRepaired also covers an area that needed no change. kRefused means the contents rule out a
// repair; kFailed means the identifier, a file or the lock gave trouble.
constexpr int kRepaired = 0, kRefused = 1, kFailed = 2;

// A file of the area and what it is to hold after the repair.
struct Change {
  std::string path;  // DOS path
  std::string bytes;
  bool exists = true;  // else it is made
};

// A free name for the copy of `path` beside it: the extension's last letter and two
// digits (MSGIDX.BBS -> MSGIDX.S01, AREA.JDX -> AREA.X01).
std::string CopyName(Platform& platform, const std::string& path) {
  const size_t dot = path.rfind('.');
  const std::string stem = path.substr(0, dot);
  const char letter = dot + 1 < path.size() ? path.back() : 'R';
  for (int n = 1; n <= 99; ++n) {
    const std::string name = stem + "." + letter + (n < 10 ? "0" : "") + NumberText(n);
    if (!FileExists(platform, name)) return name;
  }
  return {};
}

// Written in place (a file that readers may have open is never emptied first), or
// created.
Status WriteWhole(Platform& platform, const std::string& path, const std::string& bytes) {
  std::unique_ptr<File> file;
  Status st = FileExists(platform, path) ? platform.Open(path, OpenMode::kReadWrite, &file)
                                         : platform.Create(path, &file);
  if (st.ok() && !bytes.empty())
    st = file->Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
  // Truncating after the write drops the old tail when the new contents are shorter. With empty
  // contents nothing was written, so the cut falls at the start of the file.
  if (st.ok()) st = file->Truncate();
  if (st.ok()) st = file->Flush();
  // The file is closed even after a failure, and the earlier error takes precedence over the one
  // from closing.
  const Status closed = file ? file->Close() : Status::Ok();
  return st.ok() ? closed : st;
}

// Copies each file that changes, then writes the changes; says what it did.
int Apply(Platform& platform, const std::vector<Change>& changes) {
  for (const Change& c : changes) {
    if (!c.exists) continue;
    std::string old;
    Status st = ReadWholeFile(platform, c.path, &old);
    const std::string copy = st.ok() ? CopyName(platform, c.path) : std::string();
    if (st.ok() && copy.empty()) st = Status::Error(dos::kAccessDenied, c.path, "copy");
    if (st.ok()) st = WriteWhole(platform, copy, old);
    if (!st.ok()) {
      fprintf(stderr, "orvmsg: %s: cannot keep a copy (%s); nothing changed\n",
              FieldText(c.path).c_str(), InWords(st, c.path).c_str());
      return kFailed;
    }
    printf("%s: copy kept as %s\n", FieldText(c.path).c_str(), FieldText(copy).c_str());
  }
  for (const Change& c : changes) {
    if (Status st = WriteWhole(platform, c.path, c.bytes); !st.ok()) {
      fprintf(stderr, "orvmsg: %s\n", InWords(st, c.path).c_str());
      return kFailed;
    }
    printf("%s: %s, %zu bytes\n", FieldText(c.path).c_str(), c.exists ? "rewritten" : "made",
           c.bytes.size());
  }
  if (changes.empty()) printf("nothing to repair\n");
  return kRepaired;
}

// The base's lock held for the whole repair, so that no writer stores meanwhile.
class BaseLock {
 public:
  BaseLock(Platform& platform, const std::string& path, uint32_t offset, uint32_t length)
      : file_(platform), offset_(offset), length_(length) {
    file_.AssignFile(path);
    file_.SetOpenMode(OpenMode::kReadWrite);
    status_ = file_.OpenShared(1);
    if (status_.ok()) status_ = file_.LockRegion(offset, length);
  }
  ~BaseLock() {
    if (status_.ok()) (void)file_.UnlockRegion(offset_, length_);
    (void)file_.Close();
  }
  const Status& status() const { return status_; }

 private:
  DosFile file_;
  uint32_t offset_, length_;
  Status status_;
};

}  // namespace

int Repair(Platform& platform, const std::string& area_id) {
  const AreaPlace place = PlaceOf(area_id);
  if (!FileExists(platform, place.lock_file)) {
    // Without it there is no lock to hold: a missing MSGINFO.BBS is named by check.
    const Diagnosis d = Diagnose(platform, area_id);
    if (d.verdict == Diagnosis::kUnreadable) {
      fprintf(stderr, "orvmsg: %s: %s\n", FieldText(area_id).c_str(), FieldText(d.refused).c_str());
      return kFailed;
    }
    printf("%s\nrefused: nothing changed\n", FieldText(d.refused).c_str());
    return kRefused;
  }
  BaseLock lock(platform, place.lock_file, place.lock_offset, place.lock_length);
  if (!lock.status().ok()) {
    fprintf(stderr, "orvmsg: %s: base lock not had (%s); nothing changed\n",
            FieldText(area_id).c_str(), InWords(lock.status(), place.lock_file).c_str());
    return kFailed;
  }
  const Diagnosis d = Diagnose(platform, area_id);
  switch (d.verdict) {
    case Diagnosis::kUnreadable:
      fprintf(stderr, "orvmsg: %s: %s\n", FieldText(area_id).c_str(), FieldText(d.refused).c_str());
      return kFailed;
    case Diagnosis::kRefused:
      for (const Finding& f : d.findings) {
        if (f.kind == Finding::kDamage) printf("%s\n", FieldText(f.what).c_str());
      }
      printf("cannot be mended: %s\nrefused: nothing changed\n", FieldText(d.refused).c_str());
      return kRefused;
    default:
      break;
  }
  for (const Finding& f : d.findings) {
    if (f.kind == Finding::kIncomplete) printf("taken back: %s\n", FieldText(f.what).c_str());
    if (f.kind == Finding::kDamage) printf("mended: %s\n", FieldText(f.what).c_str());
  }
  std::vector<Change> changes;
  for (const auto& [name, bytes] : d.after) {
    auto old = d.before.find(name);
    if (old == d.before.end() || old->second != bytes) {
      changes.push_back({d.prefix + name, bytes, old != d.before.end()});
    }
  }
  return Apply(platform, changes);
}

}  // namespace orv::orvmsg
