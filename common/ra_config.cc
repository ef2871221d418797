/*
 * Gives typed access to a few fields of a CONFIG.RA image held in memory. LoadRaConfig fills the
 * byte array from disk, and the accessors decode from or encode into that same array at fixed
 * offsets. A setter therefore changes memory only.
 */
#include "common/ra_config.h"

#include <memory>

#include "platform/coding.h"

namespace orv {

std::string RaConfigRecord::BulletinDir() const {
  return GetPascal(&bytes_[kBulletinDirOffset], kPathCapacity);
}
std::string RaConfigRecord::MsgBaseDir() const {
  return GetPascal(&bytes_[kMsgBaseDirOffset], kPathCapacity);
}
std::string RaConfigRecord::BbsName() const {
  return GetPascal(&bytes_[kBbsNameOffset], kBbsNameCapacity);
}
uint16_t RaConfigRecord::NewUserSecurity() const {
  return DecodeFixed16(&bytes_[kNewUserSecurityOffset]);
}
std::string RaConfigRecord::SysOpName() const {
  return GetPascal(&bytes_[kSysOpNameOffset], kSysOpNameCapacity);
}
void RaConfigRecord::SetBulletinDir(std::string_view t) {
  PutPascal(&bytes_[kBulletinDirOffset], kPathCapacity, t);
}
void RaConfigRecord::SetMsgBaseDir(std::string_view t) {
  PutPascal(&bytes_[kMsgBaseDirOffset], kPathCapacity, t);
}
void RaConfigRecord::SetBbsName(std::string_view t) {
  PutPascal(&bytes_[kBbsNameOffset], kBbsNameCapacity, t);
}
void RaConfigRecord::SetNewUserSecurity(uint16_t v) {
  EncodeFixed16(&bytes_[kNewUserSecurityOffset], v);
}
void RaConfigRecord::SetSysOpName(std::string_view t) {
  PutPascal(&bytes_[kSysOpNameOffset], kSysOpNameCapacity, t);
}

std::string RaConfigRecord::UserFileDir() const {
  std::string dir = MsgBaseDir();
  // An empty directory stays empty, since a lone "\" would mean the root.
  if (!dir.empty() && dir.back() != '\\') dir += '\\';
  return dir.substr(0, kPathCapacity);
}

Status LoadRaConfig(Platform& platform, const std::string& dos_path, RaConfigRecord* ra) {
  std::unique_ptr<File> file;
  Status s = platform.Open(dos_path, OpenMode::kReadWrite, &file);
  if (!s.ok()) return Status::Error(s.code(), dos_path);
  uint32_t got = 0;
  // The read goes straight into the caller's record, so its old contents may be gone even when an
  // error is returned.
  s = file->Read(ra->bytes().data(), RaConfigRecord::kSize, &got);
  if (!s.ok()) return Status::Error(s.code(), dos_path);
  // A short read can come back with an ok status, so the count is checked too: 6330 bytes fail,
  // while bytes past 6331 are ignored.
  if (got != RaConfigRecord::kSize) return Status::Error(dos::kReadPastEnd, dos_path);
  return Status::Ok();
}

}  // namespace orv
