// What orvane's command line asks for, before any file is touched. The host's "--word"
// options and the help forms are recognised first, so that a slip of the keyboard never
// starts a maintenance run; every other parameter is left to the run mode rule as the
// DOS programs that call ORVANE wrote it.
#pragma once

#include <string>
#include <vector>

namespace orv {

struct CommandLine {
  enum class Action {
    kRun,            // a run; `params` go to the run mode rule
    kHelp,           // print the usage, exit 0
    kVersion,        // print the version, exit 0
    kUnknownOption,  // `unknown` names the option: an error, the usage, exit 2
  };
  Action action = Action::kRun;
  std::string unknown;
  std::vector<std::string> params;  // the parameters for the run mode rule
  bool check = false;               // --check: look the installation over, change nothing
  bool dry_run = false;             // --dry-run: the run is made over an in-memory overlay
};

// The host options known to this build; any other parameter starting with "--" is
// refused. `--C` and `--I` are refused with them: on DOS they picked no bulletin and
// started a maintenance run, which no batch file can have meant.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// The usage text shown by --help and after an unknown option.
extern const char kOrvaneUsage[];

}  // namespace orv
