// BACKUP.CTL: one archive per line, "ARCHIVENAME D:\DIR\MASK", and the operands that the
// compressor gets for it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orv {

// The part of a line that is read; the rest of a longer line is skipped.
inline constexpr size_t kBackupLineLength = 80;

struct BackupLine {
  std::string archive_name;  // ArchiveName: upper case, at most 8 characters
  std::string source_spec;   // SourceSpec: upper case, as written after the name
  std::string directory;     // its directory part, one trailing backslash removed
  std::string file_mask;     // its file name (at most 8) and extension (at most 4)
};

// Parses one line of the file, its line end removed; only the first kBackupLineLength
// characters count. The text before the first blank is the archive name, the rest after
// the blanks that follow it the source; a line without a blank is all source. False for
// an empty line, which is skipped. Any bytes are accepted.
bool ParseBackupLine(std::string_view line, BackupLine* out);

// "SUN" ... "SAT" for the weekday the clock reports (0 = Sunday), taken modulo 7.
std::string DayName(int weekday);

// The compressor's operands for the line: BackupDir + ArchiveName + "." + day, a blank,
// the file mask. A word that begins with "-" or "/" gets ".\" in front, so that no word
// from the control file is ever taken for a compressor option or a host path: every word
// stays a DOS name.
std::string ArchiveOperands(const std::string& backup_dir, const BackupLine& line,
                            const std::string& day);
// The same for an archive named outright (the weekday archive's temporary twin).
std::string ArchiveOperands(const std::string& archive, const std::string& file_mask);

// A Ctrl-Z ends a DOS text file; true when the line held one (and was cut there).
bool CutAtEndOfFile(std::string* line);

}  // namespace orv
