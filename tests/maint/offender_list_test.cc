/*
 * Fills a template with the ranked carrier offenders and compares the bulletin byte for byte.
 * Besides writing the bulletin, the routine sorts the offender file in place and leaves the drop
 * count of the last name listed for later messages, so the tests check those too. It does nothing
 * unless both the template and the offender file exist.
 */
#include "maint/offender_list.h"

#include "tests/maint/account_step_fixture.h"

namespace orv::account_test {
namespace {

using fixture::Offender;

const std::string kFooter = "\x1B[0;30;1m --- Orvane 1.00\r\n";

// The first sequence moves the cursor to the left edge and the second moves it right by half the
// free width of 80 columns, rounded down: "Joe" gives (80 - 3) / 2 = 38.
std::string Centred(const std::string& name) {
  return "\x1B[255D\x1B[" + std::to_string((80 - name.size()) / 2) + "C" + name + "\r\n";
}

class OffenderListTest : public AccountStepTest {
 protected:
  void SetUp() override { run().config.SetHangupBulletin("C:\\BBS\\TOPHANG.ANS"); }
  std::string Bulletin(const std::string& tmpl) {
    Write("BBS/TOPHANG.TXT", tmpl);
    WriteOffenderList(run(), &left_);
    return Read("BBS/TOPHANG.ANS");
  }
  MacroContext left_;
  // Reads whole records only and leaves out a partial tail.
  std::vector<uint16_t> TotalsOnDisk() {
    std::string bytes = Read("BBS/HANGMGR.DAT");
    std::vector<uint16_t> totals;
    for (size_t k = 0; k + OffenderRecord::kSize <= bytes.size(); k += OffenderRecord::kSize) {
      OffenderRecord r;
      std::copy_n(bytes.begin() + k, OffenderRecord::kSize, r.bytes().begin());
      totals.push_back(r.Total());
    }
    return totals;
  }
};

TEST_F(OffenderListTest, TenNamesHighestTotalFirstAndFileSorted) {
  std::vector<Offender> offenders;
  for (int k = 0; k < 12; ++k) {
    offenders.push_back({"Offender " + std::string(1, static_cast<char>('A' + k)),
                         static_cast<uint8_t>(k + 1), static_cast<uint16_t>((k * 7) % 12 + 1)});
  }
  fixture::WriteOffenders(Host("BBS/HANGMGR.DAT"), offenders);
  std::string expected = "Top:\r\n";
  std::vector<uint16_t> totals;
  // Totals (k * 7) % 12 + 1 are a permutation of 1..12: the name with total t is k with
  // k * 7 = t - 1 (mod 12), k = (t - 1) * 7 % 12 since 7 * 7 = 1 (mod 12).
  for (int t = 12; t >= 1; --t) {
    totals.push_back(static_cast<uint16_t>(t));
    // Twelve offenders but ten places: totals 12 down to 3 are listed, while 2 and 1 are only
    // sorted in the file.
    if (t > 2)
      expected += Centred("Offender " + std::string(1, static_cast<char>('A' + (t - 1) * 7 % 12)));
  }
  EXPECT_EQ(Bulletin("Top:\r\n%h--\r\n"), expected + "--\r\n" + kFooter);
  EXPECT_EQ(TotalsOnDisk(), totals);
  // The last name listed (total 3, k = 2) leaves its drop count for later messages.
  EXPECT_EQ(left_.drops, 3);
  EXPECT_EQ(LogText(), "\xFA Carrier offender list has been generated.\r\n");
  EXPECT_EQ(Lines().back(), " \xFA Generating Top 10 Carrier Offender List ..");
}

TEST_F(OffenderListTest, EmptyAndPartialFilesListTheirWholeRecords) {
  // 38 bytes are one short of a record, so nobody is listed. The bulletin is still written, and
  // the file keeps its bytes.
  struct Case {
    std::string file;
    std::string list;
  } cases[] = {
      {"", ""},
      {std::string(38, 'x'), ""},
  };
  left_.drops = 9;
  for (const Case& c : cases) {
    Write("BBS/HANGMGR.DAT", c.file);
    EXPECT_EQ(Bulletin("[%H]"), "[" + c.list + "]" + kFooter);
    EXPECT_EQ(Read("BBS/HANGMGR.DAT"), c.file);
    EXPECT_EQ(left_.drops, 9);  // nobody listed: what was left stays
  }
  fixture::WriteOffenders(Host("BBS/HANGMGR.DAT"), {{"Low", 1, 1}, {"High", 2, 9}});
  std::string bytes = Read("BBS/HANGMGR.DAT");
  Write("BBS/HANGMGR.DAT", bytes + "tail");
  EXPECT_EQ(Bulletin("%H"), Centred("High") + Centred("Low") + kFooter);
  // Two records of 39 bytes are sorted and the tail stays behind them at 78.
  EXPECT_EQ(Read("BBS/HANGMGR.DAT").substr(78), "tail");
}

TEST_F(OffenderListTest, CommonCodesAndALastPercent) {
  fixture::WriteOffenders(Host("BBS/HANGMGR.DAT"), {{"Joe", 1, 1}});
  // An unknown code and a percent sign at the very end are copied as they stand.
  EXPECT_EQ(Bulletin("%d %B %s %F %q 100%"),
            "07-18-1996 Harbour Light BBS Gerrit Vandenberg Orvane Robot %q 100%" + kFooter);
  // The byte 1A ends the template: the list code after it is not expanded, but the footer still
  // follows.
  EXPECT_EQ(Bulletin("end\x1A%H"), "end" + kFooter);
}

TEST_F(OffenderListTest, NeedsBothFiles) {
  // First the offender file is absent, then the template; neither run may write a bulletin or a
  // console line.
  Write("BBS/TOPHANG.TXT", "%H");
  WriteOffenderList(run(), &left_);
  fixture::WriteOffenders(Host("BBS/HANGMGR.DAT"), {{"Joe", 1, 1}});
  ::unlink(Host("BBS/TOPHANG.TXT").c_str());
  WriteOffenderList(run(), &left_);
  EXPECT_FALSE(Exists("BBS/TOPHANG.ANS"));
  EXPECT_TRUE(Lines().empty());
}

TEST_F(OffenderListTest, BulletinThatCannotBeCreated) {
  fixture::WriteOffenders(Host("BBS/HANGMGR.DAT"), {{"Joe", 1, 1}});
  // The template is still read from TOPHANG.TXT, so its name does not follow that of the bulletin.
  // The failure is told on the console, and the run log claims no list.
  run().config.SetHangupBulletin("C:\\NOWHERE\\TOP.ANS");
  Write("BBS/TOPHANG.TXT", "%H");
  WriteOffenderList(run(), &left_);
  EXPECT_EQ(Lines().back(), " \xFA Error creating C:\\NOWHERE\\TOP.ANS");
  EXPECT_EQ(LogText(), "");
}

}  // namespace
}  // namespace orv::account_test
