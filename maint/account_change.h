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
// record `record` with the security level `from`: into that record when it still holds
// the user, else into the record where the user is found now; nothing when the user is
// no longer in the file. The change is decided again on the record as it now stands: a
// level that a node changed meanwhile (to neither `from` nor the new level) is not
// overwritten. Only the comment and security level fields are written. True when the
// record holds the change afterwards. The buffer then holds the user's record as it
// stands (or, when the user is gone, the copy it held before).
bool WriteAccountChange(Run& run, uint32_t record, const std::string& name,
                        const AccountChange& change, uint16_t from);

}  // namespace orv
