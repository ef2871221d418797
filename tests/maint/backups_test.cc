#include "maint/backups.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/fatal_error.h"
#include "maint/base_copy.h"
#include "maint/launcher.h"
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
    if (getcwd(cwd, sizeof cwd) != nullptr) host_cwd_ = cwd;
    EXPECT_TRUE(h_.platform.ChangeDirectory("C:\\BBS").ok());
    EXPECT_TRUE(RunLog::CreateIfMissing(h_.platform, "C:\\BBS\\ORVANE.LOG", "09:07:03").ok());
    EXPECT_TRUE(run_.log.Open(h_.platform, "C:\\BBS\\ORVANE.LOG").ok());
    DrawSplash(h_.screen);
    h_.screen.WriteLn(" before the backups");
    // The progress screen as it stands when each archive is announced.
    h_.platform.on_pause = [this] { announced_.push_back(VideoOf(h_.screen)); };
    h_.platform.on_execute = [this](const std::string& program,
                                    const std::vector<std::string>& args) {
      Start s{program, args, "", ScreenBlank(h_.screen)};
      (void)h_.platform.CurrentDirectory(&s.current_dir);
      starts_.push_back(s);
      events_.push_back("compressor");
      // A compressor that makes what it is asked for: the archive (after "-ex"), holding
      // what it held before and the names of its files.
      if (!make_archive_) return result_;
      std::string made = fixture::ReadHostFile(args[1]);
      for (size_t k = 2; k < args.size(); ++k) made += args[k] + ";";
      fixture::WriteHostFile(args[1], made);
      return result_;
    };
  }
  ~BackupsTest() override {
    (void)run_.log.Close();
    h_.screen.RemoveObserver(&tones_);
    if (!host_cwd_.empty()) (void)chdir(host_cwd_.c_str());
  }
  std::string CurrentDir() {
    std::string dir;
    EXPECT_TRUE(h_.platform.CurrentDirectory(&dir).ok());
    return dir;
  }

  runtest::RunHarness h_;
  std::vector<std::string> events_;
  std::vector<Start> starts_;
  FakeConsole console_;
  ToneCounter tones_;
  orv::Run run_;
  std::vector<Video> announced_;
  std::string host_cwd_;
  uint16_t result_ = 0;       // what the compressor's end gives
  bool make_archive_ = true;  // whether it makes its archive
};

TEST_F(BackupsTest, EachListedDirectoryIsArchivedFromWithinIt) {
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
  EXPECT_EQ(h_.platform.pauses, (std::vector<uint32_t>{300, 1700, 300}));
  EXPECT_EQ(tones_.count, 1);
  ASSERT_EQ(starts_.size(), 2u);
  const std::string pkzip = h_.Host("TOOLS/PKZIP.EXE");
  EXPECT_EQ(starts_[0].program, pkzip);
  EXPECT_EQ(starts_[0].args,
            (std::vector<std::string>{"-ex", h_.Host("BACKUP/DOCS.$$$"), "A.TXT", "B.DOC"}));
  EXPECT_EQ(starts_[1].args,
            (std::vector<std::string>{"-ex", h_.Host("BACKUP/LOWER.$$$"), "A.TXT"}));
  EXPECT_EQ(h_.Read("BACKUP/DOCS.THU"), "A.TXT;B.DOC;");
  EXPECT_FALSE(std::filesystem::exists(h_.Host("BACKUP/DOCS.$$$")));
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
  EXPECT_TRUE(console_.redrawn[1] == announced_[2]);
  Screen& s = h_.screen;
  EXPECT_EQ(std::vector<int>({s.WindMinX(), s.WindMinY(), s.WindMaxX(), s.WindMaxY()}),
            std::vector<int>({1, kProgressTop, kProgressRight, kProgressBottom}));
  EXPECT_EQ(s.WhereX(), 1);
  EXPECT_EQ(s.RowText(s.CursorRow() - 1), " \xFA Creating Archive: LOWER.THU");
  EXPECT_EQ(s.TextAttr() & 0x70, 0x10);  // blue background again
}

std::string LogText(runtest::RunHarness& h) { return h.Read("BBS/ORVANE.LOG"); }

// A compressor that fails, is missing or makes nothing leaves last week's archive as it
// was; the console and the run log (so the report) say so and why.
TEST_F(BackupsTest, AFailedCompressorLeavesTheWeekdayArchiveAndIsNamed) {
  const struct {
    uint16_t result;
    bool makes;
    std::string why;
  } cases[] = {
      {0x0003, true, "C:\\TOOLS\\PKZIP.EXE ended with exit code 3"},
      {0x0209, true, "C:\\TOOLS\\PKZIP.EXE was stopped by a signal"},
      {kExecNotFound, false, "C:\\TOOLS\\PKZIP.EXE was not found"},
      {static_cast<uint16_t>(kExecRefused + 5), false,
       "C:\\TOOLS\\PKZIP.EXE could not be started (error 5)"},
      {0, false, "C:\\TOOLS\\PKZIP.EXE made no archive"},
  };
  h_.Write("BBS/BACKUP.CTL", "DOCS C:\\BBS\\DOCS\\*.*\r\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    h_.Write("BACKUP/DOCS.THU", "last week");
    result_ = c.result;
    make_archive_ = c.makes;
    RunBackups(run_);
    EXPECT_EQ(h_.Read("BACKUP/DOCS.THU"), "last week");
    EXPECT_FALSE(std::filesystem::exists(h_.Host("BACKUP/DOCS.$$$")));
    const std::string line =
        "\xFA Backup of C:\\BBS\\DOCS\\*.* failed: " + c.why + "; DOCS.THU was kept as it was.";
    EXPECT_NE(LogText(h_).find(line + "\r\n"), std::string::npos) << LogText(h_);
  }
  EXPECT_EQ(CurrentDir(), "C:\\BBS");
}

// What a stopped run left (its archive half made) and an emptied weekday archive do not
// stand in the way: the compressor starts on no file and its archive takes the place.
TEST_F(BackupsTest, WhatAStoppedRunLeftBlocksNothing) {
  h_.Write("BBS/BACKUP.CTL", "DOCS C:\\BBS\\DOCS\\*.*\r\n");
  h_.Write("BACKUP/DOCS.$$$", "PK half");
  h_.Write("BACKUP/DOCS.THU", "");
  RunBackups(run_);
  EXPECT_EQ(h_.Read("BACKUP/DOCS.THU"), "A.TXT;B.DOC;");
  EXPECT_FALSE(std::filesystem::exists(h_.Host("BACKUP/DOCS.$$$")));
}

// A second line naming the same archive adds to what the first made this run; last
// week's archive is not added to.
TEST_F(BackupsTest, ALineNamingAnArchiveAgainAddsToIt) {
  h_.Write("BBS/BACKUP.CTL", "DOCS C:\\BBS\\DOCS\\*.TXT\r\nDOCS C:\\BBS\\DOCS\\*.DOC\r\n");
  h_.Write("BACKUP/DOCS.THU", "last week;");
  RunBackups(run_);
  EXPECT_EQ(h_.Read("BACKUP/DOCS.THU"), "A.TXT;B.DOC;");
}

// An archive is never more open than the most private file in it, nor than the
// directory lets others reach them.
TEST_F(BackupsTest, TheArchiveIsNoMoreOpenThanItsFiles) {
  const struct {
    mode_t dir, a, b, old_archive;
    mode_t archive;
  } cases[] = {
      {0700, 0600, 0600, 0644, 0600},
      {0755, 0644, 0600, 0644, 0600},
      {0750, 0644, 0644, 0664, 0640},
      {0755, 0644, 0644, 0640, 0640},  // the archive replaced keeps its own choice
  };
  h_.Write("BBS/BACKUP.CTL", "DOCS C:\\BBS\\DOCS\\*.*\r\n");
  for (const auto& c : cases) {
    h_.Write("BACKUP/DOCS.THU", "last week");
    chmod(h_.Host("BACKUP/DOCS.THU").c_str(), c.old_archive);
    chmod(h_.Host("BBS/DOCS").c_str(), c.dir);
    chmod(h_.Host("BBS/DOCS/A.TXT").c_str(), c.a);
    chmod(h_.Host("BBS/DOCS/B.DOC").c_str(), c.b);
    RunBackups(run_);
    struct stat st {};
    ASSERT_EQ(stat(h_.Host("BACKUP/DOCS.THU").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, c.archive) << std::oct << c.dir << " " << c.a << " " << c.b;
    EXPECT_EQ(h_.Read("BACKUP/DOCS.THU"), "A.TXT;B.DOC;");
  }
}

TEST_F(BackupsTest, LongLinesAreCutAndCtrlZEndsTheFile) {
  h_.Write("BBS/BACKUP.CTL", "DOCS" + std::string(61, ' ') + "C:\\BBS\\DOCS\\*.*" +
                                 "\\SKIPPED\r\n"
                                 "TXT C:\\BBS\\DOCS\\*.TXT\r\n"
                                 "\x1A"
                                 "GONE C:\\BBS\\NOWHERE\\*.*\r\n");
  RunBackups(run_);
  ASSERT_EQ(starts_.size(), 2u);
  EXPECT_EQ(starts_[0].args[1], h_.Host("BACKUP/DOCS.$$$"));
  EXPECT_EQ(starts_[1].args[1], h_.Host("BACKUP/TXT.$$$"));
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

// A message base is copied as the directory listed it, less what is gone by the time it
// is copied: a tosser takes its unlock request back while the base is being copied.
TEST_F(BackupsTest, AListedFileGoneBeforeItsCopyIsLeftOut) {
  h_.Write("RA/MSGBASE/MSGINFO.BBS", std::string(406, '\0'));
  h_.Write("RA/MSGBASE/MSGHDR.BBS", "h");
  h_.Write("RA/MSGBASE/NOTES.TXT", "n");
  std::vector<DirEntry> listed;
  ASSERT_TRUE(h_.platform.Find("C:\\RA\\MSGBASE\\*.*", attr::kArchive, &listed).ok());
  listed.push_back(DirEntry{});
  listed.back().name = "MBUNLOCK.NOW";
  EXPECT_EQ(CopyForBackup(h_.platform, "C:\\RA\\MSGBASE", listed, "C:\\BACKUP\\B.$$D"), "");
  for (const char* name : {"MSGINFO.BBS", "MSGHDR.BBS", "NOTES.TXT"}) {
    EXPECT_EQ(h_.Read(std::string("BACKUP/B.$$D/") + name),
              h_.Read(std::string("RA/MSGBASE/") + name));
  }
  EXPECT_FALSE(std::filesystem::exists(h_.Host("BACKUP/B.$$D/MBUNLOCK.NOW")));
}

}  // namespace
}  // namespace orv
