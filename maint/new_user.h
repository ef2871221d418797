// The new-user welcome: a caller who completed the new-user procedure gets a welcome
// message once per name for good; the names seen are kept in HomeDir NEWUSER.DAT as
// CRC-32 values of the upper-cased name, 4 bytes each, only ever appended.
#pragma once

#include <string>

#include "maint/log_progress.h"
#include "maint/macro_context.h"
#include "maint/new_user_index.h"
#include "maint/run.h"

namespace orv {

// Handles the caller as a new user: records the name in NEWUSER.DAT when it is not
// there yet and, when it is new and found in USERS.BBS, posts WELCOME.<language> with
// the macros of `left`. `index` holds what the run has read of NEWUSER.DAT so far.
// Nothing is done for an event an earlier run handled; one whose name an earlier run
// recorded is welcomed without looking at NEWUSER.DAT.
void WelcomeNewUser(Run& run, NewUserIndex& index, const std::string& caller,
                    const MacroContext& left, LogEvent event = {});

}  // namespace orv
