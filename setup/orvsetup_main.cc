// orvsetup: the full-screen configuration editor. It works on ORVANE.CFG and the data
// files of ORVANE's home directory (ORVN, else the current directory) and needs a
// terminal of at least 80 x 25.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/fatal_error.h"
#include "common/file_routines.h"
#include "common/start_settings.h"
#include "common/text_routines.h"
#include "platform/owner_switch.h"
#include "platform/platform.h"
#include "platform/screen.h"
#include "platform/terminal.h"
#include "setup/editor.h"

namespace {

void PrintUsage(FILE* out) {
  std::fprintf(out,
               "Usage: orvsetup\n"
               "Full-screen editor of ORVANE.CFG, the access-upgrade tables (ORVANE.U-L,\n"
               "ORVANE.MSG), the carrier offender file (HANGMGR.DAT) and the twit list\n"
               "(TWITLIST.DAT) in ORVANE's home directory: the one ORVN names, else the\n"
               "current directory. Takes no options; needs a terminal of at least 80 x 25.\n"
               "  --help     show this text\n"
               "  --version  show the version\n"
               "Any other argument is refused (exit code 2) and nothing is done.\n");
}

// What the last screen said (the exit screen or the version conflict) stays readable
// after the terminal is handed back.
void PrintFinalScreen(const orv::Screen& screen) {
  int last = 0;
  for (int row = 1; row <= orv::Screen::kRows; ++row) {
    if (!screen.RowText(row).empty()) last = row;
  }
  for (int row = 1; row <= last; ++row) {
    std::printf("%s\n", orv::Cp437ToUtf8(screen.RowText(row)).c_str());
  }
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") != 0 && std::strcmp(argv[i], "--version") != 0) {
      std::fprintf(stderr, "orvsetup: unknown argument %s\n", orv::ShownArgument(argv[i]).c_str());
      PrintUsage(stderr);
      return 2;
    }
  }
  if (argc > 1 && std::strcmp(argv[1], "--help") == 0) {
    PrintUsage(stdout);
    return 0;
  }
  if (argc > 1) {
    std::printf("Orvane Configuration Utility %s\n", orv::kVersionText);
    return 0;
  }
  const orv::PlatformOptions options = orv::PlatformOptionsFromEnvironment();
  std::unique_ptr<orv::Platform> platform = orv::NewPosixPlatform(options);
  if (std::string problem = orv::StartRefusal(*platform, options.drives); !problem.empty()) {
    std::fprintf(stderr, "orvsetup: %s\n", problem.c_str());
    return 2;
  }
  // The editor writes the files of its home directory (ORVN, else the current one): as
  // their owner. A sysop editing root's own directory as root is told nothing.
  const std::string orvn = orv::GetEnvVar(*platform, "ORVN");
  const orv::OwnerSwitch owner = orv::WorkAsHomeOwner(
      *platform, orvn.empty() ? std::string() : orv::HomeDirFromVariable(orvn));
  using Outcome = orv::OwnerSwitch::Outcome;
  if (owner.outcome == Outcome::kSwitched || owner.outcome == Outcome::kFailed) {
    std::fprintf(stderr, "orvsetup: %s\n", owner.line.c_str());
  }
  if (owner.outcome == Outcome::kFailed) return 2;
  orv::Screen screen;
  std::string why_not;
  std::unique_ptr<orv::ConsoleSession> session = orv::AttachTerminal(&screen, &why_not);
  if (!session) {
    std::fprintf(stderr, "orvsetup: %s\n", why_not.c_str());
    return 1;
  }
  return orv::RunToEnd(
      [&] {
        orv::setup::Editor editor(*platform, screen, *session->keyboard());
        int code = editor.Run();
        session->Finish();
        PrintFinalScreen(screen);
        return code;
      },
      [&](const std::string& line) {
        session->Finish();
        orv::RestoreTerminalNow();
        // The path may hold any byte of a directory name: shown as glyphs, like the screen.
        std::fprintf(stderr, "%s\n", orv::Cp437ToUtf8(line).c_str());
      });
}
