// A USERS.BBS record of RemoteAccess: 1016 bytes, of which only the fields below are
// read or written here; every other byte rides through unchanged.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orv {

class UserRecord {
 public:
  static constexpr size_t kSize = 1016;
  static constexpr size_t kUserNameOffset = 0;  // string of 35
  static constexpr size_t kUserNameCapacity = 35;
  static constexpr size_t kUserCommentOffset = 302;  // string of 80
  static constexpr size_t kUserCommentCapacity = 80;
  static constexpr size_t kMsgsPostedOffset = 448;     // u16
  static constexpr size_t kSecurityLevelOffset = 450;  // u16
  static constexpr size_t kUploadsKOffset = 468;       // signed 32-bit
  static constexpr size_t kBirthDateOffset = 896;      // string of 8, "MM-DD-YY"
  static constexpr size_t kBirthDateCapacity = 8;
  static constexpr size_t kLanguageOffset = 915;  // u8
  static_assert(kLanguageOffset < kSize);

  UserRecord() { bytes_.fill(0); }

  std::array<uint8_t, kSize>& bytes() { return bytes_; }
  const std::array<uint8_t, kSize>& bytes() const { return bytes_; }

  std::string UserName() const;
  void SetUserName(std::string_view name);
  std::string UserComment() const;
  void SetUserComment(std::string_view comment);
  uint16_t MsgsPosted() const;
  void SetMsgsPosted(uint16_t v);
  uint16_t SecurityLevel() const;
  void SetSecurityLevel(uint16_t v);
  int32_t UploadsK() const;
  void SetUploadsK(int32_t v);
  std::string BirthDate() const;
  void SetBirthDate(std::string_view date);
  uint8_t Language() const { return bytes_[kLanguageOffset]; }
  void SetLanguage(uint8_t v) { bytes_[kLanguageOffset] = v; }

 private:
  std::array<uint8_t, kSize> bytes_;
};

}  // namespace orv
