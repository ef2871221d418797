// Messages stored per second into a JAM area that already holds 10,000 messages, each
// taking the composer's whole road: open the area, build the message (product id,
// body lines, empty line, tearline, header fields), store it under the lock, close.
//
//   jam_store_bench [SECONDS] [--toss]   (default 3 seconds)
//   jam_store_bench --count N [--toss]   exactly N messages
//
// With --toss, and when the JAM peers are installed, also runs the peers' crashmail
// toss benchmark for the figure of a real tosser on this machine: bench-toss.sh from
// $JAM_PEER_HOME, else ../shared/peers/jam/ seen from the directory the benchmark was
// started in (the project checkout), which is also where the script finds build/peers.
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "msgbase/jam_message_base.h"
#include "msgbase/message_base.h"
#include "platform/platform.h"
#include "tools/fixture/temp_dir.h"

namespace {

constexpr int kPrefill = 10000;
constexpr char kAreaPath[] = "C:\\MSG\\BENCH";

bool PostOne(orv::MessageBase& base, int n) {
  base.StartMessage();
  base.WriteKludge("\x01PID: Orvane 1.00+");
  base.WriteLine("Hello Bench User " + std::to_string(n) + ",");
  base.WriteLine("thank you for uploading files to this system; your level was raised.");
  base.WriteLine("");
  base.WriteLine("--- Orvane v1.00");
  base.SetFrom("Orvane");
  base.SetTo("Bench User " + std::to_string(n % 500));
  base.SetSubject("Thanks For Uploading Files!");
  base.SetPrivate(true);
  base.SetDate("12-22-26");
  base.SetTime("10:30");
  base.SetLocal(true);
  base.SetUnsent(true);
  return base.WriteMessage().ok();
}

void RunTossBench(const std::string& start_dir) {
  const char* home = getenv("JAM_PEER_HOME");
  std::string script =
      (home && *home ? std::string(home) : start_dir + "/../shared/peers/jam") + "/bench-toss.sh";
  if (access(script.c_str(), X_OK) != 0) {
    std::printf("jam_store_bench: no %s, crashmail figure skipped\n", script.c_str());
    return;
  }
  std::fflush(stdout);
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(start_dir.c_str()) != 0) _exit(127);
    execl(script.c_str(), script.c_str(), "1000", "3", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 3;
  long count = 0;
  bool toss = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--toss")
      toss = true;
    else if (arg == "--count" && i + 1 < argc)
      count = std::atol(argv[++i]);
    else
      seconds = std::atof(argv[i]);
  }
  char* cwd = getcwd(nullptr, 0);
  const std::string start_dir = cwd ? cwd : ".";
  free(cwd);
  orv::fixture::TempDir dir;
  orv::fixture::MakeHostDirs(dir.path() + "/MSG");
  if (chdir(dir.path().c_str()) != 0) return 1;
  orv::PlatformOptions options = orv::PlatformOptionsFromEnvironment();
  options.drives = "C=" + dir.path();
  std::unique_ptr<orv::Platform> platform = orv::NewPosixPlatform(options);

  orv::JamAreaMarks marks;  // kept across the area objects, as a run keeps them
  orv::JamMessageBase fill(*platform, &marks);
  fill.SetPath(kAreaPath);
  if (!fill.Create(0, 0).ok() || !fill.Open().ok()) {
    std::fprintf(stderr, "jam_store_bench: cannot create the area\n");
    return 1;
  }
  for (int n = 0; n < kPrefill; ++n) {
    if (!PostOne(fill, n)) return 1;
  }
  (void)fill.Close();

  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  int stored = 0;
  double elapsed = 0;
  while (count > 0 ? stored < count : elapsed < seconds) {
    std::unique_ptr<orv::MessageBase> area;
    if (!orv::OpenArea(*platform, &area, std::string("J") + kAreaPath, &marks).ok()) return 1;
    if (!PostOne(*area, stored)) return 1;
    (void)orv::CloseArea(&area);
    ++stored;
    elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  }
  std::printf(
      "jam_store: %d messages stored in %.2f s into an area of %d: %.0f messages/s "
      "(%.1f us/message, composer road)\n",
      stored, elapsed, kPrefill, stored / elapsed, elapsed / stored * 1e6);
  if (toss) RunTossBench(start_dir);
  return 0;
}
