// Where a run works, decided from the environment before anything is opened: the drive
// list and ORVN judged, ORVANE's home directory and where it came from, and the home
// directory as the DOS current directory of a run started elsewhere (cron, systemd).
#pragma once

#include <string>
#include <string_view>

#include "platform/owner_switch.h"
#include "platform/platform.h"

namespace orv {

// A DOS path with its drive and from the drive's root ("C:\\BBS", "C:/BBS"), which no
// current directory changes.
bool FullDosPath(const std::string& path);

// The home directory named by the value of ORVN: upper-cased, ending in a backslash.
std::string HomeDirFromVariable(const std::string& value);
// The candidate home directory of the program name: the upper-cased text before the
// first "ORVANE.EXE" (nothing when it does not occur), ending in a backslash.
std::string ProgramDirectory(const std::string& program_name);

struct HomeDirChoice {
  enum class Source {
    kVariable,          // ORVN
    kProgramDirectory,  // ORVANE.CFG beside the program
    kCurrentDirectory,  // neither: HomeDir is empty
  };
  std::string dir;  // HomeDir: empty or ending in a backslash
  Source source = Source::kCurrentDirectory;
};

// ORVANE's home directory: ORVN when set; otherwise the program's own directory when
// ORVANE.CFG is there; otherwise the current directory. Writes nothing.
HomeDirChoice ChooseHomeDir(Platform& platform);

// One line naming a malformed drive list (the platform's, from ORVN_DRIVES), or an ORVN
// that is no full DOS path on a mapped drive, with what was read and the expected form;
// empty when both are usable (or unset). A program refuses to start on it (exit code 2)
// before touching anything.
std::string StartRefusal(Platform& platform, std::string_view drive_list);

// The notice to give once, before anything else, when the drive list is empty (ORVN_DRIVES
// unset); empty when it is set.
std::string DriveListNotice(std::string_view drive_list);

// Started as root: takes the user and group that own the home directory (the current
// directory when `home_dir` is empty), before anything is opened (owner_switch.h).
OwnerSwitch WorkAsHomeOwner(Platform& platform, const std::string& home_dir);

// When the host working directory lies on no mapped drive and `home_dir` is a full DOS
// path, makes the home directory the current directory, so that a run started in $HOME
// works as one started in its home directory. A home directory that is missing is left
// for the run to report where it needs it.
void EnterHomeDir(Platform& platform, const std::string& home_dir);

}  // namespace orv
