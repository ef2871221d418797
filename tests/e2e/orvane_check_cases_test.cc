// orvane --check foresees the first real run. Each case breaks the sample installation as
// a new sysop breaks one, runs --check and then the real run as the BBS's user (an
// unprivileged one, whoever runs the tests): where the run aborts, fails or loses
// something the check has said so, naming the file and the cause; where the run is
// sound the check finds no error.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>

#include "tests/e2e/e2e_support.h"
#include "tools/fixture/sample_installation.h"
#include "tools/fixture/temp_dir.h"

namespace orv::e2e {
namespace {

namespace fs = std::filesystem;

// The BBS's user of these tests when they run as root; otherwise the tests' own user.
constexpr uid_t kBbsUser = 65534;

// The effective user decides, as it does for file access. Root matters twice: it can give files to
// other users, and it passes the permission checks that these cases rely on, so orvane has to be
// started as somebody else.
bool AsRoot() { return geteuid() == 0; }

// Gives the root directory and its contents to one user, with the same number as the group. The
// iterator does not yield the root itself, hence the separate call. lchown changes a symbolic link
// and not its target, which may lie outside the tree. For a user other than root this does
// nothing, as the files already belong to the tests' user.
void GiveTree(const std::string& root, uid_t uid) {
  if (!AsRoot()) return;
  ASSERT_EQ(lchown(root.c_str(), uid, uid), 0);
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    ASSERT_EQ(lchown(e.path().c_str(), uid, uid), 0) << e.path();
  }
}

// Changes a single entry, not what lies below it. It fails unless the tests run as root, so a case
// that uses it must set `needs_root`.
void Chown(const Installation& inst, const std::string& rel, uid_t uid) {
  ASSERT_EQ(lchown(inst.Host(rel).c_str(), uid, uid), 0) << rel;
}

// Works without root too, because the tests' own user then owns the files. The modes have an
// effect because orvane itself does not run as root in these cases.
void Chmod(const Installation& inst, const std::string& rel, mode_t mode) {
  ASSERT_EQ(chmod(inst.Host(rel).c_str(), mode), 0) << rel;
}

// The environment of a run: the sample's, with `changes` applied ("NAME=" alone removes
// the variable).
std::vector<std::string> RunEnv(const Installation& inst, const std::vector<std::string>& changes) {
  // The fixed clock makes the day a Thursday, 18 July 1996, on which the .THU ending in
  // NoArchiveOf depends.
  std::map<std::string, std::string> env = {
      {"ORVN_DRIVES", fixture::SampleDrives(inst.root())},
      {"ORVN", "C:\\BBS"},
      {"ORVN_PAUSE", "0"},
      {"ORVN_CLOCK", ClockValue({1996, 7, 18, 9, 7, 3, 0, 4})},
      {"PATH", "/usr/bin:/bin"},
      {"TERM", "dumb"},
  };
  for (const std::string& c : changes) {
    // The first "=" separates name and value, so "ASAN_OPTIONS=verify_asan_link_order=0" sets
    // ASAN_OPTIONS to "verify_asan_link_order=0". A change must contain one. In "PATH=" it is the
    // last character, and that removes the variable instead of setting it to an empty value.
    const size_t eq = c.find('=');
    if (eq + 1 == c.size()) {
      env.erase(c.substr(0, eq));
    } else {
      env[c.substr(0, eq)] = c.substr(eq + 1);
    }
  }
  std::vector<std::string> list;
  for (const auto& [name, value] : env) list.push_back(name + "=" + value);
  return list;
}

std::vector<std::string> AsBbsUser(const std::string& program) {
  // These are arguments for setpriv. The supplementary groups are dropped as well, since root's
  // groups could otherwise still open a file. The program comes last, so that whatever a caller
  // appends becomes the program's own arguments.
  return {"--reuid=" + std::to_string(kBbsUser), "--regid=" + std::to_string(kBbsUser),
          "--clear-groups", program};
}

// Where the BBS's user finds orvane and the preloaded file system without locks: the
// build tree, or a copy of them where the build tree is closed to that user (a checkout
// under /root).
const std::string& ProgramDir() {
  // Both are static, so the probe and the copying happen once per process. The pointer keeps the
  // temporary directory in existence for as long as its path is handed out, and a non-empty `dir`
  // marks the work as done.
  static std::unique_ptr<fixture::TempDir> copy;
  static std::string dir;
  if (!dir.empty()) return dir;
  dir = ORV_BUILD_DIR;
  std::vector<std::string> probe = AsBbsUser("/bin/sh");
  // The shell takes the first argument after the script as $0 and the second as $1, so the paths
  // need no quoting inside the script.
  probe.insert(probe.end(), {"-c", "test -r \"$0\" && test -r \"$1\"", dir + "/orvane",
                             dir + "/tests/libno_lock_shim.so"});
  // The probe starts in "/" because the BBS's user may be unable to enter the current directory,
  // which would fail the probe for the wrong reason.
  if (AsRoot() && RunProgram("/usr/bin/setpriv", probe, {}, "/").exit_code != 0) {
    copy = std::make_unique<fixture::TempDir>();
    dir = copy->path();
    fs::create_directories(dir + "/tests");
    fs::copy_file(OrvaneProgram(), dir + "/orvane");
    fs::copy_file(std::string(ORV_BUILD_DIR) + "/tests/libno_lock_shim.so",
                  dir + "/tests/libno_lock_shim.so");
    // The BBS's user needs search permission on both directories to reach the copies in them.
    for (const std::string& d : {dir, dir + "/tests"}) chmod(d.c_str(), 0755);
  }
  return dir;
}

// orvane as the BBS's user, in the host directory `cwd` (relative to the installation's
// root).
ProgramResult RunAsBbsUser(const Installation& inst, const std::vector<std::string>& args,
                           const std::vector<std::string>& env, const std::string& cwd) {
  const std::string dir = inst.root() + "/" + cwd;
  if (!AsRoot()) return RunProgram(OrvaneProgram(), args, env, dir);
  // Root starts setpriv, which changes the user and then becomes orvane; the arguments for orvane
  // follow its name. The exit code and output are thus those of orvane.
  std::vector<std::string> all = AsBbsUser(ProgramDir() + "/orvane");
  all.insert(all.end(), args.begin(), args.end());
  return RunProgram("/usr/bin/setpriv", all, env, dir);
}

std::vector<std::string> Lines(const std::string& out, const std::string& level) {
  std::vector<std::string> found;
  for (const std::string& line : SplitLines(out)) {
    // The level has to stand at the very start of the line; the same word further on does not
    // count.
    if (line.rfind(level + ": ", 0) == 0) found.push_back(line);
  }
  return found;
}

// The line of `lines` that holds every part; empty when there is none.
std::string LineWith(const std::vector<std::string>& lines, const std::vector<std::string>& parts) {
  for (const std::string& l : lines) {
    bool all = true;
    // The parts may come in any order but must share one line, so a file named in one message and
    // a cause given in another do not pass as a match.
    for (const std::string& p : parts) all = all && l.find(p) != std::string::npos;
    if (all) return l;
  }
  return {};
}

struct Case {
  const char* name = "";
  // Breaks the installation, which belongs to the BBS's user; runs as root.
  std::function<void(Installation&)> make = nullptr;
  // The parts of the error line the check must give (the file first, then the cause),
  // one list per error; none: the check exits 0.
  std::vector<std::vector<std::string>> errors = {};
  // Parts of a warning the check gives.
  std::vector<std::string> warning = {};
  // What the run shows of the fault, or what it lost on disk; neither: the run is sound.
  std::string run_shows = "";
  // Tested before `run_shows`: a case that sets this is judged by the files left on disk and not
  // by the output of the run.
  std::function<bool(const Installation&)> run_lost = nullptr;
  std::vector<std::string> run_args = {};
  std::vector<std::string> env = {};
  // A host path below the installation's root; this one is the directory C:\BBS. An empty string
  // starts the run in the root itself, which lies outside the mapped drives.
  std::string cwd = "c/BBS";
  bool needs_root = false;   // makes files of another user
  bool first_error = false;  // the check's first line is the first error; more may follow
};

bool NoArchiveOf(const Installation& inst, const std::string& name) {
  // The backup's extension is the day of the week, THU under the clock that RunEnv sets.
  return !fs::exists(inst.Host("BACKUP/" + name + ".THU"));
}

// The text stops before the owner's name, which depends on who runs the tests.
const std::string kDenied = "permission denied (owner ";
const std::string kRootOwned = "it was left owned by root";

std::vector<Case> Cases() {
  return {
      {.name = "the sample as it is", .make = [](Installation&) {}},
      {.name = "a fresh configuration: both upgrade tables missing",
       .make =
           [](Installation& inst) {
             inst.Remove("BBS/ORVANE.MSG");
             inst.Remove("BBS/ORVANE.U-L");
           },
       .errors = {{"upgrade table C:\\BBS\\ORVANE.MSG not found",
                   "while the message post upgrades are on"},
                  {"upgrade table C:\\BBS\\ORVANE.U-L not found"}},
       .run_shows = "Access Upgrade Limits file not found."},
      {.name = "one upgrade table missing",
       .make = [](Installation& inst) { inst.Remove("BBS/ORVANE.U-L"); },
       .errors = {{"upgrade table C:\\BBS\\ORVANE.U-L not found", "upload upgrades are on"}},
       .run_shows = "ORVANE.U-L) Access Upgrade Limits file not found."},
      {.name = "ORVANE.CFG longer than its record",
       .make =
           [](Installation& inst) {
             // One byte more than the 1222 of the record. The surplus does not disturb the run, so
             // the check gives a warning and still exits with 0.
             inst.Write("BBS/ORVANE.CFG", inst.Read("BBS/ORVANE.CFG") + "x");
           },
       .warning = {"C:\\BBS\\ORVANE.CFG holds 1223 bytes, more than the 1222"}},
      {.name = "ORVANE.CFG shorter than its record",
       .make =
           [](Installation& inst) {
             // Cut to 1000 bytes the record cannot be read in full, and the run ends with an
             // error, so here the check must report an error too.
             inst.Write("BBS/ORVANE.CFG", inst.Read("BBS/ORVANE.CFG").substr(0, 1000));
           },
       .errors = {{"C:\\BBS\\ORVANE.CFG holds 1000 bytes, fewer than the 1222"}},
       .run_shows = "Run-time error 100"},
      {.name = "CONFIG.RA read-only",
       .make = [](Installation& inst) { Chmod(inst, "RA/CONFIG.RA", 0444); },
       .errors = {{"C:\\RA\\CONFIG.RA cannot be opened for reading and writing", kDenied,
                   "mode 0444", "chmod u+rw"}},
       .run_shows = "Run-time error 5: access denied, C:\\RA\\CONFIG.RA"},
      {.name = "USERS.BBS of root, 0600",
       .make =
           [](Installation& inst) {
             Chown(inst, "RA/MSGBASE/USERS.BBS", 0);
             // Owner and mode work together: with 0600 a file of root's is closed to the BBS's
             // user for reading as well as writing.
             Chmod(inst, "RA/MSGBASE/USERS.BBS", 0600);
           },
       .errors = {{"C:\\RA\\MSGBASE\\USERS.BBS cannot be opened for reading and writing",
                   "owner root, mode 0600", kRootOwned, "chown "}},
       .run_shows = "Run-time error 5: access denied, C:\\RA\\MSGBASE\\USERS.BBS",
       .needs_root = true},
      {.name = "USERS.BBS read-only",
       .make = [](Installation& inst) { Chmod(inst, "RA/MSGBASE/USERS.BBS", 0444); },
       .errors = {{"C:\\RA\\MSGBASE\\USERS.BBS cannot be opened for reading and writing", kDenied,
                   "mode 0444"}},
       .run_shows = "Run-time error 5: access denied, C:\\RA\\MSGBASE\\USERS.BBS"},
      {.name = "MSGINFO.BBS of root",
       .make =
           [](Installation& inst) {
             // The message base is created by the tests' own user, which is root in this case. The
             // tree is therefore given to the BBS's user again, and afterwards MSGINFO.BBS alone
             // goes back to root.
             ASSERT_EQ(RunProgram(std::string(ORV_BUILD_DIR) + "/orvmsg",
                                  {"create", Installation::SampleArea()},
                                  {"ORVN_DRIVES=" + fixture::SampleDrives(inst.root())}, "/")
                           .exit_code,
                       0);
             GiveTree(inst.root(), kBbsUser);
             Chown(inst, "RA/MSGBASE/MSGINFO.BBS", 0);
           },
       .errors = {{"C:\\RA\\MSGBASE\\MSGINFO.BBS cannot be opened for reading and writing",
                   "owner root", kRootOwned, "no message can be stored"}},
       .run_shows = "Message not sent",
       .needs_root = true},
      {.name = "a node log unreadable",
       .make = [](Installation& inst) { Chmod(inst, "RA/NODE1/RA1.LOG", 0); },
       .errors = {{"node log C:\\RA\\NODE1\\RA1.LOG cannot be opened for reading", kDenied}},
       .run_shows = "Run-time error 5: access denied, C:\\RA\\NODE1\\RA1.LOG"},
      {.name = "a template unreadable",
       .make = [](Installation& inst) { Chmod(inst, "BBS/WELCOME.0", 0); },
       .errors = {{"template C:\\BBS\\WELCOME.0 cannot be opened for reading", kDenied,
                   "no such message is sent"}},
       .run_shows = "No welcome message sent to Alice Newcomer: WELCOME.0 could not be read"},
      {.name = "BackupDir not writable",
       .make = [](Installation& inst) { Chmod(inst, "BACKUP", 0555); },
       .errors = {{"BackupDir C:\\BACKUP\\ no file can be made in it", kDenied}},
       .run_lost = [](const Installation& inst) { return NoArchiveOf(inst, "MSGBASE"); }},
      {.name = "ORVANE.LCK, ORVANE.STA and NEWUSER.DAT left by a run as root",
       .make =
           [](Installation& inst) {
             // A real run by the tests' user, root here, produces the three files. The order of
             // the next steps counts: giving the tree away after the loop would undo the ownership
             // that the case is about.
             ASSERT_EQ(inst.Orvane({}, {"ORVN=C:\\BBS"}).exit_code, 0);
             GiveTree(inst.root(), kBbsUser);
             for (const char* f : {"BBS/ORVANE.LCK", "BBS/ORVANE.STA", "BBS/NEWUSER.DAT"}) {
               Chown(inst, f, 0);
             }
           },
       .errors = {{"C:\\BBS\\ORVANE.LCK cannot be opened for reading and writing", kRootOwned,
                   "every run ends with run-time error 5"},
                  {"C:\\BBS\\ORVANE.STA cannot be opened", kRootOwned},
                  {"C:\\BBS\\NEWUSER.DAT cannot be opened", kRootOwned}},
       .run_shows = "Run-time error 5: access denied, C:\\BBS\\ORVANE.LCK",
       .needs_root = true},
      {.name = "ORVANE.LOG of root, 0600, left by an aborted run",
       .make =
           [](Installation& inst) {
             inst.Write("BBS/ORVANE.LOG", "\xFE Orvane Log - Created at 09:00:00\r\n\r\n");
             Chown(inst, "BBS/ORVANE.LOG", 0);
             // Mode 0600 shuts the BBS's user out completely; the contents stand for a log whose
             // run got no further than the header.
             Chmod(inst, "BBS/ORVANE.LOG", 0600);
           },
       .errors = {{"C:\\BBS\\ORVANE.LOG cannot be opened for reading and writing", kRootOwned}},
       .run_shows = "Run-time error 5: access denied, C:\\BBS\\ORVANE.LOG",
       .needs_root = true},
      {.name = "no locks on ORVANE.LCK",
       .make =
           [](Installation& inst) {
             // The lock file is made beforehand and handed to the BBS's user, so that opening it
             // succeeds and taking the lock is the step that fails. The preloaded library makes
             // that lock fail for both the check and the run.
             inst.Write("BBS/ORVANE.LCK", "");
             GiveTree(inst.root(), kBbsUser);
           },
       .errors = {{"run lock C:\\BBS\\ORVANE.LCK cannot be locked", "general failure",
                   "file system with POSIX record locks"}},
       .run_shows = "Run-time error 31: general failure taking a lock, C:\\BBS\\ORVANE.LCK",
       .env = {"LD_PRELOAD=" + ProgramDir() + "/tests/libno_lock_shim.so",
               "ASAN_OPTIONS=verify_asan_link_order=0"}},
      {.name = "LASTCALL.BBS missing while the callers bulletins are on",
       .make = [](Installation& inst) { inst.Remove("RA/LASTCALL.BBS"); },
       .errors = {{"C:\\RA\\LASTCALL.BBS not found", "orvane /C"}},
       .run_shows = "LASTCALL.BBS) Can Not Be Found.",
       .run_args = {"/C", "/I"}},
      {.name = "no INBOUND.* while the inbound bulletins are on",
       .make = [](Installation& inst) { inst.Remove("FD/INBOUND.HIS"); },
       .errors = {{"C:\\FD\\INBOUND.* not found", "orvane /I"}},
       .run_shows = "Mailer Inbound History Can Not Be Found.",
       .run_args = {"/C", "/I"}},
      {.name = "a relative bulletin name",
       .make =
           [](Installation& inst) {
             ConfigRecord c = inst.Config();
             c.SetBirthdayBulletin("BDAY.ANS");
             inst.SetConfig(c);
           },
       .warning = {"ORVANE.CFG BirthdayBulletin BDAY.ANS is a relative path"}},
      {.name = "ORVN_DRIVES not set",
       .make = [](Installation&) {},
       .errors = {{"ORVN_DRIVES is not set"}},
       .run_shows = "Run-time error 3: path not found, C:\\BBS\\ORVANE.LOG",
       .env = {"ORVN_DRIVES="},
       .first_error = true},
      {.name = "ORVN_DRIVES malformed",
       .make = [](Installation&) {},
       .errors = {{"ORVN_DRIVES='C:", "is refused"}},
       .run_shows = "is refused",
       .env = {"ORVN_DRIVES=C:/srv/bbs/c"}},
      {.name = "started in a directory on no drive, as cron starts in $HOME",
       .make = [](Installation&) {},
       .warning = {"lies on no mapped drive", "works in its home directory C:\\BBS\\"},
       .cwd = ""},
      {.name = "no PATH for the compressor",
       .make = [](Installation&) {},
       .errors = {{"compressor ZIP.EXE not found", "PATH (not set)"}},
       .run_lost = [](const Installation& inst) { return NoArchiveOf(inst, "DOCS"); },
       .env = {"PATH="}},
      {.name = "a DOS archiver where the backups start it",
       .make =
           [](Installation& inst) {
             // The length is passed because the text ends in a zero byte, at which a plain C
             // string would stop after three bytes. "MZ" is the signature of a DOS program.
             inst.Write("BBS/DOCS/ZIP.EXE", std::string("MZ\x90\x00", 4));
             GiveTree(inst.root(), kBbsUser);
             // The execute permission lets the search for a compressor accept this file. Starting
             // it then fails, which is a different error from a compressor that is not found.
             Chmod(inst, "BBS/DOCS/ZIP.EXE", 0755);
           },
       .errors = {{"compressor ZIP.EXE is found as ", "/BBS/DOCS/ZIP.EXE but cannot be started"}},
       .run_lost = [](const Installation& inst) { return NoArchiveOf(inst, "DOCS"); }},
  };
}

TEST(OrvaneCheckCasesTest, TheCheckForeseesWhatTheRunMeets) {
  // As root the test needs setpriv to give up its rights; without it the permission cases would
  // find each file open.
  if (AsRoot() && access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "no setpriv";
  for (const Case& k : Cases()) {
    SCOPED_TRACE(k.name);
    if (k.needs_root && !AsRoot()) continue;
    Installation inst;
    fixture::WriteSampleTemplates(inst.root());
    chmod(inst.root().c_str(), 0755);
    // The tree changes hands before the case breaks it, so that ownership set by the case
    // survives. Files that a case adds belong to the tests' user unless the case gives them away
    // itself.
    GiveTree(inst.root(), kBbsUser);
    k.make(inst);
    const std::vector<std::string> env = RunEnv(inst, k.env);
    // Taken after the fault is in place and compared straight after the check, so that a file the
    // check creates, changes or removes fails the test. It also means that the real run below
    // starts from the state the check saw.
    const auto before = Snapshot(inst.root());
    const ProgramResult check = RunAsBbsUser(inst, {"--check"}, env, k.cwd);
    EXPECT_EQ(Snapshot(inst.root()), before) << "the check changed the installation";
    const std::vector<std::string> errors = Lines(check.out, "error");
    // Warnings alone leave the exit code at 0; one error or more makes it 1.
    EXPECT_EQ(check.exit_code, k.errors.empty() ? 0 : 1) << check.out << check.err;
    if (k.first_error) {
      ASSERT_FALSE(errors.empty());
      // Without usable drives many later checks fail too, so the number of errors is left open.
      // What counts is that the cause is printed before anything else.
      EXPECT_EQ(SplitLines(check.out)[0], errors[0]);
      EXPECT_NE(errors[0].find(k.errors[0][0]), std::string::npos) << check.out;
    } else {
      // The exact number is required, so an extra error about something the case did not break
      // fails the test as well.
      EXPECT_EQ(errors.size(), k.errors.size()) << check.out;
    }
    for (const std::vector<std::string>& parts : k.errors) {
      EXPECT_NE(LineWith(errors, parts), "") << parts[0] << "\n" << check.out;
    }
    if (!k.warning.empty()) {
      EXPECT_NE(LineWith(Lines(check.out, "warning"), k.warning), "") << check.out;
    }
    // Same user, environment and directory as the check, so that a difference between forecast and
    // run cannot come from the surroundings.
    const ProgramResult run = RunAsBbsUser(inst, k.run_args, env, k.cwd);
    if (k.run_lost) {
      EXPECT_TRUE(k.run_lost(inst)) << run.out << run.err;
    } else if (k.run_shows.empty()) {
      EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
      EXPECT_EQ(run.err, "");
      // The closing message is expected from a full run without switches; the bulletin runs with
      // /C and /I are not held to it.
      if (k.run_args.empty()) {
        EXPECT_NE(run.out.find("Process Completed!"), std::string::npos) << run.out;
      }
    } else {
      // Both streams are searched as one text, since a case does not say on which of them the
      // fault appears.
      EXPECT_NE((run.out + run.err).find(k.run_shows), std::string::npos) << k.run_shows << "\n"
                                                                          << run.out << run.err;
    }
  }
}

// A check that stays root (its home directory is root's) may open everything, but it
// still names what root left in a directory of the BBS's user, which that user's runs
// cannot write.
TEST(OrvaneCheckCasesTest, AsRootTheCheckNamesWhatRootLeftInAnotherUsersDirectory) {
  if (!AsRoot()) GTEST_SKIP() << "makes files of root";
  Installation inst;
  fixture::WriteSampleTemplates(inst.root());
  GiveTree(inst.root(), kBbsUser);
  // Only the directory entry changes hands, not the files in it. This makes the home directory
  // root's, the condition under which the check keeps root's rights.
  Chown(inst, "BBS", 0);
  Chown(inst, "RA/MSGBASE/USERS.BBS", 0);
  const ProgramResult check = inst.Orvane({"--check"}, {"ORVN=C:\\BBS"});
  EXPECT_EQ(check.exit_code, 1) << check.out;
  const std::vector<std::string> errors = Lines(check.out, "error");
  // Exactly one error: USERS.BBS is reported because its directory belongs to another user, while
  // the home directory, also root's, is not.
  ASSERT_EQ(errors.size(), 1u) << check.out;
  // The message must also offer the repair as a command with the host path, since the DOS name
  // would mean nothing to chown.
  EXPECT_NE(LineWith(errors, {"C:\\RA\\MSGBASE\\USERS.BBS belongs to root", "directory of nobody",
                              "chown nobody " + inst.Host("RA/MSGBASE/USERS.BBS")}),
            "")
      << check.out;
}

}  // namespace
}  // namespace orv::e2e
