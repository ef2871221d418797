// orvane --check on the sample installation, which passes, and on broken ones, where each
// problem is named with what to do; neither is changed in any way.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/e2e/e2e_support.h"
#include "tools/fixture/sample_installation.h"
#include "tools/fixture/temp_dir.h"

namespace orv::e2e {
namespace {

// Runs the real program with --check on temporary installations and judges it by its exit code, by
// the level that starts an output line, and by snapshots of the tree taken before and after. Lines
// picks out the output lines of one level, and Has looks for a fragment among them, so a test can
// demand a message without fixing its whole text. Where a snapshot is taken, the installation has
// to be complete first, because any difference between the two snapshots counts as a change made
// by the check.
std::vector<std::string> Lines(const ProgramResult& r, const std::string& level) {
  std::vector<std::string> found;
  for (const std::string& line : SplitLines(r.out)) {
    if (line.rfind(level + ": ", 0) == 0) found.push_back(line);
  }
  return found;
}

bool Has(const std::vector<std::string>& lines, const std::string& part) {
  for (const std::string& l : lines) {
    if (l.find(part) != std::string::npos) return true;
  }
  return false;
}

TEST(OrvaneCheckTest, TheSamplePassesBeforeAndAfterItsFirstRun) {
  Installation inst;
  fixture::WriteSampleTemplates(inst.root());
  // The first pass checks the untouched sample and ends with a full run; the second checks the
  // tree that run left behind. The snapshot is taken anew in each pass, since the full run does
  // change files.
  for (int pass = 0; pass < 2; ++pass) {
    const auto before = Snapshot(inst.root());
    ProgramResult r = inst.Orvane({"--check"});
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(Lines(r, "error"), std::vector<std::string>{}) << r.out;
    EXPECT_TRUE(Has(Lines(r, "ok"), "compressor ZIP.EXE runs /usr/bin/zip")) << r.out;
    EXPECT_TRUE(Has(Lines(r, "ok"), "home directory C:\\BBS\\ is writable")) << r.out;
    EXPECT_EQ(Snapshot(inst.root()), before);
    // Goes over the raw output, not over Lines, so that a line with no level in front fails the
    // test too.
    for (const std::string& line : SplitLines(r.out)) {
      EXPECT_TRUE(line.rfind("ok: ", 0) == 0 || line.rfind("warning: ", 0) == 0) << line;
    }
    if (pass == 0) {
      ASSERT_EQ(inst.Orvane().exit_code, 0);  // makes the Hudson base
    } else {
      EXPECT_TRUE(Has(Lines(r, "ok"), "Hudson base C:\\RA\\MSGBASE is sound")) << r.out;
      EXPECT_TRUE(Has(Lines(r, "ok"), "can be locked on its file system")) << r.out;
    }
  }
}

TEST(OrvaneCheckTest, NamesEveryProblemOfABrokenInstallation) {
  Installation inst;
  fixture::WriteSampleTemplates(inst.root());
  inst.Remove("BBS/WELCOME.1");
  inst.Remove("BBS/FDTOP.ANS");
  inst.Remove("BBS/DOCS/NODES.TXT");
  inst.Remove("BBS/DOCS/RULES.TXT");
  // remove() takes a directory away only when it is empty, so the two files in it have to go
  // first.
  std::filesystem::remove(inst.Host("BBS/DOCS"));
  ConfigRecord c = inst.Config();
  // The three settings break one thing each. Board 0 lies just below the permitted range of 1 to
  // 200.
  c.SetBackupDir("D:\\BACKUP\\");
  c.SetCompressor("NOSUCHZIP.EXE -ex");
  c.SetBoardNumber(0);
  inst.SetConfig(c);
  const auto before = Snapshot(inst.root());
  ProgramResult r = inst.Orvane({"--check"});
  EXPECT_EQ(r.exit_code, 1) << r.out;
  const std::vector<std::string> errors = Lines(r, "error");
  const char* expected[] = {
      "ORVANE.CFG BackupDir D:\\BACKUP\\: map drive D: in ORVN_DRIVES",
      "ORVANE.CFG BoardNumber 0 is outside 1 to 200",
      "compressor NOSUCHZIP.EXE not found",
      "bulletin template C:\\BBS\\FDTOP.ANS not found",
      "backup source directory C:\\BBS\\DOCS does not exist",
  };
  for (const char* e : expected) EXPECT_TRUE(Has(errors, e)) << e << "\n" << r.out;
  // The loop finds each expected text and the count leaves no room for a further error, so the
  // missing WELCOME.1 has to come out as a warning.
  EXPECT_EQ(errors.size(), std::size(expected)) << r.out;
  EXPECT_TRUE(Has(Lines(r, "warning"), "no WELCOME.1 for the 4 users of language 1")) << r.out;
  EXPECT_EQ(Snapshot(inst.root()), before);
}

TEST(OrvaneCheckTest, AMissingConfigurationIsTheOneErrorBesidesTheHome) {
  Installation inst;
  inst.Remove("BBS/ORVANE.CFG");
  ProgramResult r = inst.Orvane({"--check"});
  EXPECT_EQ(r.exit_code, 1);
  // Compares the whole list, so a follow-on error caused by the missing configuration would fail
  // the test.
  EXPECT_EQ(
      Lines(r, "error"),
      std::vector<std::string>{
          "error: C:\\BBS\\ORVANE.CFG not found: run ORVSETUP in the home directory, or set ORVN"});
  EXPECT_FALSE(inst.Exists("BBS/ORVANE.LOG"));
}

// A JAM area: sound after a run posted into it, and an area a tosser packed (its first
// message number above 1) is sound too.
TEST(OrvaneCheckTest, JamAreasAreCheckedAsTheWritersSeeThem) {
  for (const char* area : {"AUTO", "PACKED"}) {
    Installation inst;
    fixture::WriteSampleTemplates(inst.root());
    ConfigRecord config = inst.Config();
    config.SetUseJamBase(1);
    config.SetMsgBasePath(std::string("C:\\RA\\JAM\\") + area);
    inst.SetConfig(config);
    // The directory is made for both areas, because copy_file does not create the directory it
    // copies into.
    fixture::MakeHostDirs(inst.Host("RA/JAM"));
    const std::string id = std::string("JC:\\RA\\JAM\\") + area;
    if (std::string(area) == "AUTO") {
      ASSERT_EQ(RunProgram(std::string(ORV_BUILD_DIR) + "/orvmsg", {"create", id},
                           {"ORVN_DRIVES=C=" + inst.root() + "/c"}, inst.root())
                    .exit_code,
                0);
      ASSERT_EQ(inst.Orvane().exit_code, 0);
    } else {
      const std::string from = std::string(ORV_SOURCE_DIR) + "/tests/msgbase/data/aged-packed/";
      for (const auto& e : std::filesystem::directory_iterator(from)) {
        std::string ext = e.path().extension().string();  // lower case: found as DOS finds it
        // Takes over just the extension, so the files become one area called PACKED whatever their
        // own names are: a file ending in .jhr becomes PACKED.jhr.
        std::filesystem::copy_file(e.path(), inst.Host("RA/JAM/PACKED" + ext));
      }
    }
    const auto before = Snapshot(inst.root());
    ProgramResult r = inst.Orvane({"--check"});
    EXPECT_EQ(r.exit_code, 0) << area << "\n" << r.out;
    EXPECT_TRUE(Has(Lines(r, "ok"), std::string("JAM area C:\\RA\\JAM\\") + area + " is sound"))
        << r.out;
    EXPECT_TRUE(Has(Lines(r, "ok"), "can be locked on its file system")) << r.out;
    EXPECT_EQ(Snapshot(inst.root()), before) << area;
  }
}

}  // namespace
}  // namespace orv::e2e

namespace orv::e2e {
namespace {

// Without ORVN the home directory is where ORVANE.CFG lies beside the program: the
// check, started in another directory, finds it there as a run does.
TEST(OrvaneCheckTest, FindsTheConfigurationBesideTheProgram) {
  Installation inst;
  fixture::WriteSampleTemplates(inst.root());
  std::filesystem::copy_file(OrvaneProgram(), inst.Host("BBS/orvane"));
  ProgramResult r = inst.Orvane({"--check"}, {}, "RA", inst.Host("BBS/orvane"));
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(Lines(r, "error"), std::vector<std::string>{}) << r.out;
  EXPECT_TRUE(Has(Lines(r, "ok"), "home directory C:\\BBS\\ is writable")) << r.out;
}

// binkd's history and the web directory, where their variables name them, are checked as
// the bulletin run uses them: a missing history stops that run, a missing web directory
// only leaves the pages unwritten.
TEST(OrvaneCheckTest, ChecksBinkdsHistoryAndTheWebDirectoryWhereNamed) {
  Installation inst;
  fixture::WriteSampleTemplates(inst.root());
  ConfigRecord c = inst.Config();
  c.SetCreateMailAnsi(1);
  inst.SetConfig(c);
  ProgramResult r =
      inst.Orvane({"--check"}, {"ORVN_BINKD_HISTORY=C:\\BINKD\\FDINHIST", "ORVN_WEB=C:\\WWW"});
  EXPECT_EQ(r.exit_code, 1) << r.out;
  EXPECT_TRUE(Has(Lines(r, "error"), "C:\\BINKD\\FDINHIST not found")) << r.out;
  EXPECT_TRUE(Has(Lines(r, "error"), "correct ORVN_BINKD_HISTORY")) << r.out;
  EXPECT_TRUE(Has(Lines(r, "warning"), "C:\\WWW\\ (ORVN_WEB)")) << r.out;
  fixture::MakeHostDirs(inst.Host("WWW"));
  r = inst.Orvane({"--check"}, {"ORVN_WEB=C:\\WWW"});
  EXPECT_TRUE(Has(Lines(r, "ok"), "C:\\WWW\\ (ORVN_WEB) takes the bulletins' web pages")) << r.out;
}

}  // namespace
}  // namespace orv::e2e
