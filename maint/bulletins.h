// The today's-callers and inbound-mail bulletins of the bulletin run.
#pragma once

#include "maint/run.h"

namespace orv {

void MakeCallerBulletin(Run& run);
void MakeInboundBulletin(Run& run);

}  // namespace orv
