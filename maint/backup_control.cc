/*
 * Turns a line of the control file into names cut to DOS lengths, and those into the compressor's
 * operands. ParseBackupLine fills a BackupLine, with SplitSource deriving the directory and mask
 * from the source; ArchiveOperands later takes the mask and guards each word. It is all work on
 * text, with no file access and no state kept between calls.
 */
#include "maint/backup_control.h"

#include <algorithm>

#include "common/text_routines.h"

namespace orv {
namespace {

constexpr size_t kDirLength = 67;
constexpr size_t kNameLength = 8;
// Counts the dot, so three characters of the extension remain.
constexpr size_t kExtLength = 4;

// Splits a path as DOS does: directory up to the last "\" or ":", then the name and the
// extension from its last dot.
void SplitSource(const std::string& source, BackupLine* out) {
  const size_t sep = source.find_last_of("\\:");
  const size_t name_at = sep == std::string::npos ? 0 : sep + 1;
  std::string dir = source.substr(0, name_at).substr(0, kDirLength);
  const std::string file = source.substr(name_at);
  const size_t dot = file.rfind('.');
  const std::string name = file.substr(0, dot).substr(0, kNameLength);
  const std::string ext = dot == std::string::npos ? "" : file.substr(dot, kExtLength);
  // "D:\M\*.MSG" gives "D:\M" and "*.MSG"; a directory that ends in a colon keeps it.
  if (!dir.empty() && dir.back() == '\\') dir.pop_back();
  out->directory = dir;
  out->file_mask = name + ext;
}

std::string GuardWord(const std::string& word) {
  return !word.empty() && (word[0] == '-' || word[0] == '/') ? ".\\" + word : word;
}

// Words end at blanks and tabs, as the launcher splits the operands into arguments.
std::string GuardWords(const std::string& text) {
  std::string out, word;
  // The added blank closes the last word and pop_back takes it off again, so an empty text comes
  // out empty.
  for (char c : text + ' ') {
    if (c == ' ' || c == '\t') {
      out += GuardWord(word) + c;
      word.clear();
    } else {
      word += c;
    }
  }
  out.pop_back();
  return out;
}

}  // namespace

bool ParseBackupLine(std::string_view line, BackupLine* out) {
  const std::string text = UpperCaseText(line.substr(0, kBackupLineLength));
  if (text.empty()) return false;
  const size_t blank = text.find(' ');
  if (blank == std::string::npos) {
    out->archive_name.clear();
    out->source_spec = text;
  } else {
    // Characters past the eighth are dropped, not moved to the source: "MAILBASES D:\M\*.*" gives
    // "MAILBASE" and "D:\M\*.*".
    out->archive_name = text.substr(0, std::min(blank, kNameLength));
    const size_t source_at = text.find_first_not_of(' ', blank);
    out->source_spec = source_at == std::string::npos ? "" : text.substr(source_at);
  }
  SplitSource(out->source_spec, out);
  return true;
}

std::string DayName(int weekday) {
  static const char* const kDayNames[] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
  // The remainder of a negative number can be negative in C++, hence the 7 added: -1 gives 6,
  // "SAT".
  return kDayNames[((weekday % 7) + 7) % 7];
}

std::string ArchiveOperands(const std::string& backup_dir, const BackupLine& line,
                            const std::string& day) {
  return ArchiveOperands(backup_dir + line.archive_name + "." + day, line.file_mask);
}

std::string ArchiveOperands(const std::string& archive, const std::string& file_mask) {
  return GuardWords(archive) + " " + GuardWords(file_mask);
}

bool CutAtEndOfFile(std::string* line) {
  const size_t at = line->find('\x1A');
  if (at == std::string::npos) return false;
  line->resize(at);
  return true;
}

}  // namespace orv
