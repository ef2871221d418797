#include "maint/user_scan.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "common/data_records.h"
#include "common/fatal_error.h"
#include "common/file_routines.h"
#include "common/record_file.h"
#include "common/text_routines.h"
#include "maint/account_change.h"
#include "maint/backups.h"
#include "maint/birthdays.h"
#include "maint/composer.h"
#include "maint/event_message.h"
#include "maint/finish_run.h"
#include "maint/node_log_scan.h"
#include "maint/offender_list.h"
#include "maint/on_line_users.h"
#include "maint/progress.h"
#include "maint/splash.h"
#include "platform/coarse_clock.h"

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

int64_t UserCount(const UserRecordView& user, UpgradeKind kind) {
  return kind == UpgradeKind::kUploads ? int64_t{user.UploadsK()} : int64_t{user.MsgsPosted()};
}

// The twit list and the two rule tables as the scan reads them. Opening and reading
// three small files for every user would cost more than the user file itself; instead
// each is read again once it is older than kTableRefreshMs, so an edit made while the
// scan runs (the editor may be open beside it) counts from a user checked a moment
// later, as it would when they were read for every user.
class ScanTables {
 public:
  static constexpr int kTableRefreshMs = 20;

  // Takes the time once for the user about to be checked.
  void NextUser() { now_ = Clock::now(); }

  // TWITLIST.DAT exists and holds the name (both upper-cased; free slots never match).
  bool IsTwit(Run& run, std::string_view name) {
    if (Stale(twits_at_)) {
      const std::string path = run.home_dir + "TWITLIST.DAT";
      twits_.clear();
      twits_present_ = FilePresent(run.platform, path);
      if (twits_present_) {
        RecordFile file;
        Check(file.Open(run.platform, path, TwitRecord::kSize));
        RecordReader reader(file);
        TwitRecord rec;
        while (reader.Next()) {
          std::copy_n(reader.record(), TwitRecord::kSize, rec.bytes().begin());
          if (!rec.TwitName().empty()) twits_.push_back(UpperCaseText(rec.TwitName()));
        }
        Check(reader.status());
        Check(file.Close());
      }
      twits_at_ = now_;
    }
    if (!twits_present_) return false;
    return std::any_of(twits_.begin(), twits_.end(),
                       [name](const std::string& twit) { return SameIgnoringCase(twit, name); });
  }

  // A rule table as read: its rules but the empty slots, which never apply, and the
  // target of its last rule (none for an empty table), which later messages show.
  struct RuleTable {
    std::vector<UpgradeRule> rules;
    std::optional<uint16_t> last_target;
  };

  const RuleTable& Rules(Run& run, UpgradeKind kind) {
    const int t = kind == UpgradeKind::kUploads ? 0 : 1;
    if (Stale(rules_at_[t])) {
      RuleTable& loaded = rules_[t];
      loaded = {};
      RecordFile table;
      Check(table.Open(run.platform, run.home_dir + TextsOf(kind).table, UpgradeRule::kSize));
      RecordReader reader(table);
      UpgradeRule rule;
      while (reader.Next()) {
        std::copy_n(reader.record(), UpgradeRule::kSize, rule.bytes().begin());
        if (rule.Target() != 0) loaded.rules.push_back(rule);
        loaded.last_target = rule.Target();
      }
      Check(reader.status());
      Check(table.Close());
      rules_at_[t] = now_;
    }
    return rules_[t];
  }

 private:
  using Clock = CoarseClock;
  // Never read (a default time point) counts as stale.
  bool Stale(Clock::time_point at) const {
    return at == Clock::time_point() || now_ - at >= std::chrono::milliseconds(kTableRefreshMs);
  }

  Clock::time_point now_ = Clock::now();

  Clock::time_point twits_at_;
  bool twits_present_ = false;
  std::vector<std::string> twits_;
  Clock::time_point rules_at_[2];
  RuleTable rules_[2];
};

// Twit test of the record in the buffer; true for a twit (lines already written).
bool CheckTwit(Run& run, ScanTables& tables) {
  if (!tables.IsTwit(run, run.users.view().UserNameText())) return false;
  const std::string name = run.users.view().UserName();
  EndLine(run);
  Log(run, "\xFA Twit (" + name + ") found, upgrade routines ignored.");
  Show(run, " \xFA Twit has been found! Ignoring security upgrade routines.");
  Show(run, "");
  return true;
}

// The thank-you of an upgrade is recorded in the run state (as a greeting of the day
// under a key of its own: the kind, the level granted and the user) before the level is
// written, and marked done once stored: a run stopped between the two, or a message that
// could not be stored, leaves the level raised and the thank-you open, and the next run
// that day sends it unless the area holds it.
std::string ThankYouKey(UpgradeKind kind, const UpgradeRule& rule, const std::string& name) {
  return std::string(kind == UpgradeKind::kUploads ? "\x01U" : "\x01M") +
         WordToText(rule.NewSec()) + ":" + name;
}

void PostThankYou(Run& run, UpgradeKind kind, const UpgradeRule& rule, const MacroContext& left) {
  const KindTexts& texts = TextsOf(kind);
  const UserRecord& user = run.users.record();
  const std::string name = user.UserName();
  const std::string template_name = texts.template_base + WordToText(user.Language());
  if (!TemplateFound(run, template_name, "thank-you message", name)) return;
  Show(run, " \xFA Sending thank-you message (" + template_name + ").");
  MacroContext macros = left.For(name);
  macros.target = rule.Target();  // the threshold the user has just passed
  const Posted posted =
      PostTemplateMessage(run, run.home_dir + template_name, texts.subject, run.config.SenderName(),
                          name, run.config.BoardNumber(), macros);
  run.state.Greet(run.platform.Now(), ThankYouKey(kind, rule, name),
                  posted.kept_for_later() ? kNotStored : kGreetingDone, name,
                  posted.kept_for_later() ? rule.NewSec() : 0);
}

// The thank-yous an earlier run left open (their messages not found in the area at the
// start of this run) whose upgrades were written: the level is no longer the rule's
// OldSec. One whose level was never written is made again by its rule.
void FinishThankYous(Run& run, UpgradeKind kind, const std::vector<UpgradeRule>& rules,
                     const MacroContext& left) {
  if (!run.state.AnyOpenGreeting()) return;  // asked first: it needs no clock
  const LocalTime now = run.platform.Now();
  if (!run.state.AnyOpenGreeting(now)) return;
  for (const UpgradeRule& rule : rules) {
    const UserRecordView user = run.users.view();
    if (rule.Target() == 0 || user.SecurityLevel() == rule.OldSec()) continue;
    const std::optional<int32_t> open =
        run.state.Greeting(now, ThankYouKey(kind, rule, user.UserName()));
    if (!open || *open == kGreetingDone) continue;
    EndLine(run);
    PostThankYou(run, kind, rule, left);
    EndLine(run);
  }
}

// Every rule of the table in file order over the record in the buffer (record number
// `record`); returns the target of the table's last rule, which later messages show.
uint16_t ApplyRules(Run& run, ScanTables& tables, UpgradeKind kind, uint32_t record,
                    const MacroContext& left) {
  const ScanTables::RuleTable& table = tables.Rules(run, kind);
  FinishThankYous(run, kind, table.rules, left);
  ApplyRuleTable(run, kind, table.rules, record, left);
  return table.last_target.value_or(left.target);
}

// " ■ Checking NAME's account ...", put together on the stack: nothing is allocated for
// every user.
void ShowCheckingLine(Run& run, std::string_view name) {
  constexpr std::string_view kBefore = " \xFE Checking ", kAfter = "'s account ...";
  char line[kBefore.size() + UserRecord::kUserNameCapacity + kAfter.size()];
  name = name.substr(0, UserRecord::kUserNameCapacity);
  char* end = std::copy(kBefore.begin(), kBefore.end(), line);
  end = std::copy(name.begin(), name.end(), end);
  end = std::copy(kAfter.begin(), kAfter.end(), end);
  ShowNoEnd(run, std::string_view(line, static_cast<size_t>(end - line)));
}

void CheckAccount(Run& run, ScanTables& tables, uint32_t record, MacroContext& left) {
  const UserRecordView user = run.users.view();
  if (user.SecurityLevel() == 0) return;
  ShowCheckingLine(run, user.UserNameText());
  run.screen.ClrEol();
  tables.NextUser();
  bool twit = CheckTwit(run, tables);
  if (run.config.UploadUpgrades() && !twit) {
    left.target = ApplyRules(run, tables, UpgradeKind::kUploads, record, left);
  }
  if (run.config.PostUpgrades() && !twit) {
    left.target = ApplyRules(run, tables, UpgradeKind::kPosts, record, left);
  }
  if (run.config.BirthdayMessages()) left.age = BirthdayStep(run, left);
}

void AfterPass(Run& run, MacroContext& left) {
  EndLine(run);
  if (run.config.BirthdayList()) WriteBirthdayList(run);
  if (run.config.TopHangupList()) WriteOffenderList(run, &left);
  ScanNodeLogs(run, &left);
  run.state.Close();
  Check(run.users.Close());
  RunBackups(run);
  FinishRun(run);
}

}  // namespace

void RunUserScan(Run& run) {
  DrawSplash(run.screen);
  Check(run.users.Open(run.platform, run.user_file_dir + "USERS.BBS"));
  run.state.Load(run.platform, run.home_dir, nullptr);
  (void)EventsRecordable(run);  // said before the first message
  ResolveBegunEvents(run);
  ScanTables tables;
  MacroContext left;  // what the messages' macros show, as the steps leave it
  // The end is tested again for every record: the BBS may add or remove users
  // meanwhile, and an empty file simply has no records.
  for (uint32_t record = 0; run.users.HasRecord(record); ++record) {
    Check(run.users.Read(record));
    run.screen.GotoXY(1, run.screen.WhereY());
    CheckAccount(run, tables, record, left);
  }
  AfterPass(run, left);
}

uint16_t ApplyRuleTable(Run& run, UpgradeKind kind, const std::vector<UpgradeRule>& rules,
                        uint32_t record, const MacroContext& left) {
  for (const UpgradeRule& rule : rules) {
    if (rule.Target() == 0) continue;  // an empty slot never applies
    const UserRecordView user = run.users.view();
    if (RuleApplies(rule, user.SecurityLevel(), UserCount(user, kind))) {
      ApplyUpgradeRule(run, kind, rule, record, left);
    }
  }
  return rules.empty() ? left.target : rules.back().Target();
}

void ApplyUpgradeRule(Run& run, UpgradeKind kind, const UpgradeRule& rule, uint32_t record,
                      const MacroContext& left) {
  const KindTexts& texts = TextsOf(kind);
  EndLine(run);
  Show(run, "");
  const std::string name = run.users.record().UserName();
  // The record is written first, and the thank-you follows what was written: a caller
  // on line, or a level a node changed meanwhile, is left for the next run.
  if (LeftWhileOnLine(run, name)) return;
  const std::string template_name = texts.template_base + WordToText(run.users.record().Language());
  if (FilePresent(run.platform, run.home_dir + template_name)) {
    run.state.Greet(run.platform.Now(), ThankYouKey(kind, rule, name), AreaHighMark(run), name,
                    rule.NewSec());
  }
  const AccountChange change{rule.NewSec(), texts.comment, true};
  if (!WriteAccountChange(run, record, name, change, rule.OldSec())) {
    const std::string line =
        "\xFA " + name + "'s level was changed meanwhile: left for the next run";
    Show(run, " " + line);
    Log(run, line);
    return;
  }
  Log(run, "\xFA " + name + texts.log_tail);
  Show(run, " \xF9 " + name + texts.console_tail);
  PostThankYou(run, kind, rule, left);
  EndLine(run);
  run.platform.Pause(1000);
}

}  // namespace orv
