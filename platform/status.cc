/*
 * Gives DOS and run-time error codes short fixed texts, and joins code, text, path and operation
 * into a one-line message for a Status.
 */
#include "platform/status.h"

namespace orv {

const char* DosErrorText(uint16_t code) {
  switch (code) {
    case 0:
      return "no error";
    case 1:
      return "invalid function";
    case 2:
      return "file not found";
    case 3:
      return "path not found";
    case 4:
      return "too many open files";
    case 5:
      return "access denied";
    case 6:
      return "invalid handle";
    case 8:
      return "insufficient memory";
    case 10:
      return "invalid environment";
    case 11:
      return "invalid format";
    case 15:
      return "invalid drive";
    case 18:
      return "no more files";
    case 31:
      return "general failure";
    case 33:
      return "lock violation";
    case 80:
      return "file exists";
    case 100:
      return "read past end of file";
    case 101:
      return "disk write error";
    // Codes without a text of their own land here; ToString still prints the number, so they
    // remain distinguishable.
    default:
      return "I/O error";
  }
}

std::string Status::ToString() const {
  std::string s = "error " + std::to_string(code_) + " (" + DosErrorText(code_) + ")";
  if (!path_.empty()) s += ": " + path_;
  // op_ is dereferenced here, so it must never be null; an empty string means no operation. Code
  // 33 with no path and operation "lock" reads "error 33 (lock violation) (lock)".
  if (*op_ != '\0') s += std::string(" (") + op_ + ")";
  return s;
}

}  // namespace orv
