// ORVSETUP over arbitrary ORVANE.CFG, upgrade tables, HANGMGR.DAT and TWITLIST.DAT,
// driven by arbitrary keys: menus, dialogs, line input and the list editors, with every
// edit written at once. The editor never fails on readable files, and ORVANE.CFG stays
// one whole record (or, of another size, untouched).
//   input: ORVANE.CFG, ORVANE.U-L, ORVANE.MSG, HANGMGR.DAT, TWITLIST.DAT, keys
//   (separated by kSeparator; an empty part leaves that file out; each key byte is one
//   key code as DOS reads it, 0 introducing an extended key)
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "common/config_record.h"
#include "common/fatal_error.h"
#include "fuzz/fuzz_support.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "setup/editor.h"

using namespace orv;

namespace {

constexpr const char* kFiles[] = {"ORVANE.CFG", "ORVANE.U-L", "ORVANE.MSG", "HANGMGR.DAT",
                                  "TWITLIST.DAT"};

struct KeysUsedUp {};

// A key is always waiting; reading past the last one ends the run.
class InputKeys : public Keyboard {
 public:
  explicit InputKeys(const std::string& keys) : keys_(keys) {}
  bool KeyPressed() override { return true; }
  uint8_t ReadKey() override {
    if (next_ >= keys_.size()) throw KeysUsedUp{};
    return static_cast<uint8_t>(keys_[next_++]);
  }

 private:
  const std::string& keys_;
  size_t next_ = 0;
};

// Runs the editor in C:\BBS, as the operator runs it in the home directory, and puts
// the process back where it was afterwards.
void RunEditor(fuzz::ScratchDrive& drive, const std::string& keys) {
  char here[4096];
  FUZZ_CHECK(getcwd(here, sizeof here) != nullptr);
  FUZZ_CHECK(chdir(drive.Host("BBS").c_str()) == 0);
  Screen screen;
  InputKeys keyboard(keys);
  try {
    setup::Editor editor(drive.platform(), screen, keyboard);
    (void)editor.Run();
  } catch (const KeysUsedUp&) {
  } catch (const FatalError& e) {
    std::fprintf(stderr, "unexpected failure: %s\n", FatalReportLine(e.status).c_str());
    FUZZ_CHECK(false);
  }
  FUZZ_CHECK(chdir(here) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> parts = fuzz::SplitInput(data, size, 6);
  fuzz::ScratchDrive& drive = fuzz::ScratchDrive::Get();
  drive.Reset();
  unsetenv("RA");
  drive.Write("BBS/.keep", "");
  for (size_t i = 0; i < 5; ++i) {
    if (!parts[i].empty()) drive.Write(std::string("BBS/") + kFiles[i], parts[i]);
  }
  RunEditor(drive, parts[5]);
  std::string config = drive.Read("BBS/ORVANE.CFG");
  if (parts[0].empty() || parts[0].size() == ConfigRecord::kSize) {
    FUZZ_CHECK(config.size() == ConfigRecord::kSize);
  } else {
    FUZZ_CHECK(config == parts[0]);
  }
  return 0;
}
