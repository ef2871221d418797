/*
 * Works through the control file and runs the compressor once for each line whose directory
 * exists. RunBackups notes the current directory before the first line, because BackUp changes it
 * for each archive and does not go back itself. Compress lends the whole screen to the compressor
 * and then rebuilds the progress window.
 */
#include "maint/backups.h"

#include <string>

#include "common/console_routines.h"
#include "common/fatal_error.h"
#include "common/file_routines.h"
#include "common/node_log.h"
#include "maint/backup_control.h"
#include "maint/launcher.h"
#include "maint/progress.h"
#include "maint/splash.h"

namespace orv {
namespace {

void ReportMissing(Run& run, const BackupLine& line) {
  Show(run, " \xFA Backup of " + line.source_spec + " failed.");
  run.screen.Tones();
  run.platform.Pause(1700);
}

// The compressor writes on an empty screen of its own; the progress screen comes back
// as it was, with the cursor where it stood.
void Compress(Run& run, const std::string& operands) {
  Screen& screen = run.screen;
  // Read while the progress window is set and given to GotoXY only once that window is back, so
  // both use the same coordinates.
  const int x = screen.WhereX(), y = screen.WhereY();
  ScreenBuffer saved;
  SaveScreen(screen, &saved);
  screen.Window(1, 1, Screen::kColumns, Screen::kRows);
  screen.TextBackground(0);
  screen.ClrScr();
  if (run.console) run.console->Suspend();
  (void)RunCompressor(run.platform, run.config.Compressor(), operands);
  RestoreScreen(screen, saved);
  screen.Window(1, kProgressTop, kProgressRight, kProgressBottom);
  screen.GotoXY(x, y);
  screen.TextBackground(1);
  if (run.console) run.console->Resume();
}

void BackUp(Run& run, const BackupLine& line) {
  if (!DirectoryExists(run.platform, line.directory)) {
    ReportMissing(run, line);
    return;
  }
  // The operands carry the file mask without its directory, so the mask has to be resolved from
  // here.
  Check(run.platform.ChangeDirectory(line.directory));
  // Asked once per line, so the name shown and the name used agree; after midnight, later archives
  // get the new day.
  const std::string day = DayName(run.platform.Now().weekday);
  Show(run, " \xFA Creating Archive: " + line.archive_name + "." + day);
  run.platform.Pause(300);
  Compress(run, ArchiveOperands(run.config.BackupDir(), line, day));
}

}  // namespace

void RunBackups(Run& run) {
  if (!run.config.EnableBackups()) return;
  const std::string control = run.home_dir + "BACKUP.CTL";
  if (!FilePresent(run.platform, control)) return;
  std::string start_dir;
  Check(run.platform.CurrentDirectory(&start_dir));
  LogReader reader;
  Check(reader.Open(run.platform, control));
  std::string text;
  BackupLine line;
  while (reader.ReadLine(&text)) {
    const bool last = CutAtEndOfFile(&text);
    // Text in front of a Ctrl-Z is still a valid line, so it is handled before the loop stops.
    if (ParseBackupLine(text, &line)) BackUp(run, line);
    if (last) break;
  }
  Check(reader.status());
  Check(reader.Close());
  Check(run.platform.ChangeDirectory(start_dir));
}

}  // namespace orv
