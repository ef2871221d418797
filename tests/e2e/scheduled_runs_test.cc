// The README's cron lines and the package units' command lines, run as the BBS's user
// would run them on the sample installation: from $HOME (no mapped drive), after one run
// by hand as root, every run ending with its maintenance report and its backups.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "tests/e2e/e2e_support.h"
#include "tools/fixture/installation.h"
#include "tools/fixture/sample_installation.h"
#include "tools/fixture/temp_dir.h"

namespace orv::e2e {
namespace {

namespace fs = std::filesystem;
constexpr uid_t kUser = 65534;  // nobody: the BBS's user here

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// The command of the README's crontab line that starts with `schedule`.
std::string CronCommand(const std::string& schedule) {
  for (const std::string& line :
       SplitLines(fixture::ReadHostFile(std::string(ORV_SOURCE_DIR) + "/README.md"))) {
    const std::string entry = "    " + schedule;
    if (line.starts_with(entry)) return line.substr(line.find("ORVN_DRIVES="));
  }
  return "<no crontab line " + schedule + ">";
}

// The value of `key=` in the unit file.
std::string UnitValue(const std::string& unit, const std::string& key) {
  for (const std::string& line :
       SplitLines(fixture::ReadHostFile(std::string(ORV_SOURCE_DIR) + "/debian/" + unit))) {
    if (line.starts_with(key + "=")) return line.substr(key.size() + 1);
  }
  return {};
}

class ScheduledRunsTest : public testing::Test {
 protected:
  void SetUp() override {
    fixture::WriteSampleTemplates(inst_.root());
    bbs_ = inst_.root() + "/c";
    home_ = inst_.root() + "/home";
    program_ = inst_.root() + "/bin/orvane";
    fs::create_directories(home_);
    fs::create_directories(inst_.root() + "/bin");
    fs::copy_file(OrvaneProgram(), program_);
    // The package's environment file, with the sample's drive.
    env_file_ = inst_.root() + "/default";
    fixture::WriteHostFile(env_file_, Replaced(fixture::ReadHostFile(std::string(ORV_SOURCE_DIR) +
                                                                     "/debian/orvane.default"),
                                               "/srv/bbs/c", bbs_));
    ASSERT_EQ(chmod(inst_.root().c_str(), 0755), 0);
    if (geteuid() == 0) {
      for (const std::string& dir : {bbs_, home_}) {
        ASSERT_EQ(chown(dir.c_str(), kUser, kUser), 0);
        for (const auto& e : fs::recursive_directory_iterator(dir))
          ASSERT_EQ(lchown(e.path().c_str(), kUser, kUser), 0) << e.path();
      }
    }
  }

  // A shell command line as cron or systemd runs it: the BBS's user (when the test runs
  // as root), the working directory, a plain environment, no terminal.
  ProgramResult RunAsUser(const std::string& command, const std::string& cwd) const {
    std::vector<std::string> args = {"sh", "-c", command};
    if (geteuid() == 0) {
      args.insert(args.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups"});
      return RunProgram("/usr/bin/setpriv", args, Env(), cwd);
    }
    return RunProgram("/bin/sh", {"-c", command}, Env(), cwd);
  }
  std::vector<std::string> Env() const {
    return {"HOME=" + home_, "PATH=/usr/bin:/bin", "LOGNAME=nobody", "SHELL=/bin/sh"};
  }

  // One run's report and backups: the run ended orderly, stored a maintenance report
  // and made every archive of BACKUP.CTL afresh.
  void ExpectCompleteRun(const ProgramResult& r, const std::string& what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("Process Completed!"), std::string::npos) << r.out;
    const auto messages = inst_.Messages(Installation::SampleArea());
    const size_t reports = std::count_if(
        messages.begin(), messages.end(),
        [](const StoredMessage& m) { return m.subject.starts_with("Maintenance report"); });
    EXPECT_EQ(reports, ++runs_);
    EXPECT_FALSE(inst_.Exists("BBS/ORVANE.LOG"));
    for (const auto& e : fs::directory_iterator(inst_.Host("BACKUP"))) {
      EXPECT_GE(fs::last_write_time(e.path()), started_) << e.path();
    }
    EXPECT_GE(std::distance(fs::directory_iterator(inst_.Host("BACKUP")), {}), 2);
    started_ = fs::file_time_type::clock::now() - std::chrono::seconds(1);
  }

  Installation inst_;
  std::string bbs_, home_, program_, env_file_;
  size_t runs_ = 0;
  fs::file_time_type started_ = fs::file_time_type::clock::now() - std::chrono::seconds(1);
};

TEST_F(ScheduledRunsTest, CronLinesAndUnitCommandsRunAsTheUserAfterARunAsRoot) {
  // A run by hand as root, from root's own directory.
  ExpectCompleteRun(
      RunProgram(program_, {},
                 {"ORVN_DRIVES=C=" + bbs_, "ORVN=C:\\BBS", "ORVN_PAUSE=0", "PATH=/usr/bin:/bin"},
                 "/"),
      "by hand");

  // The README's crontab lines, from $HOME.
  const std::string nightly = Replaced(Replaced(CronCommand("30   4"), "/srv/bbs/c", bbs_),
                                       "/usr/local/bin/orvane", program_);
  ExpectCompleteRun(RunAsUser(nightly, home_), "cron: " + nightly);
  const std::string bulletins = Replaced(Replaced(CronCommand("*/10 *"), "/srv/bbs/c", bbs_),
                                         "/usr/local/bin/orvane", program_);
  ProgramResult b = RunAsUser(bulletins, home_);
  EXPECT_EQ(b.exit_code, 0) << b.err;
  EXPECT_EQ(b.out + b.err, "");  // a sound bulletin run mails nothing

  // The units' command lines: EnvironmentFile, WorkingDirectory ("-": may be missing, as
  // /srv/bbs/c is here), ExecStart.
  for (const char* unit : {"orvane.service", "orvane.orvane-bulletins.service"}) {
    std::string dir = UnitValue(unit, "WorkingDirectory");
    ASSERT_TRUE(dir.starts_with("-")) << dir;
    dir = fs::exists(dir.substr(1)) ? dir.substr(1) : "/";
    ASSERT_EQ(UnitValue(unit, "EnvironmentFile"), "/etc/default/orvane");
    const std::string exec = Replaced(UnitValue(unit, "ExecStart"), "/usr/bin/orvane", program_);
    const std::string umask = UnitValue(unit, "UMask");
    ProgramResult r =
        RunAsUser("umask " + umask + " && set -a && . '" + env_file_ + "' && exec " + exec, dir);
    if (exec.ends_with("/C /I")) {
      EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
      EXPECT_NE(r.out.find("Creating ANSi Bulletin"), std::string::npos) << r.out;
    } else {
      ExpectCompleteRun(r, unit);
    }
  }
  // Nothing of the BBS belongs to root after all of it.
  if (geteuid() == 0) {
    for (const auto& e : fs::recursive_directory_iterator(bbs_)) {
      struct stat st;
      ASSERT_EQ(lstat(e.path().c_str(), &st), 0);
      EXPECT_EQ(st.st_uid, kUser) << e.path();
    }
  }
}

}  // namespace
}  // namespace orv::e2e
