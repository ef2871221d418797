#include "maint/backups.h"

namespace orv {

void RunBackups(Run& run) {}

}  // namespace orv
