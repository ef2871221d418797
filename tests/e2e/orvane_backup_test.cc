// The backups of a real orvane run: BACKUP.CTL on a sample installation archived by
// Debian's zip into C:\BACKUP\ under the weekday's name, the lines that fail, the
// compressor's options, and the terminal handed to the compressor while it runs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/e2e_support.h"
#include "tests/e2e/tmux_session.h"
#include "tools/fixture/installation.h"
#include "tools/fixture/temp_dir.h"

namespace orv::e2e {
namespace {

uint32_t Le(const std::string& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(b[at + i]);
  return v;
}

// The entry names of a zip archive, read from its central directory.
std::vector<std::string> ZipEntries(const std::string& zip) {
  std::vector<std::string> names;
  const size_t end = zip.size() < 22 ? std::string::npos : zip.rfind("PK\x05\x06");
  if (end == std::string::npos || end + 22 > zip.size()) return names;
  size_t at = Le(zip, end + 16, 4);
  for (uint32_t n = Le(zip, end + 10, 2); n > 0; --n) {
    if (at + 46 > zip.size() || zip.compare(at, 4, "PK\x01\x02") != 0) break;
    const size_t name_len = Le(zip, at + 28, 2);
    names.push_back(zip.substr(at + 46, name_len));
    at += 46 + name_len + Le(zip, at + 30, 2) + Le(zip, at + 32, 2);
  }
  return names;
}

std::vector<std::string> Files(const std::string& host_dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(host_dir)) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The console lines of the backup step, as the plain console shows them.
std::vector<std::string> BackupLines(const ProgramResult& r) {
  std::vector<std::string> lines;
  for (const std::string& l : SplitLines(r.out)) {
    if (l.find("Archive: ") != std::string::npos || l.find(" Backup of ") != std::string::npos) {
      lines.push_back(l);
    }
  }
  return lines;
}

const std::vector<std::string> kDocs = {"NOEXT", "PROG.COM", "RULES.TXT", "news.txt"};

class OrvaneBackupTest : public ::testing::Test {
 protected:
  // A quiet run with backups on, by `compressor`, of the lines of BACKUP.CTL.
  static void Prepare(const Installation& inst, const std::string& compressor,
                      const std::string& control) {
    inst.QuietConfig();
    ConfigRecord c = inst.Config();
    c.SetEnableBackups(1);
    c.SetCompressor(compressor);
    c.SetBackupDir("C:\\BACKUP\\");
    inst.SetConfig(c);
    for (const std::string& f : kDocs) inst.Write("BBS/DOCS/" + f, "text of " + f + "\r\n");
    inst.Write("BBS/BACKUP.CTL", control);
  }
  // Without ORVN the home directory is the current one, C:\BBS: the run ends cleanly
  // only when the backups gave it back.
  static ProgramResult Run(const Installation& inst) {
    ProgramResult r = inst.Orvane();
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_FALSE(inst.Exists("BBS/ORVANE.LOG")) << r.out;
    EXPECT_EQ(SplitLines(r.out).back(), Utf8(" \xFE Process Completed! Thanks for using Orvane!"));
    return r;
  }
};

TEST_F(OrvaneBackupTest, TheArchiveIsNamedAfterTheWeekday) {
  struct Case {
    LocalTime day;
    std::string archive;
  } cases[] = {
      {{1996, 7, 17, 9, 7, 3, 0, 3}, "DOCS.WED"},
      {{1996, 7, 24, 23, 59, 0, 0, 3}, "DOCS.WED"},  // a week later: the same archive
      {{1996, 7, 21, 0, 0, 5, 0, 0}, "DOCS.SUN"},
      {{2024, 3, 2, 12, 0, 0, 0, 6}, "DOCS.SAT"},
  };
  for (const Case& c : cases) {
    Installation inst(c.day);
    Prepare(inst, "ZIP.EXE", "DOCS C:\\BBS\\DOCS\\*.*\r\n");
    ProgramResult r = Run(inst);
    EXPECT_EQ(BackupLines(r),
              std::vector<std::string>{Utf8(" \xFA Creating Archive: " + c.archive)});
    EXPECT_EQ(Files(inst.Host("BACKUP")), std::vector<std::string>{c.archive});
    EXPECT_EQ(ZipEntries(inst.Read("BACKUP/" + c.archive)), kDocs) << r.out;
  }
}

TEST_F(OrvaneBackupTest, EveryLineIsArchivedOrReportedInTurn) {
  Installation inst;  // a Thursday
  Prepare(inst, "ZIP.EXE",
          "MESSAGEBASE C:\\RA\\MSGBASE\\*.BBS\r\n"
          "lower c:\\bbs\\docs\\*.txt\r\n"
          "\r\n"
          "GONE C:\\BBS\\NOWHERE\\*.*\r\n"
          "ROOT C:\\*.*\r\n"
          "PROGS C:\\BBS\\DOCS\\*.COM\r\n");
  ProgramResult r = Run(inst);
  EXPECT_EQ(BackupLines(r), (std::vector<std::string>{
                                Utf8(" \xFA Creating Archive: MESSAGEB.THU"),
                                Utf8(" \xFA Creating Archive: LOWER.THU"),
                                Utf8(" \xFA Backup of C:\\BBS\\NOWHERE\\*.* failed."),
                                Utf8(" \xFA Backup of C:\\*.* failed."),
                                Utf8(" \xFA Creating Archive: PROGS.THU"),
                            }));
  EXPECT_EQ(Files(inst.Host("BACKUP")),
            (std::vector<std::string>{"LOWER.THU", "MESSAGEB.THU", "PROGS.THU"}));
  const std::vector<std::string> base = ZipEntries(inst.Read("BACKUP/MESSAGEB.THU"));
  EXPECT_NE(std::find(base.begin(), base.end(), "USERS.BBS"), base.end());
  EXPECT_EQ(ZipEntries(inst.Read("BACKUP/LOWER.THU")),
            (std::vector<std::string>{"RULES.TXT", "news.txt"}));
  EXPECT_EQ(ZipEntries(inst.Read("BACKUP/PROGS.THU")), std::vector<std::string>{"PROG.COM"});
}

// A line naming one file gives the compressor the file as the disk spells it; a
// directory written with "." or ".." is the directory DOS finds.
TEST_F(OrvaneBackupTest, SingleFilesAndDotDirectories) {
  Installation inst;  // a Thursday
  Prepare(inst, "ZIP.EXE",
          "ONE C:\\BBS\\DOCS\\NEWS.TXT\r\n"
          "HERE C:\\BBS\\DOCS\\.\\*.TXT\r\n"
          "UP C:\\BBS\\DOCS\\SUB\\..\\*.COM\r\n"
          "TOP C:\\.\\*.*\r\n");
  inst.Write("BBS/DOCS/SUB/INNER.COM", "inner\r\n");
  ProgramResult r = Run(inst);
  EXPECT_EQ(BackupLines(r), (std::vector<std::string>{
                                Utf8(" \xFA Creating Archive: ONE.THU"),
                                Utf8(" \xFA Creating Archive: HERE.THU"),
                                Utf8(" \xFA Creating Archive: UP.THU"),
                                Utf8(" \xFA Backup of C:\\.\\*.* failed."),
                            }));
  EXPECT_EQ(ZipEntries(inst.Read("BACKUP/ONE.THU")), std::vector<std::string>{"news.txt"});
  EXPECT_EQ(ZipEntries(inst.Read("BACKUP/HERE.THU")),
            (std::vector<std::string>{"RULES.TXT", "news.txt"}));
  EXPECT_EQ(ZipEntries(inst.Read("BACKUP/UP.THU")), std::vector<std::string>{"PROG.COM"});
}

TEST_F(OrvaneBackupTest, TheCompressorsOptionsAndAMissingCompressor) {
  struct Case {
    std::string compressor;
    bool archived;
    bool verbose;
  } cases[] = {
      {"ZIP.EXE", true, true},
      {"ZIP.EXE -q", true, false},
      {"NOSUCH.EXE", false, false},
  };
  for (const Case& c : cases) {
    Installation inst;
    Prepare(inst, c.compressor, "DOCS C:\\BBS\\DOCS\\*.*\r\n");
    ProgramResult r = Run(inst);
    std::vector<std::string> lines = {Utf8(" \xFA Creating Archive: DOCS.THU")};
    if (!c.archived) {
      lines.push_back(Utf8(" \xFA Backup of C:\\BBS\\DOCS\\*.* failed: " + c.compressor +
                           " was not found; DOCS.THU was kept as it was."));
    }
    EXPECT_EQ(BackupLines(r), lines);
    EXPECT_EQ(inst.Exists("BACKUP/DOCS.THU"), c.archived) << c.compressor;
    if (c.archived) {
      EXPECT_EQ(ZipEntries(inst.Read("BACKUP/DOCS.THU")), kDocs);
    }
    EXPECT_EQ(r.out.find("adding: RULES.TXT") != std::string::npos, c.verbose) << r.out;
  }
}

// An archive is no more open than the files in it: a base kept private gives a private
// archive, whatever the compressor and the umask would make; a failed compressor is named
// in the report.
TEST_F(OrvaneBackupTest, APrivateBaseGivesAPrivateArchiveAndAFailureIsReported) {
  Installation inst;
  Prepare(inst, "ZIP.EXE", "MSGBASE C:\\RA\\MSGBASE\\*.*\r\n");
  chmod(inst.Host("RA/MSGBASE").c_str(), 0700);
  for (const auto& e : std::filesystem::directory_iterator(inst.Host("RA/MSGBASE"))) {
    chmod(e.path().c_str(), 0600);
  }
  Run(inst);
  struct stat st {};
  ASSERT_EQ(stat(inst.Host("BACKUP/MSGBASE.THU").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_NE(ZipEntries(inst.Read("BACKUP/MSGBASE.THU")).size(), 0u);

  const std::string bin = inst.root() + "/bin";
  fixture::WriteHostFile(bin + "/failzip", "#!/bin/sh\nprintf 'PK half' > \"$1\"\nexit 3\n");
  chmod((bin + "/failzip").c_str(), 0755);
  ConfigRecord c = inst.Config();
  c.SetCompressor("FAILZIP.EXE");
  c.SetMaintenanceReport(1);
  inst.SetConfig(c);
  const std::string before = inst.Read("BACKUP/MSGBASE.THU");
  const ProgramResult r = inst.Orvane({}, {"PATH=" + bin + ":/usr/bin:/bin"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(inst.Read("BACKUP/MSGBASE.THU"), before);
  const std::string line =
      "\xFA Backup of C:\\RA\\MSGBASE\\*.* failed: FAILZIP.EXE ended with "
      "exit code 3; MSGBASE.THU was kept as it was.";
  bool reported = false;
  for (const StoredMessage& m : inst.Messages(Installation::SampleArea())) {
    reported = reported || std::find(m.body.begin(), m.body.end(), line) != m.body.end();
  }
  EXPECT_TRUE(reported) << r.out;
}

// No word of BACKUP.CTL reaches a shell or becomes an option of the compressor.
TEST_F(OrvaneBackupTest, ControlFileTextStaysFileNames) {
  Installation inst;
  Prepare(inst, "ZIP.EXE",
          "X;TOUCH C:\\BBS\\DOCS\\*.*\r\n"
          "-T C:\\BBS\\DOCS\\-TT\r\n");
  ConfigRecord c = inst.Config();
  c.SetBackupDir("");
  inst.SetConfig(c);
  inst.Write("BBS/DOCS/-TT", "a file, not an option\r\n");
  ProgramResult r = Run(inst);
  EXPECT_EQ(ZipEntries(inst.Read("BBS/DOCS/X;TOUCH.THU")),
            (std::vector<std::string>{"-TT", "NOEXT", "PROG.COM", "RULES.TXT", "news.txt"}));
  EXPECT_EQ(ZipEntries(inst.Read("BBS/DOCS/-T.THU")), std::vector<std::string>{"-TT"});
  EXPECT_FALSE(inst.Exists("BBS/DOCS/TOUCH"));
}

// While the compressor runs it has the terminal in its normal mode (it reads a line the
// test types) on an empty screen; afterwards orvane takes it back and finishes.
TEST_F(OrvaneBackupTest, TheTerminalIsHandedToTheCompressor) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  Installation inst;
  Prepare(inst, "WAITZIP.EXE", "DOCS C:\\BBS\\DOCS\\*.*\r\n");
  const std::string bin = inst.root() + "/bin";
  fixture::WriteHostFile(bin + "/waitzip",
                         "#!/bin/sh\necho \"WAITZIP GOT $1\"\nread answer\n"
                         "echo \"$answer\" > \"$1\"\n");
  chmod((bin + "/waitzip").c_str(), 0755);
  TmuxSession tmux("orvane-backup-e2e",
                   "cd '" + inst.Host("BBS") + "' && ORVN_DRIVES='C=" + inst.root() +
                       "/c' ORVN_PAUSE=0 ORVN_CLOCK='1996-07-18 09:07:03' PATH='" + bin +
                       ":/usr/bin:/bin' '" + OrvaneProgram() + "'",
                   inst.root() + "/rc");
  ASSERT_TRUE(tmux.started());
  const std::string archive = inst.Host("BACKUP/DOCS.$$$");  // in place once it is whole
  EXPECT_TRUE(tmux.WaitFor("WAITZIP GOT " + archive)) << tmux.Screen();
  EXPECT_EQ(tmux.Screen().find("Creating Archive"), std::string::npos) << tmux.Screen();
  tmux.Literal("typed by hand");
  tmux.Keys("Enter");
  EXPECT_EQ(tmux.WaitForExit(), 0) << tmux.Screen();
  EXPECT_EQ(inst.Read("BACKUP/DOCS.THU"), "typed by hand\n");
  EXPECT_FALSE(inst.Exists("BBS/ORVANE.LOG"));
}

}  // namespace
}  // namespace orv::e2e
