/*
 * Copies the files of one directory into another so that each message base among them is caught at
 * a single moment. CopyForBackup sorts the listed files into a Hudson group, one group per JAM
 * area, and the rest, which take no lock. CopyHeld locks a group, copies its files and lets go
 * before the next group starts; the rest are copied last. Errors travel back as text, and the
 * first one stops the groups after it, leaving a partial copy that RemoveCopy can delete.
 */
#include "maint/base_copy.h"

#include <map>
#include <memory>

#include "common/text_routines.h"
#include "msgbase/file_layer.h"
#include "msgbase/hudson_records.h"
#include "msgbase/jam_layout.h"

namespace orv {
namespace {

constexpr uint32_t kPiece = 64 * 1024;
// Read-only, hidden and system files must be found too, because a directory with a file left in it
// cannot be removed.
constexpr uint8_t kAnyFile = attr::kReadOnly | attr::kHidden | attr::kSystem | attr::kArchive;

bool EndsWith(const std::string& text, const std::string& tail) {
  // The size test comes first because the subtraction is unsigned and would wrap for a name
  // shorter than the tail.
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool IsHudsonFile(const std::string& name) {
  for (const char* n : {"MSGINFO.BBS", "MSGHDR.BBS", "MSGIDX.BBS", "MSGTOIDX.BBS", "MSGTXT.BBS",
                        "ECHOMAIL.BBS", "NETMAIL.BBS", "LASTREAD.BBS", "USERS.BBS"}) {
    if (name == n) return true;
  }
  return false;
}

// The JAM area a file belongs to (its name without the extension), or "".
std::string JamStem(const std::string& name) {
  for (const char* ext : {".JHR", ".JDT", ".JDX", ".JLR"}) {
    // GENERAL.JDT gives GENERAL, so an area's files share one key; a bare extension gives an empty
    // stem and counts as no area.
    if (EndsWith(name, ext)) return name.substr(0, name.size() - 4);
  }
  return {};
}

// The files under one lock: the file and byte range locked, the names copied.
struct Hold {
  std::string lock_file;
  uint32_t offset = 0, length = 0;
  std::vector<std::string> names;
};

// A lock as the base's writers take it, with their patience; a base file this user may
// only read is locked for reading, which keeps writers out as well.
Status TakeLock(DosFile& file, const Hold& hold) {
  file.AssignFile(hold.lock_file);
  file.SetOpenMode(OpenMode::kReadWrite);
  Status s = file.OpenShared(1);
  if (s.Is(dos::kAccessDenied)) {
    file.SetOpenMode(OpenMode::kReadOnly);
    s = file.OpenShared(1);
  }
  if (s.ok()) s = file.LockRegion(hold.offset, hold.length);
  return s;
}

// A file gone since the directory was listed (an unlock request a tosser has taken back,
// say) is not part of the moment copied.
std::string CopyFiles(Platform& platform, const std::string& from_dir,
                      const std::vector<std::string>& names, const std::string& to_dir) {
  for (const std::string& name : names) {
    Status s = CopyWholeFile(platform, from_dir + "\\" + name, to_dir + "\\" + name);
    if (s.Is(dos::kFileNotFound)) continue;
    if (!s.ok()) return name + " could not be copied (error " + std::to_string(s.code()) + ")";
  }
  return {};
}

std::string CopyHeld(Platform& platform, const std::string& source_dir, const Hold& hold,
                     const std::string& copy_dir) {
  DosFile file(platform);
  Status s = TakeLock(file, hold);
  if (!s.ok()) {
    return "the lock of " + hold.lock_file +
           (s.Is(dos::kLockViolation)
                ? std::string(" is held by another program")
                : " cannot be taken (error " + std::to_string(s.code()) + ")");
  }
  // The result is fixed while the lock is still held, so a failure to unlock or close is not
  // reported.
  const std::string why = CopyFiles(platform, source_dir, hold.names, copy_dir);
  (void)file.UnlockRegion(hold.offset, hold.length);
  (void)file.Close();
  return why;
}

}  // namespace

bool HoldsMessageBase(const std::vector<DirEntry>& files) {
  for (const DirEntry& e : files) {
    if (e.name == "MSGINFO.BBS" || EndsWith(e.name, ".JHR")) return true;
  }
  return false;
}

std::string CopyForBackup(Platform& platform, const std::string& source_dir,
                          const std::vector<DirEntry>& files, const std::string& copy_dir) {
  Status made = platform.MakeDirectory(copy_dir);
  if (!made.ok()) {
    return copy_dir + " could not be made (error " + std::to_string(made.code()) + ")";
  }
  bool hudson = false;
  // Decided before the sorting loop, because LASTREAD.BBS may be listed ahead of MSGINFO.BBS and
  // must still join the Hudson group; without MSGINFO.BBS such names are copied with the unlocked
  // files.
  for (const DirEntry& e : files) hudson = hudson || e.name == "MSGINFO.BBS";
  Hold hudson_hold{source_dir + "\\MSGINFO.BBS", hudson::kLockOffset, hudson::kLockLength, {}};
  std::map<std::string, Hold> jam_holds;
  std::vector<std::string> free_names;
  for (const DirEntry& e : files) {
    if (e.attributes & attr::kDirectory) continue;
    const std::string stem = JamStem(e.name);
    if (hudson && IsHudsonFile(e.name)) {
      hudson_hold.names.push_back(e.name);
    } else if (!stem.empty()) {
      Hold& h = jam_holds[stem];
      h.lock_file = source_dir + "\\" + stem + ".JHR";
      h.offset = jam_base::kLockOffset;
      h.length = jam_base::kLockLength;
      h.names.push_back(e.name);
    } else {
      free_names.push_back(e.name);
    }
  }
  std::string why;
  if (!hudson_hold.names.empty()) why = CopyHeld(platform, source_dir, hudson_hold, copy_dir);
  for (const auto& [stem, hold] : jam_holds) {
    if (why.empty()) why = CopyHeld(platform, source_dir, hold, copy_dir);
  }
  if (why.empty()) why = CopyFiles(platform, source_dir, free_names, copy_dir);
  return why;
}

void RemoveCopy(Platform& platform, const std::string& copy_dir) {
  std::vector<DirEntry> left;
  if (platform.Find(copy_dir + "\\*.*", kAnyFile, &left).ok()) {
    for (const DirEntry& e : left) {
      (void)platform.SetPermissions(copy_dir + "\\" + e.name, 0600);  // a copy of a read-only file
      (void)platform.Delete(copy_dir + "\\" + e.name);
    }
  }
  (void)platform.RemoveDirectory(copy_dir);
}

Status CopyWholeFile(Platform& platform, const std::string& from, const std::string& to) {
  std::unique_ptr<File> in, out;
  Status s = platform.Open(from, OpenMode::kReadOnly, &in);
  if (s.ok()) s = platform.Create(to, &out);
  std::string piece(kPiece, '\0');
  // A piece shorter than 65536 bytes marks the end. A file of 150000 bytes is read as 65536, 65536
  // and 18928; one of exactly 65536 needs a second read, which gets 0 and writes nothing.
  for (uint32_t got = kPiece; s.ok() && got == kPiece;) {
    s = in->Read(piece.data(), kPiece, &got);
    if (s.ok() && got > 0) s = out->Write(piece.data(), got);
  }
  uint16_t bits = 0;
  // Done once the data is written; if the original's bits cannot be read, the copy still counts as
  // made.
  if (s.ok() && platform.Permissions(from, &bits).ok()) s = platform.SetPermissions(to, bits);
  // The copy is closed after a failed read or write too, and the earlier error is the one kept.
  if (out) s = FirstError(std::move(s), out->Close());
  return s;
}

}  // namespace orv
