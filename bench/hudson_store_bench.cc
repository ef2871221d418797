// Messages stored per second into a Hudson base that already holds 10,000 messages,
// each taking the composer's whole road: open the area, build the message, store it
// under the lock (with the files forced to disk), close the area.
//
//   hudson_store_bench [SECONDS]   (default 3)
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "msgbase/message_base.h"
#include "platform/platform.h"
#include "tools/fixture/temp_dir.h"

namespace {

using orv::MessageBase;

constexpr int kPrefill = 10000;
constexpr char kArea[] = "H001C:\\MSGBASE\\";

// Files whose flushes are skipped, so that filling the base does not wait for the disk.
class NoFlushFile : public orv::File {
 public:
  explicit NoFlushFile(std::unique_ptr<orv::File> f) : f_(std::move(f)) {}
  orv::Status Read(void* b, uint32_t n, uint32_t* got) override { return f_->Read(b, n, got); }
  orv::Status Write(const void* b, uint32_t n) override { return f_->Write(b, n); }
  orv::Status Seek(uint32_t pos) override { return f_->Seek(pos); }
  uint32_t Tell() const override { return f_->Tell(); }
  orv::Status Size(uint32_t* size) override { return f_->Size(size); }
  orv::Status Truncate() override { return f_->Truncate(); }
  orv::Status Lock(uint32_t o, uint32_t l) override { return f_->Lock(o, l); }
  orv::Status Unlock(uint32_t o, uint32_t l) override { return f_->Unlock(o, l); }
  orv::Status Flush() override { return orv::Status::Ok(); }
  orv::Status Close() override { return f_->Close(); }
  const std::string& Name() const override { return f_->Name(); }

 private:
  std::unique_ptr<orv::File> f_;
};

class FillPlatform : public orv::PlatformWrapper {
 public:
  using PlatformWrapper::PlatformWrapper;
  orv::Status Open(const std::string& p, orv::OpenMode m, std::unique_ptr<orv::File>* out) override {
    orv::Status st = PlatformWrapper::Open(p, m, out);
    if (st.ok()) *out = std::make_unique<NoFlushFile>(std::move(*out));
    return st;
  }
};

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
  return base.WriteMessage();
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? atof(argv[1]) : 3.0;
  orv::fixture::TempDir dir;
  orv::fixture::MakeHostDirs(dir.path() + "/MSGBASE");
  setenv("ORVN_DRIVES", ("C=" + dir.path()).c_str(), 1);
  std::unique_ptr<orv::Platform> platform = orv::NewPosixPlatform();
  {
    FillPlatform fill(platform.get());
    std::unique_ptr<MessageBase> area;
    if (!orv::OpenArea(fill, &area, kArea)) return fprintf(stderr, "cannot create the base\n"), 1;
    for (int n = 0; n < kPrefill; ++n) {
      if (Compose(*area, n) != 0) return fprintf(stderr, "prefill failed at %d\n", n), 1;
    }
    (void)orv::CloseArea(&area);
  }
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  int stored = 0;
  double elapsed = 0;
  while (elapsed < seconds) {
    std::unique_ptr<MessageBase> area;
    if (!orv::OpenArea(*platform, &area, kArea) || Compose(*area, stored) != 0) {
      return fprintf(stderr, "store failed after %d\n", stored), 1;
    }
    (void)orv::CloseArea(&area);
    ++stored;
    elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  }
  printf("hudson store: %d messages in %.2f s onto a base of %d: %.0f messages/s\n", stored, elapsed, kPrefill,
         stored / elapsed);
  return 0;
}
