/*
 * Goes through what a backup run depends on and adds the results to Findings, without making an
 * archive. CheckBackups reads the control file into lines, keeps the source directories that exist
 * and hands them to CheckCompressor. That one looks for the program from each of them, which means
 * changing the current directory and going back, and starts each host program it finds once.
 */
#include "maint/backup_check.h"

#include <set>
#include <vector>

#include "common/file_routines.h"
#include "common/node_log.h"
#include "maint/access_check.h"
#include "maint/backup_control.h"
#include "maint/launcher.h"
#include "platform/host_facts.h"

namespace orv {
namespace {

// The lines of BACKUP.CTL that name a backup; false when it cannot be read.
bool ReadControl(Platform& platform, const std::string& control, std::vector<BackupLine>* lines) {
  LogReader reader;
  if (!reader.Open(platform, control).ok()) return false;
  std::string text;
  BackupLine line;
  while (reader.ReadLine(&text)) {
    // Text before a Ctrl-Z still counts as a line; nothing after it is read.
    const bool last = CutAtEndOfFile(&text);
    if (ParseBackupLine(text, &line)) lines->push_back(line);
    if (last) break;
  }
  (void)reader.Close();
  return true;
}

// The program a run starts from the directory (the current one when empty): the
// compressor's name is looked for there before the PATH. Empty when there is none.
std::string CompressorFrom(Platform& platform, const std::string& named, const std::string& dir) {
  std::string start, program = named, host;
  // With an empty dir, start stays empty too, which below means that there is no directory to
  // return to.
  if (!dir.empty() &&
      (!platform.CurrentDirectory(&start).ok() || !platform.ChangeDirectory(dir).ok())) {
    return {};
  }
  const bool found = LocateProgram(platform, &program, &host);
  // Done whether or not the program was found, since relative paths checked later depend on the
  // current directory.
  if (!start.empty()) (void)platform.ChangeDirectory(start);
  return found ? host : std::string();
}

// The archiver started once with a harmless argument, its output thrown away: a DOS
// program or a file that is no program shows here, not in the night's backups.
void TryCompressor(Findings& out, const std::string& named, const std::string& host) {
  const uint16_t result = TryHostProgram(host, {"-h"});
  // The high byte tells how the program ended, the low byte its exit code or the error. An exit
  // code other than 0 passes, as the program did run: 0x000C is fine, while 0x0302 means error 2
  // at the start.
  if ((result >> 8) == 0) {
    out.Ok("compressor " + named + " runs " + host);
  } else if ((result >> 8) == 3) {
    out.Error("compressor " + named + " is found as " + host + " but cannot be started (" +
              DosErrorText(result & 0xFF) + "), so no archive is made: it must be a program " +
              "of this host, such as Debian's zip");
  } else {
    out.Error("compressor " + named + " (" + host + ") did not end by itself when started " +
              "with -h: check that it runs");
  }
}

void CheckCompressor(Platform& platform, Findings& out, const ConfigRecord& c,
                     const std::vector<std::string>& dirs) {
  const std::string named = CompressorProgram(c.Compressor());
  if (named.empty()) {
    out.Error("ORVANE.CFG Compressor is empty: name the archiver (ZIP.EXE) in ORVSETUP");
    return;
  }
  std::set<std::string> tried;
  for (const std::string& dir : dirs) {
    const std::string host = CompressorFrom(platform, named, dir);
    if (host.empty()) {
      const std::string path = GetEnvVar(platform, "PATH");
      out.Error("compressor " + named + " not found" + (dir.empty() ? "" : " from " + dir) +
                " nor on the PATH (" + (path.empty() ? std::string("not set") : path) +
                "), so no archive is made: install it (apt-get install zip) or put it on the " +
                "PATH the runs get");
      // The first directory without the compressor ends the check, so a compressor that is nowhere
      // gives one error and not one for each source.
      return;
    }
    // The insertion succeeds for a new host path, so directories that lead to the same program
    // start it once.
    if (tried.insert(host).second) TryCompressor(out, named, host);
  }
}

}  // namespace

void CheckBackups(Platform& platform, Findings& out, const ConfigRecord& c,
                  const std::string& home) {
  if (!c.EnableBackups()) return;
  const std::string control = home + "BACKUP.CTL";
  if (!FilePresent(platform, control)) {
    CheckCompressor(platform, out, c, {""});
    out.Warn(control + " not found: no backups are made");
    return;
  }
  if (std::string problem =
          DirectoryProblem(platform, c.BackupDir(), "no archive can be made there");
      !problem.empty() && DirectoryExists(platform, c.BackupDir())) {
    out.Error("BackupDir " + c.BackupDir() + " " + problem);
  }
  std::vector<BackupLine> lines;
  if (!ReadControl(platform, control, &lines)) {
    out.Error(control + " " +
              AccessProblem(platform, control, RunOpen::kRead,
                            "the run ends with run-time error 5 at the backups"));
    return;
  }
  std::vector<std::string> dirs;
  for (const BackupLine& line : lines) {
    const std::string dir = line.directory.empty() ? "." : line.directory;
    if (DirectoryExists(platform, dir)) {
      out.Ok("backup source " + line.source_spec);
      // Kept as written: an empty directory stays empty here, not ".", so that CompressorFrom does
      // not change directory for it.
      dirs.push_back(line.directory);
    } else {
      out.Error(control + ": backup source directory " + line.directory +
                " does not exist; correct the line of " + line.archive_name);
    }
  }
  // With no usable source the compressor is still looked for, once, from the current directory.
  CheckCompressor(platform, out, c, dirs.empty() ? std::vector<std::string>{""} : dirs);
}

}  // namespace orv
