/*
 * Pins the 1222-byte configuration record down byte by byte. The expected defaults and the golden
 * bytes are written at literal offsets instead of through the record's own accessors, so an error
 * in a shared offset cannot cancel itself out. The seeding tests write a CONFIG.RA to a scratch
 * drive, point the RA variable at its directory and run SeedFromRemoteAccess over a default
 * record. The last test reads whole and short files through LoadConfigRecord.
 */
#include "common/config_record.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include "common/ra_config.h"
#include "tools/fixture/installation.h"
#include "tools/fixture/scratch_drive.h"

namespace orv {
namespace {

using Bytes = std::array<uint8_t, 1222>;

// Stores a length byte and then the characters, without a limit of its own: "Gerrit" at 81 puts 6
// there and the letters in 82 to 87. Bytes behind the text keep their value, which is zero in a
// fresh array.
void PutText(Bytes& b, size_t off, const std::string& t) {
  b[off] = static_cast<uint8_t>(t.size());
  for (size_t i = 0; i < t.size(); ++i) b[off + 1 + i] = static_cast<uint8_t>(t[i]);
}

// The defaults of a new file, laid out by hand from the record's table.
Bytes HandBuiltDefaults() {
  Bytes b{};
  const std::string banner = "\xFA Orvane v1.00 - Configuration File";
  for (size_t i = 0; i < 80; ++i) b[i] = i < banner.size() ? banner[i] : ' ';
  b[80] = 0x1A;
  // A text field is a length byte and room for 60 characters, so the offsets go up by 61. The
  // field at 386 has room for 70, hence 386 + 71 = 457. The fields at 264 and 701 get no text and
  // stay zero.
  PutText(b, 81, "System Operator");
  PutText(b, 142, "RemoteAccess BBS");
  PutText(b, 203, "System Operator");
  PutText(b, 325, "C:\\RA\\RA.LOG");
  PutText(b, 386, "C:\\RA\\MSGBASE");
  PutText(b, 457, "BDAY!.ANS");
  PutText(b, 518, "TOPHANG.ANS");
  PutText(b, 579, "C:\\BBS\\");
  PutText(b, 640, "PKZIP.EXE");
  PutText(b, 762, "OVCALL.ANS");
  PutText(b, 823, "OVCALL.ASC");
  PutText(b, 884, "FDCALL.ANS");
  PutText(b, 945, "FDCALL.ASC");
  PutText(b, 1006, "C:\\BBS\\FD");
  PutText(b, 1067, "O_USER.ASC");
  PutText(b, 1128, "O_USER.ANS");
  const uint8_t flags[] = {1, 0, 1, 0, 1, 1, 1, 0};  // 1189..1196
  for (size_t i = 0; i < 8; ++i) b[1189 + i] = flags[i];
  // Low byte first: 14400 is 0x3840, so 0x40 goes to 1197 and 0x38 to 1198.
  b[1197] = 14400 & 0xFF;
  b[1198] = 14400 >> 8;
  const uint8_t more[] = {1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 0, 1, 1, 0};  // 1199..1212
  for (size_t i = 0; i < 14; ++i) b[1199 + i] = more[i];
  b[1215] = 1;  // BoardNumber
  b[1217] = 1;  // SystemNodes
  b[1219] = 5;  // HangupLimit
  return b;     // NewUserSecurity, HangupSecurity, RaPath, ReservedText: zero
}

TEST(ConfigRecordTest, DefaultsByteForByte) {
  ConfigRecord c = ConfigRecord::Defaults("C:\\BBS");
  EXPECT_EQ(c.bytes(), HandBuiltDefaults());
  for (size_t i = 35; i < 80; ++i) EXPECT_EQ(c.bytes()[i], ' ') << i;
  EXPECT_EQ(c.HeaderEnd(), 0x1A);
  EXPECT_EQ(c.RaPath(), "");
  EXPECT_EQ(c.BaudMask(), 14400);
  EXPECT_EQ(c.HangupLimit(), 5);
  EXPECT_EQ(c.ReservedFlagB(), 1);
  EXPECT_EQ(c.FileHeader().substr(0, 35), "\xFA Orvane v1.00 - Configuration File");
}

TEST(ConfigRecordTest, BackupDirFromCurrentDirectory) {
  EXPECT_EQ(ConfigRecord::Defaults("C:\\").BackupDir(), "C:\\");
  EXPECT_EQ(ConfigRecord::Defaults("D:\\BBS\\ORVANE").BackupDir(), "D:\\BBS\\ORVANE\\");
  const std::string deep = "C:\\" + std::string(70, 'A');
  EXPECT_EQ(ConfigRecord::Defaults(deep).BackupDir(), deep.substr(0, 60));  // cut, then full
}

// The final comparison covers the whole array, so a byte set in b also needs its setter called on
// r; the bytes not set rely on a new ConfigRecord being all zeros.
TEST(ConfigRecordTest, GoldenFieldsDecodeAndReencode) {
  Bytes b{};
  PutText(b, 81, "Gerrit");
  PutText(b, 386, std::string(70, 'M'));
  PutText(b, 1006, "C:\\FD\\");
  b[1194] = 2;
  b[1197] = 0x10;
  b[1198] = 0x27;  // 10000
  b[1212] = 1;
  // Two different bytes show the order: read the wrong way round this would be 0x3412.
  b[1213] = 0x34;
  b[1214] = 0x12;
  b[1219] = 255;
  b[1220] = 0xFF;
  b[1221] = 0xFF;
  ConfigRecord c;
  c.bytes() = b;
  EXPECT_EQ(c.SysOpName(), "Gerrit");
  EXPECT_EQ(c.MsgBasePath(), std::string(70, 'M'));
  EXPECT_EQ(c.MailerPath(), "C:\\FD\\");
  EXPECT_EQ(c.MaskBaudrate(), 2);
  EXPECT_EQ(c.BaudMask(), 10000);
  EXPECT_EQ(c.UseJamBase(), 1);
  EXPECT_EQ(c.NewUserSecurity(), 0x1234);
  EXPECT_EQ(c.HangupLimit(), 255);
  EXPECT_EQ(c.HangupSecurity(), 65535);

  ConfigRecord r;
  r.SetSysOpName(c.SysOpName());
  r.SetMsgBasePath(c.MsgBasePath());
  r.SetMailerPath(c.MailerPath());
  r.SetMaskBaudrate(c.MaskBaudrate());
  r.SetBaudMask(c.BaudMask());
  r.SetUseJamBase(c.UseJamBase());
  r.SetNewUserSecurity(c.NewUserSecurity());
  r.SetHangupLimit(c.HangupLimit());
  r.SetHangupSecurity(c.HangupSecurity());
  EXPECT_EQ(r.bytes(), b);
}

TEST(ConfigRecordTest, TextFieldsKeepTheirTailAndLimitTheLength) {
  ConfigRecord c;
  // The long name puts 'r' at 84 (81 is the length, 82 'G', 83 'e'); "Bo" then overwrites only 81
  // to 83.
  c.SetSysOpName("Gerrit Vandenberg");
  c.SetSysOpName("Bo");
  EXPECT_EQ(c.SysOpName(), "Bo");
  EXPECT_EQ(c.bytes()[81], 2);
  EXPECT_EQ(c.bytes()[84], 'r');  // the old text behind the new one stays
  c.SetBbsName(std::string(80, 'x'));
  EXPECT_EQ(c.bytes()[142], 60);
  EXPECT_EQ(c.bytes()[203], 0);  // the next field is untouched
  c.bytes()[264] = 200;          // a damaged length byte
  EXPECT_EQ(c.RaPath().size(), 60u);
  c.bytes()[386] = 255;
  EXPECT_EQ(c.MsgBasePath().size(), 70u);
}

// The cases 2 and 255 rule out flipping the lowest bit, which would give 3 and 254. The record's
// Toggle and the free ToggleFlag have to agree.
TEST(ConfigRecordTest, ToggleTurnsAnyNonZeroIntoZero) {
  ConfigRecord c;
  struct Case {
    uint8_t before, after;
  } cases[] = {{0, 1}, {1, 0}, {2, 0}, {255, 0}};
  for (const Case& k : cases) {
    c.SetHideSysOp(k.before);
    c.Toggle(ConfigRecord::kHideSysOpOffset);
    EXPECT_EQ(c.HideSysOp(), k.after);
    uint8_t b = k.before;
    ToggleFlag(&b);
    EXPECT_EQ(b, k.after);
  }
}

class SeedTest : public ::testing::Test {
 protected:
  // The variable belongs to the process, not to the fixture: left set, it would disturb
  // SilentWhenMissingOrWrongSize, whose first step needs RA to be absent.
  void TearDown() override { unsetenv("RA"); }
  fixture::ScratchDrive drive_;
};

TEST_F(SeedTest, FromConfigRa) {
  // Neither directory ends in a backslash and the second is in lower case, so the checks below
  // also cover the added backslash and the upper-casing.
  fixture::WriteRaConfig(drive_.Host("RA/CONFIG.RA"), "C:\\RA\\MSGBASE", "c:\\ra\\txt",
                         "Sample BBS", "Gerrit Vandenberg", 25);
  setenv("RA", "C:\\RA", 1);
  ConfigRecord c = ConfigRecord::Defaults("C:\\BBS");
  SeedFromRemoteAccess(drive_.platform(), &c);
  EXPECT_EQ(c.RaPath(), "C:\\RA\\");
  EXPECT_EQ(c.BbsName(), "Sample BBS");
  EXPECT_EQ(c.SysOpName(), "Gerrit Vandenberg");
  EXPECT_EQ(c.SenderName(), "Gerrit Vandenberg");
  EXPECT_EQ(c.NewUserSecurity(), 25);
  EXPECT_EQ(c.MsgBasePath(), "C:\\RA\\MSGBASE\\");
  EXPECT_EQ(c.BirthdayBulletin(), "C:\\RA\\TXT\\BDAY!.ANS");
  EXPECT_EQ(c.HangupBulletin(), "C:\\RA\\TXT\\TOPHANG.ANS");
  EXPECT_EQ(c.CallerAnsiFile(), "C:\\RA\\TXT\\OVCALL.ANS");
  EXPECT_EQ(c.CallerAsciiFile(), "C:\\RA\\TXT\\OVCALL.ASC");
  EXPECT_EQ(c.MailAnsiFile(), "FDCALL.ANS");  // not seeded
}

// Each seeded field holds its text and zeros, as a record built from scratch: nothing
// of the longer default ("System Operator") shows behind a short name.
TEST_F(SeedTest, SeededTextsLeaveNoTailOfTheDefaults) {
  fixture::WriteRaConfig(drive_.Host("RA/CONFIG.RA"), "C:\\M", "C:\\T", "B", "Jane", 0);
  setenv("RA", "C:\\RA", 1);
  ConfigRecord c = ConfigRecord::Defaults("C:\\BBS");
  SeedFromRemoteAccess(drive_.platform(), &c);
  using C = ConfigRecord;
  // Compared as raw bytes, since a getter stops at the stored length and would hide a leftover
  // tail.
  const std::pair<size_t, std::string> fields[] = {
      {C::kBbsNameOffset, "B"},
      {C::kSysOpNameOffset, "Jane"},
      {C::kSenderNameOffset, "Jane"},
      {C::kRaPathOffset, "C:\\RA\\"},
      {C::kMsgBasePathOffset, "C:\\M\\"},
      {C::kBirthdayBulletinOffset, "C:\\T\\BDAY!.ANS"},
      {C::kHangupBulletinOffset, "C:\\T\\TOPHANG.ANS"},
      {C::kCallerAnsiFileOffset, "C:\\T\\OVCALL.ANS"},
      {C::kCallerAsciiFileOffset, "C:\\T\\OVCALL.ASC"},
  };
  for (const auto& [offset, text] : fields) {
    std::string want = static_cast<char>(text.size()) + text;
    want.resize(C::CapacityAt(offset) + 1, '\0');
    EXPECT_EQ(std::string(c.bytes().begin() + offset,
                          c.bytes().begin() + offset + C::CapacityAt(offset) + 1),
              want)
        << text;
  }
}

TEST_F(SeedTest, CopiesAreCutToTheField) {
  // The message base path has 3 + 57 = 60 characters and grows to 61 with its backslash, which its
  // 70-character field still takes. The text directory has 59, so of BDAY!.ANS only the B fits
  // into 60.
  fixture::WriteRaConfig(drive_.Host("RA/CONFIG.RA"), "C:\\" + std::string(57, 'M'),
                         "C:\\" + std::string(55, 'T') + "\\", "B", "S", 0);
  setenv("RA", "C:\\RA\\", 1);
  ConfigRecord c = ConfigRecord::Defaults("C:\\BBS");
  SeedFromRemoteAccess(drive_.platform(), &c);
  EXPECT_EQ(c.RaPath(), "C:\\RA\\");
  EXPECT_EQ(c.MsgBasePath(), "C:\\" + std::string(57, 'M') + "\\");
  EXPECT_EQ(c.BirthdayBulletin().size(), 60u);
  EXPECT_EQ(c.BirthdayBulletin(), ("C:\\" + std::string(55, 'T') + "\\BDAY!.ANS").substr(0, 60));
}

TEST_F(SeedTest, SilentWhenMissingOrWrongSize) {
  const ConfigRecord defaults = ConfigRecord::Defaults("C:\\BBS");
  ConfigRecord c = defaults;
  SeedFromRemoteAccess(drive_.platform(), &c);  // no RA variable
  EXPECT_EQ(c.bytes(), defaults.bytes());

  setenv("RA", "C:\\RA", 1);
  SeedFromRemoteAccess(drive_.platform(), &c);  // RA set, CONFIG.RA missing
  // RaPath stays empty although RA is set: the variable alone seeds nothing.
  EXPECT_EQ(c.RaPath(), "");
  EXPECT_EQ(c.bytes(), defaults.bytes());

  // This size and the next lie one byte either side of 6331. The filler is not zero, so a field
  // taken from such a file would show up in the comparison.
  drive_.Write("RA/CONFIG.RA", std::string(6330, '\x05'));
  SeedFromRemoteAccess(drive_.platform(), &c);
  EXPECT_EQ(c.bytes(), defaults.bytes());
  drive_.Write("RA/CONFIG.RA", std::string(6332, '\x05'));
  SeedFromRemoteAccess(drive_.platform(), &c);
  EXPECT_EQ(c.bytes(), defaults.bytes());
}

TEST(LoadConfigRecordTest, ReadsWholeRecordOrReportsTheFile) {
  fixture::ScratchDrive drive;
  ConfigRecord written = ConfigRecord::Defaults("C:\\BBS");
  // Makes the file differ from the defaults, so a loader that only handed those back would fail.
  written.SetSystemNodes(4);
  fixture::WriteConfig(drive.Host("BBS/ORVANE.CFG"), written);
  ConfigRecord read;
  ASSERT_TRUE(LoadConfigRecord(drive.platform(), "C:\\BBS\\ORVANE.CFG", &read).ok());
  EXPECT_EQ(read.bytes(), written.bytes());
  // Only read: a write-protected file (a read-only home) loads the same.
  ASSERT_EQ(chmod(drive.Host("BBS/ORVANE.CFG").c_str(), 0444), 0);
  ConfigRecord protected_read;
  ASSERT_TRUE(LoadConfigRecord(drive.platform(), "C:\\BBS\\ORVANE.CFG", &protected_read).ok());
  EXPECT_EQ(protected_read.bytes(), written.bytes());

  // One byte less than the record's 1222. The status must carry the DOS path as passed in, not the
  // host path.
  drive.Write("BBS/SHORT.CFG", std::string(1221, '\0'));
  Status s = LoadConfigRecord(drive.platform(), "C:\\BBS\\SHORT.CFG", &read);
  EXPECT_EQ(s.code(), dos::kReadPastEnd);
  EXPECT_EQ(s.path(), "C:\\BBS\\SHORT.CFG");
  EXPECT_EQ(LoadConfigRecord(drive.platform(), "C:\\BBS\\NONE.CFG", &read).code(),
            dos::kFileNotFound);
}

}  // namespace
}  // namespace orv
