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
#include "tools/fixture/scratch_drive.h"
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

struct RunHarness {
  RunHarness() : platform(&drive.platform()), run(platform, screen, nullptr) {
    unsetenv("ORVN");              // the run's home directory is set below, never the tester's
    platform.keep_deleted = true;  // a test reads the run log after the run
    screen.AddObserver(&recorder);
    run.home_dir = "C:\\BBS\\";
    run.user_file_dir = "C:\\RA\\";
  }
  ~RunHarness() { screen.RemoveObserver(&recorder); }

  // Host path of a path on drive C ("BBS/ORVANE.U-L").
  std::string Host(const std::string& rel) const { return drive.Host(rel); }
  std::string Read(const std::string& rel) const { return drive.Read(rel); }
  void Write(const std::string& rel, const std::string& bytes) const { drive.Write(rel, bytes); }

  fixture::ScratchDrive drive;
  fixture::TestPlatform platform;
  Screen screen;
  LineRecorder recorder;
  Run run;
};

}  // namespace orv::runtest
