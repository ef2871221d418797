/*
 * Runs RunBackups on a scratch drive, with a hook in the compressor's place, and checks what the
 * compressor, the terminal and the screen each get. The fixture builds the directories, draws a
 * screen and moves to C:\BBS; a test then writes BACKUP.CTL and starts the step. Hooks and fakes
 * note pauses, compressor starts and terminal hand-overs in shared vectors, so that their order
 * and the screen at each moment can be compared afterwards. The harness clock stands on a
 * Thursday, which gives the archives their extension THU.
 */
#include "maint/backups.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "common/fatal_error.h"
#include "maint/splash.h"
#include "tests/maint/run_test_support.h"
#include "tools/fixture/installation.h"

namespace orv {
namespace {

using Video = std::array<uint8_t, Screen::kVideoSize>;

Video VideoOf(const Screen& screen) {
  Video v;
  std::copy_n(screen.Video(), v.size(), v.begin());
  return v;
}

// The terminal side: records when the terminal is handed over and taken back, and what
// the model holds when it is redrawn.
class FakeConsole : public ConsoleSession {
 public:
  explicit FakeConsole(std::vector<std::string>* events, const Screen* screen)
      : events_(events), screen_(screen) {}
  bool IsTerminal() const override { return true; }
  Keyboard* keyboard() override { return nullptr; }
  void Suspend() override { events_->push_back("suspend"); }
  // The copy is taken at the moment of the call, so the screen has to be restored before Resume; a
  // later restore would show up as a difference from announced_.
  void Resume() override {
    events_->push_back("resume");
    redrawn.push_back(VideoOf(*screen_));
  }
  void Finish() override {}
  std::vector<Video> redrawn;

 private:
  std::vector<std::string>* events_;
  const Screen* screen_;
};

class ToneCounter : public ScreenObserver {
 public:
  void Tones(const Screen&) override { ++count; }
  int count = 0;
};

// One compressor start as the launcher makes it.
struct Start {
  std::string program;
  std::vector<std::string> args;
  std::string current_dir;
  bool screen_blank = false;
};

// True when no cell shows a character or a background colour.
bool ScreenBlank(const Screen& screen) {
  for (int row = 1; row <= Screen::kRows; ++row) {
    for (int col = 1; col <= Screen::kColumns; ++col) {
      // 0x70 selects the background bits of the attribute: 0x17 gives 0x10 and counts as not
      // blank, while 0x07 gives 0 and passes. The foreground colour of a space cannot be seen and
      // is ignored.
      if (screen.CharAt(row, col) != ' ' || (screen.AttrAt(row, col) & 0x70) != 0) return false;
    }
  }
  return true;
}

class BackupsTest : public ::testing::Test {
 protected:
  BackupsTest() : console_(&events_, &h_.screen), run_(h_.platform, h_.screen, &console_) {
    h_.screen.AddObserver(&tones_);
    h_.Write("TOOLS/PKZIP.EXE", "x");
    h_.Write("BBS/DOCS/A.TXT", "a");
    h_.Write("BBS/DOCS/B.DOC", "b");
    fixture::MakeHostDirs(h_.Host("BACKUP"));
    run_.home_dir = "C:\\BBS\\";
    run_.config.SetEnableBackups(1);
    run_.config.SetBackupDir("C:\\BACKUP\\");
    run_.config.SetCompressor("C:\\TOOLS\\PKZIP.EXE -ex");
    char cwd[4096];
    // The current directory belongs to the whole process, so it is kept here, before the first
    // change, for the destructor to bring back for later tests.
    if (getcwd(cwd, sizeof cwd) != nullptr) host_cwd_ = cwd;
    EXPECT_TRUE(h_.platform.ChangeDirectory("C:\\BBS").ok());
    DrawSplash(h_.screen);
    // Text on the screen makes blanking and restoring observable. It is also the first line the
    // recorder holds, which is why a run that does nothing still leaves one line.
    h_.screen.WriteLn(" before the backups");
    // The progress screen as it stands when each archive is announced.
    h_.platform.on_pause = [this] { announced_.push_back(VideoOf(h_.screen)); };
    h_.platform.on_execute = [this](const std::string& program,
                                    const std::vector<std::string>& args) {
      // Screen and directory are sampled inside the hook, because RunBackups has put both back by
      // the time it returns.
      Start s{program, args, "", ScreenBlank(h_.screen)};
      (void)h_.platform.CurrentDirectory(&s.current_dir);
      starts_.push_back(s);
      events_.push_back("compressor");
      return uint16_t{0};
    };
  }
  ~BackupsTest() override {
    // tones_ is declared after h_ and so destroyed before it; without this call the screen would
    // be left with a pointer to a dead observer.
    h_.screen.RemoveObserver(&tones_);
    if (!host_cwd_.empty()) (void)chdir(host_cwd_.c_str());
  }
  std::string CurrentDir() {
    std::string dir;
    EXPECT_TRUE(h_.platform.CurrentDirectory(&dir).ok());
    return dir;
  }

  // The order of these members matters: console_ is handed pointers to h_'s screen and events_,
  // and run_ gets console_, so the later ones must be built after and destroyed before the earlier
  // ones.
  runtest::RunHarness h_;
  std::vector<std::string> events_;
  std::vector<Start> starts_;
  FakeConsole console_;
  ToneCounter tones_;
  orv::Run run_;
  std::vector<Video> announced_;
  std::string host_cwd_;
};

TEST_F(BackupsTest, EachListedDirectoryIsArchivedFromWithinIt) {
  // The lines end in CR LF, in LF alone and in CR alone, and one is empty: each ending has to
  // close its line, and the empty line has to leave no trace.
  h_.Write("BBS/BACKUP.CTL",
           "DOCS C:\\BBS\\DOCS\\*.*\r\n"
           "\r\n"
           "GONE C:\\BBS\\NOWHERE\\*.*\n"
           "lower c:\\bbs\\docs\\*.txt\r");
  RunBackups(run_);
  EXPECT_EQ(h_.recorder.lines,
            (std::vector<std::string>{" before the backups", " \xFA Creating Archive: DOCS.THU",
                                      " \xFA Backup of C:\\BBS\\NOWHERE\\*.* failed.",
                                      " \xFA Creating Archive: LOWER.THU"}));
  // The two 300s belong to the archives announced, the 1700 between them to the line that failed.
  EXPECT_EQ(h_.platform.pauses, (std::vector<uint32_t>{300, 1700, 300}));
  EXPECT_EQ(tones_.count, 1);
  ASSERT_EQ(starts_.size(), 2u);
  const std::string pkzip = h_.Host("TOOLS/PKZIP.EXE");
  EXPECT_EQ(starts_[0].program, pkzip);
  // The options from the compressor setting come first, then the archive's host path, then the
  // names that match the mask. These carry no directory, because the compressor is started inside
  // C:\BBS\DOCS.
  EXPECT_EQ(starts_[0].args,
            (std::vector<std::string>{"-ex", h_.Host("BACKUP/DOCS.THU"), "A.TXT", "B.DOC"}));
  EXPECT_EQ(starts_[1].args,
            (std::vector<std::string>{"-ex", h_.Host("BACKUP/LOWER.THU"), "A.TXT"}));
  for (const Start& s : starts_) {
    EXPECT_EQ(s.current_dir, "C:\\BBS\\DOCS");
    EXPECT_TRUE(s.screen_blank);
  }
  EXPECT_EQ(CurrentDir(), "C:\\BBS");

  // The terminal goes to the compressor and comes back showing the restored screen.
  EXPECT_EQ(events_, (std::vector<std::string>{"suspend", "compressor", "resume", "suspend",
                                               "compressor", "resume"}));
  ASSERT_EQ(console_.redrawn.size(), 2u);
  EXPECT_TRUE(console_.redrawn[0] == announced_[0]);
  // Index 2, because the pause after the failed line took index 1.
  EXPECT_TRUE(console_.redrawn[1] == announced_[2]);
  Screen& s = h_.screen;
  EXPECT_EQ(std::vector<int>({s.WindMinX(), s.WindMinY(), s.WindMaxX(), s.WindMaxY()}),
            std::vector<int>({1, kProgressTop, kProgressRight, kProgressBottom}));
  EXPECT_EQ(s.WhereX(), 1);
  EXPECT_EQ(s.RowText(s.CursorRow() - 1), " \xFA Creating Archive: LOWER.THU");
  EXPECT_EQ(s.TextAttr() & 0x70, 0x10);  // blue background again
}

TEST_F(BackupsTest, LongLinesAreCutAndCtrlZEndsTheFile) {
  // 4 letters, 61 spaces and the 15 characters of C:\BBS\DOCS\*.* make exactly 80, so \SKIPPED is
  // cut off, and it must not be read as a line of its own.
  h_.Write("BBS/BACKUP.CTL", "DOCS" + std::string(61, ' ') + "C:\\BBS\\DOCS\\*.*" +
                                 "\\SKIPPED\r\n"
                                 "TXT C:\\BBS\\DOCS\\*.TXT\r\n"
                                 "\x1A"
                                 "GONE C:\\BBS\\NOWHERE\\*.*\r\n");
  RunBackups(run_);
  ASSERT_EQ(starts_.size(), 2u);
  EXPECT_EQ(starts_[0].args[1], h_.Host("BACKUP/DOCS.THU"));
  EXPECT_EQ(starts_[1].args[1], h_.Host("BACKUP/TXT.THU"));
  // The fixture's line and two archives; a GONE line read past the Ctrl-Z would have added a
  // fourth.
  EXPECT_EQ(h_.recorder.lines.size(), 3u);
}

TEST_F(BackupsTest, NothingHappensWithoutTheSwitchOrTheControlFile) {
  h_.Write("BBS/BACKUP.CTL", "DOCS C:\\BBS\\DOCS\\*.*\r\n");
  // Each run lacks one condition: first the file is there but the switch is off, then the switch
  // is on but the file is gone.
  run_.config.SetEnableBackups(0);
  RunBackups(run_);
  std::remove(h_.Host("BBS/BACKUP.CTL").c_str());
  run_.config.SetEnableBackups(1);
  RunBackups(run_);
  EXPECT_TRUE(starts_.empty());
  EXPECT_TRUE(events_.empty());
  EXPECT_EQ(h_.recorder.lines.size(), 1u);
  EXPECT_EQ(CurrentDir(), "C:\\BBS");
}

TEST_F(BackupsTest, ADirectoryThatCannotBeMadeCurrentIsFatal) {
  // A.TXT is a file, and using it as a directory ends the run with a fatal error. The missing
  // NOWHERE directory of the first test only gives a failure line, and the next entry still runs.
  h_.Write("BBS/BACKUP.CTL", "FILE C:\\BBS\\DOCS\\A.TXT\\*.*\r\n");
  try {
    RunBackups(run_);
    FAIL() << "no fatal error";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.status.code(), dos::kPathNotFound);
  }
  EXPECT_TRUE(starts_.empty());
}

}  // namespace
}  // namespace orv
