/*
 * Turns the file changes and program launches held by an OverlayPlatform into lines for the
 * console. DryRunSummary sorts the changes by upper-cased file name: USERS.BBS is compared record
 * by record, a message base file only raises a flag, and other files give one line apiece. When
 * the flag is up, the configured area is read from the disk and again through the overlay, and
 * messages found only in the second reading are listed. Launches are told as archives.
 * WouldRunLine stands apart from this and words a single launch.
 */
#include "maint/dry_run_summary.h"

#include <map>
#include <set>

#include "common/text_routines.h"
#include "common/user_record.h"
#include "maint/composer.h"
#include "msgbase/message_base.h"

namespace orv {
namespace {

constexpr char kItem[] = " \xFA ";

// Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole name comes back.
std::string BaseName(const std::string& host) { return host.substr(host.rfind('/') + 1); }

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Files of the message bases: their changes are told as messages.
bool IsMessageBaseFile(const std::string& upper_name) {
  // The name must come in upper case, since these names and the extensions below are compared byte
  // for byte.
  static const std::set<std::string> hudson = {"MSGINFO.BBS",  "MSGHDR.BBS",  "MSGIDX.BBS",
                                               "MSGTOIDX.BBS", "MSGTXT.BBS",  "ECHOMAIL.BBS",
                                               "NETMAIL.BBS",  "LASTREAD.BBS"};
  for (const char* ext : {".JHR", ".JDT", ".JDX", ".JLR"}) {
    if (EndsWith(upper_name, ext)) return true;
  }
  return hudson.count(upper_name) > 0;
}

std::string Shown(Platform& platform, const std::string& host) {
  std::string dos;
  return platform.DosPath(host, &dos).ok() ? dos : host;
}

// The records of USERS.BBS that the changed ranges touch, each as the disk had it and as
// the run leaves it: the bytes outside the ranges did not change.
void UserLines(OverlayPlatform& overlay, const OverlayPlatform::Change& c,
               std::vector<std::string>* out) {
  // A set, so that a record changed in several places is handled once, in record order. A changed
  // byte's offset divided by the record size gives its record: the byte at 2 * kSize + 5 belongs
  // to record 2. Bytes written with the value they already had touch nothing.
  std::set<uint32_t> touched;
  for (const OverlayPlatform::Change::Range& r : c.ranges) {
    for (uint32_t i = 0; i < r.after.size(); ++i) {
      if (i >= r.before.size() || r.before[i] != r.after[i])
        touched.insert((r.offset + i) / UserRecord::kSize);
    }
  }
  size_t changed = 0;
  for (uint32_t record : touched) {
    const uint32_t at = record * UserRecord::kSize;
    // Both versions of the file must hold the whole record. One that the run appended or cut off
    // has no counterpart to compare, so it is left out of the count as well.
    if (at + UserRecord::kSize > c.size_before || at + UserRecord::kSize > c.size_after) continue;
    std::string now, then;
    if (!overlay.ReadNow(c.host_path, at, UserRecord::kSize, &now).ok()) continue;
    if (now.size() != UserRecord::kSize) continue;
    then = now;
    // A range may begin before this record or run past its end, so only the positions inside the
    // record are put back, at pos - at.
    for (const OverlayPlatform::Change::Range& r : c.ranges) {
      for (uint32_t i = 0; i < r.before.size(); ++i) {
        const uint32_t pos = r.offset + i;
        if (pos >= at && pos < at + UserRecord::kSize) then[pos - at] = r.before[i];
      }
    }
    if (then == now) continue;
    // Counted before the levels are compared, so a record rewritten with an unchanged level still
    // shows in the total.
    ++changed;
    UserRecord old_user, new_user;
    std::copy(then.begin(), then.end(), old_user.bytes().begin());
    std::copy(now.begin(), now.end(), new_user.bytes().begin());
    if (old_user.SecurityLevel() == new_user.SecurityLevel()) continue;
    const char* way = new_user.SecurityLevel() > old_user.SecurityLevel() ? "rise" : "fall";
    out->push_back(std::string(kItem) + "Level of " + new_user.UserName() + " would " + way +
                   " from " + std::to_string(old_user.SecurityLevel()) + " to " +
                   std::to_string(new_user.SecurityLevel()));
  }
  if (changed > 0) {
    out->push_back(std::string(kItem) + "USERS.BBS: " + std::to_string(changed) +
                   (changed == 1 ? " record" : " records") + " would be rewritten");
  }
}

// The numbers of the messages an area holds, read through the given platform.
std::map<int32_t, std::pair<std::string, std::string>> Messages(Platform& platform,
                                                                const std::string& area_id) {
  std::map<int32_t, std::pair<std::string, std::string>> found;
  // The identifier is AreaId's: its first letter picks the format and the rest is the path. For
  // Hudson board 5 it starts with "H005", and SetPath gets "005" and the directory.
  std::unique_ptr<MessageBase> base =
      area_id[0] == 'J' ? NewJamMessageBase(platform) : NewHudsonMessageBase(platform);
  base->SetPath(area_id.substr(1));
  // An area that is missing or does not open gives an empty map. When that is the disk's map,
  // MessageLines takes every message in the overlay as new.
  if (!base->Exists() || !base->Open().ok()) return found;
  for (base->SeekFirst(1); base->SeekFound(); base->SeekNext()) {
    base->ReadHeader();
    found[base->GetMsgNumber()] = {base->GetTo(), base->GetSubject()};
  }
  (void)base->Close();
  return found;
}

void MessageLines(OverlayPlatform& overlay, const ConfigRecord& config,
                  std::vector<std::string>* out) {
  const std::string area = AreaId(config, config.BoardNumber());
  // The disk as it was, read through an overlay of its own, since opening a Hudson base
  // may create it.
  OverlayPlatform disk(overlay.target());
  auto before = Messages(disk, area);
  // Messages are matched by number alone, so a changed header or text under a number already on
  // the disk gives no line.
  for (const auto& [number, message] : Messages(overlay, area)) {
    if (before.count(number)) continue;
    out->push_back(std::string(kItem) + "Message to " + message.first + " in " + area + ": \"" +
                   message.second + "\"");
  }
}

}  // namespace

std::string WouldRunLine(const OverlayPlatform::Launch& launch) {
  std::string line = std::string(kItem) + "Would run: " + launch.program;
  for (const std::string& a : launch.args) line += " " + a;
  return line.substr(0, 255);
}

std::vector<std::string> DryRunSummary(OverlayPlatform& overlay, const ConfigRecord& config) {
  std::vector<std::string> users, messages, bulletins, data, archives;
  bool message_base_changed = false;
  for (const OverlayPlatform::Change& c : overlay.Changes()) {
    const std::string name = UpperCaseText(BaseName(c.host_path));
    const std::string shown = Shown(overlay, c.host_path);
    // The order of these tests matters: USERS.BBS and the Hudson files also end in ".BBS" and
    // would otherwise be told as plain data files.
    if (name == "USERS.BBS") {
      UserLines(overlay, c, &users);
    } else if (IsMessageBaseFile(name)) {
      message_base_changed = true;
    } else if (name.rfind("ORVANE.", 0) == 0 || EndsWith(name, ".BBS") || EndsWith(name, ".DAT")) {
      // A file grown from 120 to 180 bytes reads "120 -> 180 bytes", a created one "new -> 180
      // bytes" and a removed one "120 -> deleted".
      data.push_back(std::string(kItem) + "Data file " + shown + ": " +
                     (c.existed ? std::to_string(c.size_before) : std::string("new")) + " -> " +
                     (c.exists ? std::to_string(c.size_after) + " bytes" : "deleted"));
    } else if (!c.exists) {
      bulletins.push_back(std::string(kItem) + "File " + shown + " would be deleted");
    } else {
      bulletins.push_back(std::string(kItem) + "Bulletin " + shown + " (" +
                          std::to_string(c.size_after) + " bytes)");
    }
  }
  if (message_base_changed) MessageLines(overlay, config, &messages);
  for (const OverlayPlatform::Launch& l : overlay.Launches()) {
    std::string archive;
    std::vector<std::string> files;
    // Arguments starting with "-" are taken as switches, the first other one as the archive and
    // the rest as its files: "-a X.ZIP A.TXT B.TXT" becomes "Archive X.ZIP of 2 files: A.TXT,
    // B.TXT".
    for (const std::string& a : l.args) {
      if (a.empty() || a[0] == '-') continue;
      if (archive.empty()) {
        archive = a;
      } else {
        files.push_back(a);
      }
    }
    std::string line = std::string(kItem) + "Archive " + Shown(overlay, archive) + " of " +
                       std::to_string(files.size()) + (files.size() == 1 ? " file" : " files");
    for (size_t i = 0; i < files.size(); ++i) line += (i == 0 ? ": " : ", ") + files[i];
    archives.push_back(line.substr(0, 255));
  }
  std::vector<std::string> lines = {" \xFE Dry run: nothing was changed. A real run would change:"};
  // The size with only the heading in place; if no group adds to it, the summary says "nothing".
  size_t before = lines.size();
  for (auto* group : {&users, &messages, &bulletins, &archives, &data}) {
    lines.insert(lines.end(), group->begin(), group->end());
  }
  if (lines.size() == before) lines.push_back(std::string(kItem) + "nothing");
  return lines;
}

}  // namespace orv
