// ORVANE.CFG and RemoteAccess's CONFIG.RA of arbitrary size and content: loading them
// (a short file is run-time error 100, never a partial record), every text read within
// its field, texts written back unchanged, seeding a new configuration from CONFIG.RA,
// and the start-up of a maintenance run that reads both and looks for USERS.BBS.
//   input: ORVANE.CFG, CONFIG.RA, USERS.BBS (separated by kSeparator)
#include <cstdint>
#include <cstring>
#include <string>

#include "common/config_record.h"
#include "common/fatal_error.h"
#include "common/ra_config.h"
#include "fuzz/fuzz_support.h"
#include "maint/start_up.h"

using namespace orv;

namespace {

constexpr size_t kTextOffsets[] = {
    ConfigRecord::kSysOpNameOffset,        ConfigRecord::kBbsNameOffset,
    ConfigRecord::kSenderNameOffset,       ConfigRecord::kRaPathOffset,
    ConfigRecord::kSystemLogPathOffset,    ConfigRecord::kMsgBasePathOffset,
    ConfigRecord::kBirthdayBulletinOffset, ConfigRecord::kHangupBulletinOffset,
    ConfigRecord::kBackupDirOffset,        ConfigRecord::kCompressorOffset,
    ConfigRecord::kReservedTextOffset,     ConfigRecord::kCallerAnsiFileOffset,
    ConfigRecord::kCallerAsciiFileOffset,  ConfigRecord::kMailAnsiFileOffset,
    ConfigRecord::kMailAsciiFileOffset,    ConfigRecord::kMailerPathOffset,
    ConfigRecord::kUserAsciiFileOffset,    ConfigRecord::kUserAnsiFileOffset,
};

void CheckConfig(const ConfigRecord& config) {
  FUZZ_CHECK(config.FileHeader().size() == ConfigRecord::kFileHeaderSize);
  for (size_t offset : kTextOffsets) {
    size_t capacity = ConfigRecord::CapacityAt(offset);
    std::string text = config.TextAt(offset);
    FUZZ_CHECK(text.size() <= capacity);
    ConfigRecord copy = config;
    copy.SetTextAt(offset, text);
    // Written back, a text that fits its field leaves the record as it was.
    if (config.ByteAt(offset) <= capacity) FUZZ_CHECK(copy.bytes() == config.bytes());
    FUZZ_CHECK(copy.TextAt(offset) == text);
  }
}

void CheckLoads(fuzz::ScratchDrive& drive, const std::string& cfg_bytes,
                const std::string& ra_bytes) {
  Platform& platform = drive.platform();
  ConfigRecord config;
  Status s = LoadConfigRecord(platform, "C:\\BBS\\ORVANE.CFG", &config);
  FUZZ_CHECK(s.ok() == (cfg_bytes.size() >= ConfigRecord::kSize));
  if (s.ok()) {
    FUZZ_CHECK(std::memcmp(config.bytes().data(), cfg_bytes.data(), ConfigRecord::kSize) == 0);
    CheckConfig(config);
  } else {
    FUZZ_CHECK(s.code() == dos::kReadPastEnd && s.path() == "C:\\BBS\\ORVANE.CFG");
  }

  RaConfigRecord ra;
  s = LoadRaConfig(platform, "C:\\RA\\CONFIG.RA", &ra);
  FUZZ_CHECK(s.ok() == (ra_bytes.size() >= RaConfigRecord::kSize));
  if (s.ok()) {
    FUZZ_CHECK(ra.BulletinDir().size() <= RaConfigRecord::kPathCapacity);
    FUZZ_CHECK(ra.MsgBaseDir().size() <= RaConfigRecord::kPathCapacity);
    FUZZ_CHECK(ra.BbsName().size() <= RaConfigRecord::kBbsNameCapacity);
    FUZZ_CHECK(ra.SysOpName().size() <= RaConfigRecord::kSysOpNameCapacity);
    FUZZ_CHECK(ra.UserFileDir().size() <= RaConfigRecord::kPathCapacity);
  }

  ConfigRecord fresh = ConfigRecord::Defaults("C:\\BBS");
  ConfigRecord seeded = fresh;
  SeedFromRemoteAccess(platform, &seeded);
  CheckConfig(seeded);
  if (ra_bytes.size() != RaConfigRecord::kSize) {
    FUZZ_CHECK(seeded.bytes() == fresh.bytes());
  } else {
    FUZZ_CHECK(seeded.RaPath() == "C:\\RA\\");
    FUZZ_CHECK(seeded.SysOpName() == ra.SysOpName());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> parts = fuzz::SplitInput(data, size, 3);
  setenv("RA", "C:\\RA", 1);
  setenv("ORVN", "C:\\BBS", 1);
  fuzz::FuzzRun fr;
  fuzz::ScratchDrive& drive = fr.drive();
  drive.Write("BBS/ORVANE.CFG", parts[0]);
  drive.Write("RA/CONFIG.RA", parts[1]);
  drive.Write("RA/USERS.BBS", parts[2]);
  CheckLoads(drive, parts[0], parts[1]);

  Run& run = fr.run();
  Check(run.log.Close());
  try {
    StartUpResult result = StartUp(run, {});
    FUZZ_CHECK(run.home_dir == "C:\\BBS\\");
    if (result == StartUpResult::kMaintenance) {
      FUZZ_CHECK(run.log.is_open());
      FUZZ_CHECK(!run.user_file_dir.empty() && run.user_file_dir.back() == '\\');
    }
  } catch (const FatalError&) {
    // A short or unreadable file ends the run with its error report.
  }
  return 0;
}
