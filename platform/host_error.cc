/*
 * Maps host errno values to 16-bit DOS error codes and packs them into Status objects.
 * DosErrorFromErrno makes the choice from the errno and, for a few values, from the HostOp.
 * HostError joins that code to the DOS path and to the word HostOpName gives for the operation.
 * Nothing here keeps state.
 */
#include "platform/host_error.h"

#include <cerrno>

namespace orv {

namespace {
constexpr uint16_t kNotEnoughMemory = 8;
constexpr uint16_t kBadEnvironment = 10;
constexpr uint16_t kBadFormat = 11;
constexpr uint16_t kGeneralFailure = 31;
}  // namespace

uint16_t DosErrorFromErrno(int err, HostOp op) {
  switch (err) {
    case 0:
      return dos::kOk;
    case ENOENT:
      return op == HostOp::kCreate || op == HostOp::kDirectory || op == HostOp::kLock
                 ? dos::kPathNotFound
                 : dos::kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return dos::kPathNotFound;
    case EMFILE:
    case ENFILE:
      return dos::kTooManyOpenFiles;
    case EACCES:
      return op == HostOp::kLock ? dos::kLockViolation : dos::kAccessDenied;
    // Without a lock, EAGAIN means a resource ran short. For a program start that is reported as
    // lack of memory; for any other operation as denied access.
    case EAGAIN:
      if (op == HostOp::kLock) return dos::kLockViolation;
      return op == HostOp::kExec ? kNotEnoughMemory : dos::kAccessDenied;
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case EBUSY:
      return dos::kAccessDenied;
    case EEXIST:
    case ENOTEMPTY:
      return op == HostOp::kCreate ? dos::kFileExists : dos::kAccessDenied;
    case EBADF:
      return dos::kInvalidHandle;
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
      return dos::kDiskFull;
    case ENOMEM:
      return kNotEnoughMemory;
    case E2BIG:
      return kBadEnvironment;
    case ENOEXEC:
      return kBadFormat;
    case EINVAL:
      return dos::kInvalidFunction;
    case EXDEV:
      return dos::kNotSameDevice;
    // An errno without a case of its own still gives a nonzero code, so it cannot pass for kOk.
    default:
      return kGeneralFailure;
  }
}

const char* HostOpName(HostOp op) {
  switch (op) {
    case HostOp::kOpen:
      return "open";
    case HostOp::kCreate:
      return "create";
    case HostOp::kDirectory:
      return "directory";
    case HostOp::kRead:
      return "read";
    case HostOp::kWrite:
      return "write";
    case HostOp::kSeek:
      return "seek";
    case HostOp::kLock:
      return "lock";
    case HostOp::kClose:
      return "close";
    case HostOp::kExec:
      return "exec";
  }
  // Reached only by a value outside the enum, since each HostOp returns above; the caller still
  // gets a valid C string.
  return "";
}

Status HostError(int err, HostOp op, const std::string& dos_path) {
  return Status::Error(DosErrorFromErrno(err, op), dos_path, HostOpName(op));
}

}  // namespace orv
