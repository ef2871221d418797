// Exactly once under faults: maintenance runs on the sample installation (every kind of
// event: upgrades, a birthday, a password warning, carrier warnings and an access drop,
// a new user) stopped at each one of their writes and renames (as a kill would stop
// them), or meeting a full disk from a chosen write on, or an I/O error at a chosen
// read, killed for real at random moments, or with a state file that cannot be written or made;
// then a clean run of the real program. The result is held against two clean runs: no message
// missing, none twice, HANGMGR.DAT, NEWUSER.DAT and USERS.BBS the same, the base sound. The runs
// under fault are made in a child process of the test on the test platform, so that each write can
// be chosen exactly.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <random>

#include "common/fatal_error.h"
#include "maint/start_up.h"
#include "maint/user_scan.h"
#include "platform/screen.h"
#include "tests/faults/fault_support.h"
#include "tools/fixture/sample_installation.h"

namespace orv::faults {
namespace {

// Files whose writes are fault points: the base, the user file and ORVANE's own data
// and state files, and the temporary files they are replaced by. The run log and the
// bulletins are written as often as lines are, and hold nothing another run relies on.
bool FaultPoint(const std::string& dos_path) {
  for (const char* end : {".LOG", ".ANS", ".ASC", ".TXT"}) {
    if (dos_path.ends_with(end)) return false;
  }
  return true;
}

std::unique_ptr<e2e::Installation> Sample(bool jam) {
  auto inst = MakeSample(jam);
  ConfigRecord config = inst->Config();
  config.SetEnableBackups(0);  // the archives are another matter
  inst->SetConfig(config);
  return inst;
}

// What an I/O error (EIO) is as a DOS code.
constexpr uint16_t kGeneralFailure = 31;

struct Fault {
  int stop_at = -1;     // the write (0-based, of the fault points) before which the run ends
  int full_from = -1;   // the write from which every write finds the disk full
  int read_error = -1;  // the read of the run's files that fails (an I/O error)
};

// Reads that are fault points: the files a run's events are made of and recorded in (the
// user file, the node logs, ORVANE's data and state files, the base).
bool ReadFaultPoint(const std::string& dos_path) {
  for (const char* end : {".BBS", ".DAT", ".STA", "1.LOG", "2.LOG", ".JHR", ".JDT", ".JDX"}) {
    if (dos_path.ends_with(end)) return true;
  }
  return false;
}

// A maintenance run in a child process on the test platform; the number of fault
// points it passed (when it ran to its end).
int RunInChild(const e2e::Installation& inst, const Fault& fault) {
  int pipe_fd[2];
  if (pipe(pipe_fd) != 0) abort();
  const pid_t pid = fork();
  if (pid == 0) {
    close(pipe_fd[0]);
    std::unique_ptr<fixture::TestPlatform> platform =
        PlatformOn(fixture::SampleDrives(inst.root()));
    platform->fake_env = true;
    platform->env = {{"ORVN", fixture::kSampleHome}, {"PATH", "/usr/bin:/bin"}};
    int seen = 0;
    auto point = [&seen, &fault](const std::string& path) {
      if (!FaultPoint(path)) return Status::Ok();
      const int n = seen++;
      if (n == fault.stop_at) _exit(0);
      if (fault.full_from >= 0 && n >= fault.full_from) return Status::Error(dos::kDiskFull, path);
      return Status::Ok();
    };
    platform->fail_write = [&point](File& f) { return point(f.Name()); };
    int reads = 0;
    platform->fail_read = [&reads, &fault](File& f) {
      if (!ReadFaultPoint(f.Name()) || reads++ != fault.read_error) return Status::Ok();
      return Status::Error(kGeneralFailure, f.Name(), "read");  // EIO as the host gives it
    };
    platform->on_rename = [&point](const std::string&, const std::string& to) { return point(to); };
    Screen screen;
    Run run(*platform, screen, nullptr);
    if (chdir(inst.Host("BBS").c_str()) != 0) abort();
    try {
      if (StartUp(run, {}) == StartUpResult::kMaintenance) RunUserScan(run);
    } catch (const FatalError&) {
    }
    const int counted = fault.read_error == -2 ? reads : seen;
    if (write(pipe_fd[1], &counted, sizeof counted) != sizeof counted) abort();
    _exit(0);
  }
  close(pipe_fd[1]);
  int seen = -1;
  if (read(pipe_fd[0], &seen, sizeof seen) != sizeof seen) seen = -1;
  close(pipe_fd[0]);
  int st = 0;
  waitpid(pid, &st, 0);
  return seen;
}

// What the runs leave that must come out as after two clean runs.
struct Outcome {
  std::map<std::string, int> messages;  // "to|subject|text" -> copies (reports left out)
  std::string hangmgr, newuser, users;
  int check = -1;  // orvmsg check
};

Outcome OutcomeOf(const e2e::Installation& inst, bool jam) {
  Outcome o;
  const std::string drives = fixture::SampleDrives(inst.root());
  std::unique_ptr<Platform> platform = PlatformOn(drives);
  for (const ReadBack& m : ReadArea(*platform, AreaOf(jam)).messages) {
    if (!m.subject.starts_with("Maintenance report"))
      ++o.messages[m.to + "|" + m.subject + "|" + m.text];
  }
  o.hangmgr = inst.Read("BBS/HANGMGR.DAT");
  o.newuser = inst.Exists("BBS/NEWUSER.DAT") ? inst.Read("BBS/NEWUSER.DAT") : "";
  o.users = inst.Read("RA/MSGBASE/USERS.BBS");
  o.check = OrvmsgCheck(drives, AreaOf(jam)).exit_code;
  return o;
}

// Missing and doubled messages against the reference; the other files must be equal.
struct Tally {
  int runs = 0, missing = 0, twice = 0, files_differ = 0, unsound = 0;
};

void Compare(const Outcome& ref, const Outcome& got, const std::string& label, Tally* t) {
  ++t->runs;
  for (const auto& [key, n] : ref.messages) {
    auto it = got.messages.find(key);
    const int copies = it == got.messages.end() ? 0 : it->second;
    if (copies < n) {
      t->missing += n - copies;
      ADD_FAILURE() << label << ": missing " << key.substr(0, key.find('|', key.find('|') + 1));
    }
    if (copies > n) {
      t->twice += copies - n;
      ADD_FAILURE() << label << ": twice " << key.substr(0, key.find('|', key.find('|') + 1));
    }
  }
  for (const auto& [key, n] : got.messages) {
    if (ref.messages.count(key) == 0) {
      t->twice += n;
      ADD_FAILURE() << label << ": not in the reference: " << key.substr(0, 60);
    }
  }
  const bool same =
      got.hangmgr == ref.hangmgr && got.newuser == ref.newuser && got.users == ref.users;
  if (!same) ++t->files_differ;
  EXPECT_TRUE(got.hangmgr == ref.hangmgr) << label << ": HANGMGR.DAT";
  EXPECT_TRUE(got.newuser == ref.newuser) << label << ": NEWUSER.DAT";
  EXPECT_TRUE(got.users == ref.users) << label << ": USERS.BBS";
  if (got.check != 0) ++t->unsound;
  EXPECT_EQ(got.check, 0) << label << ": the base is not sound";
}

Outcome Reference(bool jam) {
  auto inst = Sample(jam);
  EXPECT_EQ(RunOrvane(*inst).exit_code, 0);
  EXPECT_EQ(RunOrvane(*inst).exit_code, 0);
  return OutcomeOf(*inst, jam);
}

void Print(const char* what, bool jam, const Tally& t) {
  printf(
      "%s, %s: %d runs, %d messages missing, %d twice, %d with other data files, %d bases "
      "not sound\n",
      jam ? "JAM" : "Hudson", what, t.runs, t.missing, t.twice, t.files_differ, t.unsound);
}

class ExactlyOnceTest : public ::testing::TestWithParam<bool> {};

TEST_P(ExactlyOnceTest, StoppedAtEveryWriteThenACleanRun) {
  const bool jam = GetParam();
  const Outcome ref = Reference(jam);
  ASSERT_GE(ref.messages.size(), 8u);
  const int points = RunInChild(*Sample(jam), {});
  ASSERT_GT(points, 20);
  Tally tally;
  for (int n = 0; n < points; ++n) {
    auto inst = Sample(jam);
    EXPECT_EQ(RunInChild(*inst, {.stop_at = n}), -1) << "write " << n << ": not stopped";
    EXPECT_EQ(RunOrvane(*inst).exit_code, 0);
    Compare(ref, OutcomeOf(*inst, jam), "stopped at write " + std::to_string(n), &tally);
  }
  Print("stopped at every write", jam, tally);
}

TEST_P(ExactlyOnceTest, DiskFullFromEveryWriteThenACleanRun) {
  const bool jam = GetParam();
  const Outcome ref = Reference(jam);
  const int points = RunInChild(*Sample(jam), {});
  Tally tally;
  for (int n = 0; n < points; ++n) {
    auto inst = Sample(jam);
    RunInChild(*inst, {.full_from = n});
    EXPECT_EQ(RunOrvane(*inst).exit_code, 0);
    Compare(ref, OutcomeOf(*inst, jam), "disk full from write " + std::to_string(n), &tally);
  }
  Print("disk full from every write", jam, tally);
}

// An I/O error at one read of the run's files, for every such read: the run ends with
// its run-time error or goes on; the clean run after it makes up what it left.
TEST_P(ExactlyOnceTest, ReadErrorAtEveryReadThenACleanRun) {
  const bool jam = GetParam();
  const Outcome ref = Reference(jam);
  const int reads = RunInChild(*Sample(jam), {.read_error = -2});
  ASSERT_GT(reads, 20);
  Tally tally;
  for (int n = 0; n < reads; ++n) {
    auto inst = Sample(jam);
    RunInChild(*inst, {.read_error = n});
    EXPECT_EQ(RunOrvane(*inst).exit_code, 0);
    Compare(ref, OutcomeOf(*inst, jam), "read error at read " + std::to_string(n), &tally);
  }
  Print("read error at every read", jam, tally);
}

// A state file that cannot be written (left read-only by a run as root) or made (a
// directory in its place): the runs send nothing of what they cannot record; once the
// file is usable, a run handles it all, once.
TEST_P(ExactlyOnceTest, UnusableStateFileThenAUsableOne) {
  const bool jam = GetParam();
  const Outcome ref = Reference(jam);
  Tally tally;
  for (const char* how : {"read-only", "a directory"}) {
    auto inst = Sample(jam);
    const std::string state = inst->Host("BBS/ORVANE.STA");
    if (std::string(how) == "read-only") {
      inst->Write("BBS/ORVANE.STA", "");
      ASSERT_EQ(chmod(state.c_str(), 0444), 0);
    } else {
      std::filesystem::create_directory(state);
    }
    for (int i = 0; i < 2; ++i) {
      const ProgramResult r = RunOrvane(*inst);
      EXPECT_EQ(r.exit_code, 0) << how << r.err;
      EXPECT_NE(r.out.find("ORVANE.STA cannot be written (error 5)"), std::string::npos)
          << how << r.out;
    }
    std::filesystem::remove(state);
    EXPECT_EQ(RunOrvane(*inst).exit_code, 0);
    Compare(ref, OutcomeOf(*inst, jam), std::string("state file ") + how, &tally);
  }
  Print("unusable state file", jam, tally);
}

// A few real kills of the program (SIGKILL at a random moment of its run), each followed
// by a clean run. ORVN_KILL_SEED=<n> repeats a sequence.
TEST_P(ExactlyOnceTest, KilledAtRandomThenACleanRun) {
  const bool jam = GetParam();
  const Outcome ref = Reference(jam);
  const char* given = getenv("ORVN_KILL_SEED");
  const uint32_t seed =
      given ? static_cast<uint32_t>(std::strtoul(given, nullptr, 10)) : std::random_device{}();
  printf("ORVN_KILL_SEED=%u\n", seed);
  std::mt19937 random(seed);
  const auto start = std::chrono::steady_clock::now();
  (void)RunOrvane(*Sample(jam));
  const int64_t span = std::chrono::duration_cast<std::chrono::microseconds>(
                           std::chrono::steady_clock::now() - start)
                           .count();
  std::uniform_int_distribution<int64_t> moment(0, span);
  Tally tally;
  int killed = 0;
  for (int i = 0; i < 12; ++i) {
    auto inst = Sample(jam);
    auto child = StartOrvane(*inst);
    usleep(static_cast<useconds_t>(moment(random)));  // the one real wait: the moment of the kill
    child->Kill();
    if (!child->Wait().exited) ++killed;
    EXPECT_EQ(RunOrvane(*inst).exit_code, 0);
    Compare(ref, OutcomeOf(*inst, jam), "kill " + std::to_string(i), &tally);
  }
  printf("%d of the runs killed\n", killed);
  Print("killed at random", jam, tally);
}

INSTANTIATE_TEST_SUITE_P(Formats, ExactlyOnceTest, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "Jam" : "Hudson"; });

}  // namespace
}  // namespace orv::faults
