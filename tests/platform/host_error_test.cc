/*
 * Checks how a host errno and the kind of operation together select a DOS error code, and how that
 * code is wrapped in a status. The operation matters because one errno can mean different things:
 * EACCES gives 5 in general but 33 for a lock, and EEXIST gives 80 only for a create.
 */
#include "platform/host_error.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace orv {
namespace {

// Columns: open, create, directory, read, write, seek, lock, close, exec.
constexpr HostOp kOps[] = {HostOp::kOpen, HostOp::kCreate, HostOp::kDirectory,
                           HostOp::kRead, HostOp::kWrite,  HostOp::kSeek,
                           HostOp::kLock, HostOp::kClose,  HostOp::kExec};

TEST(HostErrorTest, ErrnoBecomesTheDosCodeOfTheOperation) {
  // The columns follow the order of kOps and must be changed together with it. The array takes its
  // length from kOps, so a new operation without a value here would be expected to give 0.
  struct Case {
    int err;
    uint16_t codes[std::size(kOps)];
  } cases[] = {
      {0, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {ENOENT, {2, 3, 3, 2, 2, 2, 3, 2, 2}},
      {ENOTDIR, {3, 3, 3, 3, 3, 3, 3, 3, 3}},
      {EMFILE, {4, 4, 4, 4, 4, 4, 4, 4, 4}},
      {EACCES, {5, 5, 5, 5, 5, 5, 33, 5, 5}},
      {EAGAIN, {5, 5, 5, 5, 5, 5, 33, 5, 8}},
      {EROFS, {5, 5, 5, 5, 5, 5, 5, 5, 5}},
      {EEXIST, {5, 80, 5, 5, 5, 5, 5, 5, 5}},
      {EBADF, {6, 6, 6, 6, 6, 6, 6, 6, 6}},
      {ENOSPC, {101, 101, 101, 101, 101, 101, 101, 101, 101}},
      {ENOEXEC, {11, 11, 11, 11, 11, 11, 11, 11, 11}},
      {EINVAL, {1, 1, 1, 1, 1, 1, 1, 1, 1}},
      {EIO, {31, 31, 31, 31, 31, 31, 31, 31, 31}},
  };
  for (const Case& c : cases) {
    for (size_t op = 0; op < std::size(kOps); ++op) {
      EXPECT_EQ(DosErrorFromErrno(c.err, kOps[op]), c.codes[op])
          << "errno " << c.err << ", operation " << op;
    }
  }
}

TEST(HostErrorTest, StatusCarriesTheDosPathAndTheOperation) {
  Status s = HostError(ENOSPC, HostOp::kWrite, "C:\\RA\\USERS.BBS");
  EXPECT_EQ(s.code(), 101);
  EXPECT_EQ(s.path(), "C:\\RA\\USERS.BBS");
  // The text is built from the code, its description, the DOS path and the name of the operation,
  // in that order.
  EXPECT_EQ(s.ToString(), "error 101 (disk write error): C:\\RA\\USERS.BBS (write)");
  // These names are matched to kOps by index, so they need the same order.
  const char* const names[] = {"open", "create", "directory", "read", "write",
                               "seek", "lock",   "close",     "exec"};
  for (size_t op = 0; op < std::size(kOps); ++op) {
    EXPECT_STREQ(HostError(EIO, kOps[op], "C:\\X").op(), names[op]) << op;
  }
}

}  // namespace
}  // namespace orv
