// ORVANE: the unattended maintenance program of a RemoteAccess BBS. Without options a
// maintenance run over the BBS's files; with "/C" and/or "/I" the bulletin run.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "common/fatal_error.h"
#include "common/shown_path.h"
#include "common/start_settings.h"
#include "common/text_routines.h"
#include "maint/command_line.h"
#include "maint/dry_run_summary.h"
#include "maint/installation_check.h"
#include "maint/run.h"
#include "maint/start_up.h"
#include "maint/user_scan.h"
#include "platform/overlay_platform.h"
#include "platform/platform.h"
#include "platform/screen.h"
#include "platform/terminal.h"

namespace {

// The one run-time error report: the console finished first, so that the line is the
// last thing shown, then the line on the console record and on standard error; once
// when the plain console record and standard error are one file.
void ReportFatal(orv::Run& run, const std::string& line) {
  if (run.screen.WhereX() != 1) run.screen.WriteLn();
  run.screen.WriteLn(line);
  if (run.console) run.console->Finish();
  const bool plain = run.console != nullptr && !run.console->IsTerminal();
  if (plain && orv::OutputAndErrorAreOneFile()) return;
  std::fprintf(stderr, "%s\n", orv::Cp437ToUtf8(line).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  orv::CommandLine line = orv::ParseCommandLine({argv + 1, argv + argc});
  switch (line.action) {
    case orv::CommandLine::Action::kHelp:
      std::fputs(orv::kOrvaneUsage, stdout);
      return 0;
    case orv::CommandLine::Action::kVersion:
      std::printf("Orvane %s\n", orv::kVersionText);
      return 0;
    case orv::CommandLine::Action::kUnknownOption:
      std::fprintf(stderr, "orvane: unknown option %s\n", orv::ShownArgument(line.unknown).c_str());
      std::fputs(orv::kOrvaneUsage, stderr);
      return 2;
    case orv::CommandLine::Action::kRun:
      break;
  }
  const std::vector<std::string>& params = line.params;
  const orv::PlatformOptions options = orv::PlatformOptionsFromEnvironment();
  std::unique_ptr<orv::Platform> host = orv::NewPosixPlatform(options);
  if (const std::string refusal = orv::StartRefusal(*host, options.drives); !refusal.empty()) {
    if (line.check) return orv::PrintFindings({{orv::Finding::Level::kError, refusal}});
    std::fprintf(stderr, "orvane: %s\n", refusal.c_str());
    return 2;
  }
  // Said before anything else, on the console (a finding of the check).
  std::vector<orv::Finding> notices;
  if (std::string notice = orv::DriveListNotice(options.drives); !notice.empty()) {
    // The check makes it an error: drive C is then the host root, where no BBS lies.
    notices.push_back({line.check ? orv::Finding::Level::kError : orv::Finding::Level::kWarning,
                       std::move(notice)});
  }
  const std::string home_dir = orv::ChooseHomeDir(*host).dir;
  const orv::OwnerSwitch owner = orv::WorkAsHomeOwner(*host, home_dir);
  if (owner.outcome == orv::OwnerSwitch::Outcome::kFailed) {
    std::fprintf(stderr, "orvane: %s\n", orv::Cp437ToUtf8(owner.line).c_str());
    return 2;
  }
  if (!owner.line.empty()) {
    const bool switched = owner.outcome == orv::OwnerSwitch::Outcome::kSwitched;
    notices.push_back(
        {switched ? orv::Finding::Level::kOk : orv::Finding::Level::kWarning, owner.line});
  }
  // Whether the run was started off the drives, known only before the home directory is
  // entered.
  std::string start_dir;
  const orv::Status started = host->CurrentDirectory(&start_dir);
  orv::EnterHomeDir(*host, home_dir);
  if (line.check) return orv::PrintFindings(orv::CheckFromTheStart(*host, notices, started));
  orv::Screen screen;
  std::unique_ptr<orv::ConsoleSession> console = orv::AttachConsole(&screen);
  // A dry run is the same run over an overlay that keeps every change in memory.
  std::unique_ptr<orv::OverlayPlatform> overlay;
  if (line.dry_run) {
    overlay = std::make_unique<orv::OverlayPlatform>(host.get());
    overlay->SetLaunchObserver([&screen](const orv::OverlayPlatform::Launch& launch) {
      if (screen.WhereX() != 1) screen.WriteLn();
      screen.WriteLn(orv::WouldRunLine(launch));
    });
  }
  orv::Platform& platform = overlay ? *overlay : *host;
  orv::Run run(platform, screen, console.get());
  run.dry_run = line.dry_run;
  for (const orv::Finding& f : notices) screen.WriteLn(" \xFA " + f.text);
  return orv::RunToEnd(
      [&] {
        switch (orv::StartUp(run, params)) {
          case orv::StartUpResult::kMaintenance:
            orv::RunUserScan(run);
            break;
          case orv::StartUpResult::kBulletin:
            orv::RunBulletinSequence(run, orv::ChooseRunMode(params));
            break;
          case orv::StartUpResult::kAborted:
            break;
        }
        if (overlay) {
          if (screen.WhereX() != 1) screen.WriteLn();
          for (const std::string& l : orv::DryRunSummary(*overlay, run.config)) {
            screen.WriteLn(l);
          }
        }
        console->Finish();
        return 0;
      },
      [&](const std::string& report) { ReportFatal(run, report); },
      [&](const std::string& dos_path) { return orv::ShownPath(*host, dos_path); });
}
