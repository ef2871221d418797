/*
 * Checks how a failed Status ends a program. Check throws it as a FatalError, and RunToEnd catches
 * that around the program body, hands one report line to its callback and returns an exit code;
 * FatalReportLine and FatalExitCode are also tested alone.
 */
#include "common/fatal_error.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
  // The last 19 characters are the comma, the blank and the 17 characters of the path.
  EXPECT_EQ(line.substr(line.size() - 19), ", C:\\BBS\\ORVANE.CFG");
  EXPECT_EQ(FatalReportLine(Status::Error(2)).find(','), std::string::npos);
  // The operation given as third argument changes the text for code 31, but adds nothing to the
  // lock violation below.
  EXPECT_EQ(FatalReportLine(Status::Error(31, "C:\\BBS\\ORVANE.LCK", "lock")),
            "Run-time error 31: general failure taking a lock, C:\\BBS\\ORVANE.LCK");
  EXPECT_EQ(FatalReportLine(Status::Error(dos::kLockViolation, "C:\\X", "lock")),
            "Run-time error 33: lock violation, C:\\X");
  // Codes up to 255 pass unchanged; above that the low byte is taken, as 300 - 256 = 44. Where it
  // is 0, as for 512, the result is 255, so a failure can't look like success.
  const std::pair<uint16_t, int> codes[] = {{2, 2}, {101, 101}, {255, 255}, {300, 44}, {512, 255}};
  for (const auto& [code, exit_code] : codes) {
    EXPECT_EQ(FatalExitCode(Status::Error(code)), exit_code) << code;
  }
}

// Both programs end through RunToEnd: a fatal error exits with its number as orvane's
// report gives it, never with 0 (256 would be 0 taken raw).
TEST(FatalTest, RunToEndReportsOnceAndMapsTheExitCode) {
  const struct {
    uint16_t thrown;  // 0: the body ends normally with code 7
    int exit_code;
    const char* line;
  } cases[] = {
      {0, 7, ""},
      {dos::kAccessDenied, 5, "Run-time error 5: access denied, C:\\BBS\\ORVANE.CFG"},
      {256, 255, "Run-time error 256: I/O error, C:\\BBS\\ORVANE.CFG"},
      {8888, 184, "Run-time error 8888: I/O error, C:\\BBS\\ORVANE.CFG"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> reported;
    int code = RunToEnd(
        [&] {
          if (c.thrown != 0) Check(Status::Error(c.thrown, "C:\\BBS\\ORVANE.CFG"));
          return 7;
        },
        [&](const std::string& line) { reported.push_back(line); });
    EXPECT_EQ(code, c.exit_code) << c.thrown;
    EXPECT_EQ(reported,
              c.thrown == 0 ? std::vector<std::string>{} : std::vector<std::string>{c.line})
        << c.thrown;
  }
}

}  // namespace
}  // namespace orv
