// BACKUP.CTL of arbitrary content: every line parsed (name and source within their
// lengths, upper case, no word of the compressor's operands taken for an option when
// split at blanks and tabs as the launcher splits them), then the backups run from it
// over a scratch drive with a compressor that is found but never started. Every launch
// keeps to the drive: no argument is an option that came from the control file, and
// every host path lies on the scratch drive.
//   input: BACKUP.CTL
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/fatal_error.h"
#include "fuzz/fuzz_support.h"
#include "maint/backup_control.h"
#include "maint/backups.h"

using namespace orv;

namespace {

bool HasLower(const std::string& s) {
  for (char c : s) {
    if (c >= 'a' && c <= 'z') return true;
  }
  return false;
}

void CheckLine(const std::string& text) {
  BackupLine line;
  bool parsed = ParseBackupLine(text, &line);
  FUZZ_CHECK(parsed == !text.empty());
  if (!parsed) return;
  FUZZ_CHECK(line.archive_name.size() <= 8 && line.archive_name.find(' ') == std::string::npos);
  FUZZ_CHECK(!HasLower(line.archive_name) && !HasLower(line.source_spec));
  FUZZ_CHECK(line.source_spec.size() <= kBackupLineLength);
  FUZZ_CHECK(line.directory.size() <= 67 && line.file_mask.size() <= 12);
  std::string operands = ArchiveOperands("C:\\BACKUP\\", line, DayName(4));
  size_t start = 0;
  while (start <= operands.size()) {
    size_t end = operands.find_first_of(" \t", start);
    if (end == std::string::npos) end = operands.size();
    if (end > start) FUZZ_CHECK(operands[start] != '-' && operands[start] != '/');
    start = end + 1;
  }
}

// Runs the backups with the process in the scratch drive's root, as ORVANE runs in a
// directory of its drives, and back where it was afterwards.
void RunBackupsInDrive(Run& run, const std::string& root) {
  char here[4096];
  FUZZ_CHECK(getcwd(here, sizeof here) != nullptr);
  FUZZ_CHECK(chdir(root.c_str()) == 0);
  try {
    RunBackups(run);
  } catch (const FatalError&) {
    // A directory that is found but cannot be entered ends the run with its report.
  }
  FUZZ_CHECK(chdir(here) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string control(reinterpret_cast<const char*>(data), size);
  for (const std::string& line : fuzz::LogLines(control))
    CheckLine(line.substr(0, line.find('\x1A')));

  fuzz::FuzzRun fr;
  Run& run = fr.run();
  fuzz::ScratchDrive& drive = fr.drive();
  drive.Write("BBS/BACKUP.CTL", control);
  drive.Write("BIN/PKZIP.EXE", "");
  for (const char* f :
       {"FILES/A.BBS", "FILES/B.TXT", "FILES/-RF.TXT", "FILES/SUB/X.DAT", "BACKUP/OLD.ZIP"}) {
    drive.Write(f, "x");
  }
  run.config.SetEnableBackups(1);
  run.config.SetBackupDir("C:\\BACKUP\\");
  run.config.SetCompressor("C:\\BIN\\PKZIP.EXE");
  const std::string root = drive.Host("");
  RunBackupsInDrive(run, root);

  for (const std::vector<std::string>& launch : drive.platform().launches) {
    FUZZ_CHECK(launch[0] == drive.Host("BIN/PKZIP.EXE"));
    for (size_t i = 1; i < launch.size(); ++i) {
      const std::string& arg = launch[i];
      FUZZ_CHECK(!arg.empty() && arg[0] != '-');
      if (arg[0] == '/') FUZZ_CHECK(arg.starts_with(root) || arg + "/" == root);
      FUZZ_CHECK(!arg.starts_with("../") && arg.find("/../") == std::string::npos);
    }
  }
  return 0;
}
