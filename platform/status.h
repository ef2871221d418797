// A DOS-style result: 0 for success, otherwise a DOS error code, a run-time I/O error
// code (100 read past end, 101 disk full) or a message base code, together with the
// DOS path of the file it concerns and, where the layer that met it knows, the
// operation that failed ("open", "read", "lock", ...). Free when OK.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace orv {

namespace dos {
inline constexpr uint16_t kOk = 0;
inline constexpr uint16_t kInvalidFunction = 1;
inline constexpr uint16_t kFileNotFound = 2;
inline constexpr uint16_t kPathNotFound = 3;
inline constexpr uint16_t kTooManyOpenFiles = 4;
inline constexpr uint16_t kAccessDenied = 5;
inline constexpr uint16_t kInvalidHandle = 6;
inline constexpr uint16_t kInvalidDrive = 15;
inline constexpr uint16_t kNotSameDevice = 17;
inline constexpr uint16_t kNoMoreFiles = 18;
inline constexpr uint16_t kLockViolation = 33;
inline constexpr uint16_t kFileExists = 80;
inline constexpr uint16_t kReadPastEnd = 100;  // run-time error: read beyond end of file
inline constexpr uint16_t kDiskFull = 101;     // run-time error: short write
}  // namespace dos

class [[nodiscard]] Status {
 public:
  Status() = default;
  Status(uint16_t code, std::string dos_path, const char* op = "")
      : code_(code), op_(op), path_(std::move(dos_path)) {}

  static Status Ok() { return Status(); }
  static Status Error(uint16_t code, std::string dos_path = {}, const char* op = "") {
    return Status(code, std::move(dos_path), op);
  }

  bool ok() const { return code_ == 0; }
  uint16_t code() const { return code_; }
  const std::string& path() const { return path_; }
  // A static text naming the failed operation; empty when not known.
  const char* op() const { return op_; }
  bool Is(uint16_t code) const { return code_ == code; }

  // The same failure, named as part of a larger operation when it has no name yet.
  Status In(const char* op) && {
    if (*op_ == '\0') op_ = op;
    return std::move(*this);
  }

  // "error 2 (file not found): C:\RA\USERS.BBS", with " (open)" when the operation is
  // known.
  std::string ToString() const;

 private:
  uint16_t code_ = 0;
  const char* op_ = "";
  std::string path_;
};

// A short description of a DOS or run-time error code ("file not found").
const char* DosErrorText(uint16_t code);

}  // namespace orv
