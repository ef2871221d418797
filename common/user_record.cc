/*
 * Reads and writes single fields directly in the raw record bytes, at the fixed offsets of the
 * header. No decoded value is kept, so a change made through bytes() shows in the next getter
 * call, and a setter's change is in the bytes when the record is written.
 */
#include "common/user_record.h"

#include "platform/coding.h"

namespace orv {

std::string UserRecord::UserName() const {
  // The capacity leaves out the length byte before the text, so the name field spans bytes 0 to
  // 35.
  return GetPascal(&bytes_[kUserNameOffset], kUserNameCapacity);
}
void UserRecord::SetUserName(std::string_view name) {
  PutPascal(&bytes_[kUserNameOffset], kUserNameCapacity, name);
}
std::string UserRecord::UserComment() const {
  return GetPascal(&bytes_[kUserCommentOffset], kUserCommentCapacity);
}
void UserRecord::SetUserComment(std::string_view comment) {
  PutPascal(&bytes_[kUserCommentOffset], kUserCommentCapacity, comment);
}
uint16_t UserRecord::MsgsPosted() const { return DecodeFixed16(&bytes_[kMsgsPostedOffset]); }
void UserRecord::SetMsgsPosted(uint16_t v) { EncodeFixed16(&bytes_[kMsgsPostedOffset], v); }
uint16_t UserRecord::SecurityLevel() const { return DecodeFixed16(&bytes_[kSecurityLevelOffset]); }
void UserRecord::SetSecurityLevel(uint16_t v) { EncodeFixed16(&bytes_[kSecurityLevelOffset], v); }
int32_t UserRecord::UploadsK() const {
  // The stored bits are taken as two's complement: 0xFFFFFFFF reads as -1.
  return static_cast<int32_t>(DecodeFixed32(&bytes_[kUploadsKOffset]));
}
void UserRecord::SetUploadsK(int32_t v) {
  EncodeFixed32(&bytes_[kUploadsKOffset], static_cast<uint32_t>(v));
}
std::string UserRecord::BirthDate() const {
  return GetPascal(&bytes_[kBirthDateOffset], kBirthDateCapacity);
}
void UserRecord::SetBirthDate(std::string_view date) {
  PutPascal(&bytes_[kBirthDateOffset], kBirthDateCapacity, date);
}

}  // namespace orv
