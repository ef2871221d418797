#include "maint/run_lock.h"

#include "common/fatal_error.h"

namespace orv {
namespace {

constexpr uint32_t kMaintenanceByte = 0;
constexpr uint32_t kBulletinByte = 1;
constexpr uint32_t kRunLogByte = 2;
// The run log's lock is held for a create, an open or a delete: milliseconds. A holder
// that never lets go (a hung process on a share) costs a run ten seconds, then the run
// goes on as before these locks.
constexpr uint32_t kRunLogAttempts = 200;
constexpr uint32_t kRunLogRetryDelay = 50;

Status OpenLockFile(Run& run) {
  const std::string path = run.home_dir + kRunLockFile;
  Status s = run.platform.Open(path, OpenMode::kReadWrite, &run.lock_file);
  // Creating empties the file, which holds nothing; its locks stay with it.
  if (s.Is(dos::kFileNotFound)) s = run.platform.Create(path, &run.lock_file);
  return s;
}

}  // namespace

bool TakeRunLock(Run& run, RunKind kind) {
  if (!run.lock_file) Check(OpenLockFile(run));
  const Status s =
      run.lock_file->Lock(kind == RunKind::kMaintenance ? kMaintenanceByte : kBulletinByte, 1);
  if (s.Is(dos::kLockViolation)) return false;
  Check(s);
  return true;
}

Status WithRunLogLock(Run& run, const std::function<Status()>& action) {
  if (!run.lock_file) return action();
  bool locked = false;
  for (uint32_t attempt = 0; attempt < kRunLogAttempts; ++attempt) {
    const Status s = run.lock_file->Lock(kRunLogByte, 1);
    if (s.ok()) {
      locked = true;
      break;
    }
    if (!s.Is(dos::kLockViolation)) return s;
    run.platform.Delay(kRunLogRetryDelay);
  }
  Status result = action();
  if (locked) {
    const Status s = run.lock_file->Unlock(kRunLogByte, 1);
    if (result.ok()) result = s;
  }
  return result;
}

std::string OtherRunText(RunKind kind) {
  return std::string("Another ") + (kind == RunKind::kMaintenance ? "maintenance" : "bulletin") +
         " run is in progress.";
}

}  // namespace orv
