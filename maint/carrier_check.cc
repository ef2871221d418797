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
#include "maint/event_message.h"
#include "maint/on_line_users.h"
#include "maint/progress.h"

namespace orv {
namespace {

constexpr size_t kExemptEntryLength = 40;
constexpr char kLoweredComment[] = "Security level lowered due to multiple carrier drops.";

// The message a counted drop sends, as recorded when the drop is begun.
enum Action : uint8_t {
  kNoMessage = 'N',     // a first drop of a caller not in USERS.BBS
  kFirstWarning = 'F',  // the drop that made HANGMGR.DAT
  kWarning = 'W',
  kAccessDrop = 'D',
  kCountOnly = 'C',  // beyond the limit, the level already lowered
};

std::string Language(Run& run) { return WordToText(run.users.record().Language()); }

OffenderRecord NewOffender(const std::string& caller) {
  OffenderRecord offender;
  offender.SetOffender(caller);
  offender.SetTimes(1);
  offender.SetTotal(1);
  return offender;
}

// HANGMGR.DAT as it stands (none when missing), with the caller's record in it.
struct OffenderFile {
  bool exists = false;
  std::vector<OffenderRecord> records;
  std::string tail;  // a partial record after the last whole one
  std::vector<OffenderRecord>::iterator caller;
};

OffenderFile ReadOffenderFile(Run& run, const std::string& path, const std::string& name) {
  OffenderFile f;
  f.exists = FilePresent(run.platform, path);
  if (f.exists) Check(LoadOffenders(run.platform, path, &f.records, &f.tail));
  f.caller = std::find_if(f.records.begin(), f.records.end(),
                          [&name](const OffenderRecord& r) { return r.IsOffender(name); });
  return f;
}

// Counts the drop: the caller's record raised, or a new one added in place of any
// partial record after the last whole one; the file replaced whole.
void CountDrop(Run& run, const std::string& path, OffenderFile& f, const std::string& caller) {
  if (f.caller == f.records.end()) {
    f.records.push_back(NewOffender(caller));
    f.tail.clear();
  } else {
    f.caller->SetTimes(static_cast<uint8_t>(f.caller->Times() + 1));
    f.caller->SetTotal(static_cast<uint16_t>(f.caller->Total() + 1));
  }
  Check(SaveOffenders(run.platform, path, f.records, f.tail));
}

// Posts the template of the found user when it exists, announced by `sending`; the run
// log gets `sent` once a message is stored. A message the run before stored is not
// stored again. False when the message was kept for the next run.
bool PostToUser(Run& run, const std::string& base, const std::string& what,
                const std::string& caller, const std::string& subject, const std::string& sending,
                const std::string& sent, const MacroContext& left, const EventIntent& intent,
                bool begun) {
  const std::string template_name = base + Language(run);
  if (!TemplateFound(run, template_name, what, caller)) {
    Show(run, "");
    return true;
  }
  Show(run, " \xFA " + sending + " (" + template_name + ").");
  Show(run, "");
  const std::string name = run.users.record().UserName();
  if (begun && intent.stored) {
    Show(run, " \xFA The run before stored it.");
    return true;
  }
  const Posted posted =
      PostTemplateMessage(run, run.home_dir + template_name, subject, run.config.SenderName(), name,
                          run.config.BoardNumber(), left.For(name));
  if (posted.stored > 0) Log(run, "\xFA " + sent + " to " + caller + ".");
  return !posted.kept_for_later();
}

bool WarnUser(Run& run, const std::string& caller, const MacroContext& left,
              const EventIntent& intent, bool begun) {
  ShowNoEnd(run, " \xFA " + caller + " dropped carrier!");
  EndLine(run);
  const char* subject =
      intent.action == kFirstWarning ? "Carrier Drop Warning!" : "Carrier Warning!";
  return PostToUser(run, "CARRIER.", "carrier warning message", caller, subject,
                    "Sending warning message", "Sent carrier warning message", left, intent, begun);
}

// The level is lowered first, on the record as it now stands, and the message follows
// what was written. A caller on line is left alone: the BBS writes the record back
// whole when the call ends. A message kept for the next run leaves the drop to that
// run, which finds it begun and the level already lowered.
bool LowerAccess(Run& run, const std::string& caller, const MacroContext& left,
                 const EventIntent& intent, bool begun) {
  const uint32_t at = run.users.Position() - 1;
  const std::string name = run.users.record().UserName();
  if (LeftWhileOnLine(run, name)) return false;
  const uint16_t from = run.users.record().SecurityLevel();
  if (!WriteAccountChange(run, at, name, {run.config.HangupSecurity(), kLoweredComment, false},
                          from)) {
    return true;  // gone, or changed by a node meanwhile: nothing to lower
  }
  Show(run, " \xFA " + caller + "'s access lowered - excessive carrier dropping!");
  return PostToUser(run, "SECDROP.", "access drop message", caller, "Access Drop!",
                    "Sending access drop message", "Sent access drop message", left, intent, begun);
}

// The drop's message and count as HANGMGR.DAT and the caller's record stand now.
EventIntent Decide(Run& run, const OffenderFile& f, bool found) {
  EventIntent intent;
  const bool known = f.caller != f.records.end();
  intent.count = known ? static_cast<uint8_t>(f.caller->Times() + 1) : 1;
  intent.total = known ? static_cast<uint16_t>(f.caller->Total() + 1) : 1;
  if (!found) {
    intent.action = kNoMessage;
  } else if (!f.exists) {
    intent.action = kFirstWarning;
  } else if (intent.count <= run.config.HangupLimit()) {
    intent.action = kWarning;
  } else if (run.users.record().SecurityLevel() != run.config.HangupSecurity()) {
    intent.action = kAccessDrop;
  } else {
    intent.action = kCountOnly;
  }
  if (intent.action != kNoMessage && intent.action != kCountOnly) {
    intent.high = AreaHighMark(run);
    intent.recipient = RecipientCrc(run.users.record().UserName());
  }
  return intent;
}

// A drop counted in HANGMGR.DAT: decided and recorded as begun, counted, and its
// message sent; or, begun by an earlier run, counted when that run had not yet counted
// it and its message sent as that run decided it.
void CountedDrop(Run& run, const std::string& caller, MacroContext* left, LogEvent& event) {
  const std::string path = run.home_dir + "HANGMGR.DAT";
  OffenderFile f = ReadOffenderFile(run, path, caller);
  bool found = false;
  Check(run.users.FindUserByName(caller, &found));
  const EventIntent* begun = event.begun();
  EventIntent intent;
  if (begun != nullptr) {
    intent = *begun;
    // Total only grows: a record at the recorded total or past it holds this drop.
    const bool counted = f.caller != f.records.end() && f.caller->Total() >= intent.total;
    if (!counted) CountDrop(run, path, f, caller);
  } else {
    // Once HANGMGR.DAT exists only callers found in USERS.BBS are counted.
    if (f.exists && !found) return event.Handled(true);
    intent = Decide(run, f, found);
    if (!event.Begin(intent)) return;
    CountDrop(run, path, f, caller);
  }
  left->drops = intent.count;
  bool handled = true;
  if (found && (intent.action == kFirstWarning || intent.action == kWarning)) {
    handled = WarnUser(run, caller, *left, intent, begun != nullptr);
  } else if (found && intent.action == kAccessDrop) {
    handled = LowerAccess(run, caller, *left, intent, begun != nullptr);
  }
  event.Handled(handled);
  run.platform.Pause(1000);
}

}  // namespace

bool IsExempt(Run& run, std::string_view previous) {
  std::string path = run.home_dir + "EXEMPT.DAT";
  if (!FilePresent(run.platform, path)) return false;
  LogReader reader;
  Check(reader.Open(run.platform, path));
  std::string haystack = UpperCaseText(previous);
  std::string_view line;
  bool exempt = false;
  while (!exempt && reader.ReadLine(&line)) {
    std::string entry = UpperCaseText(line.substr(0, kExemptEntryLength));
    exempt = !entry.empty() && haystack.find(entry) != std::string::npos;
  }
  Check(reader.status());
  Check(reader.Close());
  return exempt;
}

void CheckCarrierDrop(Run& run, const std::string& caller, std::string_view current,
                      std::string_view previous, MacroContext* left, LogEvent event) {
  if (!run.config.HangupTracking() || !IsLostCarrier(current) || !event.due()) return;
  if (IsExempt(run, previous)) {
    Show(run, " \xFA " + caller + " dropped carrier, but is exempted.");
    Show(run, "");
    return;
  }
  CountedDrop(run, caller, left, event);
}

}  // namespace orv
