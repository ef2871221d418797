#include "maint/carrier_check.h"

#include "common/data_records.h"
#include "common/file_routines.h"
#include "common/node_log.h"
#include "common/record_file.h"
#include "common/text_routines.h"
#include "maint/composer.h"
#include "maint/fatal.h"
#include "maint/progress.h"

namespace orv {
namespace {

constexpr size_t kExemptEntryLength = 40;
constexpr char kLoweredComment[] = "Security level lowered due to multiple carrier drops.";

std::string Language(Run& run) { return WordToText(run.users.record().Language()); }

// Posts the template of the found user when it exists.
void PostToUser(Run& run, const std::string& base, const std::string& subject) {
  std::string template_path = run.home_dir + base + Language(run);
  if (!FilePresent(run.platform, template_path)) return;
  PostTemplateMessage(run, template_path, subject, run.config.SenderName(),
                      run.users.record().UserName(), run.config.BoardNumber());
}

void WarnUser(Run& run, const std::string& subject) {
  ShowNoEnd(run, " \xFA " + run.caller_name + " dropped carrier!");
  Log(run, "\xFA Sent carrier warning message to " + run.caller_name + ".");
  EndLine(run);
  Show(run, " \xFA Sending warning message (CARRIER." + Language(run) + ").");
  Show(run, "");
  PostToUser(run, "CARRIER.", subject);
}

void LowerAccess(Run& run) {
  Show(run, " \xFA " + run.caller_name + "'s access lowered - excessive carrier dropping!");
  Show(run, " \xFA Sending access drop message (SECDROP." + Language(run) + ").");
  Show(run, "");
  Log(run, "\xFA Sent access drop message to " + run.caller_name + ".");
  PostToUser(run, "SECDROP.", "Access Drop!");
  UserRecord& user = run.users.record();
  user.SetSecurityLevel(run.config.HangupSecurity());
  user.SetUserComment(kLoweredComment);
  // A record the BBS has removed meanwhile is not written back.
  const uint32_t at = run.users.Position() - 1;
  if (at < run.users.Count()) Check(run.users.Rewrite(at));
}

// No HANGMGR.DAT yet: it is created with the caller's first drop, found or not.
void FirstDrop(Run& run, const std::string& path) {
  RecordFile file;
  Check(file.Create(run.platform, path, OffenderRecord::kSize));
  run.offender = OffenderRecord();
  run.offender.SetOffender(run.caller_name);
  run.offender.SetTimes(1);
  run.offender.SetTotal(1);
  Check(file.AppendRecord(run.offender));
  bool found = false;
  Check(run.users.FindUserByName(run.caller_name, &found));
  if (found) WarnUser(run, "Carrier Drop Warning!");
  run.platform.Pause(1000);
  Check(file.Close());
}

// Counts the drop of a caller found in USERS.BBS: the record is raised in place or a
// new one appended after the last whole record.
void CountDrop(Run& run, RecordFile& file) {
  uint32_t index = 0;
  bool known = false;
  Check(FindOffender(file, run.caller_name, &run.offender, &index, &known));
  if (known) {
    run.offender.SetTimes(static_cast<uint8_t>(run.offender.Times() + 1));
    run.offender.SetTotal(static_cast<uint16_t>(run.offender.Total() + 1));
    Check(file.WriteRecord(index, run.offender));
    return;
  }
  run.offender = OffenderRecord();
  run.offender.SetOffender(run.caller_name);
  run.offender.SetTimes(1);
  run.offender.SetTotal(1);
  Check(file.AppendRecord(run.offender));
}

void LaterDrop(Run& run, const std::string& path) {
  RecordFile file;
  Check(file.Open(run.platform, path, OffenderRecord::kSize));
  bool found = false;
  Check(run.users.FindUserByName(run.caller_name, &found));
  if (!found) {
    Check(file.Close());
    return;
  }
  CountDrop(run, file);
  if (run.offender.Times() <= run.config.HangupLimit()) {
    WarnUser(run, "Carrier Warning!");
  } else if (run.users.record().SecurityLevel() != run.config.HangupSecurity()) {
    LowerAccess(run);
  }
  run.platform.Pause(1000);
  Check(file.Close());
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

void CheckCarrierDrop(Run& run, const std::string& current, const std::string& previous) {
  if (!run.config.HangupTracking() || !IsLostCarrier(current)) return;
  if (IsExempt(run, previous)) {
    Show(run, " \xFA " + run.caller_name + " dropped carrier, but is exempted.");
    Show(run, "");
    return;
  }
  std::string path = run.home_dir + "HANGMGR.DAT";
  if (!FilePresent(run.platform, path)) {
    FirstDrop(run, path);
  } else {
    LaterDrop(run, path);
  }
}

}  // namespace orv
