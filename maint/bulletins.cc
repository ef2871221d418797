#include "maint/bulletins.h"

namespace orv {

void MakeCallerBulletin(Run& run) {}
void MakeInboundBulletin(Run& run) {}

}  // namespace orv
