// A maintenance run killed with SIGKILL (with the compressor it may have started) at a
// random moment, each time on a fresh sample installation. After every kill the files
// that the run updates must be whole: USERS.BBS records each one of the versions the
// run gives it, HANGMGR.DAT, NEWUSER.DAT and ORVANE.STA whole records, and the message
// base either holds each message of the run whole or not at all, or holds an incomplete
// last message that the next store takes back; no base is ever refused.
//
// The delays are drawn from a seed printed with the outcome counts; ORVN_KILL_SEED=<n>
// repeats a sequence (the moments depend on the machine's speed as well), and
// ORVN_HUDSON_KILLS and ORVN_JAM_KILLS change the number of kills, ORVN_KILL_SPAN_US the
// span of time they are spread over (by default the time an uninterrupted run takes).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <set>

#include "common/data_records.h"
#include "common/fatal_error.h"
#include "common/user_record.h"
#include "maint/run_state.h"
#include "maint/start_up.h"
#include "maint/user_scan.h"
#include "platform/screen.h"
#include "tests/faults/fault_support.h"
#include "tools/fixture/sample_installation.h"

namespace orv::faults {
namespace {

constexpr int kHudsonKills = 40;
constexpr int kJamKills = 20;
constexpr uint32_t kUserSize = UserRecord::kSize;

// Every content each USERS.BBS record has during one uninterrupted run: the record as
// the sample has it and as each write of the run leaves it. The run is made in this
// process, on its own sample, so that the writes can be seen; its backups (which only
// read) are left out.
std::vector<std::set<std::string>> UserRecordVersions(bool jam, std::string* final_users) {
  auto inst = MakeSample(jam);
  ConfigRecord config = inst->Config();
  config.SetEnableBackups(0);
  inst->SetConfig(config);
  const std::string users = inst->Read("RA/MSGBASE/USERS.BBS");
  std::vector<std::set<std::string>> versions(users.size() / kUserSize);
  for (size_t k = 0; k < versions.size(); ++k)
    versions[k].insert(users.substr(k * kUserSize, kUserSize));
  std::unique_ptr<fixture::TestPlatform> test = PlatformOn(fixture::SampleDrives(inst->root()));
  fixture::TestPlatform& platform = *test;
  // The environment orvane gets from OrvaneEnv, with the home directory given outright.
  platform.fake_env = true;
  platform.env = {{"ORVN", fixture::kSampleHome},
                  {"PATH", "/usr/bin:/bin"},
                  {"COMSPEC", platform.target()->GetEnv("COMSPEC")}};
  platform.record_suffix = "USERS.BBS";
  Screen screen;
  Run run(platform, screen, nullptr);
  char* cwd = getcwd(nullptr, 0);  // the program runs in the home directory
  if (chdir(inst->Host("BBS").c_str()) != 0) abort();
  try {
    if (StartUp(run, {}) == StartUpResult::kMaintenance) RunUserScan(run);
  } catch (const FatalError& e) {
    ADD_FAILURE() << FatalReportLine(e.status);
  }
  if (chdir(cwd) != 0) abort();
  free(cwd);
  // Each write changes one record (a whole one, or fields of it): the record as it
  // stands after the write is one of its versions.
  std::string replay = users;
  for (const auto& [offset, bytes] : platform.writes) {
    const size_t k = offset / kUserSize;
    EXPECT_TRUE(!bytes.empty() && (offset + bytes.size() - 1) / kUserSize == k)
        << "a write across records";
    if (k >= versions.size()) continue;
    replay.replace(offset, std::min(bytes.size(), (k + 1) * kUserSize - offset), bytes);
    versions[k].insert(replay.substr(k * kUserSize, kUserSize));
  }
  *final_users = inst->Read("RA/MSGBASE/USERS.BBS");
  return versions;
}

bool SameMessage(const ReadBack& a, const ReadBack& b) {
  return a.from == b.from && a.to == b.to && a.subject == b.subject && a.text == b.text &&
         a.error == 0;
}

// Counts of each outcome, printed at the end.
using Tally = std::map<std::string, int>;

void CheckDataFiles(const e2e::Installation& inst,
                    const std::vector<std::set<std::string>>& versions, const std::string& label) {
  const std::string users = inst.Read("RA/MSGBASE/USERS.BBS");
  EXPECT_EQ(users.size(), versions.size() * kUserSize) << label;
  for (size_t k = 0; k < versions.size() && (k + 1) * kUserSize <= users.size(); ++k) {
    EXPECT_EQ(versions[k].count(users.substr(k * kUserSize, kUserSize)), 1u)
        << label << ": USERS.BBS record " << k << " is torn";
  }
  EXPECT_EQ(inst.Read("BBS/HANGMGR.DAT").size() % OffenderRecord::kSize, 0u) << label;
  if (inst.Exists("BBS/ORVANE.STA")) {
    EXPECT_EQ(inst.Read("BBS/ORVANE.STA").size() % RunState::kRecordSize, 0u) << label;
  }
  EXPECT_EQ(inst.Read("BBS/NEWUSER.DAT").size() % 4, 0u) << label;
}

// The base after a kill, against the messages of an uninterrupted run.
std::string BaseOutcome(const e2e::Installation& inst, bool jam,
                        const std::vector<ReadBack>& normal, const std::string& label) {
  const std::string drives = fixture::SampleDrives(inst.root());
  const Verdict verdict = OrvmsgCheck(drives, AreaOf(jam));
  std::unique_ptr<Platform> platform = PlatformOn(drives);
  const AreaContent area = ReadArea(*platform, AreaOf(jam));
  if (!area.exists) {
    EXPECT_EQ(verdict.exit_code, 2) << label << "\n" << verdict.out;
    return "no base made yet";
  }
  if (verdict.exit_code != 0) {
    // Never refused: at most what one unfinished store left, which the next store takes
    // back before it appends.
    EXPECT_EQ(verdict.exit_code, 3) << label << ": the base is refused\n" << verdict.out;
    EXPECT_NE(verdict.out.find("incomplete last message"), std::string::npos) << verdict.out;
    mbtest::Post next;
    next.subject = "After the kill";
    EXPECT_EQ(PostOne(*platform, AreaOf(jam), next), 0) << label;
    const Verdict after = OrvmsgCheck(drives, AreaOf(jam));
    EXPECT_EQ(after.exit_code, 0) << label << "\n" << after.out;
    return "incomplete last message, taken back by the next store";
  }
  EXPECT_EQ(area.open_status, 0) << label << ": orvmsg check says sound";
  bool whole = area.messages.size() <= normal.size();
  for (size_t i = 0; whole && i < area.messages.size(); ++i)
    whole = SameMessage(area.messages[i], normal[i]);
  EXPECT_TRUE(whole) << label
                     << ": a message is not whole, or not one of the run's, in a base called sound";
  return "sound, " + std::to_string(area.messages.size()) + " of " + std::to_string(normal.size()) +
         " messages, each whole";
}

int Count(const char* variable, int otherwise) {
  const char* given = getenv(variable);
  return given ? std::atoi(given) : otherwise;
}

uint32_t Seed() {
  const char* given = getenv("ORVN_KILL_SEED");
  return given ? static_cast<uint32_t>(std::strtoul(given, nullptr, 10)) : std::random_device{}();
}

void KillRuns(bool jam, int kills, std::mt19937& random, Tally* tally) {
  std::string final_users;
  const std::vector<std::set<std::string>> versions = UserRecordVersions(jam, &final_users);

  // Uninterrupted runs of the program: the messages, the final USERS.BBS and the time a
  // run takes (the middle of three), over which the moments of the kills are spread.
  std::unique_ptr<e2e::Installation> reference;
  std::vector<int64_t> spans;
  for (int i = 0; i < 3; ++i) {
    reference = MakeSample(jam);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(RunOrvane(*reference).exit_code, 0);
    spans.push_back(std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count());
  }
  std::sort(spans.begin(), spans.end());
  const int64_t span = Count("ORVN_KILL_SPAN_US", static_cast<int>(spans[1]));
  ASSERT_EQ(reference->Read("RA/MSGBASE/USERS.BBS"), final_users)
      << "the run in this process differs";
  std::unique_ptr<Platform> platform = PlatformOn(fixture::SampleDrives(reference->root()));
  const std::vector<ReadBack> normal = ReadArea(*platform, AreaOf(jam)).messages;
  ASSERT_EQ(normal.size(), 9u);

  std::uniform_int_distribution<int64_t> moment(0, span);
  const std::string format = jam ? "JAM" : "Hudson";
  for (int i = 0; i < kills; ++i) {
    auto inst = MakeSample(jam);
    const int64_t delay_us = moment(random);
    const std::string label =
        format + " kill " + std::to_string(i) + " at " + std::to_string(delay_us) + " us";
    auto child = StartOrvane(*inst);
    usleep(static_cast<useconds_t>(delay_us));  // the one real wait: the moment of the kill
    child->Kill();
    const ProgramResult run = child->Wait();
    CheckDataFiles(*inst, versions, label);
    std::string outcome;
    if (run.exited) {
      EXPECT_EQ(run.exit_code, 0) << label << ": " << run.err;
      std::unique_ptr<Platform> on_inst = PlatformOn(fixture::SampleDrives(inst->root()));
      EXPECT_EQ(ReadArea(*on_inst, AreaOf(jam)).messages.size(), normal.size()) << label;
      outcome = "run ended before the kill";
    } else {
      EXPECT_EQ(run.signal, SIGKILL) << label;
      outcome = BaseOutcome(*inst, jam, normal, label);
    }
    ++(*tally)[format + ": " + outcome];
  }
  printf("%s: %d kills spread over %lld us\n", format.c_str(), kills, static_cast<long long>(span));
}

TEST(SigkillTest, KilledRunsLeaveWholeRecordsAndMessages) {
  const uint32_t seed = Seed();
  printf("ORVN_KILL_SEED=%u\n", seed);
  RecordProperty("kill_seed", std::to_string(seed));
  std::mt19937 random(seed);
  Tally tally;
  KillRuns(false, Count("ORVN_HUDSON_KILLS", kHudsonKills), random, &tally);
  KillRuns(true, Count("ORVN_JAM_KILLS", kJamKills), random, &tally);
  for (const auto& [outcome, count] : tally) printf("%3d  %s\n", count, outcome.c_str());
}

}  // namespace
}  // namespace orv::faults
