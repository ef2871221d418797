#include "maint/user_scan.h"

#include <string>

#include "common/data_records.h"
#include "common/file_routines.h"
#include "common/record_file.h"
#include "common/text_routines.h"
#include "maint/backups.h"
#include "maint/birthdays.h"
#include "maint/composer.h"
#include "maint/fatal.h"
#include "maint/finish_run.h"
#include "maint/node_log_scan.h"
#include "maint/offender_list.h"
#include "maint/progress.h"
#include "maint/splash.h"

namespace orv {
namespace {

struct KindTexts {
  const char* table;
  const char* comment;
  const char* log_tail;
  const char* console_tail;
  const char* template_base;
  const char* subject;
};

const KindTexts& TextsOf(UpgradeKind kind) {
  static const KindTexts kUploads = {"ORVANE.U-L",
                                     "Higher access granted for uploading kbytes",
                                     " has exceeded upload (k) expectations, upgrading security.",
                                     " has exceeded upload (k) expectations, upgrading security.",
                                     "FILESK.",
                                     "Thanks For Uploading Files!"};
  static const KindTexts kPosts = {"ORVANE.MSG",
                                   "Higher access granted for message posting",
                                   " has exceeded msg post expectations, upgrading security.",
                                   " has exceeded MSG post expectations, upgrading security.",
                                   "MSGS.",
                                   "Thanks For Posting Messages!"};
  return kind == UpgradeKind::kUploads ? kUploads : kPosts;
}

int64_t UserCount(const UserRecord& user, UpgradeKind kind) {
  return kind == UpgradeKind::kUploads ? int64_t{user.UploadsK()} : int64_t{user.MsgsPosted()};
}

// Twit test of the record in the buffer; true for a twit (lines already written).
bool CheckTwit(Run& run) {
  const std::string path = run.home_dir + "TWITLIST.DAT";
  if (!FilePresent(run.platform, path)) return false;
  const std::string name = run.users.record().UserName();
  bool twit = false;
  Check(IsTwit(run.platform, path, name, &twit));
  if (!twit) return false;
  EndLine(run);
  Log(run, "\xFA Twit (" + name + ") found, upgrade routines ignored.");
  Show(run, " \xFA Twit has been found! Ignoring security upgrade routines.");
  Show(run, "");
  return true;
}

void CheckAccount(Run& run) {
  const UserRecord& user = run.users.record();
  if (user.SecurityLevel() == 0) return;
  ShowNoEnd(run, " \xFE Checking " + user.UserName() + "'s account ...");
  run.screen.ClrEol();
  bool twit = CheckTwit(run);
  if (run.config.UploadUpgrades() && !twit) RunRuleTable(run, UpgradeKind::kUploads);
  if (run.config.PostUpgrades() && !twit) RunRuleTable(run, UpgradeKind::kPosts);
  if (run.config.BirthdayMessages()) BirthdayStep(run);
}

void AfterPass(Run& run) {
  EndLine(run);
  if (run.config.BirthdayList()) WriteBirthdayList(run);
  if (run.config.TopHangupList()) WriteOffenderList(run);
  ScanNodeLogs(run);
  Check(run.users.Close());
  RunBackups(run);
  FinishRun(run);
}

}  // namespace

void RunUserScan(Run& run) {
  DrawSplash(run.screen);
  Check(run.users.Open(run.platform, run.user_file_dir + "USERS.BBS"));
  // The count is taken again for every record: the BBS may add or remove users
  // meanwhile, and an empty file simply has no records.
  for (run.record_number = 0; run.record_number < run.users.Count(); ++run.record_number) {
    Check(run.users.Read(run.record_number));
    run.screen.GotoXY(1, run.screen.WhereY());
    CheckAccount(run);
  }
  AfterPass(run);
}

void RunRuleTable(Run& run, UpgradeKind kind) {
  RecordFile table;
  Check(table.Open(run.platform, run.home_dir + TextsOf(kind).table, UpgradeRule::kSize));
  for (uint32_t k = 0; k < table.Count(); ++k) {
    Check(table.ReadRecord(k, &run.rule));
    const UserRecord& user = run.users.record();
    if (RuleApplies(run.rule, user.SecurityLevel(), UserCount(user, kind))) {
      ApplyUpgradeRule(run, kind);
    }
  }
  Check(table.Close());
}

void ApplyUpgradeRule(Run& run, UpgradeKind kind) {
  const KindTexts& texts = TextsOf(kind);
  UserRecord& user = run.users.record();
  EndLine(run);
  Show(run, "");
  user.SetSecurityLevel(run.rule.NewSec());
  if (user.UserComment().empty()) user.SetUserComment(texts.comment);
  const std::string name = user.UserName();
  Log(run, "\xFA " + name + texts.log_tail);
  Show(run, " \xF9 " + name + texts.console_tail);
  const std::string language = WordToText(user.Language());
  const std::string templ = run.home_dir + texts.template_base + language;
  if (FilePresent(run.platform, templ)) {
    Show(run,
         std::string(" \xFA Sending thank-you message (") + texts.template_base + language + ").");
    PostTemplateMessage(run, templ, texts.subject, run.config.SenderName(), name,
                        run.config.BoardNumber());
  }
  // A record the BBS has removed meanwhile is not written: nothing is written outside a
  // whole record of the file as it is now.
  if (run.record_number < run.users.Count()) Check(run.users.Rewrite(run.record_number));
  EndLine(run);
  run.platform.Pause(1000);
}

}  // namespace orv
