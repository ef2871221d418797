/*
 * Reads and writes record fields at fixed offsets in the raw bytes, UserRecordView through a
 * borrowed pointer and UserRecord in its own array. Most getters of UserRecord go through a view,
 * so both decode alike. The setters change memory only; UserFile::Rewrite or RewriteField carries
 * the change to the file.
 */
#include "common/user_record.h"

#include "platform/coding.h"

namespace orv {

std::string_view UserRecordView::UserNameText() const {
  // The text lies in the record's bytes and is valid only as long as they are; UserName() returns
  // a copy to keep.
  return PascalText(bytes_ + UserRecord::kUserNameOffset, UserRecord::kUserNameCapacity);
}
uint16_t UserRecordView::MsgsPosted() const {
  return DecodeFixed16(bytes_ + UserRecord::kMsgsPostedOffset);
}
uint16_t UserRecordView::SecurityLevel() const {
  return DecodeFixed16(bytes_ + UserRecord::kSecurityLevelOffset);
}
int32_t UserRecordView::UploadsK() const {
  return static_cast<int32_t>(DecodeFixed32(bytes_ + UserRecord::kUploadsKOffset));
}
std::string_view UserRecordView::BirthDateText() const {
  return PascalText(bytes_ + UserRecord::kBirthDateOffset, UserRecord::kBirthDateCapacity);
}
uint8_t UserRecordView::Language() const { return bytes_[UserRecord::kLanguageOffset]; }

void UserRecord::SetUserName(std::string_view name) {
  PutPascal(&bytes_[kUserNameOffset], kUserNameCapacity, name);
}
std::string UserRecord::UserComment() const {
  return GetPascal(&bytes_[kUserCommentOffset], kUserCommentCapacity);
}
void UserRecord::SetUserComment(std::string_view comment) {
  PutPascal(&bytes_[kUserCommentOffset], kUserCommentCapacity, comment);
}
void UserRecord::SetMsgsPosted(uint16_t v) { EncodeFixed16(&bytes_[kMsgsPostedOffset], v); }
void UserRecord::SetSecurityLevel(uint16_t v) { EncodeFixed16(&bytes_[kSecurityLevelOffset], v); }
void UserRecord::SetUploadsK(int32_t v) {
  // Stores the same 32 bits unsigned: -1 goes out as FFFFFFFF, and UploadsK casts it back to -1.
  EncodeFixed32(&bytes_[kUploadsKOffset], static_cast<uint32_t>(v));
}
void UserRecord::SetBirthDate(std::string_view date) {
  PutPascal(&bytes_[kBirthDateOffset], kBirthDateCapacity, date);
}

}  // namespace orv
