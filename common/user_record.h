// A USERS.BBS record of RemoteAccess: 1016 bytes, of which only the fields below are
// read or written here; every other byte rides through unchanged.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orv {

// The fields of a record read where its bytes lie, without copying the record: for a
// decision about a record that is not changed. The bytes must outlive the view.
class UserRecordView {
 public:
  explicit UserRecordView(const uint8_t* bytes) : bytes_(bytes) {}

  std::string UserName() const { return std::string(UserNameText()); }
  std::string_view UserNameText() const;
  uint16_t MsgsPosted() const;
  uint16_t SecurityLevel() const;
  int32_t UploadsK() const;
  std::string BirthDate() const { return std::string(BirthDateText()); }
  std::string_view BirthDateText() const;
  uint8_t Language() const;

 private:
  const uint8_t* bytes_;
};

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
  UserRecordView view() const { return UserRecordView(bytes_.data()); }

  std::string UserName() const { return view().UserName(); }
  void SetUserName(std::string_view name);
  std::string UserComment() const;
  void SetUserComment(std::string_view comment);
  uint16_t MsgsPosted() const { return view().MsgsPosted(); }
  void SetMsgsPosted(uint16_t v);
  uint16_t SecurityLevel() const { return view().SecurityLevel(); }
  void SetSecurityLevel(uint16_t v);
  int32_t UploadsK() const { return view().UploadsK(); }
  void SetUploadsK(int32_t v);
  std::string BirthDate() const { return view().BirthDate(); }
  void SetBirthDate(std::string_view date);
  uint8_t Language() const { return view().Language(); }
  void SetLanguage(uint8_t v) { bytes_[kLanguageOffset] = v; }

 private:
  std::array<uint8_t, kSize> bytes_;
};

}  // namespace orv
