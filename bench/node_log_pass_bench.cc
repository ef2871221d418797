// The node log pass alone on an installation made by make_large_installation: start-up
// as in a maintenance run, USERS.BBS opened, then ScanNodeLogs timed. The installation
// is changed as a run changes it (messages, HANGMGR.DAT, NEWUSER.DAT): give it a copy.
// The environment is a run's (ORVN_DRIVES, ORVN, ORVN_CLOCK, as in DIR/env); pauses are
// off.
//
//   node_log_pass_bench DIR        prints "node log pass: S seconds"
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "common/fatal_error.h"
#include "maint/node_log_scan.h"
#include "maint/run.h"
#include "maint/start_up.h"
#include "platform/platform.h"
#include "platform/screen.h"

int main(int argc, char** argv) {
  if (argc != 2) return std::fprintf(stderr, "usage: node_log_pass_bench DIR\n"), 2;
  const std::string dir = argv[1];
  if (chdir((dir + "/c/BBS").c_str()) != 0) return std::perror(dir.c_str()), 1;
  orv::PlatformOptions options = orv::PlatformOptionsFromEnvironment();
  options.pauses = false;
  std::unique_ptr<orv::Platform> platform = orv::NewPosixPlatform(options);
  orv::Screen screen;
  orv::Run run(*platform, screen, nullptr);
  try {
    if (orv::StartUp(run, {}) != orv::StartUpResult::kMaintenance) {
      return std::fprintf(stderr, "node_log_pass_bench: start-up stopped the run\n"), 1;
    }
    orv::Check(run.users.Open(run.platform, run.user_file_dir + "USERS.BBS"));
    const auto start = std::chrono::steady_clock::now();
    orv::MacroContext left;
    orv::ScanNodeLogs(run, &left);
    const double s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    orv::Check(run.users.Close());
    orv::Check(run.log.Close());
    std::printf("node log pass: %.4f seconds\n", s);
  } catch (const orv::FatalError& e) {
    return std::fprintf(stderr, "node_log_pass_bench: %s\n",
                        orv::FatalReportLine(e.status).c_str()),
           1;
  }
  return 0;
}
