// orvmsg: lists, reads, checks and creates message areas through the MessageBase
// interface, so that Hudson boards and JAM areas are handled alike.
//
//   orvmsg list [--deleted] AREAID | read AREAID NUMBER | check AREAID | repair AREAID |
//   create AREAID
//
// AREAID is the area identifier the composer uses: "H" + three-digit board + base
// directory with backslash, or "J" + path and base name. DOS paths map to host paths
// through ORVN_DRIVES.
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "common/text_routines.h"
#include "msgbase/hudson_check.h"
#include "msgbase/jam_control_lines.h"
#include "msgbase/jam_message_base.h"
#include "msgbase/message_base.h"
#include "tools/orvmsg/area_check.h"
#include "tools/orvmsg/message_text.h"
#include "tools/orvmsg/message_walk.h"
#include "tools/orvmsg/repair.h"
#include "tools/orvmsg/text_extent.h"
#include "tools/orvmsg/unfinished_store.h"

namespace orv::orvmsg {
namespace {

constexpr int kExitSound = 0, kExitDamaged = 1, kExitUnreadable = 2;
// The most text read from one message by the checker, against a damaged length.
constexpr size_t kMaxCheckedText = 16 * 1024 * 1024;
// Texts beyond the data file named one by one; the rest are counted.
constexpr int kNamedMissingTexts = 20;

void Usage(FILE* out) {
  fputs(
      "Usage: orvmsg COMMAND AREAID [NUMBER]\n"
      "  list AREAID          one line per message: number, date, time, from, to, subject, flags\n"
      "  list --deleted AREAID  the same, deleted messages included\n"
      "  read AREAID NUMBER   the header and text of one message\n"
      "  check AREAID         exit 0 sound, 1 damaged, 2 cannot be read, 3 only an incomplete\n"
      "                       last message (a store that did not finish); names the damage\n"
      "  repair AREAID        takes back incomplete last messages and rebuilds the index files\n"
      "                       and counters from the headers; copies each file it changes first\n"
      "  create AREAID        creates an empty area (refuses an existing one)\n"
      "AREAID: H + three-digit board + base directory (H001C:\\RA\\MSGBASE\\), or\n"
      "        J + path and base name of a JAM area (JC:\\RA\\JAM\\AUTO).\n"
      "DOS drives map to host directories through ORVN_DRIVES (C=/srv/bbs).\n",
      out);
}

// The object for the identifier, bound to its path but not opened.
std::unique_ptr<MessageBase> MakeArea(Platform& platform, const std::string& id) {
  if (id.empty()) return nullptr;
  std::unique_ptr<MessageBase> base;
  if (id[0] == 'H' || id[0] == 'h') base = NewHudsonMessageBase(platform);
  if (id[0] == 'J' || id[0] == 'j') base = NewJamMessageBase(platform);
  if (base) base->SetPath(id.substr(1, 128));
  return base;
}

// Opens an existing area; never creates one (reading must not leave files behind).
std::unique_ptr<MessageBase> OpenExisting(Platform& platform, const std::string& id) {
  std::unique_ptr<MessageBase> base = MakeArea(platform, id);
  if (!base) {
    fprintf(stderr, "orvmsg: %s: not an area identifier (H or J)\n", FieldText(id).c_str());
    return nullptr;
  }
  if (!base->Exists()) {
    fprintf(stderr, "orvmsg: %s: no such area\n", FieldText(id).c_str());
    return nullptr;
  }
  if (Status st = base->Open(); !st.ok()) {
    fprintf(stderr, "orvmsg: %s: cannot open (status %u)\n", FieldText(id).c_str(), st.code());
    return nullptr;
  }
  return base;
}

std::string Flags(MessageBase& m) {
  std::string f;
  const std::pair<bool, const char*> flags[] = {
      {m.IsPrivate(), "Pvt"},  {m.IsLocal(), "Loc"},      {m.IsReceived(), "Rcv"},
      {m.IsDeleted(), "Del"},  {m.IsCrash(), "Cra"},      {m.IsSent(), "Snt"},
      {m.IsKillSent(), "K/s"}, {m.IsFileAttach(), "Att"}, {m.IsFileRequest(), "Frq"},
  };
  for (const auto& [on, name] : flags) {
    if (on) f += (f.empty() ? "" : " ") + std::string(name);
  }
  return f;
}

// hh:mm with two digits: a JAM header's time text has a blank for a leading zero.
std::string TimeText(MessageBase& base) {
  std::string time = base.GetTime();
  if (!time.empty() && time[0] == ' ') time[0] = '0';
  return FieldText(time);
}

int List(MessageBase& base, bool with_deleted) {
  ForEachMessage(base, [&] {
    if (base.IsDeleted() && !with_deleted) return;
    printf("%6d  %s %s  %-25s  %-25s  %s  [%s]\n", base.GetMsgNumber(),
           FieldText(base.GetDate()).c_str(), TimeText(base).c_str(),
           FieldText(base.GetFrom()).c_str(), FieldText(base.GetTo()).c_str(),
           FieldText(base.GetSubject()).c_str(), Flags(base).c_str());
  });
  return kExitSound;
}

std::string WholeText(MessageBase& base, size_t limit) {
  base.StartText();
  std::string text;
  while (!base.EndOfText() && text.size() < limit) text.push_back(base.ReadChar());
  return text;
}

// The text as a reader shows it: a JAM message's control subfields become the lines a
// Hudson message carries in its text.
std::string ShownText(MessageBase& base) {
  std::string text = WholeText(base, kMaxCheckedText);
  if (auto* jam = dynamic_cast<JamMessageBase*>(&base)) {
    const JamControlLines lines = ControlLinesOf(jam->Subfields());
    if (!lines.after.empty() && !text.empty() && text.back() != '\r') text += '\r';
    text = lines.before + text + lines.after;
  }
  return text;
}

int Read(Platform& platform, MessageBase& base, const std::string& id,
         const std::string& number_text) {
  int32_t number = 0;
  if (!ParseNumber(number_text, &number) || number < 1) {
    fprintf(stderr, "orvmsg: %s: not a message number\n", FieldText(number_text).c_str());
    return kExitUnreadable;
  }
  const Lookup found = SeekMessage(base, number);
  if (found != Lookup::kFound) {
    fprintf(stderr, "orvmsg: message %d %s\n", number,
            found == Lookup::kDeleted ? "is deleted" : "not found");
    return kExitDamaged;
  }
  printf("Msg:  %d   Date: %s %s   [%s]\n", number, FieldText(base.GetDate()).c_str(),
         TimeText(base).c_str(), Flags(base).c_str());
  printf("From: %s\nTo:   %s\nSubj: %s\n\n", FieldText(base.GetFrom()).c_str(),
         FieldText(base.GetTo()).c_str(), FieldText(base.GetSubject()).c_str());
  const std::string missing = TextExtent(platform, base, id).Beyond(base);
  fputs(MessageText(ShownText(base), isatty(STDOUT_FILENO)).c_str(), stdout);
  if (!missing.empty()) {
    fflush(stdout);
    fprintf(stderr, "orvmsg: %s: the text is missing\n", FieldText(missing).c_str());
    return kExitDamaged;
  }
  return kExitSound;
}

std::string Messages(int n) { return std::to_string(n) + (n == 1 ? " message" : " messages"); }

// " (N deleted)" when there are any.
std::string Deleted(int deleted) {
  return deleted == 0 ? "" : " (" + std::to_string(deleted) + " deleted)";
}

int ReportCheck(const BaseCheckReport& report, const std::string& id, const std::string& counts) {
  for (const std::string& line : report.damage) printf("%s\n", FieldText(line).c_str());
  for (const std::string& line : report.notes) printf("%s\n", FieldText(line).c_str());
  if (report.result == BaseCheckReport::kSound) {
    printf("%s: sound, %s\n", FieldText(id).c_str(), counts.c_str());
  }
  return report.result;
}

// Any format: the area opens, every message's header and text can be read, each text
// lies inside the data file, and the message count agrees with what is found.
int CheckGeneric(Platform& platform, const std::string& id) {
  BaseCheckReport report;
  std::unique_ptr<MessageBase> base = OpenExisting(platform, id);
  if (!base) return kExitUnreadable;
  const TextExtent extent(platform, *base, id);
  int active = 0, missing = 0;
  ForEachMessage(*base, [&] {
    ++report.messages;
    if (base->IsDeleted()) {
      ++report.deleted;
    } else {
      ++active;
    }
    if (std::string beyond = extent.Beyond(*base); !beyond.empty()) {
      if (++missing <= kNamedMissingTexts) report.damage.push_back(beyond);
    }
    (void)WholeText(*base, kMaxCheckedText);
  });
  if (missing > kNamedMissingTexts) {
    report.damage.push_back("and " + std::to_string(missing - kNamedMissingTexts) +
                            " more: " + std::to_string(missing) +
                            " texts in all lie beyond the end of the data file");
  }
  if (missing > 0) report.result = BaseCheckReport::kDamaged;
  if (base->GetMessageCount() != active) {
    report.result = BaseCheckReport::kDamaged;
    report.damage.push_back("message count " + std::to_string(base->GetMessageCount()) + " but " +
                            std::to_string(active) + " messages found");
  }
  (void)base->Close();
  return ReportCheck(report, id, Messages(active) + Deleted(report.deleted));
}

int CheckWhole(Platform& platform, const std::string& id);

int Check(Platform& platform, const std::string& id) {
  // What a store that did not finish left is its own finding: the next store takes it
  // back, the other checks would call it damage.
  const StoreFinding found = UnfinishedStore(platform, id);
  if (found.incomplete) {
    printf("%s: %s\n", FieldText(id).c_str(), FieldText(found.what).c_str());
    return kExitIncomplete;
  }
  if (!found.what.empty()) printf("%s\n", FieldText(found.what).c_str());
  const int rc = CheckWhole(platform, id);
  return found.what.empty() || rc != kExitSound ? rc : kExitDamaged;
}

int CheckWhole(Platform& platform, const std::string& id) {
  if (id[0] == 'H' || id[0] == 'h') {
    std::string dir = id.size() > 4 ? id.substr(4, 128) : std::string();
    const BaseCheckReport report = CheckHudsonBase(platform, dir);
    const int board = std::stoi(id.substr(1, 3));  // three digits, 1 to 200: checked before
    const std::string counts = Messages(report.board_messages[board]) + " on board " +
                               std::to_string(board) + Deleted(report.board_deleted[board]) + ", " +
                               std::to_string(report.messages - report.deleted) + " in the base" +
                               Deleted(report.deleted);
    return ReportCheck(report, id, counts);
  }
  return CheckGeneric(platform, id);
}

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
  if (st.ok()) st = base->Open();
  if (!st.ok()) {
    fprintf(stderr, "orvmsg: %s: cannot create (status %u)\n", FieldText(id).c_str(), st.code());
    return kExitUnreadable;
  }
  (void)base->Close();
  printf("%s: created\n", FieldText(id).c_str());
  return kExitSound;
}

int Main(int argc, char** argv) {
  const std::string cmd = argc > 1 ? argv[1] : "";
  if (cmd == "--help" || cmd == "-h") {
    Usage(stdout);
    return 0;
  }
  const bool known =
      cmd == "list" || cmd == "read" || cmd == "check" || cmd == "create" || cmd == "repair";
  const bool with_deleted = cmd == "list" && argc > 2 && std::string(argv[2]) == "--deleted";
  if (with_deleted) {
    --argc;
    ++argv;
  }
  if (!known || argc != (cmd == "read" ? 4 : 3) || argv[2][0] == '\0') {
    Usage(stderr);
    return kExitUnreadable;
  }
  std::unique_ptr<Platform> platform = NewPosixPlatform();
  const std::string id = argv[2];
  if (std::string problem = AreaIdProblem(*platform, id); !problem.empty()) {
    fprintf(stderr, "orvmsg: %s: %s\n", FieldText(id).c_str(), problem.c_str());
    return kExitUnreadable;
  }
  if (cmd == "check") return Check(*platform, id);
  if (cmd == "create") return Create(*platform, id);
  if (cmd == "repair") return Repair(*platform, id);
  std::unique_ptr<MessageBase> base = OpenExisting(*platform, id);
  if (!base) return kExitUnreadable;
  const int rc = cmd == "list" ? List(*base, with_deleted) : Read(*platform, *base, id, argv[3]);
  (void)base->Close();
  return rc;
}

}  // namespace
}  // namespace orv::orvmsg

int main(int argc, char** argv) { return orv::orvmsg::Main(argc, argv); }
