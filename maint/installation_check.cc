#include "maint/installation_check.h"

#include <cstdio>
#include <map>
#include <memory>

#include "common/config_record.h"
#include "common/file_routines.h"
#include "common/node_log.h"
#include "common/ra_config.h"
#include "common/start_settings.h"
#include "common/text_routines.h"
#include "common/user_record.h"
#include "maint/access_check.h"
#include "maint/backup_check.h"
#include "maint/composer.h"
#include "maint/run_files_check.h"
#include "msgbase/file_layer.h"
#include "msgbase/hudson_check.h"
#include "msgbase/jam_append_check.h"
#include "msgbase/message_base.h"
#include "platform/host_facts.h"

namespace orv {
namespace {

using Level = Finding::Level;

// The size of a file, or false when it cannot be opened.
bool FileSize(Platform& platform, const std::string& path, uint32_t* size) {
  std::unique_ptr<File> f;
  return platform.Open(path, OpenMode::kReadOnly, &f).ok() && f->Size(size).ok();
}

// A DOS path of the configuration: its drive mapped and, for a directory, present.
void CheckPath(Platform& platform, Findings& out, const std::string& field, const std::string& path,
               bool is_directory) {
  if (path.empty()) return;
  std::string host;
  Status s = platform.HostPath(path, &host);
  if (s.Is(dos::kInvalidDrive)) {
    out.Error("ORVANE.CFG " + field + " " + path + ": map drive " + path.substr(0, 2) +
              " in ORVN_DRIVES");
    return;
  }
  if (!FullDosPath(path)) {
    out.Warn("ORVANE.CFG " + field + " " + path + " is a relative path: the run takes it from " +
             "the directory it works in; give it with its drive and from the root (C:\\...) " +
             "in ORVSETUP");
  }
  const std::string dir = is_directory ? path : DirectoryOf(path);
  if (!dir.empty() && !DirectoryExists(platform, dir)) {
    out.Error("ORVANE.CFG " + field + " " + path + ": directory " + dir +
              " does not exist; create it or correct the path in ORVSETUP");
  }
}

bool CheckConfig(Platform& platform, Findings& out, const std::string& cfg, ConfigRecord* c) {
  uint32_t size = 0;
  if (std::string problem =
          AccessProblem(platform, cfg, RunOpen::kRead, "every run stops at its start");
      problem == "not found, so every run stops at its start") {
    out.Error(cfg + " not found: run ORVSETUP in the home directory, or set ORVN");
    return false;
  } else if (!problem.empty()) {
    out.Error(cfg + " " + problem);
    return false;
  }
  // A run reads the first record of a longer file and ends with run-time error 100 on a
  // shorter one.
  if (!FileSize(platform, cfg, &size) || size < ConfigRecord::kSize) {
    out.Error(cfg + " holds " + std::to_string(size) + " bytes, fewer than the " +
              std::to_string(ConfigRecord::kSize) +
              " of this version, so every run ends with run-time error 100: run ORVSETUP to " +
              "make it anew");
    return false;
  }
  if (size > ConfigRecord::kSize) {
    out.Warn(cfg + " holds " + std::to_string(size) + " bytes, more than the " +
             std::to_string(ConfigRecord::kSize) + " of this version: a run reads the first " +
             std::to_string(ConfigRecord::kSize) + " and not the rest");
  }
  if (Status s = LoadConfigRecord(platform, cfg, c); !s.ok()) {
    out.Error(cfg + " cannot be read: " + s.ToString());
    return false;
  }
  out.Ok(cfg + " of version " + std::string(kVersionText));
  const struct {
    const char* field;
    std::string path;
    bool directory;
  } paths[] = {
      {"RaPath", c->RaPath(), true},
      {"SystemLogPath", NodeLogPath(c->SystemLogPath(), 1), false},
      {"MsgBasePath", c->MsgBasePath(), !c->UseJamBase()},
      {"BackupDir", c->EnableBackups() ? c->BackupDir() : "", true},
      {"MailerPath", c->MailerPath(), true},
      {"BirthdayBulletin", c->BirthdayList() ? c->BirthdayBulletin() : "", false},
      {"HangupBulletin", c->TopHangupList() ? c->HangupBulletin() : "", false},
      {"CallerAnsiFile", c->CreateCallerAnsi() ? c->CallerAnsiFile() : "", false},
      {"CallerAsciiFile", c->CreateCallerAscii() ? c->CallerAsciiFile() : "", false},
      {"MailAnsiFile", c->CreateMailAnsi() ? c->MailAnsiFile() : "", false},
      {"MailAsciiFile", c->CreateMailAscii() ? c->MailAsciiFile() : "", false},
  };
  for (const auto& p : paths) CheckPath(platform, out, p.field, p.path, p.directory);
  const uint16_t board = c->BoardNumber();
  if (!BoardTakesMessages(*c, board)) {
    out.Error("ORVANE.CFG BoardNumber " + std::to_string(board) +
              " is outside 1 to 200, where a Hudson base has its boards: set it in ORVSETUP");
  }
  return true;
}

// The tables a maintenance run stops without while their upgrades are on.
void CheckUpgradeTables(Platform& platform, Findings& out, const ConfigRecord& c,
                        const std::string& home) {
  const struct {
    bool on;
    const char* name;
    const char* toggle;
  } tables[] = {{c.PostUpgrades() != 0, "ORVANE.MSG", "message post upgrades"},
                {c.UploadUpgrades() != 0, "ORVANE.U-L", "upload upgrades"}};
  for (const auto& t : tables) {
    if (!t.on) continue;
    const std::string path = home + t.name;
    const bool present = FilePresent(platform, path);
    const std::string problem = AccessProblem(
        platform, path, RunOpen::kReadWrite,
        present ? "the maintenance run ends with run-time error 5 in its user pass"
                : std::string("every maintenance run stops at its start while the ") + t.toggle +
                      " are on; make the table in ORVSETUP, or turn the " + t.toggle + " off");
    if (problem.empty()) {
      out.Ok("upgrade table " + path);
    } else {
      out.Error("upgrade table " + path + " " + problem);
    }
  }
}

// The languages of the users who can still call, with how many use each.
std::map<unsigned, unsigned> UserLanguages(Platform& platform, const std::string& users) {
  std::map<unsigned, unsigned> languages;
  std::unique_ptr<File> f;
  // A user file that cannot be opened gives an empty table, the same as a file without users.
  if (!platform.Open(users, OpenMode::kReadOnly, &f).ok()) return languages;
  UserRecord u;
  uint32_t got = 0;
  // A short read ends the loop, so an incomplete last record is not counted.
  while (f->Read(u.bytes().data(), UserRecord::kSize, &got).ok() && got == UserRecord::kSize) {
    // Records with no name or with level 0 are passed over, so no template is asked for on their
    // account.
    if (!u.UserName().empty() && u.SecurityLevel() > 0) ++languages[u.Language()];
  }
  return languages;
}

// CONFIG.RA as the run reads it: present, opened for reading and writing, one whole
// record long.
bool CheckRaConfig(Platform& platform, Findings& out, const std::string& ra_file,
                   RaConfigRecord* ra) {
  if (std::string problem = AccessProblem(
          platform, ra_file, RunOpen::kReadWrite,
          FilePresent(platform, ra_file)
              ? "the maintenance run ends with run-time error 5 at its start"
              : "every maintenance run stops at its start; correct RaPath in ORVSETUP");
      !problem.empty()) {
    out.Error(ra_file + " " + problem);
    return false;
  }
  uint32_t size = 0;
  if (FileSize(platform, ra_file, &size) && size < RaConfigRecord::kSize) {
    out.Error(ra_file + " holds " + std::to_string(size) + " bytes, fewer than the " +
              std::to_string(RaConfigRecord::kSize) +
              " of a RemoteAccess CONFIG.RA: the maintenance run ends with run-time error 100");
    return false;
  }
  if (Status s = LoadRaConfig(platform, ra_file, ra); !s.ok()) {
    out.Error(ra_file + " cannot be read: " + s.ToString());
    return false;
  }
  out.Ok(ra_file);
  return true;
}

void CheckRemoteAccess(Platform& platform, Findings& out, const ConfigRecord& c,
                       std::map<unsigned, unsigned>* languages) {
  RaConfigRecord ra;
  if (!CheckRaConfig(platform, out, c.RaPath() + "CONFIG.RA", &ra)) return;
  const std::string users = ra.UserFileDir() + "USERS.BBS";
  if (std::string problem =
          AccessProblem(platform, users, RunOpen::kReadWrite,
                        FilePresent(platform, users)
                            ? "the maintenance run ends with run-time error 5 at its start"
                            : "every maintenance run stops at its start; check the user "
                              "file path in RemoteAccess's CONFIG.RA");
      !problem.empty()) {
    out.Error(users + " " + problem);
    return;
  }
  uint32_t size = 0;
  (void)FileSize(platform, users, &size);  // it opened just above; 0 records otherwise
  *languages = UserLanguages(platform, users);
  std::string line = users + ": " + std::to_string(size / UserRecord::kSize) + " records";
  if (size % UserRecord::kSize != 0) {
    out.Warn(line + " and " + std::to_string(size % UserRecord::kSize) +
             " bytes of an incomplete last record, which is not read");
  } else {
    out.Ok(line);
  }
  // The logs are read only for the watchdogs and the welcome.
  const bool read = c.WelcomeMessages() || c.PasswordWatchdog() || c.HangupTracking();
  for (unsigned node = 1; read && node <= c.SystemNodes(); ++node) {
    const std::string log = NodeLogPath(c.SystemLogPath(), node);
    if (!FilePresent(platform, log)) {
      out.Warn("node log " + log + " of node " + std::to_string(node) +
               " not found: that node's calls are not watched");
    } else if (std::string problem =
                   AccessProblem(platform, log, RunOpen::kRead,
                                 "the run ends with run-time error 5 when it comes to that node");
               !problem.empty()) {
      out.Error("node log " + log + " " + problem);
    } else {
      out.Ok("node log " + log);
    }
  }
}

// Takes and releases the byte the nodes lock (offset 406 of MSGINFO.BBS, offset 0 of the
// .JHR file) directly, so that nothing of the base is written.
void CheckLock(Platform& platform, Findings& out, const ConfigRecord& c, const std::string& area) {
  const std::string file =
      c.UseJamBase() ? area.substr(1) + ".JHR" : area.substr(4) + "MSGINFO.BBS";
  const LockTrial trial = TryLock(platform, file, c.UseJamBase() ? 0 : 406);
  switch (trial.outcome) {
    case LockTrial::kLocked:
      out.Ok("message area " + area + " can be locked on its file system");
      break;
    case LockTrial::kHeld:
      out.Warn("message area " + area + " is locked by another program just now");
      break;
    case LockTrial::kCannotOpen:
      out.Error("message area " + area + " cannot be locked: " + file + " " + trial.cause +
                ": no message can be stored");
      break;
    case LockTrial::kFails:
      out.Error("message area " + area + " cannot be locked (" + trial.cause +
                "): put the base on a file system with POSIX record locks");
      break;
  }
}

// Every file of the base that a store opens for reading and writing.
bool CheckBaseFiles(Platform& platform, Findings& out, const ConfigRecord& c,
                    const std::string& dir_or_name) {
  const std::vector<std::string> files =
      c.UseJamBase() ? std::vector<std::string>{".JHR", ".JDT", ".JDX"}
                     : std::vector<std::string>{"MSGINFO.BBS", "MSGHDR.BBS", "MSGIDX.BBS",
                                                "MSGTOIDX.BBS", "MSGTXT.BBS"};
  bool sound = true;
  for (const std::string& f : files) {
    const std::string path = dir_or_name + f;
    if (!FilePresent(platform, path)) continue;  // named by the base's own check
    if (std::string problem =
            AccessProblem(platform, path, RunOpen::kReadWrite, "no message can be stored");
        !problem.empty()) {
      out.Error("message base file " + path + " " + problem);
      sound = false;
    }
  }
  return sound;
}

void WarnNetworkBase(Platform& platform, Findings& out, const std::string& path) {
  const std::string type = NetworkFileSystemOf(platform, path);
  if (type.empty()) return;
  out.Warn("message base " + path + " lies on a " + type + " file system: its locks reach " +
           "the nodes only when the share passes record locks on to them; see \"What is " +
           "shared with the nodes\" in the README");
}

void CheckHudsonBase(Platform& platform, Findings& out, const ConfigRecord& c,
                     const std::string& area) {
  std::string dir = c.MsgBasePath();
  if (!dir.empty() && dir.back() != '\\') dir += '\\';
  if (!CheckBaseFiles(platform, out, c, dir)) return;
  BaseCheckReport report = CheckHudsonBase(platform, c.MsgBasePath());
  for (const std::string& d : report.damage) out.Error("Hudson base " + c.MsgBasePath() + ": " + d);
  if (report.result != BaseCheckReport::kSound) return;
  out.Ok("Hudson base " + c.MsgBasePath() + " is sound, " + std::to_string(report.messages) +
         " messages");
  CheckLock(platform, out, c, area);
}

// The area's files as a writer sees them before it appends: an unfinished store, or
// damage no store leaves.
void CheckJamArea(Platform& platform, Findings& out, const ConfigRecord& c,
                  const std::string& area) {
  const std::string name = area.substr(1);
  if (!CheckBaseFiles(platform, out, c, name)) return;
  std::string jhr, jdx;
  uint32_t jdt_size = 0;
  if (!ReadWholeFile(platform, name + ".JHR", &jhr).ok() ||
      !ReadWholeFile(platform, name + ".JDX", &jdx).ok() ||
      !FileSize(platform, name + ".JDT", &jdt_size)) {
    out.Error("JAM area " + name + " cannot be read: check it with orvmsg check " + area);
    return;
  }
  const JamAppendFinding finding = InspectJamAppends(jhr, jdx, jdt_size);
  if (finding.kind == JamAppendFinding::kIncomplete) {
    out.Warn("JAM area " + name + ": incomplete last message (" + finding.what +
             "); the next store takes it back, or run orvmsg repair " + area);
  } else if (finding.kind == JamAppendFinding::kDamaged) {
    out.Error("JAM area " + name + ": " + finding.what + ": check it with orvmsg check " + area);
    return;
  }
  out.Ok("JAM area " + name + " is sound, " + std::to_string(finding.active) + " messages");
  CheckLock(platform, out, c, area);
}

void CheckMessageBase(Platform& platform, Findings& out, const ConfigRecord& c) {
  const std::string area = AreaId(c, c.BoardNumber());
  std::unique_ptr<MessageBase> base =
      c.UseJamBase() ? NewJamMessageBase(platform) : NewHudsonMessageBase(platform);
  base->SetPath(area.substr(1));
  if (!base->Exists()) {
    if (c.UseJamBase()) {
      out.Error("JAM area " + area.substr(1) + " does not exist: make it with orvmsg create " +
                area);
    } else if (std::string problem =
                   DirectoryProblem(platform, c.MsgBasePath(), "no message can be stored");
               !problem.empty() && DirectoryExists(platform, c.MsgBasePath())) {
      out.Error("Hudson base " + c.MsgBasePath() + " does not exist yet, and its directory " +
                problem);
    } else {
      out.Warn("Hudson base " + c.MsgBasePath() +
               " does not exist yet: it is made with the first message");
    }
  } else if (c.UseJamBase()) {
    CheckJamArea(platform, out, c, area);
  } else {
    CheckHudsonBase(platform, out, c, area);
  }
  WarnNetworkBase(platform, out, c.UseJamBase() ? DirectoryOf(area.substr(1)) : c.MsgBasePath());
}

// A template that is there must be readable: one that is not would make an empty
// message or stop its bulletin.
void CheckTemplate(Platform& platform, Findings& out, const std::string& what,
                   const std::string& path, const std::string& consequence) {
  if (std::string problem = AccessProblem(platform, path, RunOpen::kRead, consequence);
      !problem.empty()) {
    out.Error(what + " " + path + " " + problem);
  } else {
    out.Ok(what + " " + path);
  }
}

void CheckTemplates(Platform& platform, Findings& out, const ConfigRecord& c,
                    const std::string& home, const std::map<unsigned, unsigned>& languages) {
  const struct {
    bool on;
    const char* base;
  } kinds[] = {
      {c.UploadUpgrades() != 0, "FILESK"},   {c.PostUpgrades() != 0, "MSGS"},
      {c.BirthdayMessages() != 0, "BDAY"},   {c.PasswordWatchdog() != 0, "PASSWORD"},
      {c.HangupTracking() != 0, "CARRIER"},  {c.HangupTracking() != 0, "SECDROP"},
      {c.WelcomeMessages() != 0, "WELCOME"},
  };
  for (const auto& kind : kinds) {
    if (!kind.on) continue;
    for (const auto& [language, users] : languages) {
      const std::string name = std::string(kind.base) + "." + std::to_string(language);
      if (FilePresent(platform, home + name)) {
        CheckTemplate(platform, out, "template", home + name, "no such message is sent");
      } else {
        out.Warn("no " + name + " for the " + std::to_string(users) + " user" +
                 (users == 1 ? "" : "s") + " of language " + std::to_string(language) +
                 ": they get no such message; write " + home + name + " to send it");
      }
    }
  }
  const struct {
    bool on;
    std::vector<std::string> names;
  } bulletins[] = {
      {c.CreateCallerAnsi() != 0, {"RATOP.ANS", "RAMIDDLE.ANS", "RABOTTOM.ANS"}},
      {c.CreateCallerAscii() != 0, {"RATOP.ASC", "RAMIDDLE.ASC", "RABOTTOM.ASC"}},
      {c.CreateMailAnsi() != 0, {"FDTOP.ANS", "FDMIDDLE.ANS", "FDBOTTOM.ANS"}},
      {c.CreateMailAscii() != 0, {"FDTOP.ASC", "FDMIDDLE.ASC", "FDBOTTOM.ASC"}},
      {c.BirthdayList() != 0, {"BDAY.TXT"}},
      {c.TopHangupList() != 0, {"TOPHANG.TXT"}},
  };
  for (const auto& b : bulletins) {
    if (!b.on) continue;
    for (const std::string& name : b.names) {
      if (FilePresent(platform, home + name)) {
        CheckTemplate(platform, out, "bulletin template", home + name,
                      "the run ends with run-time error 5 at its bulletin");
      } else {
        out.Error("bulletin template " + home + name +
                  " not found: write it, or turn its bulletin off in ORVSETUP");
      }
    }
  }
}

void CheckHomeWritable(Platform& platform, Findings& out, const std::string& home) {
  const std::string shown = home.empty() ? std::string("the current directory") : home;
  if (std::string problem =
          DirectoryProblem(platform, home, "no run can make ORVANE.LOG and the data files there");
      !problem.empty()) {
    out.Error("home directory " + shown + " " + problem);
    return;
  }
  out.Ok("home directory " + shown + " is writable");
}

// The home directory a run would use; the current directory named when ORVN is not set
// and ORVANE.CFG is not beside the program, so that every finding says where it looked.
std::string CheckedHomeDir(Platform& platform) {
  const HomeDirChoice home = ChooseHomeDir(platform);
  if (home.source != HomeDirChoice::Source::kCurrentDirectory) return home.dir;
  std::string current;
  if (!platform.CurrentDirectory(&current).ok()) return {};
  return current.back() == '\\' ? current : current + "\\";
}

}  // namespace

std::vector<Finding> CheckInstallation(Platform& platform, const std::string& home_dir) {
  Findings out;
  ConfigRecord config;
  if (CheckConfig(platform, out, home_dir + "ORVANE.CFG", &config)) {
    std::map<unsigned, unsigned> languages;
    CheckUpgradeTables(platform, out, config, home_dir);
    CheckRemoteAccess(platform, out, config, &languages);
    CheckHistoryFiles(platform, out, config);
    CheckHomeFiles(platform, out, config, home_dir);
    CheckMessageBase(platform, out, config);
    CheckTemplates(platform, out, config, home_dir, languages);
    CheckBulletinFiles(platform, out, config);
    CheckBackups(platform, out, config, home_dir);
  }
  CheckHomeWritable(platform, out, home_dir);
  return out.Take();
}

std::vector<Finding> CheckFromTheStart(Platform& platform, std::vector<Finding> notices,
                                       const Status& started) {
  Findings out;
  std::string current;
  const std::string home = ChooseHomeDir(platform).dir;
  if (!started.ok() && platform.CurrentDirectory(&current).ok()) {
    out.Warn("the " + started.path() + ": a run started there works in its home directory " + home +
             ", as this check does");
  } else if (!started.ok()) {
    out.Error("the " + started.path() + " and the home directory is not known: set ORVN to " +
              "it (C:\\BBS), or start the run in it");
  }
  for (Finding& f : out.Take()) notices.push_back(std::move(f));
  for (Finding& f : CheckInstallation(platform, CheckedHomeDir(platform))) {
    notices.push_back(std::move(f));
  }
  return notices;
}

int PrintFindings(const std::vector<Finding>& findings) {
  bool error = false;
  for (const Finding& f : findings) {
    std::printf("%s\n", Cp437ToUtf8(FindingLine(f)).c_str());
    error = error || f.level == Level::kError;
  }
  return error ? 1 : 0;
}

std::string FindingLine(const Finding& finding) {
  switch (finding.level) {
    case Level::kOk:
      return "ok: " + finding.text;
    case Level::kWarning:
      return "warning: " + finding.text;
    case Level::kError:
      // Errors leave the switch for the last return, which also gives every path a result; a level
      // without a case of its own would be shown as an error.
      break;
  }
  return "error: " + finding.text;
}

}  // namespace orv
