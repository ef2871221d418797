#include "maint/carrier_check.h"

#include <algorithm>
#include <vector>

#include "common/data_records.h"
#include "common/fatal_error.h"
#include "common/file_routines.h"
#include "common/node_log.h"
#include "common/record_file.h"
#include "common/text_routines.h"
#include "maint/account_change.h"
#include "maint/composer.h"
#include "maint/progress.h"

namespace orv {
namespace {

constexpr size_t kExemptEntryLength = 40;
constexpr char kLoweredComment[] = "Security level lowered due to multiple carrier drops.";

std::string Language(Run& run) { return WordToText(run.users.record().Language()); }

OffenderRecord NewOffender(const std::string& caller) {
  OffenderRecord offender;
  offender.SetOffender(caller);
  offender.SetTimes(1);
  offender.SetTotal(1);
  return offender;
}

// Posts the template of the found user when it exists, announced by `sending`; the run
// log gets `sent` once a message is stored. False when a message could not be stored.
bool PostToUser(Run& run, const std::string& base, const std::string& what,
                const std::string& caller, const std::string& subject, const std::string& sending,
                const std::string& sent, const MacroContext& left) {
  const std::string template_name = base + Language(run);
  if (!TemplateFound(run, template_name, what, caller)) {
    Show(run, "");
    return true;
  }
  Show(run, " \xFA " + sending + " (" + template_name + ").");
  Show(run, "");
  const std::string name = run.users.record().UserName();
  const Posted posted =
      PostTemplateMessage(run, run.home_dir + template_name, subject, run.config.SenderName(), name,
                          run.config.BoardNumber(), left.For(name));
  if (posted.stored > 0) Log(run, "\xFA " + sent + " to " + caller + ".");
  return posted.failed == 0;
}

bool WarnUser(Run& run, const std::string& caller, const std::string& subject,
              const MacroContext& left) {
  ShowNoEnd(run, " \xFA " + caller + " dropped carrier!");
  EndLine(run);
  return PostToUser(run, "CARRIER.", "carrier warning message", caller, subject,
                    "Sending warning message", "Sent carrier warning message", left);
}

// The access is lowered once the message is stored. When it is not, and the next run
// takes the event up again, the level still tells that the drop has to be made.
bool LowerAccess(Run& run, const std::string& caller, const MacroContext& left,
                 const LogEvent& event) {
  Show(run, " \xFA " + caller + "'s access lowered - excessive carrier dropping!");
  const uint32_t at = run.users.Position() - 1;
  const std::string name = run.users.record().UserName();
  const bool stored = PostToUser(run, "SECDROP.", "access drop message", caller, "Access Drop!",
                                 "Sending access drop message", "Sent access drop message", left);
  if (stored || !event.kept()) {
    WriteAccountChange(run, at, name, {run.config.HangupSecurity(), kLoweredComment, false});
  }
  return stored;
}

// No HANGMGR.DAT yet: it is created with the caller's first drop, found or not.
void FirstDrop(Run& run, const std::string& caller, const std::string& path, MacroContext* left,
               LogEvent& event) {
  const OffenderRecord offender = NewOffender(caller);
  Check(SaveOffenders(run.platform, path, {offender}));
  event.Counted();
  left->drops = offender.Times();
  bool found = false;
  bool stored = true;
  Check(run.users.FindUserByName(caller, &found));
  if (found) stored = WarnUser(run, caller, "Carrier Drop Warning!", *left);
  run.platform.Pause(1000);
  event.Handled(stored);
}

// Counts the drop of a caller found in USERS.BBS: the record is raised, or a new one
// added in place of any partial record after the last whole one, and the file is
// replaced whole. Returns the record as written.
OffenderRecord CountDrop(Run& run, RecordFile& file, const std::string& caller) {
  std::vector<OffenderRecord> records;
  std::string tail;
  Check(LoadOffenders(run.platform, file.path(), &records, &tail));
  const std::string wanted = UpperCaseText(caller);
  auto it = std::find_if(records.begin(), records.end(), [&wanted](const OffenderRecord& r) {
    return UpperCaseText(r.Offender()) == wanted;
  });
  if (it == records.end()) {
    records.push_back(NewOffender(caller));
    it = records.end() - 1;
    tail.clear();
  } else {
    it->SetTimes(static_cast<uint8_t>(it->Times() + 1));
    it->SetTotal(static_cast<uint16_t>(it->Total() + 1));
  }
  const OffenderRecord written = *it;
  Check(SaveOffenders(run.platform, file.path(), records, tail));
  return written;
}

// The caller's count as an earlier run left it, after counting this drop.
uint8_t CountedBefore(RecordFile& file, const std::string& caller) {
  OffenderRecord offender;
  uint32_t index = 0;
  bool known = false;
  Check(FindOffender(file, caller, &offender, &index, &known));
  return known ? offender.Times() : 1;
}

void LaterDrop(Run& run, const std::string& caller, const std::string& path, MacroContext* left,
               LogEvent& event) {
  RecordFile file;
  Check(file.Open(run.platform, path, OffenderRecord::kSize));
  bool found = false;
  Check(run.users.FindUserByName(caller, &found));
  if (!found) {
    Check(file.Close());
    event.Handled(true);
    return;
  }
  if (event.counted()) {
    left->drops = CountedBefore(file, caller);
  } else {
    left->drops = CountDrop(run, file, caller).Times();
    event.Counted();
  }
  bool stored = true;
  if (left->drops <= run.config.HangupLimit()) {
    stored = WarnUser(run, caller, "Carrier Warning!", *left);
  } else if (run.users.record().SecurityLevel() != run.config.HangupSecurity()) {
    stored = LowerAccess(run, caller, *left, event);
  }
  run.platform.Pause(1000);
  Check(file.Close());
  event.Handled(stored);
}

}  // namespace

bool IsExempt(Run& run, const std::string& previous) {
  std::string path = run.home_dir + "EXEMPT.DAT";
  if (!FilePresent(run.platform, path)) return false;
  LogReader reader;
  Check(reader.Open(run.platform, path));
  std::string haystack = UpperCaseText(previous);
  std::string line;
  bool exempt = false;
  while (!exempt && reader.ReadLine(&line)) {
    std::string entry = UpperCaseText(line.substr(0, kExemptEntryLength));
    exempt = !entry.empty() && haystack.find(entry) != std::string::npos;
  }
  Check(reader.status());
  Check(reader.Close());
  return exempt;
}

void CheckCarrierDrop(Run& run, const std::string& caller, const std::string& current,
                      const std::string& previous, MacroContext* left, LogEvent event) {
  if (!run.config.HangupTracking() || !IsLostCarrier(current) || !event.due()) return;
  if (IsExempt(run, previous)) {
    Show(run, " \xFA " + caller + " dropped carrier, but is exempted.");
    Show(run, "");
    return;
  }
  std::string path = run.home_dir + "HANGMGR.DAT";
  if (!FilePresent(run.platform, path)) {
    FirstDrop(run, caller, path, left, event);
  } else {
    LaterDrop(run, caller, path, left, event);
  }
}

}  // namespace orv
