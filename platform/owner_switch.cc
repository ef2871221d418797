/*
 * Examines the effective user, then the directory's owner, and gives up root only when both call
 * for it; a root process always gets a line to show.
 */
#include "platform/owner_switch.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace orv {

namespace {

// An owner without an account leaves login empty, which later rules out initgroups; uid 1005 is
// then shown as "user 1005".
std::string UserName(uid_t uid, std::string* login) {
  login->clear();
  if (const passwd* pw = getpwuid(uid)) *login = pw->pw_name;
  return login->empty() ? "user " + std::to_string(uid) : *login;
}

}  // namespace

OwnerSwitch SwitchToOwnerOf(const std::string& host_dir, const std::string& shown) {
  if (geteuid() != 0) return {};
  struct stat st;
  if (stat(host_dir.c_str(), &st) != 0) {
    return {OwnerSwitch::Outcome::kUnknownOwner,
            "Started as root and the owner of " + shown + " is unknown (" + std::strerror(errno) +
                "): every file this run makes will belong to root"};
  }
  if (st.st_uid == 0) {
    return {OwnerSwitch::Outcome::kRootOwned,
            "Started as root and " + shown +
                " belongs to root: every file this run makes will belong to root"};
  }
  std::string login;
  const std::string name = UserName(st.st_uid, &login);
  // Groups and gid go before setuid, which gives up the right to change them. Without a login name
  // the supplementary list is emptied, or root's groups would remain.
  const int groups = login.empty() ? setgroups(0, nullptr) : initgroups(login.c_str(), st.st_gid);
  // A failure here undoes nothing already changed.
  if (groups != 0 || setgid(st.st_gid) != 0 || setuid(st.st_uid) != 0) {
    return {OwnerSwitch::Outcome::kFailed, "Started as root and cannot become " + name +
                                               ", the owner of " + shown + " (" +
                                               std::strerror(errno) + ")"};
  }
  return {OwnerSwitch::Outcome::kSwitched,
          "Started as root: working as " + name + " (uid " + std::to_string(st.st_uid) + ", gid " +
              std::to_string(st.st_gid) + "), the owner of " + shown};
}

}  // namespace orv
