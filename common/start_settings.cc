/*
 * Turns ORVN, the program name and the drive list into a refusal, a notice or a home directory.
 * StartRefusal belongs before ChooseHomeDir, which takes a non-empty ORVN without judging it. The
 * chosen text then goes to WorkAsHomeOwner and EnterHomeDir, and an empty one stands for the
 * current directory.
 */
#include "common/start_settings.h"

#include "common/file_routines.h"
#include "common/shown_path.h"
#include "common/text_routines.h"
#include "platform/ascii.h"
#include "platform/drive_list.h"

namespace orv {

namespace {

std::string WithTrailingBackslash(std::string dir) {
  if (dir.empty() || dir.back() != '\\') dir += '\\';
  return CutText(dir);
}

std::string HomeVariableProblem(Platform& platform) {
  const std::string orvn = GetEnvVar(platform, "ORVN");
  if (orvn.empty()) return {};
  const std::string refused = "ORVN='" + orvn + "' is refused: ";
  if (!FullDosPath(orvn)) {
    return refused + "expected a DOS path with its drive, such as C:\\BBS (ORVN_DRIVES " +
           "maps the drive to a host directory)";
  }
  std::string full;
  if (!platform.FullPath(orvn, &full).ok()) {
    // Indexing orvn[0] relies on FullDosPath having passed above, which proves at least three
    // characters.
    return refused + "drive " + std::string(1, UpperCaseChar(orvn[0])) +
           ": is not mapped; expected in ORVN_DRIVES " + kDriveListForm;
  }
  return {};
}

}  // namespace

bool FullDosPath(const std::string& path) {
  // The length test guards the three indexes. "C:BBS" fails at its third character, since it
  // depends on the drive's current directory.
  return path.size() >= 3 && IsLetter(path[0]) && path[1] == ':' &&
         (path[2] == '\\' || path[2] == '/');
}

std::string HomeDirFromVariable(const std::string& value) {
  return WithTrailingBackslash(UpperCaseText(value));
}

std::string ProgramDirectory(const std::string& program_name) {
  std::string upper = UpperCaseText(program_name);
  size_t at = upper.find("ORVANE.EXE");
  // "C:\bbs\orvane.exe" gives "C:\BBS\"; a name without a match gives "\", not an empty text.
  return WithTrailingBackslash(at == std::string::npos ? std::string() : upper.substr(0, at));
}

HomeDirChoice ChooseHomeDir(Platform& platform) {
  const std::string orvn = GetEnvVar(platform, "ORVN");
  if (!orvn.empty()) return {HomeDirFromVariable(orvn), HomeDirChoice::Source::kVariable};
  std::string dir = ProgramDirectory(platform.ProgramName());
  if (FilePresent(platform, dir + "ORVANE.CFG")) {
    return {std::move(dir), HomeDirChoice::Source::kProgramDirectory};
  }
  return {};
}

std::string StartRefusal(Platform& platform, std::string_view drive_list) {
  std::string problem = DriveListProblem(drive_list);
  // A drive list problem hides one in ORVN, whose check needs the mapping.
  return problem.empty() ? HomeVariableProblem(platform) : problem;
}

std::string DriveListNotice(std::string_view drive_list) {
  return drive_list.empty() ? kNoDriveListNotice : std::string();
}

OwnerSwitch WorkAsHomeOwner(Platform& platform, const std::string& home_dir) {
  std::string dos = home_dir;
  if (dos.empty() && !platform.CurrentDirectory(&dos).ok()) {
    return SwitchToOwnerOf(".", "the current directory");
  }
  const std::string host = ShownHostPath(platform, dos);
  // A directory that maps to no host path falls back to the host working directory.
  return SwitchToOwnerOf(host.empty() ? "." : host, ShownPath(platform, dos));
}

void EnterHomeDir(Platform& platform, const std::string& home_dir) {
  std::string current;
  // Success here means the run already stands on a mapped drive, so it stays there.
  if (!FullDosPath(home_dir) || platform.CurrentDirectory(&current).ok()) return;
  (void)platform.ChangeDirectory(home_dir);
}

}  // namespace orv
