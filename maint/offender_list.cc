#include "maint/offender_list.h"

namespace orv {

void WriteOffenderList(Run& run) {}

}  // namespace orv
