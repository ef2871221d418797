// The changes ORVANE makes to a user's account (a new security level and a comment) are
// written into the record as USERS.BBS holds it at that moment, not from the copy read
// before the message was posted: a node may have rewritten the record meanwhile (posts,
// password, flags), and only these two fields are ORVANE's to change.
#pragma once

#include <cstdint>
#include <string>

#include "common/user_record.h"
#include "maint/run.h"

namespace orv {

struct AccountChange {
  uint16_t security_level = 0;
  std::string comment;
  bool comment_when_empty = false;  // set the comment only where there is none
};

// Makes the change in a record; true when the comment changed.
bool ApplyAccountChange(UserRecord& user, const AccountChange& change);

// Writes the change for the user `name` (compared without regard to case), read as
// record `record`: into that record when it still holds the user, else into the record
// where the user is found now; nothing when the user is no longer in the file. Only the
// comment and security level fields are written. Afterwards the buffer holds the user's
// record as written, or, when the user is gone, the copy it held before with the change.
void WriteAccountChange(Run& run, uint32_t record, const std::string& name,
                        const AccountChange& change);

}  // namespace orv
