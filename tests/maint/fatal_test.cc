/*
 * Pins how a failed Status ends a run: Check throws it inside a FatalError, and FatalReportLine
 * and FatalExitCode turn it into a message and an exit code.
 */
#include "maint/fatal.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(FatalTest, CheckThrowsOnlyForFailures) {
  EXPECT_NO_THROW(Check(Status::Ok()));
  try {
    Check(Status::Error(dos::kAccessDenied, "C:\\RA\\USERS.BBS"));
    FAIL();
  } catch (const FatalError& e) {
    EXPECT_EQ(e.status.code(), dos::kAccessDenied);
    EXPECT_EQ(e.status.path(), "C:\\RA\\USERS.BBS");
  }
}

TEST(FatalTest, ReportLineAndExitCode) {
  Status s = Status::Error(dos::kReadPastEnd, "C:\\BBS\\ORVANE.CFG");
  std::string line = FatalReportLine(s);
  EXPECT_EQ(line.rfind("Run-time error 100: ", 0), 0u);
  EXPECT_EQ(line.substr(line.size() - 19), ", C:\\BBS\\ORVANE.CFG");
  EXPECT_EQ(FatalReportLine(Status::Error(2)).find(','), std::string::npos);
  // An exit code keeps the low byte, 300 - 256 = 44; 512 would leave 0, which means success, so
  // 255 is given.
  const std::pair<uint16_t, int> codes[] = {{2, 2}, {101, 101}, {255, 255}, {300, 44}, {512, 255}};
  for (const auto& [code, exit_code] : codes) {
    EXPECT_EQ(FatalExitCode(Status::Error(code)), exit_code) << code;
  }
}

}  // namespace
}  // namespace orv
