#include "maint/node_log_scan.h"

namespace orv {

void ScanNodeLogs(Run& run) {}

}  // namespace orv
