#include "maint/backups.h"

#include <set>
#include <string>
#include <vector>

#include "common/console_routines.h"
#include "common/fatal_error.h"
#include "common/file_routines.h"
#include "common/node_log.h"
#include "common/text_routines.h"
#include "maint/backup_control.h"
#include "maint/base_copy.h"
#include "maint/launcher.h"
#include "maint/progress.h"
#include "maint/splash.h"

namespace orv {
namespace {

// The archive being made, beside the weekday archive it replaces once it is whole; and
// the copy of a message base it is made from.
constexpr char kTempExtension[] = ".$$$";
constexpr char kCopyExtension[] = ".$$D";
constexpr uint8_t kAnyFile = attr::kReadOnly | attr::kHidden | attr::kSystem | attr::kArchive;

void ReportMissing(Run& run, const BackupLine& line) {
  Show(run, " \xFA Backup of " + line.source_spec + " failed.");
  run.screen.Tones();
  run.platform.Pause(1700);
}

// A backup that made no new archive is said on the console and in the run log, so that
// the report shows it; last week's archive stays.
void ReportFailed(Run& run, const BackupLine& line, const std::string& archive_name,
                  const std::string& why) {
  const std::string text = "\xFA Backup of " + line.source_spec + " failed: " + why + "; " +
                           archive_name + " was kept as it was.";
  Show(run, " " + text);
  if (run.log.is_open()) Log(run, text);
  run.screen.Tones();
}

// Why the compressor's end leaves no archive, from the launcher's result word; "" for a
// normal end with exit code 0.
std::string CompressorFailure(uint16_t result, const std::string& program) {
  const unsigned how = result >> 8, code = result & 0xFF;
  if (result == kExecNotFound) return program + " was not found";
  if (how == kExecRefused >> 8) {
    return program + " could not be started (error " + std::to_string(code) + ")";
  }
  if (how != 0) return program + " was stopped by a signal";
  if (code != 0) return program + " ended with exit code " + std::to_string(code);
  return {};
}

// The compressor writes on an empty screen of its own; the progress screen comes back
// as it was, with the cursor where it stood.
uint16_t Compress(Run& run, const std::string& operands) {
  Screen& screen = run.screen;
  const int x = screen.WhereX(), y = screen.WhereY();
  ScreenBuffer saved;
  SaveScreen(screen, &saved);
  screen.Window(1, 1, Screen::kColumns, Screen::kRows);
  screen.TextBackground(0);
  screen.ClrScr();
  if (run.console) run.console->Suspend();
  const uint16_t result = RunCompressor(run.platform, run.config.Compressor(), operands);
  RestoreScreen(screen, saved);
  screen.Window(1, kProgressTop, kProgressRight, kProgressBottom);
  screen.GotoXY(x, y);
  screen.TextBackground(1);
  if (run.console) run.console->Resume();
  return result;
}

// The permission bits an archive of the files may keep: the owner's, and for group and
// others only what every file grants them through the directory they lie in.
uint16_t ArchiveBits(Platform& platform, const std::string& dir,
                     const std::vector<DirEntry>& files) {
  uint16_t open = 0066, bits = 0;
  if (platform.Permissions(dir, &bits).ok()) {
    if (!(bits & 0010)) open &= 0006;
    if (!(bits & 0001)) open &= 0060;
  }
  for (const DirEntry& e : files) {
    if (!platform.Permissions(dir + "\\" + e.name, &bits).ok()) bits = 0;
    open &= bits;
  }
  return 0700 | open;
}

// The new archive in the weekday archive's place, no more open than `allowed`; "" when
// it is there.
std::string PutInPlace(Platform& platform, const std::string& made, const std::string& archive,
                       uint16_t allowed) {
  uint16_t bits = 0;
  // The archive replaced lends the new one its bits: narrowed first, they never open it.
  if (platform.Permissions(archive, &bits).ok())
    (void)platform.SetPermissions(archive, bits & allowed);
  if (platform.Permissions(made, &bits).ok()) (void)platform.SetPermissions(made, bits & allowed);
  const Status s = platform.Rename(made, archive);
  if (!s.ok())
    return "it could not replace " + archive + " (error " + std::to_string(s.code()) + ")";
  if (platform.Permissions(archive, &bits).ok() && (bits & ~allowed) != 0) {
    (void)platform.SetPermissions(archive, bits & allowed);
  }
  return {};
}

// Makes the line's archive under a temporary name, from a copy of the directory when it
// holds a message base, and puts it in place of the weekday archive when the
// compressor made it. "" when it is in place; otherwise why not.
std::string MakeArchive(Run& run, const BackupLine& line, const std::string& archive,
                        const std::string& stem, bool made_before) {
  Platform& platform = run.platform;
  const std::string program = CompressorProgram(run.config.Compressor());
  const std::string temp = stem + kTempExtension;
  std::vector<DirEntry> files;
  (void)platform.Find(line.directory + "\\" + line.file_mask, kAnyFile, &files);
  const uint16_t allowed = ArchiveBits(platform, line.directory, files);
  (void)platform.Delete(temp);  // one a stopped run left
  std::string why;
  // A second line naming the same archive adds to what the first put in.
  if (made_before) {
    const Status s = CopyWholeFile(platform, archive, temp);
    if (!s.ok()) why = archive + " could not be copied (error " + std::to_string(s.code()) + ")";
  }
  std::string copy_dir;
  if (why.empty() && HoldsMessageBase(files)) {
    copy_dir = stem + kCopyExtension;
    RemoveCopy(platform, copy_dir);
    why = CopyForBackup(platform, line.directory, files, copy_dir);
    if (why.empty()) Check(platform.ChangeDirectory(copy_dir));
  }
  if (why.empty())
    why = CompressorFailure(Compress(run, ArchiveOperands(temp, line.file_mask)), program);
  if (why.empty() && !FilePresent(platform, temp)) why = program + " made no archive";
  if (!copy_dir.empty()) {
    Check(platform.ChangeDirectory(line.directory));
    RemoveCopy(platform, copy_dir);
  }
  if (why.empty()) why = PutInPlace(platform, temp, archive, allowed);
  if (!why.empty()) (void)platform.Delete(temp);
  return why;
}

void BackUp(Run& run, const BackupLine& line, std::set<std::string>* made) {
  if (!DirectoryExists(run.platform, line.directory)) {
    ReportMissing(run, line);
    return;
  }
  Check(run.platform.ChangeDirectory(line.directory));
  const std::string day = DayName(run.platform.Now().weekday);
  const std::string name = line.archive_name + "." + day;
  Show(run, " \xFA Creating Archive: " + name);
  run.platform.Pause(300);
  const std::string backup_dir = run.config.BackupDir();
  // A dry run starts nothing, so it makes nothing to protect: it shows the compressor
  // the weekday archive, as the operator knows it.
  if (run.dry_run) {
    (void)Compress(run, ArchiveOperands(backup_dir + name, line.file_mask));
    return;
  }
  std::string archive;
  Check(run.platform.FullPath(backup_dir + name, &archive));
  const std::string stem = archive.substr(0, archive.rfind('.'));
  const std::string why = MakeArchive(run, line, archive, stem, made->count(archive) > 0);
  if (why.empty()) {
    made->insert(archive);
  } else {
    ReportFailed(run, line, name, why);
  }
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
  std::set<std::string> made;  // the archives made by this run
  while (reader.ReadLine(&text)) {
    const bool last = CutAtEndOfFile(&text);
    if (ParseBackupLine(text, &line)) BackUp(run, line, &made);
    if (last) break;
  }
  Check(reader.status());
  Check(reader.Close());
  Check(run.platform.ChangeDirectory(start_dir));
}

}  // namespace orv
