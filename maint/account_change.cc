#include "maint/account_change.h"

#include "common/fatal_error.h"
#include "common/text_routines.h"

namespace orv {
namespace {

// Reads record k again; true when it is a whole record holding the user.
bool HoldsUser(Run& run, uint32_t k, const std::string& wanted) {
  if (k >= run.users.Count()) return false;
  Status s = run.users.ReadAgain(k);
  if (s.code() == dos::kReadPastEnd) return false;  // removed meanwhile
  Check(s);
  return UpperCaseText(run.users.record().UserName()) == wanted;
}

}  // namespace

bool ApplyAccountChange(UserRecord& user, const AccountChange& change) {
  user.SetSecurityLevel(change.security_level);
  if (change.comment_when_empty && !user.UserComment().empty()) return false;
  if (user.UserComment() == change.comment) return false;
  user.SetUserComment(change.comment);
  return true;
}

bool WriteAccountChange(Run& run, uint32_t record, const std::string& name,
                        const AccountChange& change, uint16_t from) {
  const UserRecord stale = run.users.record();
  const std::string wanted = UpperCaseText(name);
  uint32_t at = record;
  if (!HoldsUser(run, at, wanted)) {
    bool found = false;
    Check(run.users.FindUserByName(name, &found));
    if (!found) {
      run.users.record() = stale;
      return false;
    }
    at = run.users.Position() - 1;
  }
  const uint16_t level = run.users.record().SecurityLevel();
  if (level != from && level != change.security_level) return false;
  // The comment before the level: a run stopped between the two writes leaves the
  // level to be raised again by the next run.
  if (ApplyAccountChange(run.users.record(), change)) {
    Check(run.users.RewriteField(at, UserRecord::kUserCommentOffset,
                                 UserRecord::kUserCommentCapacity + 1));
  }
  if (level != change.security_level) {
    Check(run.users.RewriteField(at, UserRecord::kSecurityLevelOffset, 2));
  }
  return true;
}

}  // namespace orv
