/*
 * Gives a take-back two ways to read, cut and overwrite a base's files. The in-memory kind loads a
 * file once, edits that copy and puts the result in `changed`, leaving the disk as it was. The
 * open kind acts on the real files, through the writer's handles where it has them, and converts
 * byte sizes and offsets to record numbers.
 */
#include "msgbase/store_files.h"

#include "msgbase/file_layer.h"

namespace orv {

// A missing file is OK with *exists false; a failed read also leaves *exists false, so callers
// test the status first.
Status StoreFilesInMemory::Load(const std::string& name, bool* exists) {
  *exists = files_.count(name) != 0;
  if (*exists) return Status::Ok();
  const std::string path = prefix_ + name;
  if (!FileExists(*platform_, path)) return Status::Ok();
  std::string bytes;
  Status st = ReadWholeFile(*platform_, path, &bytes);
  if (!st.ok()) return st;
  files_[name] = std::move(bytes);
  *exists = true;
  return st;
}

Status StoreFilesInMemory::Read(const std::string& name, std::string* bytes, bool* exists) {
  bytes->clear();
  Status st = Load(name, exists);
  if (st.ok() && *exists) *bytes = files_[name];
  return st;
}

Status StoreFilesInMemory::Cut(const std::string& name, uint32_t size) {
  bool exists = false;
  Status st = Load(name, &exists);
  if (!st.ok()) return st;
  if (!exists) return Status::Error(dos::kFileNotFound, prefix_ + name, "truncate");
  std::string& bytes = files_[name];
  // Cutting never lengthens: a size at or past the end changes nothing and leaves `changed` alone.
  if (size < bytes.size()) {
    bytes.resize(size);
    changed[name] = bytes;
  }
  return st;
}

Status StoreFilesInMemory::WriteAt(const std::string& name, uint32_t offset,
                                   const std::string& bytes) {
  bool exists = false;
  Status st = Load(name, &exists);
  if (!st.ok()) return st;
  std::string& file = files_[name];
  // A write may end exactly at the end of the file but not grow it: 24 bytes at offset 1000 need
  // at least 1024.
  if (!exists || offset + bytes.size() > file.size()) {
    return Status::Error(dos::kReadPastEnd, prefix_ + name, "write");
  }
  // Rewriting identical bytes does not list the file as changed.
  if (file.compare(offset, bytes.size(), bytes) != 0) {
    file.replace(offset, bytes.size(), bytes);
    changed[name] = file;
  }
  return st;
}

Status StoreFilesOpen::Read(const std::string& name, std::string* bytes, bool* exists) {
  bytes->clear();
  *exists = open_.count(name) != 0 || FileExists(*platform_, prefix_ + name);
  if (!*exists) return Status::Ok();
  return ReadWholeFile(*platform_, prefix_ + name, bytes);
}

Status StoreFilesOpen::Cut(const std::string& name, uint32_t size) {
  auto it = open_.find(name);
  // TruncateAt counts records: 4096 bytes of a file with 1024-byte records is record 4.
  if (it != open_.end()) return it->second->TruncateAt(size / it->second->RecordSize());
  DosFile file(*platform_);
  file.AssignFile(prefix_ + name);
  file.SetOpenMode(OpenMode::kReadWrite);
  // With records of one byte, the sizes below are plain byte counts.
  Status st = file.OpenShared(1);
  uint32_t now = 0;
  if (st.ok()) st = file.ByteSize(&now);
  if (st.ok() && size < now) st = file.TruncateAt(size);
  return FirstError(std::move(st), file.Close());
}

Status StoreFilesOpen::WriteAt(const std::string& name, uint32_t offset, const std::string& bytes) {
  auto it = open_.find(name);
  if (it == open_.end()) return Status::Error(dos::kInvalidHandle, prefix_ + name, "write");
  DosFile& file = *it->second;
  const uint32_t size = file.RecordSize();
  // Both divisions drop a remainder, so offset and length must be multiples of the record size.
  Status st = file.Seek(offset / size);
  if (st.ok()) st = file.WriteBlock(bytes.data(), static_cast<uint32_t>(bytes.size()) / size);
  return st;
}

}  // namespace orv
