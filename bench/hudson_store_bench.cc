// Messages stored per second into a Hudson base that already holds 10,000 messages,
// each taking the composer's whole road: open the area, build the message, store it
// under the lock (with the files forced to disk), close the area.
//
//   hudson_store_bench [SECONDS]     (default 3)
//   hudson_store_bench --count N     exactly N messages
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "bench/no_flush_platform.h"
#include "msgbase/message_base.h"
#include "platform/platform.h"
#include "tools/fixture/temp_dir.h"

namespace {

using orv::MessageBase;

constexpr int kPrefill = 10000;
constexpr char kArea[] = "H001C:\\MSGBASE\\";

// Returns the status code of the store, which both callers take as success when it is 0. Only the
// kilobyte figure depends on n: 1000 gives 1000 % 977 = 23, so body lengths differ by at most two
// characters.
uint16_t Compose(MessageBase& base, int n) {
  base.StartMessage();
  base.WriteKludge("\x01PID: Orvane 1.00+");
  base.WriteLine("Hello John,");
  base.WriteLine("thank you for uploading " + std::to_string(n % 977) + " kilobytes this month.");
  base.WriteLine("");
  base.WriteLine("--- Orvane v1.00");
  base.SetFrom("System Operator");
  base.SetTo("John Smith");
  base.SetSubject("Thanks For Uploading Files!");
  base.SetPrivate(true);
  base.SetDate("07-18-96");
  base.SetTime("09:05");
  base.SetLocal(true);
  base.SetUnsent(true);
  return base.WriteMessage().code();
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 3.0;
  long count = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--count" && i + 1 < argc)
      count = atol(argv[++i]);
    else
      seconds = atof(argv[i]);
  }
  orv::fixture::TempDir dir;
  orv::fixture::MakeHostDirs(dir.path() + "/MSGBASE");
  orv::PlatformOptions options = orv::PlatformOptionsFromEnvironment();
  options.drives = "C=" + dir.path();
  std::unique_ptr<orv::Platform> platform = orv::NewPosixPlatform(options);
  {
    orv::fixture::TestPlatform fill(platform.get());
    // Only the prefill goes through this wrapper. The timed loop opens its areas on *platform
    // itself, so its forced writes still reach the disk and are measured.
    orv::bench::SkipFlushes(&fill);
    std::unique_ptr<MessageBase> area;
    if (!orv::OpenArea(fill, &area, kArea).ok())
      return fprintf(stderr, "cannot create the base\n"), 1;
    for (int n = 0; n < kPrefill; ++n) {
      if (Compose(*area, n) != 0) return fprintf(stderr, "prefill failed at %d\n", n), 1;
    }
    (void)orv::CloseArea(&area);
  }
  using Clock = std::chrono::steady_clock;
  // Started after the prefill area is closed, to keep the filling out of the figure.
  const auto start = Clock::now();
  int stored = 0;
  double elapsed = 0;
  // A positive count decides alone and seconds is ignored; a count of 0 or less leaves the time
  // limit in charge.
  while (count > 0 ? stored < count : elapsed < seconds) {
    std::unique_ptr<MessageBase> area;
    if (!orv::OpenArea(*platform, &area, kArea).ok() || Compose(*area, stored) != 0) {
      return fprintf(stderr, "store failed after %d\n", stored), 1;
    }
    (void)orv::CloseArea(&area);
    ++stored;
    // Taken after the close, so each message's closing cost counts. The limit is checked only
    // between messages, so the last one may run past it.
    elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  }
  printf("hudson store: %d messages in %.2f s onto a base of %d: %.0f messages/s\n", stored,
         elapsed, kPrefill, stored / elapsed);
  return 0;
}
