/*
 * Checks which inbound history is chosen and how its records become entries of one common form.
 * FindInboundHistory settles the format, path and record size from the configuration and the
 * environment; BinkdEntry and FrontDoorEntry then turn a record of either format into an
 * InboundEntry, so later code need not know the source.
 */
#include "maint/inbound_history.h"

#include <gtest/gtest.h>

#include "tools/fixture/installation.h"
#include "tools/fixture/test_platform.h"

namespace orv {
namespace {

TEST(InboundHistoryTest, BinkdsFileOnlyWhereTheSysopNamesIt) {
  ConfigRecord config;
  config.SetMailerPath("C:\\FD\\");
  fixture::TestPlatform platform(nullptr);
  // The environment is read from the test's own map, so a variable set on the host cannot change
  // the outcome.
  platform.fake_env = true;
  InboundHistory fd = FindInboundHistory(platform, config);
  EXPECT_EQ(fd.format, InboundFormat::kFrontDoor);
  EXPECT_EQ(fd.path, "C:\\FD\\INBOUND.HIS");
  EXPECT_EQ(fd.presence, "C:\\FD\\INBOUND.*");
  EXPECT_EQ(fd.record_size, 102u);

  // The variable wins although the mailer path is still set. The presence pattern is then the
  // exact file, not a wildcard as for FrontDoor.
  platform.env["ORVN_BINKD_HISTORY"] = "C:\\BINKD\\IN.HIS";
  InboundHistory binkd = FindInboundHistory(platform, config);
  EXPECT_EQ(binkd.format, InboundFormat::kBinkd);
  EXPECT_EQ(binkd.path, "C:\\BINKD\\IN.HIS");
  EXPECT_EQ(binkd.presence, "C:\\BINKD\\IN.HIS");
  EXPECT_EQ(binkd.record_size, 116u);
}

// The three counts land in `number92`, `number96` and `number100` in that order, while `number90`
// has no source here and is 0. Seconds are dropped: 00:09:46 gives minute 9.
TEST(InboundHistoryTest, BinkdFieldsByWhatTheyMean) {
  BinkdHistoryRecord r;
  r.SetAddress(21, 4, 12345, 7);
  r.SetDomain("fsxnet");
  r.SetTimes(1799021386, 1799021999);  // 2027-01-04 00:09:46 to 00:19:59, local
  r.SetStationName("Alpha BBS");
  r.SetStationLoc("Alphaville, Somewhere Far Away Indeed");
  r.SetCounts(1234567, 777, 42);
  InboundEntry e = BinkdEntry(r);
  EXPECT_EQ(e.year, 2027);
  EXPECT_EQ(e.month, 1);
  EXPECT_EQ(e.day, 4);
  EXPECT_EQ(e.hour, 0);
  EXPECT_EQ(e.minute, 9);
  EXPECT_EQ(e.zone, 21);
  EXPECT_EQ(e.net, 4);
  EXPECT_EQ(e.node, 12345);
  EXPECT_EQ(e.name, "Alpha BBS");
  EXPECT_EQ(e.text, "Alphaville, Somewhere Far Away Indeed");
  EXPECT_EQ(e.number90, 0u);
  EXPECT_EQ(e.number92, 1234567u);
  EXPECT_EQ(e.number96, 777u);
  EXPECT_EQ(e.number100, 42u);
}

TEST(InboundHistoryTest, BinkdSessionDatedByItsStart) {
  struct Case {
    uint32_t start;
    uint16_t year, month, day, hour, minute;
  } cases[] = {
      {0, 1970, 1, 1, 0, 0},
      {951868799, 2000, 2, 29, 23, 59},
      {951868800, 2000, 3, 1, 0, 0},
      {1799021386, 2027, 1, 4, 0, 9},
      {2147483648u, 2038, 1, 19, 3, 14},  // past the signed 32-bit end
      {4294967295u, 2106, 2, 7, 6, 28},
  };
  for (const Case& c : cases) {
    BinkdHistoryRecord r;
    // For the last start, adding 60 wraps the 32-bit end time round to 59, before the start; the
    // entry's date must not depend on it.
    r.SetTimes(c.start, c.start + 60);
    InboundEntry e = BinkdEntry(r);
    EXPECT_EQ(e.year, c.year) << c.start;
    EXPECT_EQ(e.month, c.month) << c.start;
    EXPECT_EQ(e.day, c.day) << c.start;
    EXPECT_EQ(e.hour, c.hour) << c.start;
    EXPECT_EQ(e.minute, c.minute) << c.start;
  }
}

// Values are copied without conversion: the year is already full, 70000 needs more than 16 bits,
// and `received` and `sent` arrive as `number92` and `number96`.
TEST(InboundHistoryTest, FrontDoorFieldsAsTheyStand) {
  InboundEntry e = FrontDoorEntry(fixture::MakeInbound({.name = "Fido Hub Europe",
                                                        .year = 1996,
                                                        .month = 7,
                                                        .day = 18,
                                                        .hour = 7,
                                                        .minute = 5,
                                                        .zone = 2,
                                                        .net = 280,
                                                        .node = 12,
                                                        .text = "ARCmail",
                                                        .number90 = 3,
                                                        .received = 1234567,
                                                        .sent = 70000,
                                                        .number100 = 65535}));
  EXPECT_EQ(e.year, 1996);
  EXPECT_EQ(e.month, 7);
  EXPECT_EQ(e.day, 18);
  EXPECT_EQ(e.hour, 7);
  EXPECT_EQ(e.minute, 5);
  EXPECT_EQ(e.zone, 2);
  EXPECT_EQ(e.net, 280);
  EXPECT_EQ(e.node, 12);
  EXPECT_EQ(e.name, "Fido Hub Europe");
  EXPECT_EQ(e.text, "ARCmail");
  EXPECT_EQ(e.number90, 3u);
  EXPECT_EQ(e.number92, 1234567u);
  EXPECT_EQ(e.number96, 70000u);
  EXPECT_EQ(e.number100, 65535u);
}

}  // namespace
}  // namespace orv
