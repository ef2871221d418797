// A maintenance run over a scratch drive C for unit tests: the real platform on a
// temporary directory under the test platform (the clock fixed on the sample's day,
// waits recorded instead of waited, deleted files kept), and a recorder of the console
// lines as they are ended.
#pragma once

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "maint/run.h"
#include "platform/platform.h"
#include "platform/screen.h"
#include "tools/fixture/temp_dir.h"
#include "tools/fixture/test_platform.h"

namespace orv::runtest {

// Console lines (CP437, trailing blanks removed) in the order they were ended; a line
// that wrapped at the window's edge whole, as the plain console writes it.
class LineRecorder : public ScreenObserver {
 public:
  void LineEnded(const Screen& screen, int row) override {
    std::string text;
    for (int r = screen.UnfinishedRow() == 0 ? row : screen.LineStartRow(); r < row; ++r) {
      for (int col = screen.WindMinX(); col <= screen.WindMaxX(); ++col) {
        text.push_back(static_cast<char>(screen.CharAt(r, col)));
      }
    }
    lines.push_back(text + screen.RowText(row));
  }
  std::vector<std::string> lines;
};

inline std::unique_ptr<Platform> PlatformOnDriveC(const std::string& host_dir) {
  std::string drives = "C=" + host_dir + "/c";
  setenv("ORVN_DRIVES", drives.c_str(), 1);
  unsetenv("ORVN");
  return NewPosixPlatform();
}

struct RunHarness {
  RunHarness()
      : real(PlatformOnDriveC(dir.path())), platform(real.get()), run(platform, screen, nullptr) {
    platform.keep_deleted = true;  // a test reads the run log after the run
    screen.AddObserver(&recorder);
    run.home_dir = "C:\\BBS\\";
    run.user_file_dir = "C:\\RA\\";
  }
  ~RunHarness() { screen.RemoveObserver(&recorder); }

  // Host path of a path on drive C ("BBS/ORVANE.U-L").
  std::string Host(const std::string& rel) const { return dir.path() + "/c/" + rel; }
  std::string Read(const std::string& rel) const { return dir.Read("c/" + rel); }
  void Write(const std::string& rel, const std::string& bytes) const {
    dir.Write("c/" + rel, bytes);
  }

  fixture::TempDir dir;
  std::unique_ptr<Platform> real;
  fixture::TestPlatform platform;
  Screen screen;
  LineRecorder recorder;
  Run run;
};

}  // namespace orv::runtest
