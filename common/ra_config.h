// RemoteAccess's CONFIG.RA: one 6331-byte record, of which a few texts and one word are
// used. Texts are length-prefixed; their capacities are RemoteAccess's.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace orv {

class RaConfigRecord {
 public:
  static constexpr size_t kSize = 6331;
  static constexpr size_t kBulletinDirOffset = 812;       // text directory (string of 60)
  static constexpr size_t kMsgBaseDirOffset = 995;        // message base dir (string of 60)
  static constexpr size_t kBbsNameOffset = 1258;          // string of 30
  static constexpr size_t kNewUserSecurityOffset = 1289;  // u16
  static constexpr size_t kSysOpNameOffset = 1374;        // string of 35
  static constexpr size_t kPathCapacity = 60;
  static constexpr size_t kBbsNameCapacity = 30;
  static constexpr size_t kSysOpNameCapacity = 35;
  static_assert(kSysOpNameOffset + kSysOpNameCapacity + 1 <= kSize);

  RaConfigRecord() { bytes_.fill(0); }

  std::array<uint8_t, kSize>& bytes() { return bytes_; }
  const std::array<uint8_t, kSize>& bytes() const { return bytes_; }

  std::string BulletinDir() const;  // as stored, not upper-cased
  std::string MsgBaseDir() const;
  std::string BbsName() const;
  uint16_t NewUserSecurity() const;
  std::string SysOpName() const;
  void SetBulletinDir(std::string_view t);
  void SetMsgBaseDir(std::string_view t);
  void SetBbsName(std::string_view t);
  void SetNewUserSecurity(uint16_t v);
  void SetSysOpName(std::string_view t);

  // The directory of USERS.BBS: the message base directory with "\" appended when
  // missing, at most 60 characters.
  std::string UserFileDir() const;

 private:
  std::array<uint8_t, kSize> bytes_;
};

// Reads the record at offset 0 of CONFIG.RA (no size check; a shorter file is 100).
Status LoadRaConfig(Platform& platform, const std::string& dos_path, RaConfigRecord* ra);

}  // namespace orv
