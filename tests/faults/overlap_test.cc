// Sixteen runs of orvane started at once on one installation, maintenance runs and
// bulletin runs: each either completes or says that another run is in progress, and
// exits 0; one maintenance report per completed run; archives and bulletins whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "tests/faults/fault_support.h"
#include "tools/fixture/sample_installation.h"

namespace orv::faults {
namespace {

// Starts many copies of the program on one sample installation and judges them by their console
// output and the files they leave. Both tests pass the results of RunAtOnce to Completed, which
// sorts each run into done or gave up. The maintenance test ties that count to the reports in the
// message base; the bulletin test compares the whole tree with that of a single run. How many runs
// complete depends on timing, so at least one is required, not a fixed number.
constexpr int kRuns = 16;

// Every child is started before the first Wait: waiting inside the start loop would run them one
// after another, with no overlap. Results come back in start order, not in the order the runs
// ended.
std::vector<ProgramResult> RunAtOnce(const e2e::Installation& inst,
                                     const std::vector<std::string>& args) {
  std::vector<std::unique_ptr<ChildProgram>> runs;
  for (int i = 0; i < kRuns; ++i) {
    runs.push_back(std::make_unique<ChildProgram>(e2e::OrvaneProgram(), args, OrvaneEnv(inst),
                                                  inst.Host("BBS")));
  }
  std::vector<ProgramResult> results;
  for (auto& run : runs) results.push_back(run->Wait());
  return results;
}

bool Says(const ProgramResult& r, const std::string& cp437) {
  // The expected text is in code page 437, with single bytes such as \xFE, but the output is
  // searched as UTF-8, so it is converted first.
  return r.out.find(e2e::Utf8(cp437)) != std::string::npos;
}

// Counts the completed runs; every other run must have given up.
int Completed(const std::vector<ProgramResult>& results, const std::string& done_line,
              const std::string& gave_up_line) {
  int completed = 0;
  for (const ProgramResult& r : results) {
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const bool done = Says(r, done_line), gave_up = Says(r, gave_up_line);
    // Exactly one of the two lines must appear; a run that printed both or neither fails. With 3
    // runs done and 13 given up, the sum is 3.
    EXPECT_NE(done, gave_up) << r.out;
    completed += done;
  }
  return completed;
}

TEST(OverlapTest, MaintenanceRunsStartedTogetherRunOneAtATime) {
  for (const bool jam : {false, true}) {
    SCOPED_TRACE(jam ? "JAM" : "Hudson");
    auto inst = MakeSample(jam);
    const int completed =
        Completed(RunAtOnce(*inst, {}), " \xFE Process Completed! Thanks for using Orvane!",
                  " \xFA Another maintenance run is in progress.");
    EXPECT_GE(completed, 1);

    std::unique_ptr<Platform> platform = PlatformOn(fixture::SampleDrives(inst->root()));
    const AreaContent area = ReadArea(*platform, AreaOf(jam));
    int reports = 0;
    for (const ReadBack& m : area.messages) {
      reports += m.subject.rfind("Maintenance report for ", 0) == 0;
    }
    // Fails if a run that gave up still posted a report, or if a completed run's report was lost.
    EXPECT_EQ(reports, completed);
    const Verdict verdict = OrvmsgCheck(fixture::SampleDrives(inst->root()), AreaOf(jam));
    EXPECT_EQ(verdict.exit_code, 0) << verdict.out;

    int archives = 0;
    for (const auto& e : std::filesystem::directory_iterator(inst->Host("BACKUP"))) {
      const e2e::ProgramResult t =
          e2e::RunProgram("/usr/bin/unzip", {"-tq", e.path().string()}, {}, "/");
      EXPECT_EQ(t.exit_code, 0) << e.path() << "\n" << t.out;
      ++archives;
    }
    // Two files are expected however many runs completed, so a leftover extra file fails too.
    EXPECT_EQ(archives, 2);
    printf("%d maintenance runs at once (%s): %d completed, %d gave up, %d reports\n", kRuns,
           jam ? "JAM" : "Hudson", completed, kRuns - completed, reports);
  }
}

// Every file but the run log and the lock file, with its content.
std::map<std::string, std::string> Files(const e2e::Installation& inst) {
  std::map<std::string, std::string> files;
  const std::filesystem::path c = inst.Host("");
  for (const auto& e : std::filesystem::recursive_directory_iterator(c)) {
    const std::string rel = std::filesystem::relative(e.path(), c).string();
    if (e.is_regular_file() && rel != "BBS/ORVANE.LOG" && rel != "BBS/ORVANE.LCK") {
      files[rel] = inst.Read(rel);
    }
  }
  return files;
}

TEST(OverlapTest, BulletinRunsStartedTogetherWriteWholeBulletins) {
  auto lone = MakeSample(), crowd = MakeSample();
  ASSERT_EQ(ChildProgram(e2e::OrvaneProgram(), {"/C", "/I"}, OrvaneEnv(*lone), lone->Host("BBS"))
                .Wait()
                .exit_code,
            0);
  const int completed =
      Completed(RunAtOnce(*crowd, {"/C", "/I"}), " \xFE Generating Inbound Mail Bulletin",
                " \xFA Another bulletin run is in progress.");
  EXPECT_GE(completed, 1);
  const auto expected = Files(*lone), got = Files(*crowd);
  // Equal counts, with each expected name found below, rule out extra files as well as missing
  // ones.
  ASSERT_EQ(got.size(), expected.size());
  for (const auto& [name, bytes] : expected) {
    EXPECT_TRUE(got.count(name) && got.at(name) == bytes) << name;
  }
  printf("%d bulletin runs at once: %d completed, %d gave up\n", kRuns, completed,
         kRuns - completed);
}

}  // namespace
}  // namespace orv::faults
