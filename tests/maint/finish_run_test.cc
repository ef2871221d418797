// The end of a run: the report posted from the run log, which then goes; a log that
// cannot be read, or whose report is not stored, stays for the next run, cut to its last
// part when it has grown past the bound.
#include "maint/finish_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/maint/run_test_support.h"

namespace orv {
namespace {

class FinishRunTest : public ::testing::Test {
 protected:
  FinishRunTest() {
    h_.run.config.SetMsgBasePath("C:\\MB\\");
    h_.run.config.SetMaintenanceReport(1);
    h_.run.config.SetBoardNumber(1);
    h_.Write("MB/.keep", "");
  }
  void Finish(const std::string& earlier) {
    h_.Write("BBS/ORVANE.LOG", earlier);
    ASSERT_TRUE(h_.run.log.Open(h_.platform, "C:\\BBS\\ORVANE.LOG").ok());
    FinishRun(h_.run);
  }
  bool LogKept() const { return std::filesystem::exists(h_.Host("BBS/ORVANE.LOG")); }

  runtest::RunHarness h_;
};

TEST_F(FinishRunTest, ALogThatCannotBeReadIsNotPostedAndIsKept) {
  h_.platform.fail_read = [](File& file) {
    const std::string& path = file.Name();
    return path.ends_with("ORVANE.LOG") ? Status::Error(31, path, "read") : Status::Ok();
  };
  Finish("\xFE Orvane Log - Created at 09:07:03\r\n\r\n\xFA Sent birthday message.\r\n");
  EXPECT_TRUE(LogKept());
  EXPECT_FALSE(std::filesystem::exists(h_.Host("MB/MSGINFO.BBS")));
  EXPECT_EQ(h_.recorder.lines.back(), " \xFE Process Completed! Thanks for using Orvane!");
  EXPECT_NE(h_.Read("BBS/ORVANE.LOG").find("\xFA Sent birthday message.\r\n"), std::string::npos);
}

// A report that is never stored (a board no node shows) keeps at most the last 64 KiB of
// the log, whole lines after a line that says what was cut.
TEST_F(FinishRunTest, AKeptLogIsCutToItsLastPart) {
  h_.run.config.SetBoardNumber(0);
  std::string earlier = "\xFE Orvane Log - Created at 09:00:00\r\n\r\n";
  for (int n = 0; earlier.size() < 3 * RunLog::kKeptSize; ++n) {
    earlier += "\xFA Earlier line " + std::to_string(100000 + n) + "\r\n";
  }
  Finish(earlier);
  ASSERT_TRUE(LogKept());
  const std::string kept = h_.Read("BBS/ORVANE.LOG");
  EXPECT_LE(kept.size(), RunLog::kKeptSize);
  EXPECT_GT(kept.size(), RunLog::kKeptSize - 200);
  const size_t first_end = kept.find("\r\n");
  const std::string note = kept.substr(0, first_end);
  EXPECT_TRUE(note.starts_with("\xFA The first ")) << note;
  EXPECT_TRUE(kept.substr(first_end + 2).starts_with("\xFA Earlier line ")) << kept.substr(0, 200);
  EXPECT_NE(kept.find("\xF9 Process Completed at "), std::string::npos);
  // The bytes cut are the earlier log's first ones; the rest is as it was.
  const std::string rest = kept.substr(first_end + 2);
  const size_t from = earlier.find(rest.substr(0, 40));
  ASSERT_NE(from, std::string::npos);
  EXPECT_EQ(note, "\xFA The first " + std::to_string(from) +
                      " bytes of this log were cut: the reports that held them could not be "
                      "posted.");
  EXPECT_EQ(earlier.substr(from), rest.substr(0, earlier.size() - from));

  // A kept log within the bound stays as it is, and a stored report deletes it.
  const std::string small = kept;
  h_.run.config.SetBoardNumber(0);
  h_.recorder.lines.clear();
  Finish(small.substr(0, 1000));
  EXPECT_EQ(h_.Read("BBS/ORVANE.LOG").substr(0, 1000), small.substr(0, 1000));
  h_.run.config.SetBoardNumber(1);
  Finish(small);
  EXPECT_FALSE(LogKept());
}

}  // namespace
}  // namespace orv
