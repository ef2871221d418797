// The platform's readers of outside text: DOS paths from configuration and control
// files, DOS masks, the drive list of ORVN_DRIVES and the bytes a terminal sends.
// A DOS path never reaches above its drive's root on the host, a name matches itself
// and "*.*", and terminal bytes decode to the same keys however they are split.
//   input: DOS path, mask, drive list, terminal bytes (separated by kSeparator)
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/drive_map.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/wildcard.h"

using namespace orv;

namespace {

bool Under(const std::string& host, const std::string& root) {
  return host == root || host.starts_with(root + "/");
}

void CheckPath(fuzz::ScratchDrive& drive, const std::string& dos) {
  const std::string root = drive.Host("").substr(0, drive.Host("").size() - 1);
  DriveMap map("C=" + root + ";D=" + root + "/D");
  for (const std::string& current : {std::string("C:\\BBS"), std::string("D:\\"), std::string()}) {
    std::string full;
    if (!map.Normalise(dos, current, &full).ok()) continue;
    FUZZ_CHECK(full.size() >= 3 && full[1] == ':' && full[2] == '\\');
    FUZZ_CHECK(full.find("\\..\\") == std::string::npos && !full.ends_with("\\.."));
    std::string host;
    if (!map.ToHost(full, false, &host).ok()) continue;
    FUZZ_CHECK(Under(host, full[0] == 'C' || full[0] == 'c' ? root : root + "/D"));
  }
  std::string host;
  if (drive.platform().HostPath(dos, &host).ok()) FUZZ_CHECK(Under(host, root));
  std::string full;
  if (drive.platform().FullPath(dos, &full).ok()) FUZZ_CHECK(full.size() >= 3 && full[1] == ':');
}

void CheckMask(const std::string& mask, const std::string& name) {
  (void)WildcardMatch(mask, name);
  if (!HasWildcards(name)) FUZZ_CHECK(WildcardMatch(name, name));
  FUZZ_CHECK(WildcardMatch("*.*", name));
}

void CheckKeys(const std::string& bytes) {
  KeyDecoder whole, single;
  std::vector<uint8_t> at_once, one_by_one;
  whole.Feed(bytes, &at_once);
  for (char c : bytes) single.Feed(std::string_view(&c, 1), &one_by_one);
  FUZZ_CHECK(at_once == one_by_one);
  whole.Timeout(&at_once);
  FUZZ_CHECK(!whole.Pending());
  std::string glyphs = Cp437ToUtf8(bytes);
  FUZZ_CHECK(glyphs.size() >= bytes.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> parts = fuzz::SplitInput(data, size, 4);
  fuzz::ScratchDrive& drive = fuzz::ScratchDrive::Get();
  drive.Reset();
  drive.Write("BBS/ORVANE.CFG", "");
  drive.Write("D/Msgbase/msginfo.bbs", "");
  CheckPath(drive, parts[0]);
  CheckMask(parts[1], parts[0]);
  DriveMap any(parts[2]);
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const std::string* r = any.Root(letter);
    if (r != nullptr) FUZZ_CHECK(!r->empty());
  }
  CheckKeys(parts[3]);
  return 0;
}
