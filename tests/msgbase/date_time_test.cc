/*
 * Checks the conversions between calendar dates, day numbers, Unix times, packed 32-bit times and
 * their texts, mostly through tables of known pairs. Dates are tested in both directions, so a
 * change to one conversion has to be matched in its inverse. Further tests cover network addresses
 * as text and the checksum of a name.
 */
#include "msgbase/date_time.h"

#include <gtest/gtest.h>

#include "msgbase/jam_name_crc.h"
#include "msgbase/net_address.h"
#include "tests/msgbase/msgbase_ground.h"

namespace orv {
namespace {

DateTime Dt(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return DateTime{static_cast<uint16_t>(y), static_cast<uint16_t>(mo), static_cast<uint16_t>(d),
                  static_cast<uint16_t>(h), static_cast<uint16_t>(mi), static_cast<uint16_t>(s)};
}

TEST(DateTimeTest, DayNumbers) {
  const struct {
    DateTime date;
    int32_t days;
  } cases[] = {
      {Dt(1970, 1, 1), 2440588}, {Dt(2000, 3, 1), 2451605},   {Dt(2000, 2, 29), 2451604},
      {Dt(1980, 1, 1), 2444240}, {Dt(2099, 12, 31), 2488069}, {Dt(1900, 3, 1), 2415080},
  };
  // 29 February and 1 March 2000 have the adjacent numbers 2451604 and 2451605, which shows that
  // the leap day is counted.
  for (const auto& c : cases) {
    EXPECT_EQ(DateToDays(c.date), c.days) << c.date.Year << "-" << c.date.Month;
    DateTime back;
    DaysToDate(c.days, &back.Year, &back.Month, &back.Day);
    EXPECT_EQ(back, c.date);
  }
}

TEST(DateTimeTest, UnixTimes) {
  const struct {
    DateTime dt;
    UnixTime t;
  } cases[] = {
      {Dt(1970, 1, 1), 0},
      {Dt(1996, 7, 4, 9, 5, 0), 836471100},
      {Dt(2000, 2, 29, 23, 59, 59), 951868799},
      {Dt(2038, 1, 19, 3, 14, 7), 2147483647},
      {Dt(1969, 12, 31, 23, 59, 59), -1},
  };
  for (const auto& c : cases) {
    // The second before the epoch is -1, and it must convert back to a real date, not be taken as
    // an error value.
    EXPECT_EQ(DateTimeToUnix(c.dt), c.t);
    EXPECT_EQ(UnixToDateTime(c.t), c.dt) << c.t;
  }
  EXPECT_EQ(PackedToUnix(PackDateTime(Dt(1996, 7, 4, 9, 5, 0))), 836471100);
}

TEST(DateTimeTest, PackedTexts) {
  // 18 Jul 1996 09:05:30, packed by hand: date (16<<9)|(7<<5)|18, time (9<<11)|(5<<5)|15.
  const PackedDateTime packed =
      (((16u << 9) | (7u << 5) | 18u) << 16) | ((9u << 11) | (5u << 5) | 15u);
  // The seconds field counts steps of two, so 30 seconds is stored as 15; an odd second cannot
  // survive packing.
  EXPECT_EQ(PackDateTime(Dt(1996, 7, 18, 9, 5, 30)), packed);
  EXPECT_EQ(UnpackDateTime(packed), Dt(1996, 7, 18, 9, 5, 30));
  EXPECT_EQ(DateText(packed), "07-18-96");
  EXPECT_EQ(TimeText(packed), "09:05:30");
  Platform* none = nullptr;
  // The typed null selects the constructor taking a raw pointer, and NowPacked has to manage with
  // the time set on the next line.
  fixture::TestPlatform clock(none);
  clock.now = mbtest::kClock;
  EXPECT_EQ(NowPacked(clock), packed);
  EXPECT_EQ(DateText(PackDateTime(Dt(2005, 12, 1))), "12-01-05");
}

TEST(DateTimeTest, FormatDateTime) {
  const struct {
    DateTime dt;
    const char* templ;
    const char* expected;
  } cases[] = {
      {Dt(1996, 7, 4), "MM-DD-YY", "07-04-96"},
      {Dt(1996, 7, 4, 9, 5), "HH:II", " 9:05"},
      {Dt(1996, 7, 4, 21, 5, 7), "hh:ii:ss", "21:05:07"},
      {Dt(1996, 7, 4), "DD NNN YYYY", "04 Jul 1996"},
      {Dt(1996, 7, 4), "dd/mm/yyyy", "04/07/1996"},
      {Dt(1996, 7, 4), "Date: DD-MM-YYYY!", "Date: 04-07-96Y"},  // cut to 15 characters first
      {Dt(1996, 7, 4), "no groups", "no groups"},
      {Dt(1996, 7, 4), "DD DD", "04 DD"},  // first occurrence only
      {Dt(1996, 13, 4), "NNN", "???"},
  };
  // The "Date:" template has 17 characters, so its first 15 end in YYY: YY becomes 96 and the odd
  // Y stays, giving "96Y". HH pads a one-digit hour with a space, whereas DD pads the day with a
  // zero.
  for (const auto& c : cases) EXPECT_EQ(FormatDateTime(c.dt, c.templ), c.expected) << c.templ;
}

TEST(DateTimeTest, MonthNames) {
  EXPECT_EQ(MonthName(1), "Jan");
  EXPECT_EQ(MonthName(12), "Dec");
  EXPECT_EQ(MonthName(0), "???");
  EXPECT_EQ(MonthName(13), "???");
}

TEST(NetAddressTest, ToText) {
  EXPECT_EQ(AddressToText({1, 234, 56, 0}), "1:234/56");
  EXPECT_EQ(AddressToText({1, 234, 56, 7}), "1:234/56.7");
  // Address parts print as unsigned 16-bit numbers, so -1 appears as 65535, and a point of 0 is
  // left out.
  EXPECT_EQ(AddressToText({2, -1, 0, 0}), "2:65535/0");
}

TEST(NetAddressTest, FromText) {
  // A missing zone, net or node is taken from here, but the point 9 never is: "56" gives 2:300/56
  // with point 0. An unreadable point is accepted as 0, while an unreadable net or node makes the
  // parse fail.
  const NetAddress def{2, 300, 1, 9};
  const struct {
    const char* text;
    NetAddress expected;
    bool ok;
  } cases[] = {
      {"234/56", {2, 234, 56, 0}, true}, {"1:X/5", {1, 300, 5, 0}, false},
      {"1:2/3.Q", {1, 2, 3, 0}, true},   {" 1:2/3.4 ", {1, 2, 3, 4}, true},
      {"56", {2, 300, 56, 0}, true},     {"", {2, 300, 1, 0}, true},
      {"3:/", {3, 300, 1, 0}, false},    {"1:2/Z", {1, 2, 1, 0}, false},
  };
  for (const auto& c : cases) {
    NetAddress got;
    EXPECT_EQ(TextToAddress(c.text, def, &got), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(got, c.expected) << c.text;
    }
  }
}

TEST(JamNameCrcTest, LowersAsciiLettersOnly) {
  EXPECT_EQ(JamNameCrc("abc"), 0xCADBBE3Du);
  EXPECT_EQ(JamNameCrc("ABC"), 0xCADBBE3Du);
  // With no input the start value comes back unchanged, so no final inversion is applied to the
  // checksum.
  EXPECT_EQ(JamNameCrc(""), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace orv
