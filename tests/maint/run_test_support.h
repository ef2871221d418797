// A maintenance run over a scratch drive C for unit tests: the real platform on a
// temporary directory, wrapped to fix the clock and record pacing pauses instead of
// waiting, and a recorder of the console lines as they are ended.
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

namespace orv::runtest {

class RecordingPlatform : public PlatformWrapper {
 public:
  explicit RecordingPlatform(Platform* target) : PlatformWrapper(target) {}
  void Pause(uint32_t ms) override {
    pauses.push_back(ms);
    if (on_pause) on_pause();
  }
  LocalTime Now() override { return now; }
  void Delay(uint32_t ms) override {
    if (skip_delays) {
      delays.push_back(ms);
    } else {
      PlatformWrapper::Delay(ms);
    }
  }
  Status Open(const std::string& p, OpenMode m, std::unique_ptr<File>* out) override {
    if (on_open) {
      Status st = on_open(p);
      if (!st.ok()) return st;
    }
    return PlatformWrapper::Open(p, m, out);
  }
  // Keeps what a deleted file held, so that a test can read a run log after the run.
  Status Delete(const std::string& p) override {
    std::string host;
    if (target()->HostPath(p, &host).ok()) deleted[p] = fixture::ReadHostFile(host);
    return PlatformWrapper::Delete(p);
  }

  std::vector<uint32_t> pauses;
  bool skip_delays = false;  // record the waits between retries instead of waiting
  std::vector<uint32_t> delays;
  std::map<std::string, std::string> deleted;  // DOS path -> content
  std::function<void()> on_pause;              // e.g. the BBS changing a file meanwhile
  // Called with the DOS path before each open; a failing status refuses the open.
  std::function<Status(const std::string&)> on_open;
  LocalTime now{1996, 7, 18, 9, 7, 3, 0, 4};
};

// Console lines (CP437, trailing blanks removed) in the order they were ended.
class LineRecorder : public ScreenObserver {
 public:
  void LineEnded(const Screen& screen, int row) override { lines.push_back(screen.RowText(row)); }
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
  RecordingPlatform platform;
  Screen screen;
  LineRecorder recorder;
  Run run;
};

}  // namespace orv::runtest
