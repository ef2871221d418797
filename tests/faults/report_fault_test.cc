// The maintenance report when a run is stopped between its store and the deletion of
// ORVANE.LOG: the next report must not give the stopped run's lines as events of its
// own. The stopped run is made in this process, its deletion of the log ending it as a
// kill there would; the next run is the real program.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include "common/fatal_error.h"
#include "maint/start_up.h"
#include "maint/user_scan.h"
#include "platform/screen.h"
#include "tests/faults/fault_support.h"
#include "tools/fixture/sample_installation.h"

namespace orv::faults {
namespace {

constexpr char kMarker[] =
    "\xF9 The lines above are being posted as the maintenance report of 07-18-1996.";

// A maintenance run that ends where it would delete ORVANE.LOG.
void RunStoppedAtTheLogsDeletion(const e2e::Installation& inst) {
  std::unique_ptr<fixture::TestPlatform> test = PlatformOn(fixture::SampleDrives(inst.root()));
  fixture::TestPlatform& platform = *test;
  platform.fake_env = true;
  platform.env = {{"ORVN", fixture::kSampleHome}, {"PATH", "/usr/bin:/bin"}};
  platform.on_delete = [](const std::string& path) {
    return path.ends_with("ORVANE.LOG") ? Status::Error(dos::kAccessDenied, path, "stopped")
                                        : Status::Ok();
  };
  Screen screen;
  Run run(platform, screen, nullptr);
  char* cwd = getcwd(nullptr, 0);
  if (chdir(inst.Host("BBS").c_str()) != 0) abort();
  try {
    if (StartUp(run, {}) == StartUpResult::kMaintenance) RunUserScan(run);
    ADD_FAILURE() << "the run was not stopped";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.status.op(), std::string("stopped")) << FatalReportLine(e.status);
  }
  if (chdir(cwd) != 0) abort();
  free(cwd);
}

std::vector<std::string> ReportLines(const ReadBack& m) {
  std::vector<std::string> lines;
  size_t from = 0;
  for (size_t cr = m.text.find('\r'); cr != std::string::npos; cr = m.text.find('\r', from)) {
    lines.push_back(m.text.substr(from, cr - from));
    from = cr + 1;
  }
  return lines;
}

TEST(ReportFaultTest, ARunStoppedAfterItsReportMarksItsLinesForTheNext) {
  auto inst = MakeSample();
  ConfigRecord c = inst->Config();
  c.SetMaintenanceReport(1);
  c.SetEnableBackups(0);
  inst->SetConfig(c);
  RunStoppedAtTheLogsDeletion(*inst);
  ASSERT_TRUE(inst->Exists("BBS/ORVANE.LOG"));
  ASSERT_EQ(RunOrvane(*inst).exit_code, 0);
  EXPECT_FALSE(inst->Exists("BBS/ORVANE.LOG"));

  std::unique_ptr<Platform> platform = PlatformOn(fixture::SampleDrives(inst->root()));
  std::vector<ReadBack> reports;
  for (const ReadBack& m : ReadArea(*platform, kHudsonArea).messages) {
    if (m.subject.starts_with("Maintenance report")) reports.push_back(m);
  }
  ASSERT_EQ(reports.size(), 2u);
  const std::vector<std::string> first = ReportLines(reports[0]);
  const std::vector<std::string> second = ReportLines(reports[1]);
  // The second report holds the first one's lines once, under the line that says they
  // went out as a report, and then its own.
  const auto marker = std::find(second.begin(), second.end(), kMarker);
  ASSERT_NE(marker, second.end()) << reports[1].text;
  EXPECT_EQ(std::count(second.begin(), second.end(), kMarker), 1);
  // Each text: the product id, the body, the empty line and the tearline.
  ASSERT_GT(first.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(second.begin() + 1, marker),
            std::vector<std::string>(first.begin() + 1, first.end() - 2));
  EXPECT_EQ(std::count(marker, second.end(), first[3]), 0);  // no event given again
}

}  // namespace
}  // namespace orv::faults
