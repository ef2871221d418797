/*
 * Takes a run from its first console line to the point where it is known what may be done, and
 * carries out a bulletin run. StartUp fixes the home directory first, since the configuration and
 * log paths are built on it, then loads the configuration, takes the run lock and opens the log. A
 * refused run logs its reason, closes the log and returns kAborted; otherwise the log stays open
 * for what follows, and RunBulletinSequence closes it wherever it returns. Maintenance also needs
 * its files present, while an unusable message area only sets run.messages_refused.
 */
#include "maint/start_up.h"

#include "common/fatal_error.h"
#include "common/file_routines.h"
#include "common/ra_config.h"
#include "common/shown_path.h"
#include "common/text_routines.h"
#include "maint/bulletins.h"
#include "maint/composer.h"
#include "maint/inbound_history.h"
#include "maint/progress.h"
#include "maint/run_lock.h"
#include "maint/run_mode.h"
#include "maint/splash.h"
#include "msgbase/hudson_message_base.h"
#include "msgbase/message_base.h"

namespace orv {
namespace {

// Creates the run log when it is missing and opens it for appending.
void OpenRunLog(Run& run) {
  std::string path = run.home_dir + "ORVANE.LOG";
  // Creating and opening share one hold of the log lock. When creation fails, its status goes to
  // Check and the open is not tried.
  Check(WithRunLogLock(run, [&] {
    Status s = RunLog::CreateIfMissing(run.platform, path, ClockText(run.platform.Now()));
    return s.ok() ? run.log.Open(run.platform, path) : s;
  }));
}

// A file named in a line about it missing: with the host path looked for.
std::string Shown(Run& run, const std::string& dos_path) {
  return ShownPath(run.platform, dos_path);
}

// Callers must have opened the log before this, as it is closed here.
StartUpResult AbortRun(Run& run) {
  Check(run.log.Close());
  return StartUpResult::kAborted;
}

// A failed maintenance check: the console line, the two log lines, the abort.
StartUpResult FailCheck(Run& run, const std::string& console, const std::string& log,
                        bool end_console_line) {
  ShowNoEnd(run, console);
  Log(run, log);
  Log(run, "  - Program terminated.");
  if (end_console_line) EndLine(run);
  return AbortRun(run);
}

// Stops at the first check that fails, and writes *abort only then. CONFIG.RA must be loaded
// before USERS.BBS is looked for, because it names the directory of that file.
bool MaintenanceChecks(Run& run, StartUpResult* abort) {
  const ConfigRecord& c = run.config;
  const std::string& home = run.home_dir;
  if (c.PostUpgrades() && !FilePresent(run.platform, home + "ORVANE.MSG")) {
    *abort = FailCheck(
        run, " \xFA " + Shown(run, home + "ORVANE.MSG") + " Access Upgrade Limits file not found.",
        "\xFA " + home + "ORVANE.MSG access upgrade limits can't be found.", false);
    return false;
  }
  if (c.UploadUpgrades() && !FilePresent(run.platform, home + "ORVANE.U-L")) {
    *abort = FailCheck(
        run, " \xFA " + Shown(run, home + "ORVANE.U-L") + " Access Upgrade Limits file not found.",
        "\xFA " + home + "ORVANE.U-L access upgrade limits can't be found.", false);
    return false;
  }
  // File names are appended as they are, so this path must end in its separator, as must the home
  // and user file directories.
  std::string ra_path = c.RaPath();
  if (!FilePresent(run.platform, ra_path + "CONFIG.RA")) {
    *abort = FailCheck(run, " \xFA " + Shown(run, ra_path + "CONFIG.RA") + " cannot be found.",
                       "\xFA " + ra_path + "CONFIG.RA can't be found.", true);
    return false;
  }
  RaConfigRecord ra;
  Check(LoadRaConfig(run.platform, ra_path + "CONFIG.RA", &ra));
  run.user_file_dir = ra.UserFileDir();
  if (!FilePresent(run.platform, run.user_file_dir + "USERS.BBS")) {
    *abort =
        FailCheck(run, " \xFA " + Shown(run, run.user_file_dir + "USERS.BBS") + " cannot be found.",
                  "\xFA " + run.user_file_dir + "USERS.BBS can't be found.", true);
    return false;
  }
  return true;
}

// A JAM area's header file is there (ORVANE never makes a missing area).
bool JamAreaPresent(Run& run) {
  std::unique_ptr<MessageBase> area = NewJamMessageBase(run.platform);
  // The id's first character is cut off and the rest used as the path. An empty id would make
  // substr(1) throw.
  area->SetPath(AreaId(run.config, 0).substr(1));
  return area->Exists();
}

}  // namespace

// Runs before the log is open, so its notices reach the console only. Other sources of the
// directory are accepted silently.
void FindHomeDir(Run& run) {
  HomeDirChoice home = ChooseHomeDir(run.platform);
  run.home_dir = home.dir;
  if (home.source == HomeDirChoice::Source::kProgramDirectory) {
    Show(run, " \xFA PathScan: Configuration found on " + home.dir + " \xFA");
  } else if (home.source == HomeDirChoice::Source::kCurrentDirectory) {
    Show(run, " \xFA ORVN environment variable not found \xFA");
  }
}

StartUpResult StartUp(Run& run, const std::vector<std::string>& params) {
  Show(run, std::string(" \xFE Orvane v") + kVersionText);
  EndLine(run);
  FindHomeDir(run);
  const std::string cfg = run.home_dir + "ORVANE.CFG";
  if (!FilePresent(run.platform, cfg)) {
    Show(run, " \xFA " + Shown(run, cfg) + " can't be found, please run ORVSETUP.");
    // This path ends before the run lock is asked for.
    OpenRunLog(run);
    Log(run, "\xFA " + cfg + " can't be found, program aborted.");
    return AbortRun(run);
  }
  Check(LoadConfigRecord(run.platform, cfg, &run.config));
  RunModeChoice mode = ChooseRunMode(params);
  const RunKind kind = mode.bulletin ? RunKind::kBulletin : RunKind::kMaintenance;
  // The answer is kept rather than acted on at once, so that a refused run can still open the log
  // and record why it stopped.
  const bool alone = TakeRunLock(run, kind);
  OpenRunLog(run);
  if (!alone) {
    Show(run, " \xFA " + OtherRunText(kind));
    Log(run, "\xFA " + OtherRunText(kind));
    Log(run, "  - Program terminated.");
    return AbortRun(run);
  }
  if (mode.bulletin) return StartUpResult::kBulletin;
  StartUpResult abort = StartUpResult::kAborted;
  if (!MaintenanceChecks(run, &abort)) return abort;
  // Done for a Hudson base only, and with the run lock already held.
  if (!run.config.UseJamBase()) RemoveStaleUnlockRequest(run.platform, run.config.MsgBasePath());
  // A bad board does not end the run: with board 201 on a Hudson base, maintenance goes on with
  // messages_refused set. The JAM area is looked for only once the board is accepted, so one
  // warning at most is given.
  if (!BoardTakesMessages(run.config, run.config.BoardNumber())) {
    const std::string line = "\xFA Board " + WordToText(run.config.BoardNumber()) +
                             " is no Hudson board (1 to 200): no message will be stored.";
    Show(run, " " + line);
    Log(run, line);
    run.messages_refused = true;
  } else if (run.config.UseJamBase() && !JamAreaPresent(run)) {
    const std::string line = "\xFA JAM area " + AreaId(run.config, 0).substr(1) +
                             " does not exist: no message will be stored.";
    Show(run, " " + line);
    Log(run, line);
    run.messages_refused = true;
  }
  return StartUpResult::kMaintenance;
}

void RunBulletinSequence(Run& run, const RunModeChoice& mode) {
  const ConfigRecord& c = run.config;
  // A bulletin needs a format switched on and its mode flag set: ANSI on, ASCII off and
  // mode.callers true gives true. With both formats off its source file is not required either.
  bool callers = (c.CreateCallerAnsi() || c.CreateCallerAscii()) && mode.callers;
  bool inbound = (c.CreateMailAnsi() || c.CreateMailAscii()) && mode.inbound;
  // Both sources are checked before anything is drawn or made, so an absent inbound history also
  // prevents the callers bulletin.
  if (callers && !FilePresent(run.platform, c.RaPath() + "LASTCALL.BBS")) {
    Show(run, " \xFA " + Shown(run, c.RaPath() + "LASTCALL.BBS") + " Can Not Be Found.");
    Check(run.log.Close());
    return;
  }
  if (inbound && !FilePresent(run.platform, FindInboundHistory(run.platform, c).presence)) {
    Show(run, " \xFA Mailer Inbound History Can Not Be Found.");
    Check(run.log.Close());
    return;
  }
  DrawSplash(run.screen);
  // A bulletin stopped by a missing template or bulletin file ends the run as it stands.
  BulletinRecords left;
  // With callers false this is false, and the inbound bulletin still gets its turn. Both calls are
  // handed the same `left`, callers first.
  bool stopped = callers && !MakeCallerBulletin(run, &left);
  if (!stopped && inbound) {
    stopped = !MakeInboundBulletin(run, &left);
  } else if (!stopped) {
    Show(run, " \xFA Inbound History List Doesn't Exist!");
  }
  if (stopped) {
    Check(run.log.Close());
    return;
  }
  // DrawSplash left a blue window on rows 16 to 22. Without widening it and resetting the
  // background first, ClrScr would clear only those rows, in blue.
  run.screen.Window(1, 1, Screen::kColumns, Screen::kRows);
  run.screen.TextBackground(0);
  run.screen.ClrScr();
  Check(run.log.Close());
}

}  // namespace orv
