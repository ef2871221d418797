// The real orvane on a sample installation: command-line conventions, the home
// directory, every start-up abort with its console and run-log lines, the bulletin run's
// history checks and the fatal run-time error report.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "tests/e2e/e2e_support.h"
#include "tools/fixture/installation.h"
#include "tools/fixture/sample_installation.h"

namespace orv::e2e {
namespace {

// Runs the real program against an installation built on the host disk and compares its exit code,
// console lines and run log with exact texts. Each test first changes files or the configuration,
// because the child process sees only what is on disk when it starts. Expected console lines are
// kept in CP437 with "{c}" for the host path, and pass through WithHost and Utf8 before the
// comparison; log texts are compared as raw bytes with their CRLF ends. The prefix below stops
// before the last digit of the time, so ten different seconds match it.
constexpr char kHeaderStart[] = "\xFE Orvane Log - Created at 09:07:0";

// The run log after its header line and empty line; "" when the header is not there.
std::string LogAfterHeader(const Installation& inst) {
  std::string log = inst.Read("BBS/ORVANE.LOG");
  // A log that starts otherwise comes back inside a marker, so that a comparison with "" fails and
  // prints what was found.
  if (log.rfind(kHeaderStart, 0) != 0) return "<no header: " + log + ">";
  size_t end = log.find("\r\n\r\n");
  // The 4 skips both CRLF pairs. A log that ends right after its empty line gives "", which is how
  // a run that logged nothing is recognised.
  return end == std::string::npos ? "<no empty line>" : log.substr(end + 4);
}

// The console line with "{c}" standing for the host directory of drive C.
std::string WithHost(std::string line, const Installation& inst) {
  // Only the first "{c}" is replaced, so an expected line may hold one host path. With the root
  // /tmp/x, "{c}/BBS" becomes "/tmp/x/c/BBS".
  const size_t at = line.find("{c}");
  if (at != std::string::npos) line.replace(at, 3, inst.root() + "/c");
  return line;
}

TEST(OrvaneStartUpTest, HelpAndVersionTouchNothing) {
  Installation inst;
  for (const char* option : {"--help", "--version"}) {
    ProgramResult r = inst.Orvane({option});
    EXPECT_EQ(r.exit_code, 0) << option;
    // Checked inside the loop, so the failure names the option that left a log behind.
    EXPECT_FALSE(inst.Exists("BBS/ORVANE.LOG")) << option;
  }
  EXPECT_EQ(inst.Orvane({"--version"}).out, "Orvane 1.00\n");
  EXPECT_NE(inst.Orvane({"--help"}).out.find("Usage: orvane"), std::string::npos);
}

struct AbortCase {
  const char* what;
  // Changes files on disk and not the object, which is why a const Installation is enough.
  void (*arrange)(const Installation&);
  std::string console;  // the last console line, CP437
  std::string log;      // what the log holds after its header
};

void NoConfig(const Installation& i) { i.Remove("BBS/ORVANE.CFG"); }
void NoMsgTable(const Installation& i) {
  i.Remove("BBS/ORVANE.MSG");
  // The record is read back, changed in one field and written whole, so settings made earlier stay
  // as they were. Switching the option on keeps the case independent of the sample's own value.
  ConfigRecord c = i.Config();
  c.SetPostUpgrades(1);
  i.SetConfig(c);
}
void NoUploadTable(const Installation& i) {
  i.Remove("BBS/ORVANE.U-L");
  ConfigRecord c = i.Config();
  c.SetUploadUpgrades(1);
  i.SetConfig(c);
}
void NoRaConfig(const Installation& i) { i.Remove("RA/CONFIG.RA"); }
void NoUsers(const Installation& i) { i.Remove("RA/MSGBASE/USERS.BBS"); }

TEST(OrvaneStartUpTest, EveryAbortWritesItsLinesAndExitsZero) {
  const AbortCase cases[] = {
      {"config", NoConfig,
       " \xFA C:\\BBS\\ORVANE.CFG ({c}/BBS/ORVANE.CFG) can't be found, please run ORVSETUP.",
       "\xFA C:\\BBS\\ORVANE.CFG can't be found, program aborted.\r\n"},
      {"msg table", NoMsgTable,
       " \xFA C:\\BBS\\ORVANE.MSG ({c}/BBS/ORVANE.MSG) Access Upgrade Limits file not found.",
       "\xFA C:\\BBS\\ORVANE.MSG access upgrade limits can't be found.\r\n"
       "  - Program terminated.\r\n"},
      {"upload table", NoUploadTable,
       " \xFA C:\\BBS\\ORVANE.U-L ({c}/BBS/ORVANE.U-L) Access Upgrade Limits file not found.",
       "\xFA C:\\BBS\\ORVANE.U-L access upgrade limits can't be found.\r\n"
       "  - Program terminated.\r\n"},
      {"CONFIG.RA", NoRaConfig, " \xFA C:\\RA\\CONFIG.RA ({c}/RA/CONFIG.RA) cannot be found.",
       "\xFA C:\\RA\\CONFIG.RA can't be found.\r\n  - Program terminated.\r\n"},
      {"USERS.BBS", NoUsers,
       " \xFA C:\\RA\\MSGBASE\\USERS.BBS ({c}/RA/MSGBASE/USERS.BBS) cannot be found.",
       "\xFA C:\\RA\\MSGBASE\\USERS.BBS can't be found.\r\n  - Program terminated.\r\n"},
  };
  for (const AbortCase& c : cases) {
    SCOPED_TRACE(c.what);
    Installation inst;
    inst.QuietConfig();
    // This comes after QuietConfig because NoConfig removes the configuration itself; a later step
    // that writes it would put the file back.
    c.arrange(inst);
    // The directory is given in lower case and without a final backslash, while the expected lines
    // show C:\BBS\, so the case also covers how the value is normalised.
    ProgramResult r = inst.Orvane({}, {"ORVN=c:\\bbs"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.err, "");
    // The whole list is compared: the banner and one abort line, so an additional line fails the
    // case.
    EXPECT_EQ(RunLines(r.out), (std::vector<std::string>{Utf8(" \xFE Orvane v1.00"),
                                                         Utf8(WithHost(c.console, inst))}));
    EXPECT_EQ(LogAfterHeader(inst), c.log);
    // ESC begins an ANSI sequence; none may reach output that is captured.
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
  }
}

TEST(OrvaneStartUpTest, AnAbortedRunsLogIsContinuedByTheNextRun) {
  Installation inst;
  inst.QuietConfig();
  NoUsers(inst);
  inst.Orvane({}, {"ORVN=C:\\BBS\\"});
  inst.Orvane({}, {"ORVN=C:\\BBS\\"});
  const std::string abort =
      "\xFA C:\\RA\\MSGBASE\\USERS.BBS can't be found.\r\n  - Program terminated.\r\n";
  // LogAfterHeader takes off one header only. A second header written by the second run would
  // therefore stand between the two abort texts and break the equality.
  EXPECT_EQ(LogAfterHeader(inst), abort + abort);
}

TEST(OrvaneStartUpTest, HomeDirFromTheProgramsOwnDirectory) {
  Installation inst;
  inst.QuietConfig();
  NoUsers(inst);  // stop right after the home directory is known
  // As C:\BBS\ORVANE.EXE beside its configuration: the PathScan line.
  std::filesystem::copy_file(OrvaneProgram(), inst.Host("BBS/orvane"));
  // No ORVN is passed, and the run starts in RA, so neither the environment nor the current
  // directory can lead to BBS; only the program's own place can.
  ProgramResult r = inst.Orvane({}, {}, "RA", inst.Host("BBS/orvane"));
  EXPECT_EQ(RunLines(r.out)[1], Utf8(" \xFA PathScan: Configuration found on C:\\BBS\\ \xFA"));
  EXPECT_TRUE(inst.Exists("BBS/ORVANE.LOG"));

  // Elsewhere: the current directory is the home directory.
  inst.Remove("BBS/ORVANE.LOG");
  std::filesystem::create_directories(inst.Host("BIN"));
  // BIN holds no ORVANE.CFG, so looking beside the program finds nothing this time.
  std::filesystem::copy_file(OrvaneProgram(), inst.Host("BIN/orvane"));
  r = inst.Orvane({}, {}, "BBS", inst.Host("BIN/orvane"));
  std::vector<std::string> lines = RunLines(r.out);
  // Stops the test here when there are fewer lines, because entries 1 and 2 are indexed below.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[1], Utf8(" \xFA ORVN environment variable not found \xFA"));
  EXPECT_EQ(
      lines[2],
      Utf8(WithHost(" \xFA C:\\RA\\MSGBASE\\USERS.BBS ({c}/RA/MSGBASE/USERS.BBS) cannot be found.",
                    inst)));
  EXPECT_TRUE(inst.Exists("BBS/ORVANE.LOG"));
}

TEST(OrvaneStartUpTest, OrvnNamingADirectoryWithoutConfigurationAborts) {
  Installation inst;
  std::filesystem::create_directories(inst.Host("EMPTY"));
  ProgramResult r = inst.Orvane({}, {"ORVN=c:\\empty"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(
      RunLines(r.out).back(),
      Utf8(WithHost(
          " \xFA C:\\EMPTY\\ORVANE.CFG ({c}/EMPTY/ORVANE.CFG) can't be found, please run ORVSETUP.",
          inst)));
  // The log is expected in the directory that ORVN names, even though no configuration is there.
  // LogAfterHeader reads the one in BBS, so this file is searched directly.
  EXPECT_NE(inst.Read("EMPTY/ORVANE.LOG")
                .find("\xFA C:\\EMPTY\\ORVANE.CFG can't be found, program aborted.\r\n"),
            std::string::npos);
}

struct BulletinCase {
  const char* what;
  std::vector<std::string> args;
  // callers_on sets both the ANSI and the ASCII caller bulletin; mail_on sets the ANSI mail
  // bulletin alone, the ASCII one being off in every case.
  bool callers_on, mail_on;
  const char* removed;               // history file removed first, or null
  std::vector<std::string> console;  // the lines after the banner and its empty line
  bool exact;                        // false: a bulletin is made, whose own lines come first
};

TEST(OrvaneStartUpTest, BulletinRunChecksItsHistoryFiles) {
  const std::string kNoInboundList = " \xFA Inbound History List Doesn't Exist!";
  // A missing history file is expected to be reported only when its bulletin is both asked for and
  // switched on. With "/I", mail_on false and INBOUND.HIS removed, the expected output is the
  // banner and the kNoInboundList line, without the "Mailer Inbound History" line.
  const BulletinCase cases[] = {
      {"no LASTCALL.BBS",
       {"/C"},
       true,
       true,
       "RA/LASTCALL.BBS",
       {" \xFA C:\\RA\\LASTCALL.BBS ({c}/RA/LASTCALL.BBS) Can Not Be Found."},
       true},
      {"no INBOUND.*",
       {"/I"},
       true,
       true,
       "FD/INBOUND.HIS",
       {" \xFA Mailer Inbound History Can Not Be Found."},
       true},
      {"callers only", {"-c"}, true, true, nullptr, {kNoInboundList}, false},
      {"inbound toggles off", {"/I"}, true, false, "FD/INBOUND.HIS", {kNoInboundList}, true},
      {"callers toggles off", {"/C"}, false, true, "RA/LASTCALL.BBS", {kNoInboundList}, true},
      {"both", {"/C", "/I"}, true, true, nullptr, {}, false},
  };
  for (const BulletinCase& c : cases) {
    SCOPED_TRACE(c.what);
    Installation inst;
    fixture::WriteSampleTemplates(inst.root());  // the bulletins made need their templates
    ConfigRecord config = inst.Config();
    config.SetCreateCallerAnsi(c.callers_on);
    config.SetCreateCallerAscii(c.callers_on);
    config.SetCreateMailAnsi(c.mail_on);
    config.SetCreateMailAscii(0);
    inst.SetConfig(config);
    if (c.removed) inst.Remove(c.removed);
    ProgramResult r = inst.Orvane(c.args, {"ORVN=C:\\BBS"});
    EXPECT_EQ(r.exit_code, 0);
    std::vector<std::string> lines = RunLines(r.out);
    // Three ways to judge a case: an exact one compares the whole output, one without console
    // lines must not show kNoInboundList, and the remaining kind compares the last line only.
    if (c.exact) {
      std::vector<std::string> expected{Utf8(" \xFE Orvane v1.00")};
      for (const auto& line : c.console) expected.push_back(Utf8(WithHost(line, inst)));
      EXPECT_EQ(lines, expected);
    } else if (c.console.empty()) {
      EXPECT_EQ(std::count(lines.begin(), lines.end(), Utf8(kNoInboundList)), 0);
    } else {
      EXPECT_EQ(lines.back(), Utf8(c.console.back()));
    }
    EXPECT_EQ(LogAfterHeader(inst), "");  // the header only
  }
}

TEST(OrvaneStartUpTest, UnreadableConfigurationIsARunTimeError) {
  Installation inst;
  // The file exists but ends after 1000 bytes, so this is not the "can't be found" abort: it exits
  // with 100 instead of 0 and writes to the error stream.
  inst.Write("BBS/ORVANE.CFG", inst.Read("BBS/ORVANE.CFG").substr(0, 1000));
  ProgramResult r = inst.Orvane({}, {"ORVN=C:\\BBS"});
  EXPECT_EQ(r.exit_code, 100);
  // at(0) throws when the error stream is empty, which fails the test instead of reading past the
  // end.
  std::string line = SplitLines(r.err).at(0);
  EXPECT_EQ(line.rfind("Run-time error 100: ", 0), 0u) << line;
  EXPECT_NE(line.find("C:\\BBS\\ORVANE.CFG"), std::string::npos) << line;
  EXPECT_EQ(RunLines(r.out).back(), line);
  EXPECT_FALSE(inst.Exists("BBS/ORVANE.LOG"));
}

TEST(OrvaneStartUpTest, RunTimeErrorIsWrittenOnceWhenOutputAndErrorAreOneFile) {
  Installation inst;
  inst.Write("BBS/ORVANE.CFG", inst.Read("BBS/ORVANE.CFG").substr(0, 1000));
  // The shell takes the first argument after its command string as $0 and the next as $1, so
  // neither path needs quoting into the command. exec replaces the shell, and the exit code is
  // then the program's own.
  const std::string record = inst.root() + "/record.txt";
  // As cron and the journal take a job's output: both streams into one file.
  ProgramResult r = inst.Orvane({"-c", "exec \"$0\" >\"$1\" 2>&1", OrvaneProgram(), record},
                                {"ORVN=C:\\BBS"}, "BBS", "/bin/sh");
  EXPECT_EQ(r.exit_code, 100);
  // Read starts from the directory of drive C, and the record lies one level above it.
  const std::vector<std::string> lines = SplitLines(inst.Read("../record.txt"));
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.starts_with("Run-time error 100"); }),
            1)
      << inst.Read("../record.txt");
  EXPECT_TRUE(lines.back().starts_with("Run-time error 100: ")) << lines.back();
}

TEST(OrvaneStartUpTest, WriteProtectedConfigurationIsOnlyRead) {
  Installation inst;
  inst.QuietConfig();
  NoUsers(inst);
  const std::string before = inst.Read("BBS/ORVANE.CFG");
  // Opening the file for writing now fails for an ordinary user. Root is not held back by the
  // mode, so the comparison of the contents at the end is needed too.
  ASSERT_EQ(chmod(inst.Host("BBS/ORVANE.CFG").c_str(), 0444), 0);
  ProgramResult r = inst.Orvane({}, {"ORVN=C:\\BBS\\"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(LogAfterHeader(inst),
            "\xFA C:\\RA\\MSGBASE\\USERS.BBS can't be found.\r\n  - Program terminated.\r\n");
  EXPECT_EQ(inst.Read("BBS/ORVANE.CFG"), before);
}

}  // namespace
}  // namespace orv::e2e
