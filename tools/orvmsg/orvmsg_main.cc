// orvmsg: lists, reads, checks, repairs and creates message areas through the
// MessageBase interface, so that Hudson boards and JAM areas are handled alike.
//
// AREAID is the area identifier the composer uses: "H" + three-digit board + base
// directory with backslash, or "J" + path and base name. DOS paths map to host paths
// through ORVN_DRIVES.
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "common/shown_path.h"
#include "common/text_routines.h"
#include "msgbase/file_layer.h"
#include "msgbase/hudson_message_base.h"
#include "msgbase/jam_message_base.h"
#include "msgbase/message_base.h"
#include "platform/owner_switch.h"
#include "platform/screen.h"
#include "tools/orvmsg/area_check.h"
#include "tools/orvmsg/command_line.h"
#include "tools/orvmsg/diagnosis.h"
#include "tools/orvmsg/lock_holders.h"
#include "tools/orvmsg/message_output.h"
#include "tools/orvmsg/message_text.h"
#include "tools/orvmsg/message_view.h"
#include "tools/orvmsg/message_walk.h"
#include "tools/orvmsg/repair.h"
#include "tools/orvmsg/text_extent.h"

namespace orv::orvmsg {
namespace {

constexpr int kExitSound = 0, kExitDamaged = 1, kExitUnreadable = 2, kExitIncomplete = 3;

// The stream is the caller's choice: stdout when help was asked for, stderr after a wrong command
// line.
void Usage(FILE* out) {
  fputs(
      "Usage: orvmsg COMMAND [OPTIONS] AREAID [NUMBER]\n"
      "  list AREAID          one line per message: number, date, time, from, to, subject, flags\n"
      "  read AREAID [NUMBER] the header and text of a message (without NUMBER: of every\n"
      "                       message the options let through)\n"
      "  check AREAID         exit 0 sound, 1 damaged, 2 cannot be read, 3 only an incomplete\n"
      "                       last message (a store that did not finish); names the damage\n"
      "  repair AREAID        takes back incomplete last messages and rebuilds the index files\n"
      "                       and counters from the headers; copies each file it changes first\n"
      "  create AREAID        creates an empty area (refuses an existing one)\n"
      "  locks AREAID         who holds the base's lock\n"
      "Options of list and read:\n"
      "  --deleted            deleted messages too\n"
      "  --from TEXT, --to TEXT, --subject TEXT   only messages whose field holds TEXT (any case)\n"
      "  --since YYYY-MM-DD   only messages written on that day or later\n"
      "  --board N|all        Hudson: board N of the base, or every board\n"
      "  --json               one JSON object per message, every field\n"
      "AREAID: H + three-digit board + base directory (H001C:\\RA\\MSGBASE\\), or\n"
      "        J + path and base name of a JAM area (JC:\\RA\\JAM\\AUTO).\n"
      "DOS drives map to host directories through ORVN_DRIVES (C=/srv/bbs).\n",
      out);
}

// The object for the identifier, bound to its path but not opened.
std::unique_ptr<MessageBase> MakeArea(Platform& platform, const std::string& id) {
  // The empty identifier is turned away first because the format letter is read from id[0] below.
  // Any letter other than H or J leaves the pointer null, which callers report as not being an
  // area identifier.
  if (id.empty()) return nullptr;
  std::unique_ptr<MessageBase> base;
  if (id[0] == 'H' || id[0] == 'h') base = NewHudsonMessageBase(platform);
  if (id[0] == 'J' || id[0] == 'j') base = NewJamMessageBase(platform);
  if (base) base->SetPath(id.substr(1, 128));
  return base;
}

// Opens an existing area; never creates one (reading must not leave files behind).
std::unique_ptr<MessageBase> OpenExisting(Platform& platform, const std::string& id) {
  // Each of the three ways to fail prints its own line on stderr and gives null, so the caller has
  // nothing left to report and just picks the exit code.
  std::unique_ptr<MessageBase> base = MakeArea(platform, id);
  if (!base) {
    fprintf(stderr, "orvmsg: %s: not an area identifier (H or J)\n", FieldText(id).c_str());
    return nullptr;
  }
  if (!base->Exists()) {
    fprintf(stderr, "orvmsg: %s: no such area (%s not found)\n", FieldText(id).c_str(),
            FieldText(PlaceOf(id).lock_file).c_str());
    return nullptr;
  }
  if (Status st = base->Open(); !st.ok()) {
    fprintf(stderr, "orvmsg: %s\n", InWords(st, id).c_str());
    return nullptr;
  }
  return base;
}

// Writes one message as `list` or `read` asks.
class Shower {
 public:
  // The base and the command line are held by reference and must outlive this object. One object
  // serves a whole run, because the separator between messages and the exit code carry over from
  // one Show to the next.
  Shower(Platform& platform, MessageBase& base, const CommandLine& line)
      : platform_(platform), base_(base), line_(line) {}
  // Writes the current message when it passes the filter.
  void Show() {
    const MessageView v = ViewOf(base_);
    // A message asked for by number is shown even when the filter would not let it pass; the
    // filter decides only when line_.number is 0.
    if (!Passes(v, line_.filter) && line_.number == 0) return;
    if (line_.json) {
      fputs(JsonLine(v, line_.area).c_str(), stdout);
    } else if (line_.action == CommandLine::Action::kList) {
      fputs(ListLine(v, line_.all_boards).c_str(), stdout);
    } else {
      // The blank line goes before each block but the first, so the output neither starts nor ends
      // with an extra one.
      if (shown_ > 0) fputs("\n", stdout);
      fputs(ReadBlock(v, isatty(STDOUT_FILENO)).c_str(), stdout);
      const std::string missing = TextExtent(platform_, base_, line_.area).Beyond(base_);
      if (!missing.empty()) {
        // stdout is buffered, so it is flushed first; otherwise the complaint on stderr could
        // appear ahead of the message it is about.
        fflush(stdout);
        fprintf(stderr, "orvmsg: %s: the text is missing\n", FieldText(missing).c_str());
        // Nothing sets this back: one message with missing text makes the whole run end with 1,
        // though the messages after it are still shown.
        rc_ = kExitDamaged;
      }
    }
    ++shown_;
  }
  int rc() const { return rc_; }

 private:
  Platform& platform_;
  MessageBase& base_;
  const CommandLine& line_;
  int shown_ = 0;
  int rc_ = kExitSound;
};

// Number 0 means that none was given, and the area is walked with the filter deciding. With a
// number, the base is first brought to that message, since Show writes whatever message is
// current.
int ListOrRead(Platform& platform, MessageBase& base, const CommandLine& line) {
  Shower shower(platform, base, line);
  if (line.number == 0) {
    ForEachMessage(
        base, [&] { shower.Show(); }, line.all_boards);
    return shower.rc();
  }
  const Lookup found = SeekMessage(base, line.number, line.all_boards);
  if (found != Lookup::kFound) {
    fprintf(stderr, "orvmsg: message %d %s\n", line.number,
            found == Lookup::kDeleted ? "is deleted" : "not found");
    // A message that is deleted or not there shares exit code 1 with damage; only the line on
    // stderr tells them apart.
    return kExitDamaged;
  }
  shower.Show();
  return shower.rc();
}

// Findings of damage, and warnings, named one by one; the rest are counted.
constexpr size_t kNamedDamage = 30;

// Every finding, then one verdict that follows from them.
int Check(Platform& platform, const std::string& id) {
  // The printed findings and the closing verdict come from this one diagnosis, so they cannot
  // disagree. When the area is unreadable, the reason is in d.refused and no findings are printed.
  const Diagnosis d = Diagnose(platform, id);
  if (d.verdict == Diagnosis::kUnreadable) {
    fprintf(stderr, "orvmsg: %s: %s\n", FieldText(id).c_str(), FieldText(d.refused).c_str());
    return kExitUnreadable;
  }
  size_t damage = 0, warnings = 0;
  for (const Finding& f : d.findings) {
    // The counter goes up only for a finding of its own kind, and goes on counting past the limit:
    // with 35 findings of damage, 30 are printed and the line below reports 35 - 30 = 5 more.
    // Findings of any other kind than damage or warning are printed without a limit.
    if (f.kind == Finding::kDamage && ++damage > kNamedDamage) continue;
    if (f.kind == Finding::kWarning && ++warnings > kNamedDamage) continue;
    printf("%s%s\n", f.kind == Finding::kWarning ? "warning: " : "", FieldText(f.what).c_str());
  }
  if (damage > kNamedDamage) printf("and %zu more findings of damage\n", damage - kNamedDamage);
  if (warnings > kNamedDamage) printf("and %zu more warnings\n", warnings - kNamedDamage);
  const std::string area = FieldText(id);
  switch (d.verdict) {
    case Diagnosis::kSound:
      printf("%s: sound, %s\n", area.c_str(), d.counts.c_str());
      return kExitSound;
    case Diagnosis::kIncomplete:
      printf(
          "%s: an incomplete last message (a store that did not finish), which the next store "
          "takes back, as orvmsg repair does; otherwise sound, %s\n",
          area.c_str(), d.counts.c_str());
      return kExitIncomplete;
    case Diagnosis::kMendable:
      printf("%s: damaged; orvmsg repair mends it\n", area.c_str());
      return kExitDamaged;
    // Reached by the verdicts not named above, among them kRefused; d.refused then says why a
    // repair is not possible.
    default:
      printf("%s: damaged; orvmsg repair cannot mend it: %s\n", area.c_str(),
             FieldText(d.refused).c_str());
      return kExitDamaged;
  }
}

// Who holds the base's lock, as far as the host tells: exit 0 free, 1 held, 2 cannot tell.
int Locks(Platform& platform, const std::string& id) {
  // The lock is looked up from outside, through the host's path of the lock file, without opening
  // the area. This way the command can answer while another process holds the base.
  const AreaPlace place = PlaceOf(id);
  std::string host;
  if (!FileExists(platform, place.lock_file) || !platform.HostPath(place.lock_file, &host).ok()) {
    fprintf(stderr, "orvmsg: %s: no such area (%s not found)\n", FieldText(id).c_str(),
            FieldText(place.lock_file).c_str());
    return kExitUnreadable;
  }
  const LockReport r = FindLockHolders(host, place.lock_offset, place.lock_length);
  // An unreadable report must be told apart before r.held is looked at, or a failed look-up would
  // pass for a free lock.
  if (!r.readable) {
    fprintf(stderr, "orvmsg: %s (%s): %s\n", FieldText(place.lock_file).c_str(),
            ShownArgument(host).c_str(), r.problem.c_str());
    return kExitUnreadable;
  }
  // The last byte is offset + length - 1, as both ends are named: offset 10 with length 5 reads
  // "bytes 10 to 14", and length 1 reads "byte 10".
  const std::string range =
      FieldText(place.lock_file) + ", byte" + (place.lock_length > 1 ? "s " : " ") +
      std::to_string(place.lock_offset) +
      (place.lock_length > 1 ? " to " + std::to_string(place.lock_offset + place.lock_length - 1)
                             : "");
  if (!r.held) {
    printf("%s: the base lock is free\n", range.c_str());
    return kExitSound;
  }
  printf("%s: the base lock is held\n", range.c_str());
  for (const LockHolder& h : r.holders) {
    // The holder's end is the last byte itself, so an end equal to the start is a single byte. A
    // negative end stands for a lock that runs to the end of the file.
    const std::string where =
        h.end == h.start ? "byte " + std::to_string(h.start)
                         : "bytes " + std::to_string(h.start) + " to " +
                               (h.end < 0 ? std::string("the end") : std::to_string(h.end));
    std::string who;
    // An empty `who` marks the first process, which gets the longer wording; the others are joined
    // on with ", by ". If it is still empty after the loop, the host named no process, and the
    // text below says so.
    for (long pid : h.pids)
      who += (who.empty() ? ", held by process " : ", by ") + ProcessText(pid);
    if (who.empty()) {
      who = h.kind == "open-file-description"
                ? "; the host does not say whose (a process of another user, or a DOS program "
                  "under dosemu2, whose locks are of this kind)"
                : "; the host does not say whose";
    }
    printf("  %s %s %s lock on %s%s\n", h.kind == "open-file-description" ? "an" : "a",
           h.kind.c_str(), h.write ? "write" : "read", where.c_str(), ShownArgument(who).c_str());
  }
  return kExitDamaged;
}

// Existence is tested before Create is called, so an area already there is left untouched and the
// command ends with 1. Failing to make or open one ends with 2.
int Create(Platform& platform, const std::string& id) {
  std::unique_ptr<MessageBase> base = MakeArea(platform, id);
  if (!base) {
    fprintf(stderr, "orvmsg: %s: not an area identifier (H or J)\n", FieldText(id).c_str());
    return kExitUnreadable;
  }
  if (base->Exists()) {
    fprintf(stderr, "orvmsg: %s: area exists already; left as it is\n", FieldText(id).c_str());
    return kExitDamaged;
  }
  Status st = base->Create(0, 0);
  // The new area is opened once before success is reported, so "created" is printed only for an
  // area that can be opened. An error from either step ends up in the same `st` and is reported
  // below.
  if (st.ok()) st = base->Open();
  if (!st.ok()) {
    fprintf(stderr, "orvmsg: cannot create %s: %s\n", FieldText(id).c_str(),
            InWords(st, id).c_str());
    return kExitUnreadable;
  }
  (void)base->Close();
  printf("%s: created\n", FieldText(id).c_str());
  return kExitSound;
}

// The order of the steps matters: the identifier is checked before its parts are used, the change
// of user comes before any command touches the area, and --board is worked into the identifier
// before the commands get it.
int Main(int argc, char** argv) {
  CommandLine line;
  if (std::string wrong = ParseCommandLine({argv + 1, argv + argc}, &line); !wrong.empty()) {
    fprintf(stderr, "orvmsg: %s\n", wrong.c_str());
    Usage(stderr);
    return kExitUnreadable;
  }
  using Action = CommandLine::Action;
  if (line.action == Action::kHelp) {
    Usage(stdout);
    return kExitSound;
  }
  if (line.action == Action::kVersion) {
    printf("orvmsg %s\n", kVersionText);
    return kExitSound;
  }
  std::unique_ptr<Platform> platform = NewPosixPlatform(PlatformOptionsFromEnvironment());
  // A reference, not a copy: when --board rewrites line.area further down, `id` shows the new
  // board too, and the commands called with it work on that board.
  const std::string& id = line.area;
  if (std::string problem = AreaIdProblem(*platform, id); !problem.empty()) {
    fprintf(stderr, "orvmsg: %s: %s\n", FieldText(id).c_str(), problem.c_str());
    return kExitUnreadable;
  }
  // Started as root: as the owner of the base's directory, so that nothing it makes or
  // mends belongs to root.
  std::string base_dir = PlaceOf(id).where;
  // Cuts the base name off and keeps the backslash: C:\RA\JAM\AUTO becomes C:\RA\JAM\, while a
  // path that ends in a backslash stays as it is. Without any backslash, npos + 1 wraps to 0 and
  // the string becomes empty.
  base_dir.erase(base_dir.find_last_of('\\') + 1);
  const OwnerSwitch owner =
      SwitchToOwnerOf(ShownHostPath(*platform, base_dir), ShownPath(*platform, base_dir));
  // A switch that worked is announced on stderr as well, which keeps stdout free for listings and
  // JSON; only a failed one ends the program.
  if (owner.outcome == OwnerSwitch::Outcome::kSwitched ||
      owner.outcome == OwnerSwitch::Outcome::kFailed) {
    fprintf(stderr, "orvmsg: %s\n", Cp437ToUtf8(owner.line).c_str());
  }
  if (owner.outcome == OwnerSwitch::Outcome::kFailed) return kExitUnreadable;
  const bool hudson = id[0] == 'H' || id[0] == 'h';
  // Tested ahead of the rewrite below, which would otherwise overwrite three characters of a JAM
  // path with board digits.
  if ((line.board != 0 || line.all_boards) && !hudson) {
    fprintf(stderr, "orvmsg: %s: --board is for a Hudson base; a JAM area has no boards\n",
            FieldText(id).c_str());
    return kExitUnreadable;
  }
  if (line.board != 0) {
    char board[4];
    snprintf(board, sizeof board, "%03d", line.board);
    line.area = id.substr(0, 1) + board + id.substr(4);
  }
  // These four take the identifier and do their own opening, since they must also work on an area
  // that is damaged, locked or not there yet. List and read share the base opened below.
  if (line.action == Action::kCheck) return Check(*platform, id);
  if (line.action == Action::kCreate) return Create(*platform, id);
  if (line.action == Action::kRepair) return Repair(*platform, id);
  if (line.action == Action::kLocks) return Locks(*platform, id);
  std::unique_ptr<MessageBase> base = OpenExisting(*platform, id);
  if (!base) return kExitUnreadable;
  // The result is kept so that the base can be closed before returning. A failure to close does
  // not change the exit code.
  const int rc = ListOrRead(*platform, *base, line);
  (void)base->Close();
  return rc;
}

}  // namespace
}  // namespace orv::orvmsg

int main(int argc, char** argv) { return orv::orvmsg::Main(argc, argv); }
