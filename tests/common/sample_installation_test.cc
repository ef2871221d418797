/*
 * Builds the sample installation for a fixed date and walks it from its main configuration record.
 * That record gives the paths to the RA configuration, node logs, mailer files and backup
 * directory, and the RA configuration in turn gives the directory of the user file. Each step
 * takes its path from the record loaded before it, so the order of the loads matters.
 */
#include "tools/fixture/sample_installation.h"

#include <gtest/gtest.h>

#include "common/config_record.h"
#include "common/data_records.h"
#include "common/file_routines.h"
#include "common/history_records.h"
#include "common/node_log.h"
#include "common/ra_config.h"
#include "common/user_file.h"
#include "tools/fixture/scratch_drive.h"

namespace orv {
namespace {

// The sample must hang together: every path of its configuration leads to its files.
TEST(SampleInstallationTest, ConfigurationLeadsToEveryFile) {
  fixture::ScratchDrive drive;
  // The day after a leap day: the sample's dates are relative to today, so the step back to
  // yesterday must cross into 29 February.
  LocalTime today;
  today.year = 1996;
  today.month = 3;
  today.day = 1;
  fixture::MakeSampleInstallation(drive.root(), today);
  Platform& p = drive.platform();

  ConfigRecord config;
  ASSERT_TRUE(LoadConfigRecord(p, std::string(fixture::kSampleHome) + "ORVANE.CFG", &config).ok());
  EXPECT_EQ(drive.Read("BBS/ORVANE.CFG").size(), ConfigRecord::kSize);
  EXPECT_EQ(config.SysOpName(), fixture::kSampleSysOp);
  EXPECT_EQ(config.SystemNodes(), 2);
  RaConfigRecord ra;
  ASSERT_TRUE(LoadRaConfig(p, config.RaPath() + "CONFIG.RA", &ra).ok());
  EXPECT_EQ(ra.UserFileDir(), fixture::kSampleMsgBase);
  // Nodes are numbered from 1, so two nodes mean logs 1 and 2.
  for (unsigned node = 1; node <= config.SystemNodes(); ++node) {
    EXPECT_TRUE(FilePresent(p, NodeLogPath(config.SystemLogPath(), node))) << node;
  }
  EXPECT_TRUE(FilePresent(p, config.MailerPath() + "INBOUND.*"));
  EXPECT_TRUE(FilePresent(p, config.RaPath() + "LASTCALL.BBS"));
  EXPECT_TRUE(DirectoryExists(p, config.BackupDir()));
  EXPECT_TRUE(DirectoryExists(p, "C:\\RA\\TXT\\"));
  EXPECT_EQ(drive.Read("BBS/TWITLIST.DAT").size(), 828u);
  EXPECT_EQ(drive.Read("BBS/ORVANE.U-L").size(), 96u);

  UserFile users;
  ASSERT_TRUE(users.Open(p, ra.UserFileDir() + "USERS.BBS").ok());
  // A missing name is reported through found with an OK status, so both are checked.
  bool found = false;
  ASSERT_TRUE(users.FindUserByName("PETER BROWN", &found).ok());
  ASSERT_TRUE(found);
  // Only month and day are compared: this user has a birthday today, whatever the year.
  EXPECT_EQ(users.record().BirthDate().substr(0, 5), "03-01");
  bool twit = false;
  ASSERT_TRUE(IsTwit(p, "C:\\BBS\\TWITLIST.DAT", "Nasty Nick", &twit).ok());
  EXPECT_TRUE(twit);
  ASSERT_TRUE(users.FindUserByName(config.SysOpName(), &found).ok());
  EXPECT_TRUE(found);

  HistoryFile inbound;
  ASSERT_TRUE(inbound.Open(p, config.MailerPath() + "INBOUND.HIS", InboundRecord::kSize).ok());
  InboundRecord first;
  ASSERT_TRUE(inbound.Read(0, &first).ok());
  EXPECT_EQ(first.HistMonth(), 2);  // yesterday: the last day of February 1996
  EXPECT_EQ(first.HistDay(), 29);
}

}  // namespace
}  // namespace orv
