// The read side of a JAM area over arbitrary .JHR, .JDT, .JDX and .JLR files: open,
// seeks by number forward and back, headers with their subfields, text read whole and
// wrapped, the search by recipient, last-read records and counters. Nothing crashes or
// runs away: every loop ends within the records and bytes the files hold, and a
// wrapped line keeps to its width.
//   input: AREA.JHR, AREA.JDT, AREA.JDX, AREA.JLR, options (separated by kSeparator);
//   options are lines: two search names, wrap width less 1, a user number
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "common/text_routines.h"
#include "fuzz/fuzz_support.h"
#include "msgbase/jam_message_base.h"

using namespace orv;

namespace {

constexpr const char* kExtensions[] = {".JHR", ".JDT", ".JDX", ".JLR"};

struct Options {
  std::string name1, name2;
  size_t width = 79;
  int32_t user = 0;
};

Options ParseOptions(const std::string& text) {
  Options o;
  std::istringstream in(text);
  std::string line;
  std::getline(in, o.name1);
  std::getline(in, o.name2);
  if (std::getline(in, line)) o.width = 1 + static_cast<size_t>(TextToInteger(line) & 0xFF);
  int64_t user = 0;
  if (std::getline(in, line) && TextToLong(line, &user)) o.user = static_cast<int32_t>(user);
  return o;
}

void ReadHeaderFields(JamMessageBase& base) {
  base.ReadHeader();
  FUZZ_CHECK(base.GetFrom().size() <= JamMessageBase::kNameLen);
  FUZZ_CHECK(base.GetTo().size() <= JamMessageBase::kNameLen);
  FUZZ_CHECK(base.GetDate().size() <= 8 && base.GetTime().size() <= 5);
  (void)base.GetSubject();
  (void)base.GetOrig();
  (void)base.GetDest();
  (void)base.IsDeleted();
}

void ReadArea(JamMessageBase& base, const Options& o, size_t index_records, size_t text_bytes) {
  uint32_t found = 0;
  base.SeekFirst(1);
  if (!base.SeekFound()) base.SeekFirst(static_cast<int32_t>(base.BaseHeader().BaseMsgNum()));
  for (; base.SeekFound(); base.SeekNext()) {
    FUZZ_CHECK(++found <= index_records);
    ReadHeaderFields(base);
    (void)fuzz::ReadTextBothWays(base, o.width, text_bytes);
  }
  uint32_t back = 0;
  for (base.SeekPrior(); base.SeekFound(); base.SeekPrior()) {
    FUZZ_CHECK(++back <= index_records);
    ReadHeaderFields(base);
  }
  uint32_t to_found = 0;
  for (base.SeekFirstTo(o.name1, o.name2); base.SeekToFound(); base.SeekNextTo()) {
    FUZZ_CHECK(++to_found <= index_records);
    FUZZ_CHECK(!base.IsReceived() && !base.IsDeleted());
    (void)fuzz::ReadTextBothWays(base, o.width, text_bytes);
  }
  (void)base.GetLastRead(o.user);
  (void)base.GetMessageCount();
  (void)base.GetHighMsgNumber();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> parts = fuzz::SplitInput(data, size, 5);
  fuzz::ScratchDrive& drive = fuzz::ScratchDrive::Get();
  drive.Reset();
  for (size_t i = 0; i < 4; ++i) drive.Write(std::string("JAM/AREA") + kExtensions[i], parts[i]);
  Options o = ParseOptions(parts[4]);

  JamMessageBase base(drive.platform());
  base.SetPath("C:\\JAM\\AREA");
  FUZZ_CHECK(base.Exists());
  if (base.Open().ok()) {
    ReadArea(base, o, parts[2].size() / 8, parts[1].size());
    FUZZ_CHECK(base.Close().ok());
  }
  for (size_t i = 0; i < 4; ++i) {
    FUZZ_CHECK(drive.Read(std::string("JAM/AREA") + kExtensions[i]) == parts[i]);
  }
  return 0;
}
