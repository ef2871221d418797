// The read side of the Hudson base over arbitrary base files: the checker, open, seeks
// forward and back, headers, text read whole and wrapped, the name search, last-read
// records and counters. Nothing crashes or runs away: every loop ends within the
// records the files hold, a wrapped line keeps to its width, the checker changes no
// file, and a base the checker finds sound reads without an error.
//   input: MSGINFO.BBS, MSGIDX.BBS, MSGTOIDX.BBS, MSGHDR.BBS, MSGTXT.BBS, LASTREAD.BBS,
//   options (separated by kSeparator); options are lines: board number, two search
//   names, wrap width less 1
#include <array>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "common/text_routines.h"
#include "fuzz/fuzz_support.h"
#include "msgbase/hudson_check.h"
#include "msgbase/hudson_message_base.h"

using namespace orv;

namespace {

constexpr const char* kFiles[] = {"MSGINFO.BBS", "MSGIDX.BBS", "MSGTOIDX.BBS",
                                  "MSGHDR.BBS",  "MSGTXT.BBS", "LASTREAD.BBS"};
constexpr size_t kFileCount = 6;

struct Options {
  int board = 1;
  std::string name1, name2;
  size_t width = 79;
};

Options ParseOptions(const std::string& text) {
  Options o;
  std::istringstream in(text);
  std::string line;
  if (std::getline(in, line)) o.board = TextToInteger(line) & 0xFF;
  std::getline(in, o.name1);
  std::getline(in, o.name2);
  if (std::getline(in, line)) o.width = 1 + static_cast<size_t>(TextToInteger(line) & 0xFF);
  return o;
}

void ReadHeaderFields(HudsonMessageBase& base) {
  base.ReadHeader();
  FUZZ_CHECK(base.GetFrom().size() <= hudson::kNameLength);
  FUZZ_CHECK(base.GetTo().size() <= hudson::kNameLength);
  FUZZ_CHECK(base.GetSubject().size() <= hudson::kSubjectLength);
  FUZZ_CHECK(base.GetDate().size() <= 8 && base.GetTime().size() <= 5);
  (void)base.GetOrig();
  (void)base.GetDest();
}

void ReadBase(HudsonMessageBase& base, const Options& o, bool sound) {
  const uint32_t records = base.IndexCount();
  uint32_t found = 0;
  for (base.SeekFirst(1); base.SeekFound(); base.SeekNext()) {
    FUZZ_CHECK(++found <= records);
    FUZZ_CHECK(base.GetPosition() >= 0 && static_cast<uint32_t>(base.GetPosition()) < records);
    ReadHeaderFields(base);
    if (sound) FUZZ_CHECK(base.ReadError().ok());
    (void)fuzz::ReadTextBothWays(
        base, o.width, HudsonMessageBase::kTextBufferRecords * hudson::kTextBytesPerRecord);
    if (sound) FUZZ_CHECK(base.ReadError().ok());
  }
  uint32_t back = 0;
  for (base.SeekPrior(); base.SeekFound(); base.SeekPrior()) FUZZ_CHECK(++back <= records);

  std::string first_to = found > 0 ? base.GetTo() : o.name1;
  uint32_t to_found = 0;
  for (base.SeekFirstTo(o.name1.empty() ? first_to : o.name1, o.name2); base.SeekToFound();
       base.SeekNextTo()) {
    FUZZ_CHECK(++to_found <= records);
    FUZZ_CHECK(!base.IsReceived());
    (void)fuzz::ReadTextBothWays(
        base, o.width, HudsonMessageBase::kTextBufferRecords * hudson::kTextBytesPerRecord);
  }
  for (int32_t user = 0; user < 3; ++user) (void)base.GetLastRead(user);
  (void)base.GetMessageCount();
  (void)base.GetHighMsgNumber();
  std::array<uint16_t, hudson::kMaxBoards> highest;
  base.ScanHighest(&highest);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> parts = fuzz::SplitInput(data, size, kFileCount + 1);
  fuzz::ScratchDrive& drive = fuzz::ScratchDrive::Get();
  drive.Reset();
  for (size_t i = 0; i < kFileCount; ++i) drive.Write(std::string("MB/") + kFiles[i], parts[i]);
  Options o = ParseOptions(parts[kFileCount]);
  Platform& platform = drive.platform();

  BaseCheckReport report = CheckHudsonBase(platform, "C:\\MB");
  for (size_t i = 0; i < kFileCount; ++i) {
    FUZZ_CHECK(drive.Read(std::string("MB/") + kFiles[i]) == parts[i]);
  }
  // Base files that all hold nothing are no base yet (a creation stopped part-way);
  // LASTREAD.BBS, the last of kFiles, is no part of that test.
  bool blank = true;
  for (size_t i = 0; i + 1 < kFileCount; ++i) blank = blank && parts[i].empty();
  FUZZ_CHECK(report.result != BaseCheckReport::kUnreadable || blank);

  HudsonMessageBase base(platform);
  base.SetPath(PadLeft(std::to_string(o.board), '0', 3) + "C:\\MB\\");
  if (base.Open().ok()) {
    ReadBase(base, o, report.result == BaseCheckReport::kSound);
    FUZZ_CHECK(base.Close().ok());
  }
  return 0;
}
