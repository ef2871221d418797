#include "maint/new_user.h"

namespace orv {

void WelcomeNewUser(Run& run) {}

}  // namespace orv
