// orvmsg: lists, reads, checks and creates message areas through the MessageBase
// interface, so that Hudson boards and JAM areas are handled alike.
//
//   orvmsg list AREAID | read AREAID NUMBER | check AREAID | create AREAID | --help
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
#include "msgbase/message_base.h"
#include "tools/orvmsg/area_check.h"
#include "tools/orvmsg/message_text.h"

namespace orv::orvmsg {
namespace {

constexpr int kExitSound = 0, kExitDamaged = 1, kExitUnreadable = 2;
// The most text read from one message by the checker, against a damaged length.
constexpr size_t kMaxCheckedText = 16 * 1024 * 1024;

void Usage(FILE* out) {
  fputs(
      "Usage: orvmsg COMMAND AREAID [NUMBER]\n"
      "  list AREAID          one line per message: number, date, time, from, to, subject, flags\n"
      "  read AREAID NUMBER   the header and text of one message\n"
      "  check AREAID         exit 0 sound, 1 damaged, 2 cannot be read; names the damage\n"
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

int List(MessageBase& base) {
  for (base.SeekFirst(1); base.SeekFound(); base.SeekNext()) {
    base.ReadHeader();
    printf("%6d  %s %s  %-25s  %-25s  %s  [%s]\n", base.GetMsgNumber(),
           FieldText(base.GetDate()).c_str(), FieldText(base.GetTime()).c_str(),
           FieldText(base.GetFrom()).c_str(), FieldText(base.GetTo()).c_str(),
           FieldText(base.GetSubject()).c_str(), Flags(base).c_str());
  }
  return kExitSound;
}

std::string WholeText(MessageBase& base, size_t limit) {
  base.StartText();
  std::string text;
  while (!base.EndOfText() && text.size() < limit) text.push_back(base.ReadChar());
  return text;
}

int Read(MessageBase& base, const std::string& number_text) {
  int32_t number = 0;
  if (!ParseNumber(number_text, &number) || number < 1) {
    fprintf(stderr, "orvmsg: %s: not a message number\n", FieldText(number_text).c_str());
    return kExitUnreadable;
  }
  base.SeekFirst(number);
  if (base.SeekFound()) base.ReadHeader();
  if (!base.SeekFound() || base.GetMsgNumber() != number) {
    fprintf(stderr, "orvmsg: message %d not found\n", number);
    return kExitDamaged;
  }
  printf("Msg:  %d   Date: %s %s   [%s]\n", number, FieldText(base.GetDate()).c_str(),
         FieldText(base.GetTime()).c_str(), Flags(base).c_str());
  printf("From: %s\nTo:   %s\nSubj: %s\n\n", FieldText(base.GetFrom()).c_str(),
         FieldText(base.GetTo()).c_str(), FieldText(base.GetSubject()).c_str());
  fputs(MessageText(WholeText(base, kMaxCheckedText), isatty(STDOUT_FILENO)).c_str(), stdout);
  return kExitSound;
}

int ReportCheck(const BaseCheckReport& report, const std::string& id) {
  for (const std::string& line : report.damage) printf("%s\n", FieldText(line).c_str());
  if (report.result == BaseCheckReport::kSound) {
    printf("%s: sound, %d messages\n", FieldText(id).c_str(), report.messages);
  }
  return report.result;
}

// Any format: the area opens, every message's header and text can be read, and the
// message count agrees with what is found.
int CheckGeneric(Platform& platform, const std::string& id) {
  BaseCheckReport report;
  std::unique_ptr<MessageBase> base = OpenExisting(platform, id);
  if (!base) return kExitUnreadable;
  int active = 0;
  for (base->SeekFirst(1); base->SeekFound(); base->SeekNext()) {
    base->ReadHeader();
    ++report.messages;
    if (!base->IsDeleted()) ++active;
    (void)WholeText(*base, kMaxCheckedText);
  }
  if (base->GetMessageCount() != active) {
    report.result = BaseCheckReport::kDamaged;
    report.damage.push_back("message count " + std::to_string(base->GetMessageCount()) + " but " +
                            std::to_string(active) + " messages found");
  }
  (void)base->Close();
  return ReportCheck(report, id);
}

int Check(Platform& platform, const std::string& id) {
  if (id[0] == 'H' || id[0] == 'h') {
    std::string dir = id.size() > 4 ? id.substr(4, 128) : std::string();
    return ReportCheck(CheckHudsonBase(platform, dir), id);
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
  const bool known = cmd == "list" || cmd == "read" || cmd == "check" || cmd == "create";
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
  std::unique_ptr<MessageBase> base = OpenExisting(*platform, id);
  if (!base) return kExitUnreadable;
  const int rc = cmd == "list" ? List(*base) : Read(*base, argv[3]);
  (void)base->Close();
  return rc;
}

}  // namespace
}  // namespace orv::orvmsg

int main(int argc, char** argv) { return orv::orvmsg::Main(argc, argv); }
