/*
 * Reads the program's parameters in two passes and returns one CommandLine. The first pass looks
 * for a help form alone, so help wins wherever it stands; the second takes the parameters in order
 * and gathers flags and run parameters until one of them settles the action.
 */
#include "maint/command_line.h"

namespace orv {

const char kOrvaneUsage[] =
    "Usage: orvane [/C] [/I] [--dry-run]\n"
    "       orvane --check\n"
    "\n"
    "Without options: one maintenance run over the BBS files (access upgrades,\n"
    "birthdays, node log watchdogs, new users, bulletins, backups, maintenance report).\n"
    "  /C   make the today's-callers bulletin only\n"
    "  /I   make the inbound-mail bulletin only (give both as separate parameters)\n"
    "\n"
    "The home directory is taken from ORVN, or the program's own directory.\n"
    "  --help     this text (also -h, -?, /?)\n"
    "  --version  the version\n"
    "  --dry-run  make the run in memory only: show what it would do and change,\n"
    "             change nothing on disk and start no program\n"
    "  --check    look the installation over and change nothing: one line per finding\n"
    "             (ok, warning, error); exit code 1 when there is an error\n"
    "Any other option starting with -- is refused (exit code 2) and nothing is done.\n";

namespace {

bool IsHelp(const std::string& a) { return a == "--help" || a == "-h" || a == "/?" || a == "-?"; }

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  for (const std::string& a : args) {
    if (IsHelp(a)) {
      line.action = CommandLine::Action::kHelp;
      return line;
    }
  }
  for (const std::string& a : args) {
    if (a == "--version") {
      line.action = CommandLine::Action::kVersion;
      return line;
    }
    // The loop goes on after this flag, so a later slip is still caught: "--check --bogus" ends as
    // kUnknownOption.
    if (a == "--check") {
      line.check = true;
      continue;
    }
    if (a == "--dry-run") {
      line.dry_run = true;
      continue;
    }
    // rfind with position 0 tests the prefix only. The known options must be compared before this
    // line, and exactly: "--Check" is refused here.
    if (a.rfind("--", 0) == 0) {
      line.action = CommandLine::Action::kUnknownOption;
      line.unknown = a;
      return line;
    }
    line.params.push_back(a);
  }
  return line;
}

}  // namespace orv
