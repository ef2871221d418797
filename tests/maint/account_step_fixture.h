// A maintenance run on a scratch drive C for the account step tests: home C:\BBS\,
// USERS.BBS in C:\RA\, node logs C:\RA\NODE<n>.LOG, a fixed clock, pauses recorded
// instead of kept, and every ended console line captured.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "maint/run.h"
#include "platform/platform.h"
#include "platform/screen.h"
#include "tools/fixture/installation.h"
#include "tools/fixture/scratch_drive.h"
#include "tools/fixture/test_platform.h"

namespace orv::account_test {

class LineRecorder : public ScreenObserver {
 public:
  void LineEnded(const Screen& screen, int row) override { lines.push_back(screen.RowText(row)); }
  std::vector<std::string> lines;
};

class AccountStepTest : public ::testing::Test {
 protected:
  AccountStepTest() {
    platform_ = std::make_unique<fixture::TestPlatform>(&drive_.platform());
    platform_->now = LocalTime{1996, 7, 18, 10, 0, 0, 0, 4};
    screen_.AddObserver(&recorder_);
    run_ = std::make_unique<orv::Run>(*platform_, screen_, nullptr);
    run_->home_dir = "C:\\BBS\\";
    run_->user_file_dir = "C:\\RA\\";
    ConfigRecord& c = run_->config;
    c.SetSysOpName("Gerrit Vandenberg");
    c.SetBbsName("Harbour Light BBS");
    c.SetSenderName("Orvane Robot");
    c.SetSystemLogPath("C:\\RA\\NODE*N.LOG");
    c.SetSystemNodes(1);
    c.SetBoardNumber(7);
    c.SetMsgBasePath("C:\\RA\\MSGBASE\\");
    fixture::MakeHostDirs(Host("BBS"));
    EXPECT_TRUE(RunLog::CreateIfMissing(*platform_, "C:\\BBS\\ORVANE.LOG", "10:00:00").ok());
    EXPECT_TRUE(run_->log.Open(*platform_, "C:\\BBS\\ORVANE.LOG").ok());
    log_start_ = Read("BBS/ORVANE.LOG").size();
  }
  ~AccountStepTest() override {
    (void)run_->log.Close();
    (void)run_->users.Close();
  }

  void Today(int year, int month, int day) { platform_->now = LocalTime{year, month, day}; }
  void Users(const std::vector<fixture::User>& users) {
    fixture::WriteUsers(Host("RA/USERS.BBS"), users);
    ASSERT_TRUE(run_->users.Open(*platform_, "C:\\RA\\USERS.BBS").ok());
  }
  std::string Host(const std::string& rel) const { return drive_.Host(rel); }
  void Write(const std::string& rel, const std::string& bytes) { drive_.Write(rel, bytes); }
  std::string Read(const std::string& rel) const { return drive_.Read(rel); }
  // A template in HomeDir, and the directory of the Hudson base its messages go to.
  void Template(const std::string& name, const std::string& text = "Text\r\n") {
    Write("BBS/" + name, text);
    fixture::MakeHostDirs(Host("RA/MSGBASE"));
  }
  bool Exists(const std::string& rel) const { return ::access(Host(rel).c_str(), F_OK) == 0; }
  // The run log lines written by the test, each with its CR LF.
  std::string LogText() const { return Read("BBS/ORVANE.LOG").substr(log_start_); }
  // Console lines ended so far, without the empty ones.
  std::vector<std::string> Lines() const {
    std::vector<std::string> out;
    for (const std::string& l : recorder_.lines) {
      if (!l.empty()) out.push_back(l);
    }
    return out;
  }
  const std::vector<uint32_t>& Pauses() const { return platform_->pauses; }
  fixture::TestPlatform& platform() { return *platform_; }
  orv::Run& run() { return *run_; }

 private:
  fixture::ScratchDrive drive_;
  std::unique_ptr<fixture::TestPlatform> platform_;
  Screen screen_;
  LineRecorder recorder_;
  std::unique_ptr<orv::Run> run_;
  size_t log_start_ = 0;
};

}  // namespace orv::account_test
