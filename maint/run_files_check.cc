#include "maint/run_files_check.h"

#include "common/file_routines.h"
#include "maint/access_check.h"
#include "maint/inbound_history.h"
#include "maint/run_lock.h"
#include "maint/run_state.h"
#include "maint/web_bulletins.h"

namespace orv {
namespace {

// Locks the run lock's file as a run does (on a byte no run takes). While it does not
// exist yet, ORVANE.CFG beside it is locked for reading instead, so that the check makes
// no file.
void CheckRunLock(Platform& platform, Findings& out, const std::string& home) {
  const std::string path = home + kRunLockFile;
  const bool made = FilePresent(platform, path);
  const LockTrial trial =
      TryLock(platform, made ? path : home + "ORVANE.CFG", kRunLockTrialByte, !made);
  switch (trial.outcome) {
    case LockTrial::kLocked:
      out.Ok("run lock " + path + (made ? "" : ", made by the first run,") + " can be locked");
      break;
    case LockTrial::kHeld:
      out.Warn("run lock " + path + " is held by another program just now");
      break;
    case LockTrial::kCannotOpen:
      break;  // named with the file's own line
    case LockTrial::kFails: {
      const std::string type = NetworkFileSystemOf(platform, path);
      out.Error("run lock " + path + " cannot be locked (" + trial.cause + ")" +
                (type.empty() ? "" : " on its " + type + " file system") +
                ": every run ends with that error; put the home directory on a file system " +
                "with POSIX record locks");
      break;
    }
  }
}

void CheckMade(Platform& platform, Findings& out, const std::string& path,
               const std::string& consequence) {
  const std::string problem = AccessProblem(platform, path, RunOpen::kMade, consequence);
  if (problem.empty()) {
    out.Ok(path + (FilePresent(platform, path) ? " can be rewritten" : " can be made"));
  } else {
    out.Error(path + " " + problem);
  }
}

}  // namespace

void CheckHomeFiles(Platform& platform, Findings& out, const ConfigRecord& c,
                    const std::string& home) {
  CheckMade(platform, out, home + "ORVANE.LOG",
            "every run ends with run-time error 5 at its start");
  CheckMade(platform, out, home + kRunLockFile,
            "every run ends with run-time error 5 at its start");
  CheckRunLock(platform, out, home);
  CheckMade(platform, out, home + RunState::kFileName,
            "the run remembers nothing for the next one, which handles the same events again");
  if (c.WelcomeMessages()) {
    CheckMade(platform, out, home + "NEWUSER.DAT",
              "the run ends with run-time error 5 at its first new user");
  }
  if (c.HangupTracking() || c.TopHangupList()) {
    CheckMade(platform, out, home + "HANGMGR.DAT",
              "the run ends with run-time error 5 at the carrier offenders");
  }
  for (const char* name : {"TWITLIST.DAT", "EXEMPT.DAT"}) {
    const std::string path = home + name;
    if (!FilePresent(platform, path)) continue;
    const RunOpen how = std::string(name) == "EXEMPT.DAT" ? RunOpen::kRead : RunOpen::kReadWrite;
    if (std::string problem =
            AccessProblem(platform, path, how, "the run ends with run-time error 5");
        !problem.empty()) {
      out.Error(path + " " + problem);
    }
  }
}

void CheckBulletinFiles(Platform& platform, Findings& out, const ConfigRecord& c) {
  const struct {
    bool on;
    const char* field;
    std::string path;
  } bulletins[] = {
      {c.BirthdayList() != 0, "BirthdayBulletin", c.BirthdayBulletin()},
      {c.TopHangupList() != 0, "HangupBulletin", c.HangupBulletin()},
      {c.CreateCallerAnsi() != 0, "CallerAnsiFile", c.CallerAnsiFile()},
      {c.CreateCallerAscii() != 0, "CallerAsciiFile", c.CallerAsciiFile()},
      {c.CreateMailAnsi() != 0, "MailAnsiFile", c.MailAnsiFile()},
      {c.CreateMailAscii() != 0, "MailAsciiFile", c.MailAsciiFile()},
  };
  for (const auto& b : bulletins) {
    if (!b.on || b.path.empty() || !DirectoryExists(platform, DirectoryOf(b.path))) continue;
    const std::string problem =
        AccessProblem(platform, b.path, RunOpen::kMade, "the run stops at that bulletin");
    if (!problem.empty())
      out.Error(std::string("bulletin ") + b.field + " " + b.path + " " + problem);
  }
}

void CheckHistoryFiles(Platform& platform, Findings& out, const ConfigRecord& c) {
  if (c.CreateCallerAnsi() || c.CreateCallerAscii()) {
    const std::string path = c.RaPath() + "LASTCALL.BBS";
    const bool present = FilePresent(platform, path);
    if (std::string problem = AccessProblem(
            platform, path, RunOpen::kReadWrite,
            present ? "every callers bulletin run (orvane /C) ends with run-time error 5"
                    : "every callers bulletin run (orvane /C) stops: RemoteAccess writes it with "
                      "the first call, or turn the callers bulletin off in ORVSETUP");
        problem.empty()) {
      out.Ok(path);
    } else {
      out.Error(path + " " + problem);
    }
  }
  if (c.CreateMailAnsi() || c.CreateMailAscii()) {
    const InboundHistory history = FindInboundHistory(platform, c);
    const std::string& path = history.path;
    if (!FilePresent(platform, history.presence)) {
      const std::string fix = history.format == InboundFormat::kBinkd
                                  ? std::string("correct ") + kBinkdHistoryVariable
                                  : std::string("correct MailerPath");
      out.Error(history.presence + " not found: every inbound bulletin run (orvane /I) stops; " +
                fix + ", or turn the inbound bulletin off in ORVSETUP");
    } else if (std::string problem = AccessProblem(
                   platform, path, RunOpen::kReadWrite,
                   "every inbound bulletin run (orvane /I) ends with a run-time error");
               problem.empty()) {
      out.Ok(path);
    } else {
      out.Error(path + " " + problem);
    }
  }
  // The web forms of the bulletins are an extra: a run that cannot write them says so
  // and goes on.
  if (const std::string web = WebDirectory(platform); !web.empty()) {
    if (std::string problem =
            DirectoryProblem(platform, web, "the bulletins' web pages are not written");
        problem.empty()) {
      out.Ok(web + " (" + kWebVariable + ") takes the bulletins' web pages");
    } else {
      out.Warn(web + " (" + kWebVariable + ") " + problem);
    }
  }
}

}  // namespace orv
