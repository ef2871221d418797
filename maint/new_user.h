// The new-user welcome: a caller who completed the new-user procedure gets a welcome
// message once per name for good; the names seen are kept in HomeDir NEWUSER.DAT as
// CRC-32 values of the upper-cased name, 4 bytes each, only ever appended.
#pragma once

#include "maint/run.h"

namespace orv {

// Handles run.caller_name as a new user: records the name in NEWUSER.DAT when it is not
// there yet and, when it is new and found in USERS.BBS, posts WELCOME.<language>.
void WelcomeNewUser(Run& run);

}  // namespace orv
