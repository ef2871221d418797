#include "maint/installation_check.h"

#include <map>
#include <memory>

#include "common/config_record.h"
#include "common/file_routines.h"
#include "common/node_log.h"
#include "common/ra_config.h"
#include "common/text_routines.h"
#include "common/user_record.h"
#include "maint/backup_control.h"
#include "maint/composer.h"
#include "maint/launcher.h"
#include "maint/start_up.h"
#include "msgbase/file_layer.h"
#include "msgbase/hudson_check.h"
#include "msgbase/jam_append_check.h"
#include "msgbase/message_base.h"

namespace orv {
namespace {

using Level = Finding::Level;

class Findings {
 public:
  void Ok(const std::string& t) { list_.push_back({Level::kOk, t}); }
  void Warn(const std::string& t) { list_.push_back({Level::kWarning, t}); }
  void Error(const std::string& t) { list_.push_back({Level::kError, t}); }
  std::vector<Finding> Take() { return std::move(list_); }

 private:
  std::vector<Finding> list_;
};

std::string DirectoryPart(const std::string& path) {
  size_t at = path.find_last_of("\\:");
  return at == std::string::npos ? std::string() : path.substr(0, at + 1);
}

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
  const std::string dir = is_directory ? path : DirectoryPart(path);
  if (!dir.empty() && !DirectoryExists(platform, dir)) {
    out.Error("ORVANE.CFG " + field + " " + path + ": directory " + dir +
              " does not exist; create it or correct the path in ORVSETUP");
  }
}

bool CheckConfig(Platform& platform, Findings& out, const std::string& cfg, ConfigRecord* c) {
  uint32_t size = 0;
  if (!FilePresent(platform, cfg) || !FileSize(platform, cfg, &size)) {
    out.Error(cfg + " not found: run ORVSETUP in the home directory, or set ORVN");
    return false;
  }
  if (size != ConfigRecord::kSize) {
    out.Error(cfg + " holds " + std::to_string(size) + " bytes, not the " +
              std::to_string(ConfigRecord::kSize) +
              " of this version: run ORVSETUP to make it anew");
    return false;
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
  if (!c->UseJamBase() && (board < 1 || board > 200)) {
    out.Error("ORVANE.CFG BoardNumber " + std::to_string(board) +
              " is outside 1 to 200, where a Hudson base has its boards: set it in ORVSETUP");
  }
  return true;
}

// The languages of the users who can still call, with how many use each.
std::map<unsigned, unsigned> UserLanguages(Platform& platform, const std::string& users) {
  std::map<unsigned, unsigned> languages;
  std::unique_ptr<File> f;
  if (!platform.Open(users, OpenMode::kReadOnly, &f).ok()) return languages;
  UserRecord u;
  uint32_t got = 0;
  while (f->Read(u.bytes().data(), UserRecord::kSize, &got).ok() && got == UserRecord::kSize) {
    if (!u.UserName().empty() && u.SecurityLevel() > 0) ++languages[u.Language()];
  }
  return languages;
}

void CheckRemoteAccess(Platform& platform, Findings& out, const ConfigRecord& c,
                       std::map<unsigned, unsigned>* languages) {
  const std::string ra_file = c.RaPath() + "CONFIG.RA";
  uint32_t size = 0;
  if (!FilePresent(platform, ra_file) || !FileSize(platform, ra_file, &size)) {
    out.Error(ra_file + " not found: correct RaPath in ORVSETUP");
    return;
  }
  RaConfigRecord ra;
  if (size < RaConfigRecord::kSize || !LoadRaConfig(platform, ra_file, &ra).ok()) {
    out.Error(ra_file + " holds " + std::to_string(size) +
              " bytes, not a RemoteAccess CONFIG.RA of " + std::to_string(RaConfigRecord::kSize));
    return;
  }
  out.Ok(ra_file);
  const std::string users = ra.UserFileDir() + "USERS.BBS";
  if (!FilePresent(platform, users) || !FileSize(platform, users, &size)) {
    out.Error(users + " not found: check the user file path in RemoteAccess's CONFIG.RA");
    return;
  }
  *languages = UserLanguages(platform, users);
  std::string line = users + ": " + std::to_string(size / UserRecord::kSize) + " records";
  if (size % UserRecord::kSize != 0) {
    out.Warn(line + " and " + std::to_string(size % UserRecord::kSize) +
             " bytes of an incomplete last record, which is not read");
  } else {
    out.Ok(line);
  }
  for (unsigned node = 1; node <= c.SystemNodes(); ++node) {
    const std::string log = NodeLogPath(c.SystemLogPath(), node);
    if (FilePresent(platform, log)) {
      out.Ok("node log " + log);
    } else {
      out.Warn("node log " + log + " of node " + std::to_string(node) +
               " not found: that node's calls are not watched");
    }
  }
}

// Takes and releases the byte the nodes lock (offset 406 of MSGINFO.BBS, offset 0 of the
// .JHR file) directly, so that nothing of the base is written.
void CheckLock(Platform& platform, Findings& out, const ConfigRecord& c, const std::string& area) {
  const std::string file =
      c.UseJamBase() ? area.substr(1) + ".JHR" : area.substr(4) + "MSGINFO.BBS";
  const uint32_t offset = c.UseJamBase() ? 0 : 406;
  std::unique_ptr<File> f;
  Status locked = platform.Open(file, OpenMode::kReadWrite, &f);
  if (locked.ok()) locked = f->Lock(offset, 1);
  if (locked.ok()) {
    (void)f->Unlock(offset, 1);
    out.Ok("message area " + area + " can be locked on its file system");
  } else if (locked.Is(dos::kLockViolation)) {
    out.Warn("message area " + area + " is locked by another program just now");
  } else {
    out.Error("message area " + area + " cannot be locked (" + locked.ToString() +
              "): put the base on a file system with POSIX record locks");
  }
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
    } else {
      out.Warn("Hudson base " + c.MsgBasePath() +
               " does not exist yet: it is made with the first message");
    }
    return;
  }
  if (!c.UseJamBase()) {
    BaseCheckReport report = CheckHudsonBase(platform, c.MsgBasePath());
    for (const std::string& d : report.damage)
      out.Error("Hudson base " + c.MsgBasePath() + ": " + d);
    if (report.result == BaseCheckReport::kSound) {
      out.Ok("Hudson base " + c.MsgBasePath() + " is sound, " + std::to_string(report.messages) +
             " messages");
    }
    if (report.result == BaseCheckReport::kSound) CheckLock(platform, out, c, area);
    return;
  }
  // The area's files as a writer sees them before it appends: an unfinished store, or
  // damage no store leaves.
  const std::string name = area.substr(1);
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
  const uint32_t found = finding.active;
  out.Ok("JAM area " + area.substr(1) + " is sound, " + std::to_string(found) + " messages");
  CheckLock(platform, out, c, area);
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
        out.Ok("template " + home + name);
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
        out.Ok("bulletin template " + home + name);
      } else {
        out.Error("bulletin template " + home + name +
                  " not found: write it, or turn its bulletin off in ORVSETUP");
      }
    }
  }
}

void CheckBackups(Platform& platform, Findings& out, const ConfigRecord& c,
                  const std::string& home) {
  if (!c.EnableBackups()) return;
  std::string program = CompressorProgram(c.Compressor()), host;
  if (program.empty()) {
    out.Error("ORVANE.CFG Compressor is empty: name the archiver (ZIP.EXE) in ORVSETUP");
  } else if (LocateProgram(platform, &program, &host)) {
    out.Ok("compressor " + CompressorProgram(c.Compressor()) + " runs " + host);
  } else {
    out.Error("compressor " + program + " not found: install it (apt-get install zip) or " +
              "put it on the PATH");
  }
  const std::string control = home + "BACKUP.CTL";
  if (!FilePresent(platform, control)) {
    out.Warn(control + " not found: no backups are made");
    return;
  }
  LogReader reader;
  if (!reader.Open(platform, control).ok()) {
    out.Error(control + " cannot be read");
    return;
  }
  std::string text;
  BackupLine line;
  while (reader.ReadLine(&text)) {
    const bool last = CutAtEndOfFile(&text);
    if (ParseBackupLine(text, &line)) {
      if (DirectoryExists(platform, line.directory.empty() ? "." : line.directory)) {
        out.Ok("backup source " + line.source_spec);
      } else {
        out.Error(control + ": backup source directory " + line.directory +
                  " does not exist; correct the line of " + line.archive_name);
      }
    }
    if (last) break;
  }
  (void)reader.Close();
}

void CheckHomeWritable(Platform& platform, Findings& out, const std::string& home) {
  const std::string shown = home.empty() ? std::string("the current directory") : home;
  if (Status s = platform.CheckWritable(home.empty() ? "." : home); !s.ok()) {
    out.Error("home directory " + shown + " is not writable (" + s.ToString() +
              "): ORVANE.LOG and the data files are written there");
    return;
  }
  out.Ok("home directory " + shown + " is writable");
}

}  // namespace

std::string CheckedHomeDir(Platform& platform) {
  const HomeDirChoice home = ChooseHomeDir(platform);
  if (home.source != HomeDirChoice::Source::kCurrentDirectory) return home.dir;
  // The current directory, named, so that every finding says where it looked.
  std::string current;
  if (!platform.CurrentDirectory(&current).ok()) return {};
  return current.back() == '\\' ? current : current + "\\";
}

std::vector<Finding> CheckInstallation(Platform& platform, const std::string& home_dir) {
  Findings out;
  ConfigRecord config;
  if (CheckConfig(platform, out, home_dir + "ORVANE.CFG", &config)) {
    std::map<unsigned, unsigned> languages;
    CheckRemoteAccess(platform, out, config, &languages);
    CheckMessageBase(platform, out, config);
    CheckTemplates(platform, out, config, home_dir, languages);
    CheckBackups(platform, out, config, home_dir);
  }
  CheckHomeWritable(platform, out, home_dir);
  return out.Take();
}

std::string FindingLine(const Finding& finding) {
  switch (finding.level) {
    case Level::kOk:
      return "ok: " + finding.text;
    case Level::kWarning:
      return "warning: " + finding.text;
    case Level::kError:
      break;
  }
  return "error: " + finding.text;
}

}  // namespace orv
