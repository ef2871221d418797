#include "maint/launcher.h"

#include <algorithm>
#include <memory>

#include "common/file_routines.h"
#include "common/text_routines.h"
#include "platform/ascii.h"

namespace orv {
namespace {

constexpr uint8_t kProgramAttributes =
    attr::kReadOnly | attr::kHidden | attr::kSystem | attr::kArchive;  // 0x27

bool HasWildcard(const std::string& text) { return text.find_first_of("*?") != std::string::npos; }

bool StartsWithDrive(const std::string& text) {
  return text.size() >= 2 && IsLetter(text[0]) && text[1] == ':';
}

// A dot after the first backslash (anywhere without one) that is not the last character.
bool HasExtension(const std::string& path) {
  const size_t slash = path.find('\\');
  const size_t dot = path.find('.', slash == std::string::npos ? 0 : slash);
  return dot != std::string::npos && dot + 1 < path.size();
}

bool EndsInProgramExtension(const std::string& path) {
  if (path.size() < 4) return false;
  const std::string ext = UpperCaseText(path.substr(path.size() - 4));
  return ext == ".COM" || ext == ".EXE";
}

// The DOS names to try, then each of them without its ".COM" or ".EXE".
std::vector<std::string> Candidates(const std::string& path, bool has_extension) {
  std::vector<std::string> names;
  if (has_extension) {
    names.push_back(path);
  } else {
    names = {path + ".COM", path + ".EXE"};
  }
  const size_t dos_forms = names.size();
  for (size_t i = 0; i < dos_forms; ++i) {
    if (!EndsInProgramExtension(names[i])) continue;
    std::string bare = names[i].substr(0, names[i].size() - 4);
    if (!bare.empty() && std::find(names.begin(), names.end(), bare) == names.end()) {
      names.push_back(bare);
    }
  }
  return names;
}

bool FoundOnDrive(Platform& platform, const std::string& dos_path, std::string* host) {
  std::vector<DirEntry> entries;
  return platform.Find(dos_path, kProgramAttributes, &entries).ok() && !entries.empty() &&
         platform.HostPath(dos_path, host).ok();
}

bool WritableDirectory(Platform& platform, const std::string& dir) {
  std::vector<DirEntry> entries;
  if (!platform.Find(dir, attr::kDirectory, &entries).ok() || entries.size() != 1) return false;
  const uint8_t a = entries[0].attributes;
  if (!(a & attr::kDirectory) || (a & attr::kReadOnly)) return false;
  // A directory the host will not let us write into counts as read-only.
  std::string probe;
  std::unique_ptr<File> file;
  if (!platform.CreateTemp(dir, &probe, &file).ok()) return false;
  (void)file->Close();
  (void)platform.Delete(probe);
  return true;
}

// The host form of a DOS path argument. A path relative to the current directory stays
// relative ("SUB\X" is "./SUB/x"), as a name typed at a shell prompt would be; any other
// becomes an absolute host path.
Status HostArgument(Platform& platform, const std::string& dos, std::string* arg) {
  std::string host, here;
  Status s = platform.HostPath(dos, &host);
  if (!s.ok()) return s;
  const bool relative = !StartsWithDrive(dos) && dos[0] != '\\' && dos[0] != '/';
  if (relative && platform.HostPath(".", &here).ok() && host.size() > here.size() + 1 &&
      host.compare(0, here.size() + 1, here + "/") == 0) {
    host = "./" + host.substr(here.size() + 1);
  }
  *arg = host;
  return Status::Ok();
}

// Appends the files a DOS mask matches; false when it matches none. Names of the
// current directory stay bare, unless they would read as an option.
bool ExpandMask(Platform& platform, const std::string& mask, std::vector<std::string>* args) {
  std::vector<DirEntry> entries;
  if (!platform.Find(mask, kProgramAttributes, &entries).ok()) return false;
  const size_t sep = mask.find_last_of("\\/:");
  const std::string dir = sep == std::string::npos ? "" : mask.substr(0, sep + 1);
  std::vector<std::string> names;
  for (const DirEntry& e : entries) {
    std::string host;
    if (!HostArgument(platform, dir + e.name, &host).ok()) continue;
    if (dir.empty()) {
      host = host.substr(host.rfind('/') + 1);
      if (host[0] == '-') host = "./" + host;
    }
    if (std::find(names.begin(), names.end(), host) == names.end()) names.push_back(host);
  }
  args->insert(args->end(), names.begin(), names.end());
  return !names.empty();
}

}  // namespace

bool LocateProgram(Platform& platform, std::string* program, std::string* host_program) {
  std::string path = program->empty() ? GetEnvVar(platform, "COMSPEC") : *program;
  const bool has_extension = HasExtension(path);
  if (!path.empty() && path.back() == '.') path.pop_back();
  if (path.empty() || HasWildcard(path)) return false;
  const std::vector<std::string> names = Candidates(path, has_extension);
  for (const std::string& name : names) {
    if (FoundOnDrive(platform, name, host_program)) {
      *program = name;
      return true;
    }
  }
  if (path.find_first_of("\\/") != std::string::npos) return false;
  const std::string host_path = GetEnvVar(platform, "PATH");
  for (std::string_view dir : SplitAt(host_path, ":")) {
    for (const std::string& name : names) {
      std::string found = platform.FindHostFile(std::string(dir), name);
      if (found.empty()) continue;
      *program = *host_program = found;
      return true;
    }
  }
  return false;
}

std::string SwapDirectory(Platform& platform) {
  std::string dir = GetEnvVar(platform, "TMP");
  if (dir.empty()) dir = GetEnvVar(platform, "TEMP");
  if (dir.empty()) return {};
  if (dir.back() == '\\' || dir.back() == '/') dir.pop_back();
  std::string full;
  if (StartsWithDrive(dir) && !platform.FullPath(dir.substr(0, 2) + "\\", &full).ok()) return {};
  if (dir.empty() || (StartsWithDrive(dir) && dir.size() == 2)) return dir + "\\";
  return WritableDirectory(platform, dir) ? dir + "\\" : std::string();
}

Status HostArguments(Platform& platform, const std::string& parameters,
                     std::vector<std::string>* args) {
  args->clear();
  for (std::string_view part : SplitAt(parameters, " \t")) {
    const std::string word(part);
    if (word[0] == '-' || word[0] == '/') {
      args->push_back(word);
      continue;
    }
    // A plain name of the current directory is given as the host file's own spelling,
    // as a mask is: the compressor looks it up as it stands.
    const bool plain_name = word.find_first_of("\\/:") == std::string::npos && word != "..";
    if ((HasWildcard(word) || plain_name) && ExpandMask(platform, word, args)) continue;
    // A word naming a directory by "/" or ".." is a DOS path too: passed on as it stands,
    // the program would take "/" for the host's separator and ".." past the drive's root.
    if (word.find_first_of("\\/") != std::string::npos || StartsWithDrive(word) || word == "..") {
      std::string host;
      Status s = HostArgument(platform, word, &host);
      if (!s.ok()) return s;
      args->push_back(host);
      continue;
    }
    args->push_back(word);
  }
  return Status::Ok();
}

uint16_t ExecSwapped(Platform& platform, const std::string& program,
                     const std::string& parameters) {
  std::string path = program, host;
  if (!LocateProgram(platform, &path, &host)) return kExecNotFound;
  std::vector<std::string> args;
  Status s = HostArguments(platform, parameters, &args);
  if (!s.ok()) return static_cast<uint16_t>(kExecRefused | (s.code() & 0xFF));
  return platform.Execute(host, args);
}

namespace {

// Where the program name of a compressor setting ends: after its ".COM" or ".EXE", else
// at the end of the setting.
size_t CompressorProgramEnd(const std::string& compressor) {
  const std::string upper = UpperCaseText(compressor);
  size_t end = upper.find(".COM");
  if (end == std::string::npos) end = upper.find(".EXE");
  return end == std::string::npos ? compressor.size() : end + 4;
}

}  // namespace

std::string CompressorProgram(const std::string& compressor) {
  return TrimChar(compressor.substr(0, CompressorProgramEnd(compressor)), ' ');
}

uint16_t RunCompressor(Platform& platform, const std::string& compressor,
                       const std::string& operands) {
  const size_t end = CompressorProgramEnd(compressor);
  const std::string program = CompressorProgram(compressor);
  const std::string parameters = TrimChar(compressor.substr(end) + " " + operands, ' ');
  if (program.empty()) return kExecNotFound;
  return ExecSwapped(platform, program, parameters);
}

}  // namespace orv
