// The environment a real orvane run starts in: a malformed drive list or ORVN refused
// before anything is touched, a missing ORVN_DRIVES named once, and a run started in a
// directory on no mapped drive (cron's $HOME) working in its home directory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "tests/e2e/e2e_support.h"
#include "tools/fixture/installation.h"
#include "tools/fixture/sample_installation.h"

namespace orv::e2e {
namespace {

TEST(OrvaneEnvironmentTest, MalformedDriveListOrHomeIsRefusedBeforeAnythingIsTouched) {
  Installation inst;
  const std::string c = inst.root() + "/c";
  struct Case {
    std::string drives, orvn, shown;
  };
  const Case cases[] = {
      {"C:" + c, "C:\\BBS", "ORVN_DRIVES='C:" + c + "' is refused: "},
      {"C=" + c + ",D=/b", "C:\\BBS", "ORVN_DRIVES='C=" + c + ",D=/b' is refused: "},
      {"C=" + c, c + "/BBS", "ORVN='" + c + "/BBS' is refused: expected a DOS path"},
      {"C=" + c, "BBS", "ORVN='BBS' is refused: "},
      {"C=" + c, "D:\\BBS", "ORVN='D:\\BBS' is refused: drive D: is not mapped"},
  };
  const auto before = Snapshot(inst.root());
  for (const std::string& rel : {std::string("BBS"), std::string("..")}) {
    for (const Case& k : cases) {
      SCOPED_TRACE(k.shown + " from " + rel);
      ProgramResult r =
          RunProgram(OrvaneProgram(), {},
                     {"ORVN_DRIVES=" + k.drives, "ORVN=" + k.orvn, "ORVN_PAUSE=0"}, inst.Host(rel));
      EXPECT_EQ(r.exit_code, 2);
      EXPECT_EQ(r.out, "");
      ASSERT_EQ(SplitLines(r.err).size(), 1u) << r.err;
      EXPECT_EQ(r.err.rfind("orvane: " + k.shown, 0), 0u) << r.err;
      EXPECT_NE(r.err.find("expected"), std::string::npos) << r.err;
    }
  }
  EXPECT_EQ(Snapshot(inst.root()), before);
}

TEST(OrvaneEnvironmentTest, RunStartedOffTheDrivesWorksInItsHomeDirectory) {
  Installation inst;
  fixture::WriteSampleTemplates(inst.root());
  // The installation's root lies outside drive C, as $HOME does for a cron job.
  ProgramResult r = inst.Orvane({}, {"ORVN=C:\\BBS"}, "..");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find("Process Completed!"), std::string::npos) << r.out;
  EXPECT_FALSE(inst.Exists("BBS/ORVANE.LOG"));  // posted as the report and erased
  EXPECT_FALSE(std::filesystem::is_empty(inst.Host("BACKUP")));
  EXPECT_EQ(inst.Messages(Installation::SampleArea()).back().subject.rfind("Maintenance report", 0),
            0u);
}

TEST(OrvaneEnvironmentTest, MissingDriveListIsSaidOnceBeforeAnythingElse) {
  Installation inst;
  inst.QuietConfig();
  // Without ORVN_DRIVES drive C is the host root, so the home directory is named from it.
  std::string home = "C:" + inst.Host("BBS");
  std::replace(home.begin(), home.end(), '/', '\\');
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, std::vector<std::string>{"--check"}}) {
    ProgramResult r = RunProgram(OrvaneProgram(), args, {"ORVN=" + home, "ORVN_PAUSE=0"}, "/");
    const std::vector<std::string> lines = SplitLines(r.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find("ORVN_DRIVES is not set: drive C: is the host root /"),
              std::string::npos)
        << lines[0];
    EXPECT_EQ(std::count_if(
                  lines.begin(), lines.end(),
                  [](const std::string& l) { return l.find("ORVN_DRIVES") != std::string::npos; }),
              1);
  }
}

// Every file below the directory and the directory itself given to the user and group.
void GiveTree(const std::string& dir, uid_t uid, gid_t gid) {
  ASSERT_EQ(lchown(dir.c_str(), uid, gid), 0);
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    ASSERT_EQ(lchown(e.path().c_str(), uid, gid), 0) << e.path();
  }
}

TEST(OrvaneEnvironmentTest, StartedAsRootWorksAsTheOwnerOfTheHomeDirectory) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root";
  Installation inst;
  fixture::WriteSampleTemplates(inst.root());
  const uid_t uid = 65534;  // nobody
  const gid_t gid = 65534;
  ASSERT_EQ(chmod(inst.root().c_str(), 0755), 0);
  GiveTree(inst.root() + "/c", uid, gid);
  ProgramResult r = inst.Orvane({}, {"ORVN=C:\\BBS"});
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  const std::vector<std::string> lines = SplitLines(r.out);
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines[0].find("Started as root: working as "), std::string::npos) << lines[0];
  EXPECT_NE(
      lines[0].find("(uid 65534, gid 65534), the owner of C:\\BBS\\ (" + inst.Host("BBS") + ")"),
      std::string::npos)
      << lines[0];
  // What the run made (its lock and state files, the archives) belongs to that user.
  for (const auto& e : std::filesystem::recursive_directory_iterator(inst.root() + "/c")) {
    struct stat st;
    ASSERT_EQ(lstat(e.path().c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, uid) << e.path();
    EXPECT_EQ(st.st_gid, gid) << e.path();
  }
  EXPECT_TRUE(inst.Exists("BBS/ORVANE.LCK"));
  EXPECT_FALSE(std::filesystem::is_empty(inst.Host("BACKUP")));

  // A home directory of root's: said, and the run goes on as root.
  GiveTree(inst.root() + "/c", 0, 0);
  r = inst.Orvane({}, {"ORVN=C:\\BBS"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(SplitLines(r.out).at(0),
            Utf8(" \xFA Started as root and C:\\BBS\\ (" + inst.Host("BBS") +
                 ") belongs to root: every file this run makes will belong to root"));
}

TEST(OrvaneEnvironmentTest, OrvmsgStartedAsRootWorksAsTheOwnerOfTheBaseDirectory) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root";
  Installation inst;
  ASSERT_EQ(chmod(inst.root().c_str(), 0755), 0);
  std::filesystem::create_directories(inst.Host("RA/JAM"));
  GiveTree(inst.root() + "/c", 65534, 65534);
  ProgramResult r =
      RunProgram(std::string(ORV_BUILD_DIR) + "/orvmsg", {"create", "JC:\\RA\\JAM\\AUTO"},
                 {"ORVN_DRIVES=C=" + inst.root() + "/c"}, "/");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("orvmsg: Started as root: working as "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("the owner of C:\\RA\\JAM\\ (" + inst.Host("RA/JAM") + ")"),
            std::string::npos)
      << r.err;
  for (const auto& e : std::filesystem::directory_iterator(inst.Host("RA/JAM"))) {
    struct stat st;
    ASSERT_EQ(lstat(e.path().c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u) << e.path();
  }
  EXPECT_FALSE(std::filesystem::is_empty(inst.Host("RA/JAM")));
}

}  // namespace
}  // namespace orv::e2e
