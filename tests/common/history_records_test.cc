/*
 * Pins the offsets of the call, inbound and binkd history records, the arrival time text and the
 * counting of whole records in a file. Golden tests fill a byte image, read it through the
 * getters, then build the same record from values and compare all its bytes, which catches a
 * writer and a reader that share a wrong offset. Texts in the first two records carry a length
 * byte; those of the binkd record end at a NUL.
 */
#include "common/history_records.h"

#include <gtest/gtest.h>

#include "tools/fixture/installation.h"
#include "tools/fixture/scratch_drive.h"

namespace orv {
namespace {

// Overwrites as many bytes as it is given, so the image keeps its size and later offsets stay
// valid.
void Put(std::string& b, size_t off, const std::string& bytes) {
  b.replace(off, bytes.size(), bytes);
}

TEST(CallRecordTest, Golden) {
  std::string b(118, '\0');
  b[0] = 2;
  Put(b, 1, "\x0AJohn Smith");
  Put(b, 37, "\x04Jack");
  // The literal is split because a \x escape takes in all hex digits after it: the A of Amsterdam
  // would join the 09. J is no hex digit, so the names above need no split.
  Put(b, 73,
      "\x09"
      "Amsterdam");
  // The length is passed because such numbers may hold NUL bytes; low byte first, 80 70 is 0x7080.
  Put(b, 99, std::string("\x80\x70", 2));           // 28800
  Put(b, 101, std::string("\x73\x11\x01\x00", 4));  // 70003 = 0x11173
  Put(b, 105,
      "\x05"
      "08:15");
  Put(b, 111,
      "\x05"
      "08:40");
  b[117] = 1;
  CallRecord r;
  std::copy(b.begin(), b.end(), r.bytes().begin());
  EXPECT_EQ(r.CallNode(), 2);
  EXPECT_EQ(r.CallName(), "John Smith");
  EXPECT_EQ(r.CallHandle(), "Jack");
  EXPECT_EQ(r.CallCity(), "Amsterdam");
  EXPECT_EQ(r.CallBaud(), 28800);
  EXPECT_EQ(r.CallCount(), 70003u);
  EXPECT_EQ(r.CallLogOn(), "08:15");
  EXPECT_EQ(r.CallLogOff(), "08:40");
  EXPECT_EQ(r.CallFlags(), 1);

  fixture::Call given{.name = "John Smith",
                      .node = 2,
                      .handle = "Jack",
                      .city = "Amsterdam",
                      .baud = 28800,
                      .count = 70003,
                      .log_on = "08:15",
                      .log_off = "08:40",
                      .flags = 1};
  CallRecord made = fixture::MakeCall(given);
  EXPECT_EQ(std::string(made.bytes().begin(), made.bytes().end()), b);

  // The field has room for 5 characters, so a length of 77 must not run on into the log-off time
  // at byte 111.
  r.bytes()[105] = 77;  // a damaged length byte stays in its field
  EXPECT_EQ(r.CallLogOn().size(), 5u);
}

TEST(InboundRecordTest, Golden) {
  std::string b(102, '\0');
  Put(b, 0, std::string("\xCC\x07\x03\x00\x05\x00\x09\x00\x05\x00", 10));  // 1996-03-05 09:05
  Put(b, 10, std::string("\xAA\xBB", 2));                                  // not read
  Put(b, 12, std::string("\x02\x00\x18\x01\x0C\x00", 6));                  // 2:280/12
  Put(b, 20,
      "\x0F"
      "Fido Hub Europe");
  Put(b, 51,
      "\x07"
      "ARCmail");
  Put(b, 90, std::string("\x01\x00", 2));
  Put(b, 92, std::string("\x00\x00\x02\x00", 4));  // 131072 received
  Put(b, 96, std::string("\x00\x04\x00\x00", 4));  // 1024 sent
  Put(b, 100, std::string("\x07\x00", 2));
  InboundRecord r;
  std::copy(b.begin(), b.end(), r.bytes().begin());
  EXPECT_EQ(r.HistYear(), 1996);
  EXPECT_EQ(r.HistMonth(), 3);
  EXPECT_EQ(r.HistDay(), 5);
  EXPECT_EQ(r.HistHour(), 9);
  EXPECT_EQ(r.HistMinute(), 5);
  EXPECT_EQ(r.HistZone(), 2);
  EXPECT_EQ(r.HistNet(), 280);
  EXPECT_EQ(r.HistNode(), 12);
  EXPECT_EQ(r.HistName(), "Fido Hub Europe");
  EXPECT_EQ(r.HistText(), "ARCmail");
  EXPECT_EQ(r.HistNumber90(), 1);
  EXPECT_EQ(r.HistNumber92(), 131072u);
  EXPECT_EQ(r.HistNumber96(), 1024u);
  EXPECT_EQ(r.HistNumber100(), 7);
  EXPECT_EQ(ArrivalTime(r), "09:05");

  fixture::Inbound given{.name = "Fido Hub Europe",
                         .year = 1996,
                         .month = 3,
                         .day = 5,
                         .hour = 9,
                         .minute = 5,
                         .zone = 2,
                         .net = 280,
                         .node = 12,
                         .text = "ARCmail",
                         .number90 = 1,
                         .received = 131072,
                         .sent = 1024,
                         .number100 = 7};
  InboundRecord made = fixture::MakeInbound(given);
  // The builder was given nothing for bytes 10 and 11, so they are set by hand to match the image.
  made.bytes()[10] = 0xAA;
  made.bytes()[11] = 0xBB;
  EXPECT_EQ(std::string(made.bytes().begin(), made.bytes().end()), b);
}

// A record as binkd 1.1a wrote it to its fdinhist file, for a session that 2:2/1 "Alpha
// BBS" called in at 00:09:46 local time (the host 5:30 ahead of UTC), sending 1234 bytes
// and taking 777.
const uint8_t kBinkdWrote[116] = {
    0x02, 0x00, 0x02, 0x00, 0x01, 0x00, 0x00, 0x00, 0x66, 0x69, 0x64, 0x6f, 0x6e, 0x65, 0x74,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x4a, 0xe3, 0x3a, 0x6b, 0x4a, 0xe3,
    0x3a, 0x6b, 0x41, 0x6c, 0x70, 0x68, 0x61, 0x20, 0x42, 0x42, 0x53, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x41, 0x6c, 0x70, 0x68, 0x61, 0x76, 0x69, 0x6c, 0x6c, 0x65, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xd2,
    0x04, 0x00, 0x00, 0x09, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

TEST(BinkdHistoryRecordTest, GoldenAsBinkdWroteIt) {
  BinkdHistoryRecord r;
  std::copy(std::begin(kBinkdWrote), std::end(kBinkdWrote), r.bytes().begin());
  EXPECT_EQ(r.Zone(), 2);
  EXPECT_EQ(r.Net(), 2);
  EXPECT_EQ(r.Node(), 1);
  EXPECT_EQ(r.Point(), 0);
  EXPECT_EQ(r.Domain(), "fidonet");
  EXPECT_EQ(r.TimeStart(), 0x6B3AE34Au);  // 2027-01-04 00:09:46 read as it stands
  EXPECT_EQ(r.TimeEnd(), 0x6B3AE34Au);
  EXPECT_EQ(r.StationName(), "Alpha BBS");
  EXPECT_EQ(r.StationLoc(), "Alphaville");
  EXPECT_EQ(r.Received(), 1234u);
  EXPECT_EQ(r.Sent(), 777u);
  EXPECT_EQ(r.Cost(), 0u);

  BinkdHistoryRecord made;
  made.SetAddress(2, 2, 1, 0);
  made.SetDomain("fidonet");
  made.SetTimes(0x6B3AE34A, 0x6B3AE34A);
  made.SetStationName("Alpha BBS");
  made.SetStationLoc("Alphaville");
  made.SetCounts(1234, 777, 0);
  // Comparing whole records also checks the zero bytes that fill the fields after the texts.
  EXPECT_EQ(made.bytes(), r.bytes());
}

TEST(BinkdHistoryRecordTest, TextsStayWithinTheirFields) {
  BinkdHistoryRecord r;
  // The fields take 32 and 40 bytes, hence 31 and 39 characters once the NUL has its place.
  r.SetStationName(std::string(40, 'N'));
  r.SetStationLoc(std::string(50, 'L'));
  EXPECT_EQ(r.StationName(), std::string(31, 'N'));  // cut to leave its NUL
  EXPECT_EQ(r.StationLoc(), std::string(39, 'L'));
  // A field filled to its end without a NUL still ends there.
  std::fill(r.bytes().begin() + 32, r.bytes().begin() + 104, 'X');
  // Bytes 32 to 103 are now X without a break, so a getter that looked only for a NUL would run
  // from the name into the location, and from there into the counters at 104.
  EXPECT_EQ(r.StationName(), std::string(32, 'X'));
  EXPECT_EQ(r.StationLoc(), std::string(40, 'X'));
}

TEST(InboundRecordTest, ArrivalTime) {
  // Hour and minute are padded to two digits and the text is cut at 5 characters: 123 and 4 make
  // 123:04, which leaves 123:0.
  struct Case {
    uint16_t hour, minute;
    const char* text;
  } cases[] = {{9, 5, "09:05"},
               {23, 59, "23:59"},
               {0, 0, "00:00"},
               {10, 30, "10:30"},
               {123, 4, "123:0"}};  // nonsense hours stay within the 5-character text
  InboundRecord r;
  for (const Case& c : cases) {
    r.SetHistHour(c.hour);
    r.SetHistMinute(c.minute);
    EXPECT_EQ(ArrivalTime(r), c.text);
  }
}

TEST(HistoryFileTest, WholeRecordsOnly) {
  fixture::ScratchDrive drive;
  // Records are 118 bytes: 117 bytes hold none, and 240 hold two with 4 bytes left over, which are
  // not counted.
  struct Case {
    size_t bytes;
    uint32_t records;
  } cases[] = {{0, 0}, {117, 0}, {118, 1}, {236, 2}, {240, 2}};
  CallRecord r;
  for (const Case& c : cases) {
    drive.Write("RA/LASTCALL.BBS", std::string(c.bytes, '\x01'));
    HistoryFile f;
    ASSERT_TRUE(f.Open(drive.platform(), "C:\\RA\\LASTCALL.BBS", CallRecord::kSize).ok());
    EXPECT_EQ(f.Count(), c.records) << c.bytes;
    for (uint32_t k = 0; k < c.records; ++k) EXPECT_TRUE(f.Read(k, &r).ok());
    // The index just past the last whole record fails even when part of a record stands there.
    EXPECT_EQ(f.Read(c.records, &r).code(), dos::kReadPastEnd);
  }
  HistoryFile missing;
  // Nothing was written under FD here, so the error is a missing path rather than a missing file.
  EXPECT_EQ(missing.Open(drive.platform(), "C:\\FD\\INBOUND.HIS", InboundRecord::kSize).code(),
            dos::kPathNotFound);
}

}  // namespace
}  // namespace orv
