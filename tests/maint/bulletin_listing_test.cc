/*
 * Checks the two filters that decide whether a caller or an inbound mail session appears in a
 * bulletin. Each case builds one record, passes it to the filter and compares the verdict.
 * CallListed may also change the record it is given, so the caller cases check the baud rate
 * afterwards, which shows the order in which the rules are applied.
 */
#include "maint/bulletin_listing.h"

#include <gtest/gtest.h>

#include "tools/fixture/installation.h"

namespace orv {
namespace {

using fixture::Call;

// The order of the fields matters, since the last caller case sets all four by position.
struct Toggles {
  bool hide_sysop = false, hide_local = false, honour_hidden = false, mask = false;
};

struct CallCase {
  const char* what;
  Toggles toggles;
  Call call;
  bool listed;
  uint16_t baud_after;  // CallBaud of the record in memory afterwards
};

TEST(BulletinListingTest, CallsByTheHidingRules) {
  const Call sysop{.name = "gERRIT vANDENBERG", .baud = 28800};
  const Call local{.name = "Peter Brown", .baud = 0};
  const Call hidden{.name = "Mary Jones", .baud = 14400, .flags = 0x80};
  // Masking turns a baud rate of 0, a local call, into the configured 9600 and leaves other rates
  // alone. It comes after the hiding rules, so a hidden local call keeps its 0, but before the
  // test for an empty name, so that record is left out and still ends at 9600.
  const CallCase cases[] = {
      {"sysop in another case", {.hide_sysop = true}, sysop, false, 28800},
      {"sysop shown", {}, sysop, true, 28800},
      {"local hidden before masking", {.hide_local = true, .mask = true}, local, false, 0},
      {"local masked", {.mask = true}, local, true, 9600},
      {"local as it is", {}, local, true, 0},
      {"hidden flag honoured", {.honour_hidden = true, .mask = true}, hidden, false, 14400},
      {"hidden flag ignored", {}, hidden, true, 14400},
      {"empty name, masked all the same", {.mask = true}, {.name = "", .baud = 0}, false, 9600},
      {"an ordinary call", {true, true, true, true}, {.name = "John Smith"}, true, 14400},
  };
  for (const CallCase& c : cases) {
    SCOPED_TRACE(c.what);
    ConfigRecord config;
    config.SetSysOpName("Gerrit Vandenberg");
    config.SetBaudMask(9600);
    config.SetHideSysOp(c.toggles.hide_sysop);
    config.SetHideLocalLogin(c.toggles.hide_local);
    config.SetHonourHidden(c.toggles.honour_hidden);
    config.SetMaskBaudrate(c.toggles.mask);
    CallRecord call = fixture::MakeCall(c.call);
    EXPECT_EQ(CallListed(config, &call), c.listed);
    EXPECT_EQ(call.CallBaud(), c.baud_after);
  }
}

// Listing goes by calendar day, not by elapsed time: at 00:01 on 1 March an entry from 23:59 on 29
// February is only two minutes old and is still left out. Year and month must match as well as the
// day.
TEST(BulletinListingTest, InboundEntriesOfTodayWithAName) {
  const LocalTime just_after_midnight{1996, 3, 1, 0, 1, 0, 0, 5};
  struct Case {
    fixture::Inbound entry;
    bool listed;
  } cases[] = {
      {{.name = "Hub", .year = 1996, .month = 3, .day = 1, .hour = 0, .minute = 0}, true},
      {{.name = "Hub", .year = 1996, .month = 2, .day = 29, .hour = 23, .minute = 59}, false},
      {{.name = "Hub", .year = 1995, .month = 3, .day = 1}, false},
      {{.name = "Hub", .year = 1996, .month = 4, .day = 1}, false},
      {{.name = "", .year = 1996, .month = 3, .day = 1}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(InboundListed(FrontDoorEntry(fixture::MakeInbound(c.entry)), just_after_midnight),
              c.listed)
        << c.entry.year << "-" << c.entry.month << "-" << c.entry.day << " '" << c.entry.name
        << "'";
  }
}

}  // namespace
}  // namespace orv
