/*
 * Tests the editors for the upload and post rules, the carrier offenders and the twit list, opened
 * from the menus by scripted keys. A test usually plants a table in the home directory, queues the
 * keys that open and edit it, calls Run(), and then compares the drawn rows and the file's bytes.
 * Scripts may stop inside a list, which shows that an edit reaches the disk when its last field is
 * entered and not when the list is left. The records have fixed sizes, 6 bytes for a rule, 39 for
 * an offender and 36 for a twit, and the file offsets in the checks are multiples of these.
 */
#include "setup/list_editors.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/setup/setup_test_support.h"
#include "tools/fixture/installation.h"

namespace orv::setup {
namespace {

using testing::ExpectGolden;

// The Open helpers merely queue keys, so a test can add its own behind them; nothing happens until
// Run() plays the script.
class ListEditorTest : public testing::EditorFixture {
 protected:
  // Access > Uploads (k).
  void OpenUploads() { keys_.Right().Enter(); }
  // File > Carrier Offenders / Twit List.
  void OpenOffenders() { keys_.Down(3).Enter(); }
  void OpenTwits() { keys_.Down(4).Enter(); }
  // Upload rules with Targets 1..n.
  void WriteNumberedRules(int n) {
    // The target equals the rule's number while the securities are the same throughout, so the
    // target in the top row tells how far the window has scrolled.
    std::vector<UpgradeRule> rules;
    for (int i = 1; i <= n; ++i) rules.emplace_back(i, 10, 20);
    fixture::WriteRules(home_ + "/ORVANE.U-L", rules);
  }
  // The first number of each drawn row of the upgrade window (rows 7..21).
  std::string Row(int window_row) const { return Cells(6 + window_row, 16, 24); }
  // Counts window rows from 1, not records: in a scrolled list row 15 may hold rule 16. 0 means
  // that no row is highlighted.
  int HighlightedRow(int first_row, int col, int rows) const {
    for (int r = 0; r < rows; ++r) {
      if (screen_.AttrAt(first_row + r, col) == 0x1B) return r + 1;
    }
    return 0;
  }
  // Builds the 24 cells of a drawn rule: the target is filled up with 0xFA to five cells and cut
  // there, so 3 gives "3" and four fillers, and 16 gives "16" and three.
  static std::string Rule(int target) {
    return " " + (std::to_string(target) + "\xFA\xFA\xFA\xFA\xFA").substr(0, 5) +
           "    10\xFA\xFA\xFA    20\xFA\xFA\xFA";
  }
};

TEST_F(ListEditorTest, MissingUploadTableIsCreatedWithSixteenEmptyRules) {
  OpenUploads();
  Run();
  // 16 rules of 6 bytes make 96. The window shows 15 of them, so the last one is reached by
  // scrolling.
  EXPECT_EQ(HomeFile("ORVANE.U-L"), std::string(96, '\0'));
  for (int r = 1; r <= 15; ++r) {
    EXPECT_EQ(Row(r), " 0\xFA\xFA\xFA\xFA    0\xFA\xFA\xFA\xFA    0\xFA\xFA\xFA\xFA") << r;
  }
  EXPECT_EQ(screen_.AttrAt(7, 16), 0x1B);
  EXPECT_EQ(screen_.AttrAt(7, 41), 0x1B);
  EXPECT_EQ(screen_.AttrAt(8, 16), 0x0F);
  EXPECT_EQ(Cells(6, 16, 8), " Target ");
  EXPECT_EQ(Cells(6, 34, 8), " NewSec ");
  ExpectGolden(screen_, "upload_table");
}

TEST_F(ListEditorTest, MovesAndPagesOverSixteenRules) {
  // With 16 rules and 15 rows the window can start at rule 2 at the most, so a second PgDn changes
  // nothing. Sixteen Downs reach rule 16 on row 15, and twenty get no further. Insert makes 17
  // rules, and the window then starts at 17 - 15 + 1 = 3.
  const struct {
    std::vector<uint8_t> scans;
    int first_target, highlighted;
    uint32_t records;
  } cases[] = {
      {{key::kInsert}, 3, 1, 17},
      {{key::kPgDn}, 2, 1, 16},
      {{key::kPgDn, key::kPgDn}, 2, 1, 16},
      {{key::kPgDn, key::kPgUp}, 1, 1, 16},
      {{key::kUp}, 1, 1, 16},
      {std::vector<uint8_t>(16, key::kDown), 2, 15, 16},
      {std::vector<uint8_t>(20, key::kDown), 2, 15, 16},
  };
  for (const auto& c : cases) {
    WriteNumberedRules(16);
    OpenUploads();
    for (uint8_t scan : c.scans) keys_.Ext(scan);
    Run();
    EXPECT_EQ(Row(1), Rule(c.first_target));
    EXPECT_EQ(HighlightedRow(7, 16, 15), c.highlighted);
    EXPECT_EQ(HomeFile("ORVANE.U-L").size(), c.records * 6);
  }
}

// Keyboards without an Insert key add a record with + or F2; the frame names them.
TEST_F(ListEditorTest, PlusAndF2AddARecordAsInsertDoes) {
  for (bool plus : {true, false}) {
    WriteNumberedRules(16);
    OpenUploads();
    // The scan codes of the function keys follow one another, so F1 + 1 is F2.
    plus ? (void)keys_.Key('+') : (void)keys_.Ext(key::kF1 + 1);
    Run();
    EXPECT_EQ(HomeFile("ORVANE.U-L").size(), 17u * 6);
    EXPECT_EQ(Row(1), Rule(3));
    EXPECT_EQ(Cells(22, 17, 24), " +/F2 Add PgUp/PgDn Esc ");
  }
}

TEST_F(ListEditorTest, ShortTableDrawsOnlyItsRowsAndDownStopsAtTheLast) {
  WriteNumberedRules(3);
  OpenUploads();
  // Three rules allow two steps down; the other three are ignored and do not wrap to the top.
  keys_.Down(5);
  Run();
  EXPECT_EQ(Row(3), Rule(3));
  EXPECT_EQ(Row(4), std::string(24, ' '));
  EXPECT_EQ(HighlightedRow(7, 16, 15), 3);
}

TEST_F(ListEditorTest, EditedRuleIsOnDiskAtOnce) {
  WriteNumberedRules(16);
  OpenUploads();
  // Edits rule 2. The target is cleared and retyped, the second field is cleared and entered
  // empty, which stores 0 here, and the "5" is typed behind the 20 already in the third field,
  // giving 205.
  keys_.Down().Enter().Key(key::kCtrlY).Type("70000").Enter();
  keys_.Key(key::kCtrlY).Enter().Type("5").Enter();
  Run();
  const std::string file = HomeFile("ORVANE.U-L");
  ASSERT_EQ(file.size(), 96u);
  // Target 70000 keeps its low 16 bits (4464 = 0x1170), OldSec cleared, NewSec 205.
  EXPECT_EQ(file.substr(6, 6), std::string("\x70\x11\x00\x00\xCD\x00", 6));
  EXPECT_EQ(Row(2), " 4464\xFA    0\xFA\xFA\xFA\xFA    205\xFA\xFA");
  EXPECT_EQ(screen_.RowText(25).find("(ORVANE.U-L) - Press ENTER"), 4u);
}

TEST_F(ListEditorTest, PostTableIsItsOwnFile) {
  // The two Enters at the end pass through the other fields, since the rule is written once the
  // last one is entered.
  keys_.Right().Down().Enter().Enter().Key(key::kCtrlY).Type("7").Enter().Enter().Enter();
  Run();
  EXPECT_EQ(HomeFile("ORVANE.MSG").substr(0, 2), std::string("\x07\x00", 2));
  // An empty result means that the upload table was neither made nor written by editing the post
  // table.
  EXPECT_EQ(HomeFile("ORVANE.U-L"), "");
}

TEST_F(ListEditorTest, NoOffenderFileOrAnEmptyOneShowsTheMessage) {
  // The first pass has no file, the second one of zero bytes. Both must lead to the same message
  // instead of an empty window.
  for (bool empty_file : {false, true}) {
    if (empty_file) WriteHomeFile("HANGMGR.DAT", "");
    OpenOffenders();
    Run();
    EXPECT_EQ(Cells(14, 6, 68),
              "   There are currently no hangup offenders on record. Press a key ..");
    EXPECT_EQ(screen_.CharAt(12, 5), 0xC9);
    // The list is opened anew and "x" dismisses the message, after which the pull-down stands on
    // its fourth item again.
    keys_.Down(3).Enter().Type("x");
    Run();
    EXPECT_EQ(HighlightedRow(4, 3, 5), 4) << "back in the File pull-down";
    // Unlike the rule tables and the twit list, a missing offender file is not filled with empty
    // records.
    EXPECT_EQ(HomeFile("HANGMGR.DAT").size(), 0u);
  }
}

TEST_F(ListEditorTest, ThreeOffendersGiveAThreeRowWindow) {
  fixture::WriteOffenders(home_ + "/HANGMGR.DAT",
                          {{"John Smith", 2, 2}, {"Jane Doe", 4, 9}, {"Al Bundy", 1, 5}});
  OpenOffenders();
  // Four steps on three records: the highlight stops at the third.
  keys_.Down(4);
  Run();
  EXPECT_EQ(screen_.CharAt(6, 15), 0xC9);
  EXPECT_EQ(screen_.CharAt(10, 15), 0xC8);  // 3 + 2 rows
  EXPECT_EQ(screen_.AttrAt(11, 17), 0x08);
  // The name is filled up to 35 cells, and the two numbers are set to the right of five cells with
  // the filler in front of them.
  EXPECT_EQ(Cells(7, 16, 51), " John Smith" + std::string(25, '\xFA') + "  \xFA\xFA\xFA\xFA" +
                                  "2   \xFA\xFA\xFA\xFA" + "2");
  EXPECT_EQ(HighlightedRow(7, 16, 3), 3);
  EXPECT_EQ(Cells(6, 53, 7), " Times ");
  ExpectGolden(screen_, "carrier_offenders");
}

TEST_F(ListEditorTest, LeavingSortsOffendersByTotal) {
  fixture::WriteOffenders(home_ + "/HANGMGR.DAT", {{"A", 1, 2}, {"B", 1, 9}, {"C", 1, 5}});
  OpenOffenders();
  // Esc is needed here: the sorting happens on leaving the list.
  keys_.Esc();
  Run();
  const std::string file = HomeFile("HANGMGR.DAT");
  ASSERT_EQ(file.size(), 3u * 39);
  // Byte 0 of a record is the length of the name, so its first letter is at 1, 39 + 1 and 78 + 1.
  // The totals 9, 5 and 2 give the order B, C, A.
  EXPECT_EQ(file[1], 'B');
  EXPECT_EQ(file[39 + 1], 'C');
  EXPECT_EQ(file[78 + 1], 'A');
}

TEST_F(ListEditorTest, OffenderNameAndTimesAreEditedTotalIsNot) {
  fixture::WriteOffenders(home_ + "/HANGMGR.DAT", {{"A", 1, 2}, {"B", 1, 9}});
  OpenOffenders();
  // After the name and the times the script ends with the list still open, so the records are not
  // sorted yet and the edited one is still the first.
  keys_.Enter().Key(key::kCtrlY).Type("Zed").Enter().Key(key::kCtrlY).Type("300").Enter();
  Run();
  OffenderRecord rec;
  std::string file = HomeFile("HANGMGR.DAT");
  std::copy(file.begin(), file.begin() + 39, rec.bytes().begin());
  EXPECT_EQ(rec.Offender(), "Zed");
  // Times is a single byte and keeps the low 8 bits: 300 - 256 = 44. This differs from the menus'
  // byte field, which stops at 255.
  EXPECT_EQ(rec.Times(), 300 & 0xFF);
  EXPECT_EQ(rec.Total(), 2);
}

// An edit is saved by replacing HANGMGR.DAT whole (a new file renamed over it, with the
// old one's permissions), so that a kill or a power loss leaves the old file or the new.
TEST_F(ListEditorTest, OffenderEditReplacesTheFileWhole) {
  fixture::WriteOffenders(home_ + "/HANGMGR.DAT", {{"A", 1, 2}, {"B", 1, 9}});
  const std::string path = home_ + "/HANGMGR.DAT";
  // 0640 is set on purpose so that the check does not pass by the usual permissions of a new file.
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  struct stat before {};
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  OpenOffenders();
  keys_.Enter().Key(key::kCtrlY).Type("Zed").Enter().Enter();
  Run();
  struct stat after {};
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  // Old and new file exist side by side until the rename, so their inode numbers must differ; a
  // file rewritten in place would keep its number.
  EXPECT_NE(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_EQ(HomeFile("HANGMGR.DAT").substr(1, 3), "Zed");
  EXPECT_EQ(HomeFile("HANGMGR.DAT").size(), 2u * 39);
}

TEST_F(ListEditorTest, TwitListIsCreatedAndANameTakesThirtyFiveCharacters) {
  OpenTwits();
  // 36 letters are typed for 35 places: the last one is refused, and the length byte reads 35.
  keys_.Down().Enter().Type(std::string(36, 'T')).Enter();
  Run();
  const std::string file = HomeFile("TWITLIST.DAT");
  ASSERT_EQ(file.size(), 828u);
  // Down selected the second slot, so the first 36 bytes must remain zero. 23 slots of 36 bytes
  // make up the 828.
  EXPECT_EQ(file.substr(0, 36), std::string(36, '\0'));
  EXPECT_EQ(file[36], 35);
  EXPECT_EQ(file.substr(37, 35), std::string(35, 'T'));
  EXPECT_EQ(file.substr(72), std::string(828 - 72, '\0'));
  EXPECT_EQ(Cells(3, 29, 36), std::string(35, 'T') + "\xFA");
  EXPECT_EQ(screen_.AttrAt(3, 29), 0x1B);
  EXPECT_EQ(screen_.CharAt(25, 66), 0xBC);
  ExpectGolden(screen_, "twit_list");
}

TEST_F(ListEditorTest, AnEmptyTwitListIsTakenForAMissingOne) {
  WriteHomeFile("TWITLIST.DAT", "");
  OpenTwits();
  // Up on the first slot wraps to the last, number 23, whose record starts at 22 * 36 = 792. In
  // the rule tables Up stops at the top instead.
  keys_.Up().Enter().Type("Last").Enter();
  Run();
  const std::string file = HomeFile("TWITLIST.DAT");
  ASSERT_EQ(file.size(), 828u);
  EXPECT_EQ(file.substr(22 * 36, 5), "\x04Last");
  EXPECT_EQ(Cells(24, 29, 5), "Last\xFA");
}

TEST_F(ListEditorTest, EscWhileEditingATwitWritesTheSlotBackUnchanged) {
  std::string file(828, '\0');
  // Slot 2 starts at byte 36 with the length 3, and "Bob" fills 37 to 39. Byte 40 lies behind the
  // name but still inside the slot.
  file[36] = 3;
  file.replace(37, 3, "Bob");
  file[40] = 'x';  // a byte after the name rides through
  WriteHomeFile("TWITLIST.DAT", file);
  OpenTwits();
  // The first Esc gives up the edit, the second leaves the list. The whole file must be unchanged,
  // including the byte behind the name.
  keys_.Down().Enter().Key(key::kCtrlY).Type("Other").Esc().Esc();
  Run();
  EXPECT_EQ(HomeFile("TWITLIST.DAT"), file);
  EXPECT_EQ(HighlightedRow(4, 3, 5), 5) << "back in the File pull-down";
}

TEST_F(ListEditorTest, ShortTwitListShowsAndEditsOnlyItsSlots) {
  fixture::WriteTwits(home_ + "/TWITLIST.DAT", {"One", "Two"}, 5);
  OpenTwits();
  // Up wraps to the last slot that the file has, number 5, and not to slot 23.
  keys_.Up().Enter().Key(key::kCtrlY).Type("Five").Enter();
  Run();
  const std::string file = HomeFile("TWITLIST.DAT");
  // The file keeps its five slots; editing must not extend it to the full 828 bytes.
  ASSERT_EQ(file.size(), 5u * 36);
  // The literal is split because 'F' is a hexadecimal digit: written together, "\x04F" would be
  // read as a single character.
  EXPECT_EQ(file.substr(4 * 36, 5), std::string("\x04"
                                                "Five",
                                                5));
  // Slot 1 is on row 2, so slot 5 is on row 6, and row 7 stays blank because there is no sixth
  // slot.
  EXPECT_EQ(Cells(6, 29, 5), "Five\xFA");
  EXPECT_EQ(Cells(7, 29, 5), "     ");
}

}  // namespace
}  // namespace orv::setup
