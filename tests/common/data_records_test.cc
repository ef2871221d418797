/*
 * Pins the byte layout of fixed-size records and the routines that work on files of them. Golden
 * tests copy hand-written bytes into a record, check the getters, then rebuild it through
 * constructor or setters and compare bytes, so reading and writing must agree on offsets. File
 * tests write through a host path and then reach the same file through its DOS path on the drive's
 * platform.
 */
#include "common/data_records.h"

#include <gtest/gtest.h>

#include <random>

#include "tools/fixture/installation.h"
#include "tools/fixture/scratch_drive.h"

namespace orv {
namespace {

template <class R>
std::string BytesOf(const R& r) {
  return std::string(reinterpret_cast<const char*>(r.bytes().data()), r.bytes().size());
}

TEST(DataRecordsTest, UpgradeRuleGolden) {
  // The length 6 is given because the literal holds NUL bytes, where a plain conversion would
  // stop. Low byte comes first: 14 01 is 0x0114, or 276.
  const std::string golden("\x64\x00\x0A\x00\x14\x01", 6);  // 100, 10, 276
  UpgradeRule r;
  std::copy(golden.begin(), golden.end(), r.bytes().begin());
  EXPECT_EQ(r.Target(), 100);
  EXPECT_EQ(r.OldSec(), 10);
  EXPECT_EQ(r.NewSec(), 276);
  EXPECT_EQ(BytesOf(UpgradeRule(r.Target(), r.OldSec(), r.NewSec())), golden);
}

TEST(DataRecordsTest, OffenderRecordGolden) {
  std::string golden(39, '\0');
  // A length byte of 10 and ten characters take 11 of the name field's 36 bytes. Times follows at
  // byte 36 and the total at 37, where 2C 01 is 0x012C.
  golden.replace(0, 11, "\x0AMary Jones");
  golden[36] = 3;
  golden[37] = '\x2C';
  golden[38] = '\x01';  // 300
  OffenderRecord r;
  std::copy(golden.begin(), golden.end(), r.bytes().begin());
  EXPECT_EQ(r.Offender(), "Mary Jones");
  EXPECT_EQ(r.Times(), 3);
  EXPECT_EQ(r.Total(), 300);
  OffenderRecord again;
  again.SetOffender(r.Offender());
  again.SetTimes(r.Times());
  again.SetTotal(r.Total());
  EXPECT_EQ(BytesOf(again), golden);

  r.bytes()[0] = 200;  // a damaged length byte reads no further than the field
  EXPECT_EQ(r.Offender().size(), 35u);
  // Forty characters are cut to 35, so the length byte reads 35 and byte 36, the times, keeps its
  // 3.
  again.SetOffender(std::string(40, 'n'));
  EXPECT_EQ(again.bytes()[0], 35);
  EXPECT_EQ(again.Times(), 3);
}

TEST(DataRecordsTest, TwitRecordGolden) {
  std::string golden(36, '\0');
  golden.replace(0, 11, "\x0ANASTY NICK");
  TwitRecord t;
  std::copy(golden.begin(), golden.end(), t.bytes().begin());
  EXPECT_EQ(t.TwitName(), "NASTY NICK");
  TwitRecord again;
  again.SetTwitName(t.TwitName());
  EXPECT_EQ(BytesOf(again), golden);
}

TEST(RuleAppliesTest, Cases) {
  // The level must equal the old level exactly and the count must reach the target. A target of 0
  // switches the rule off whatever the count, while an old level of 0 is an ordinary level. The
  // count of -5 would pass if compared as an unsigned number.
  struct Case {
    uint16_t target, old_sec, new_sec, level;
    int64_t count;
    bool applies;
  } cases[] = {
      {100, 10, 20, 10, 100, true}, {100, 10, 20, 10, 99, false},     {100, 10, 20, 11, 500, false},
      {0, 10, 20, 10, 500, false},  {0, 0, 0, 0, 0, false},           {1, 0, 5, 0, 1, true},
      {100, 10, 20, 10, -5, false}, {65535, 10, 20, 10, 65535, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RuleApplies(UpgradeRule(c.target, c.old_sec, c.new_sec), c.level, c.count), c.applies)
        << c.target << " " << c.old_sec << " " << c.level << " " << c.count;
  }
}

// Runs the table in file order as the scan does: every rule sees the level left by the
// ones before it.
uint16_t RunTable(const std::vector<UpgradeRule>& rules, uint16_t level, int64_t count) {
  for (const UpgradeRule& r : rules) {
    if (RuleApplies(r, level, count)) level = r.NewSec();
  }
  return level;
}

TEST(RuleAppliesTest, RulesChainInFileOrder) {
  const UpgradeRule a(100, 10, 20), b(200, 20, 30);
  // Rule a lifts 10 to 20, which b then matches and lifts to 30. With b first, b sees 10 and does
  // not apply, and a ends at 20.
  EXPECT_EQ(RunTable({a, b}, 10, 250), 30);
  EXPECT_EQ(RunTable({b, a}, 10, 250), 20);
  EXPECT_EQ(RunTable(std::vector<UpgradeRule>(16), 10, 250), 10);  // a fresh table
}

class OffenderFileTest : public ::testing::Test {
 protected:
  // Reads the result through a file opened after the sort. The checks are EXPECT because
  // GoogleTest's ASSERT macros don't work in a function that returns a value.
  std::vector<std::pair<std::string, uint16_t>> Sorted(
      const std::vector<fixture::Offender>& offenders) {
    fixture::WriteOffenders(drive_.Host("BBS/HANGMGR.DAT"), offenders);
    EXPECT_TRUE(SortOffenders(drive_.platform(), "C:\\BBS\\HANGMGR.DAT").ok());
    RecordFile f;
    EXPECT_TRUE(f.Open(drive_.platform(), "C:\\BBS\\HANGMGR.DAT", OffenderRecord::kSize).ok());
    std::vector<std::pair<std::string, uint16_t>> out;
    OffenderRecord r;
    for (uint32_t k = 0; k < f.Count(); ++k) {
      EXPECT_TRUE(f.ReadRecord(k, &r).ok());
      out.emplace_back(r.Offender(), r.Total());
    }
    return out;
  }
  fixture::ScratchDrive drive_;
};

TEST_F(OffenderFileTest, SortIsStableAndDescending) {
  using V = std::vector<std::pair<std::string, uint16_t>>;
  EXPECT_EQ(Sorted({{"A", 1, 3}, {"B", 1, 7}, {"C", 1, 7}, {"D", 1, 1}}),
            (V{{"B", 7}, {"C", 7}, {"A", 3}, {"D", 1}}));
  EXPECT_EQ(Sorted({{"A", 1, 1}, {"B", 2, 2}, {"C", 3, 3}, {"D", 4, 4}, {"E", 5, 5}}),
            (V{{"E", 5}, {"D", 4}, {"C", 3}, {"B", 2}, {"A", 1}}));
  EXPECT_EQ(Sorted({}), V{});
}

// The file as passes of exchanges from the end, record by record, leave it.
std::vector<std::pair<std::string, uint16_t>> BubbleSorted(
    std::vector<std::pair<std::string, uint16_t>> v) {
  for (bool exchanged = true; exchanged;) {
    exchanged = false;
    // The test comes before the decrement, so an empty list makes no comparison. The strict
    // comparison leaves equal totals in place, which keeps ties in order and lets the passes end:
    // 1, 2, 3 becomes 3, 1, 2, then 3, 2, 1, then a pass without exchange.
    for (size_t k = v.size(); k-- > 1;) {
      if (v[k - 1].second < v[k].second) {
        std::swap(v[k - 1], v[k]);
        exchanged = true;
      }
    }
  }
  return v;
}

TEST_F(OffenderFileTest, SortLeavesTheFileAsBubblePassesWould) {
  std::mt19937 rng(7);
  for (size_t n : {2u, 3u, 50u, 1200u}) {
    std::vector<fixture::Offender> offenders;
    std::vector<std::pair<std::string, uint16_t>> plain;
    for (size_t k = 0; k < n; ++k) {
      // Odd positions draw from 0 to 4 and even ones from 0 to 39, so ties are frequent; the
      // unique names show whether their order was kept.
      const uint16_t total = static_cast<uint16_t>(rng() % (k % 2 ? 5 : 40));
      offenders.push_back({"User " + std::to_string(k), static_cast<uint8_t>(k), total});
      plain.emplace_back("User " + std::to_string(k), total);
    }
    EXPECT_EQ(Sorted(offenders), BubbleSorted(plain)) << n;
  }
}

TEST_F(OffenderFileTest, OneRecordAndPartialTailUnchanged) {
  fixture::WriteOffenders(drive_.Host("BBS/HANGMGR.DAT"), {{"Solo", 4, 9}});
  const std::string one = drive_.Read("BBS/HANGMGR.DAT");
  // The 4 extra bytes are less than a record; the sort must neither move them nor cut them off.
  drive_.Write("BBS/HANGMGR.DAT", one + "tail");
  ASSERT_TRUE(SortOffenders(drive_.platform(), "C:\\BBS\\HANGMGR.DAT").ok());
  EXPECT_EQ(drive_.Read("BBS/HANGMGR.DAT"), one + "tail");
}

TEST_F(OffenderFileTest, FindIgnoresCase) {
  fixture::WriteOffenders(drive_.Host("BBS/HANGMGR.DAT"),
                          {{"Old Timer", 1, 2}, {"Mary Jones", 2, 6}});
  RecordFile f;
  ASSERT_TRUE(f.Open(drive_.platform(), "C:\\BBS\\HANGMGR.DAT", OffenderRecord::kSize).ok());
  OffenderRecord r;
  uint32_t index = 99;
  bool found = false;
  ASSERT_TRUE(FindOffender(f, "MARY JONES", &r, &index, &found).ok());
  EXPECT_TRUE(found);
  EXPECT_EQ(index, 1u);
  EXPECT_EQ(r.Times(), 2);
  ASSERT_TRUE(FindOffender(f, "Nobody", &r, &index, &found).ok());
  EXPECT_FALSE(found);
}

TEST(OffenderRecordTest, IsOffenderComparesTheNameFieldInEitherCase) {
  OffenderRecord r;
  r.SetOffender("Mary Jones");
  struct Case {
    std::string name;
    bool same;
  } cases[] = {{"Mary Jones", true}, {"MARY JONES", true},   {"mary jONES", true},
               {"Mary Jone", false}, {"Mary Jones ", false}, {"", false}};
  for (const Case& c : cases) EXPECT_EQ(r.IsOffender(c.name), c.same) << c.name;
  // A damaged length byte reads no further than the field, as Offender() does.
  r.SetOffender(std::string(35, 'x'));
  r.bytes()[OffenderRecord::kOffenderOffset] = 200;
  EXPECT_TRUE(r.IsOffender(std::string(35, 'X')));
  EXPECT_EQ(r.Offender(), std::string(35, 'x'));
}

TEST(TwitListTest, MatchIgnoresCaseAndFreeSlotsNeverMatch) {
  fixture::ScratchDrive drive;
  // Slots without a name hold an empty one, so the empty name in the cases below must be refused,
  // not found there. The 828 bytes are 23 records of 36.
  std::vector<std::string> names(kTwitListRecords);
  names[5] = "NASTY NICK";
  fixture::WriteTwits(drive.Host("BBS/TWITLIST.DAT"), names);
  EXPECT_EQ(drive.Read("BBS/TWITLIST.DAT").size(), 828u);
  struct Case {
    const char* name;
    bool twit;
  } cases[] = {{"Nasty Nick", true}, {"nasty nick", true}, {"Nasty Nic", false}, {"", false}};
  for (const Case& c : cases) {
    // Starts as the opposite of the expected answer, so a call that leaves it alone fails the
    // test.
    bool twit = !c.twit;
    ASSERT_TRUE(IsTwit(drive.platform(), "C:\\BBS\\TWITLIST.DAT", c.name, &twit).ok());
    EXPECT_EQ(twit, c.twit) << c.name;
  }
  drive.Write("BBS/EMPTY.DAT", "");
  bool twit = true;
  ASSERT_TRUE(IsTwit(drive.platform(), "C:\\BBS\\EMPTY.DAT", "x", &twit).ok());
  EXPECT_FALSE(twit);
  EXPECT_EQ(IsTwit(drive.platform(), "C:\\BBS\\NONE.DAT", "x", &twit).path(), "C:\\BBS\\NONE.DAT");
}

}  // namespace
}  // namespace orv
