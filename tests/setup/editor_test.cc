/*
 * Drives the setup editor with scripted keystrokes and checks what is left behind: characters and
 * colours on the screen, the exit code, and the bytes of ORVANE.CFG. A test queues keys in keys_,
 * calls Run(), then looks. Run() gives true when the editor was left and false when the script ran
 * out while it still waited for a key, which is how an open menu, dialog or prompt is examined. A
 * further Run() in the same test starts again in the File pull-down, so its keys repeat the whole
 * way in. The home directory stays, however, so a configuration made or saved by one run is loaded
 * by the next.
 */
#include "setup/editor.h"

#include <gtest/gtest.h>

#include "common/config_record.h"
#include "common/fatal_error.h"
#include "tests/setup/setup_test_support.h"
#include "tools/fixture/installation.h"

namespace orv::setup {
namespace {

using C = ConfigRecord;
using testing::ExpectGolden;

// Adds to the shared fixture the means to plant a configuration file, read one back and find the
// highlighted item. Menus and items are reached by counting: from the File pull-down, Right(4)
// opens System, and Down(n) stands on item n + 1.
class EditorTest : public testing::EditorFixture {
 protected:
  // Reads the file from the home directory rather than asking the editor, so a test sees what was
  // really written. A file of the wrong size fails the check here, and the record still comes back
  // so that the test can go on.
  ConfigRecord Saved() const {
    ConfigRecord c;
    std::string bytes = HomeFile("ORVANE.CFG");
    EXPECT_EQ(bytes.size(), C::kSize);
    // The copy is cut to the smaller of both sizes: a long file must not run past the record, nor
    // a short one be read past its end.
    std::copy(bytes.begin(), bytes.begin() + std::min(bytes.size(), C::kSize), c.bytes().begin());
    return c;
  }
  // A 1222-byte file with the defaults, one byte changed.
  void WriteConfigWith(size_t offset, uint8_t value) {
    // Starting from the defaults keeps the other bytes valid, so a test's result depends on the
    // one byte it changes.
    ConfigRecord c = ConfigRecord::Defaults("C:\\BBS");
    c.SetByteAt(offset, value);
    WriteHomeFile("ORVANE.CFG", std::string(c.bytes().begin(), c.bytes().end()));
  }
  // The highlighted item of a pull-down whose items start at (first_row, column).
  int HighlightedRow(int first_row, int column, int count) const {
    // The answer counts from 1, like remembered_item(), and 0 means that no row in the range
    // carries the highlight 0x1B.
    for (int i = 0; i < count; ++i) {
      if (screen_.AttrAt(first_row + i, column) == 0x1B) return i + 1;
    }
    return 0;
  }
};

TEST_F(EditorTest, StartsInTheFilePullDownWithSaveAndExitHighlighted) {
  // With no keys queued the editor draws its first screen, waits and is stopped there, hence
  // false.
  EXPECT_FALSE(Run());
  EXPECT_EQ(Cells(2, 1, 4), "File");
  EXPECT_EQ(screen_.AttrAt(2, 1), 0x3B);
  const struct {
    int col;
    const char* text;
  } bar[] = {{10, "Access"}, {21, "Toggles"}, {33, "Names"}, {43, "System"}, {54, "Caller Setup"}};
  for (const auto& item : bar) {
    EXPECT_EQ(Cells(2, item.col, static_cast<int>(strlen(item.text))), item.text);
    EXPECT_EQ(screen_.AttrAt(2, item.col), 0x1F);
  }
  EXPECT_EQ(screen_.AttrAt(2, 80), 0x1F);
  EXPECT_EQ(Cells(4, 3, 11), "Save & Exit");
  EXPECT_EQ(HighlightedRow(4, 3, 5), 1);
  // The highlight spans the item's full width and not just its text: from column 3, 19 cells end
  // at column 21, and column 22 already has the frame's colour.
  EXPECT_EQ(screen_.AttrAt(4, 21), 0x1B);  // 19 cells wide
  EXPECT_EQ(screen_.AttrAt(4, 22), 0x0F);
  // The help text has 30 characters, so centring it in 80 columns puts (80 - 30) / 2 = 25 blanks
  // before it.
  EXPECT_EQ(screen_.RowText(25), std::string(25, ' ') + "Save Current Settings And Exit");
  EXPECT_FALSE(screen_.Blink());
  ExpectGolden(screen_, "file_pull_down");
}

TEST_F(EditorTest, TitleScreen) {
  keys_.Esc().Esc();  // through the prompt and back, then the script ends
  Run();
  // The title is drawn directly on the editor that the run left behind, so the checks see it
  // without a menu drawn over it.
  editor_->ShowTitleScreen();
  EXPECT_EQ(Cells(16, 22, 32), " Orvane; Configuration Utility 1");
  EXPECT_EQ(screen_.AttrAt(16, 23), 0x87);  // capital on the bright plate
  EXPECT_EQ(screen_.AttrAt(16, 24), 0x8F);
  EXPECT_EQ(screen_.CharAt(24, 1), 0xDF);
  EXPECT_EQ(screen_.AttrAt(2, 40), 0x10);
  EXPECT_EQ(screen_.AttrAt(1, 1), 0x01);
  ExpectGolden(screen_, "title_screen");
}

TEST_F(EditorTest, LeftAndRightWrapAroundTheBar) {
  // The bar has six menus and File is number 1, so one step left comes out at number 6, Caller
  // Setup.
  keys_.Left();
  Run();
  EXPECT_EQ(editor_->current_menu(), 6);
  EXPECT_EQ(screen_.AttrAt(2, 54), 0x3B);
  EXPECT_EQ(screen_.AttrAt(2, 1), 0x1F);
  EXPECT_EQ(Cells(4, 56, 19), "Today's Caller ANSi");
  // This run begins at File again: Left goes to 6 and Right wraps from there back to 1.
  keys_.Left().Right();
  Run();
  EXPECT_EQ(editor_->current_menu(), 1);
  EXPECT_EQ(Cells(4, 3, 11), "Save & Exit");
}

TEST_F(EditorTest, PullDownsReopenOnTheirLastItemSubMenusOnTheFirst) {
  // Down(2) leaves File on item 3, Right and Down leave Access on item 2, and Left opens File
  // again, which must come up on item 3 and not on item 1.
  keys_.Down(2).Right().Down().Left();
  Run();
  EXPECT_EQ(HighlightedRow(4, 3, 5), 3);
  EXPECT_EQ(editor_->remembered_item(1), 3);
  EXPECT_EQ(editor_->remembered_item(2), 2);
  // System > Directory Setup, move, leave with Esc, enter again: item 1.
  keys_.Left(2).Enter().Down(3).Esc().Enter();
  Run();
  // Down(3) had moved to item 4 before the Esc. A sub-menu does not remember its place, so the
  // second Enter shows item 1 again.
  EXPECT_EQ(HighlightedRow(8, 35, 7), 1);
  EXPECT_EQ(Cells(8, 35, 13), "System Log(s)");
  EXPECT_EQ(screen_.AttrAt(3, 43), 0x01);  // the parent's frame is dimmed
}

TEST_F(EditorTest, EscInASubMenuReturnsToItsParentWithoutThePrompt) {
  // Left wraps to Caller Setup, whose items start on row 4; Down(5) therefore stands on row 9,
  // where Enter opens the sub-menu.
  keys_.Left().Down(5).Enter().Esc();
  Run();
  EXPECT_EQ(Cells(9, 56, 15), "Listing Toggles");
  EXPECT_EQ(screen_.AttrAt(9, 56), 0x1B);
  EXPECT_NE(Cells(11, 28, 21), " Save Changes? (Y/n) ");
}

TEST_F(EditorTest, EscInAPullDownRaisesTheSavePromptAndEscResumes) {
  keys_.Right(3).Esc();
  Run();
  // The prompt's 21 characters fill columns 28 to 48, which puts the one-character answer field,
  // and the cursor, on column 49.
  EXPECT_EQ(Cells(11, 28, 21), " Save Changes? (Y/n) ");
  EXPECT_EQ(screen_.CharAt(11, 49), 0xB0);
  EXPECT_EQ(screen_.AttrAt(11, 49), 0x1B);
  EXPECT_EQ(screen_.CursorCol(), 49);
  EXPECT_EQ(screen_.AttrAt(3, 33), 0x01);  // the Names pull-down is dimmed
  ExpectGolden(screen_, "save_prompt");
  // The second Esc answers the prompt by going back. The Down after it shows that the pull-down
  // takes keys again: the highlight moves to item 2 and the frame regains its bright 0x0B.
  keys_.Right(3).Esc().Esc().Down();
  Run();
  EXPECT_EQ(HighlightedRow(4, 35, 3), 2);
  EXPECT_EQ(screen_.AttrAt(3, 33), 0x0B);
}

TEST_F(EditorTest, SavePromptAnswers) {
  const struct {
    uint8_t key;
    bool saved;
  } cases[] = {{'Y', true}, {'y', true}, {key::kEnter, true}, {'N', false}, {'n', false}};
  // Each case plants the JamBASE byte as 0 and turns it on, so a 1 in the file means saved and a 0
  // means dropped. The "x" typed first is no answer to the prompt: it must neither end the editor
  // nor use up the question, or the real key after it would come too late.
  for (const auto& c : cases) {
    WriteConfigWith(C::kUseJamBaseOffset, 0);
    keys_.Right(2).Down(10).Enter().Esc().Type("x").Key(c.key);
    EXPECT_TRUE(Run());
    EXPECT_EQ(exit_code_, 0);
    EXPECT_EQ(Saved().UseJamBase(), c.saved ? 1 : 0) << c.key;
    EXPECT_EQ(screen_.RowText(2), "Thank you for using Orvane v1.00 Sysop Configuration Utility");
    // The editor turns blinking off while it runs, as the first test checks, and must have turned
    // it on again when it ends.
    EXPECT_TRUE(screen_.Blink());
  }
}

TEST_F(EditorTest, ExitWithoutSaveAfterCreationLeavesTheDefaults) {
  // One toggle is flipped, then File's third item is chosen and confirmed with Y. The file was
  // already made when the editor started, so it exists with the plain defaults although nothing
  // was saved.
  keys_.Right(2).Enter().Left(2).Down(2).Enter().Type("Y");
  EXPECT_TRUE(Run());
  ConfigRecord want = ConfigRecord::Defaults("C:\\BBS");
  EXPECT_EQ(Saved().bytes(), want.bytes());
  EXPECT_EQ(Saved().BackupDir(), "C:\\BBS\\");
}

// "Exit Without Save" asks before it throws edits away, and only then: Y leaves, any
// other answer goes back to the pull-down.
TEST_F(EditorTest, ExitWithoutSaveAsksBeforeDiscardingEdits) {
  keys_.Down(2).Enter();  // nothing changed: no question
  ASSERT_TRUE(Run());
  // The bytes from this first run are the reference for the rest of the test: no later answer may
  // alter them.
  const std::string made = HomeFile("ORVANE.CFG");
  // Enter counts as No here, whereas it means Yes at the save prompt. After each of these answers
  // the script is used up with the editor still running, so Run() gives false.
  for (uint8_t answer : {uint8_t{'N'}, key::kEnter, key::kEsc}) {
    keys_.Right(2).Enter().Left(2).Down(2).Enter().Key(answer);
    EXPECT_FALSE(Run()) << int{answer};
    EXPECT_EQ(HighlightedRow(4, 3, 5), 3) << "back in the File pull-down";
    EXPECT_EQ(HomeFile("ORVANE.CFG"), made);
  }
  // No answer is queued this time, which leaves the question itself on the screen to be read.
  keys_.Right(2).Enter().Left(2).Down(2).Enter();
  Run();
  EXPECT_EQ(Cells(11, 28, 22), " Discard Edits? (y/N) ");
  keys_.Right(2).Enter().Left(2).Down(2).Enter().Type("y");
  ASSERT_TRUE(Run());
  EXPECT_EQ(HomeFile("ORVANE.CFG"), made);
}

TEST_F(EditorTest, EveryToggleFlipsItsByte) {
  // Each row is the way to one toggle and the byte it must change. For {5, 5, 2}, Right(5) opens
  // Caller Setup, Down(5) and Enter open its sub-menu, and Down(2) and Enter flip the third item
  // there.
  const struct {
    int rights;
    int sub_downs;  // -1: a top-level Toggles item
    int downs;
    size_t offset;
  } toggles[] = {
      {2, -1, 0, C::kWelcomeMessagesOffset}, {2, -1, 1, C::kUploadUpgradesOffset},
      {2, -1, 2, C::kPostUpgradesOffset},    {2, -1, 3, C::kBirthdayMessagesOffset},
      {2, -1, 4, C::kBirthdayListOffset},    {2, -1, 5, C::kPasswordWatchdogOffset},
      {2, -1, 6, C::kHangupTrackingOffset},  {2, -1, 7, C::kTopHangupListOffset},
      {2, -1, 8, C::kEnableBackupsOffset},   {2, -1, 9, C::kMsgTearlineOffset},
      {2, -1, 10, C::kUseJamBaseOffset},     {2, -1, 11, C::kMaintenanceReportOffset},
      {5, 5, 0, C::kCreateCallerAnsiOffset}, {5, 5, 1, C::kCreateCallerAsciiOffset},
      {5, 5, 2, C::kCreateMailAnsiOffset},   {5, 5, 3, C::kCreateMailAsciiOffset},
      {5, 5, 4, C::kHideSysOpOffset},        {5, 5, 5, C::kHideLocalLoginOffset},
      {5, 5, 6, C::kMaskBaudrateOffset},     {5, 5, 7, C::kHonourHiddenOffset},
  };
  for (const auto& t : toggles) {
    // Any value but 0 counts as on: 0 becomes 1, while both 1 and 2 become 0. A toggle that merely
    // inverted the lowest bit would turn 2 into 3 and fail.
    for (uint8_t start : {0, 1, 2}) {
      WriteConfigWith(t.offset, start);
      keys_.Right(t.rights);
      if (t.sub_downs >= 0) keys_.Down(t.sub_downs).Enter();
      keys_.Down(t.downs).Enter();
      // Esc in a sub-menu just returns to its parent, so these items need one more Esc before the
      // save prompt comes up.
      if (t.sub_downs >= 0) keys_.Esc();
      keys_.Esc().Type("Y");
      ASSERT_TRUE(Run());
      EXPECT_EQ(Saved().ByteAt(t.offset), start == 0 ? 1 : 0) << t.offset << " from " << int(start);
    }
  }
}

TEST_F(EditorTest, ToggleLabelsShowTheValues) {
  WriteConfigWith(C::kUseJamBaseOffset, 0);
  // The planted 0 is flipped to 1, and the label on row 4 + 10 = 14 must be redrawn at once, while
  // the menu is still open.
  keys_.Right(2).Down(10).Enter();
  Run();
  EXPECT_EQ(Cells(14, 23, 22), "Use JamBASE        YES");
  EXPECT_EQ(Cells(4, 23, 22), "Welcome Message    YES");
}

TEST_F(EditorTest, NumberDialogsStoreByTheirRules) {
  // Each rule gets a number that it must change: 70000 keeps its low 16 bits, 70000 - 65536 =
  // 4464; 99999 stops at 65535; 300 stops at 255 in a byte; and "12a", being no number, gives 0.
  const struct {
    int rights, downs;
    const char* typed;
    size_t offset;
    bool byte;
    unsigned want;
  } cases[] = {
      {5, 4, "70000", C::kBaudMaskOffset, false, 4464},
      {1, 4, "99999", C::kHangupSecurityOffset, false, 65535},
      {1, 3, "300", C::kHangupLimitOffset, true, 255},
      {4, 3, "12a", C::kSystemNodesOffset, false, 0},
      {1, 2, "\x19", C::kNewUserSecurityOffset, false, 0},  // Ctrl-Y, Enter: unchanged
  };
  for (const auto& c : cases) {
    fixture::WriteHostFile(home_ + "/ORVANE.CFG", "");
    // With the file gone, each case starts from a newly made configuration, so the previous case's
    // number cannot leak in and the defaults are the right values to compare with.
    std::remove((home_ + "/ORVANE.CFG").c_str());
    keys_.Right(c.rights).Down(c.downs).Enter().Key(key::kCtrlY).Type(c.typed).Enter();
    keys_.Esc().Type("Y");
    ASSERT_TRUE(Run());
    ConfigRecord defaults = ConfigRecord::Defaults("C:\\BBS");
    unsigned want = c.want;
    // Here the typed text is a second Ctrl-Y, so Enter meets an empty field, and an empty field
    // keeps the stored value instead of giving 0.
    if (std::string(c.typed) == "\x19") want = defaults.WordAt(c.offset);
    unsigned got = c.byte ? Saved().ByteAt(c.offset) : Saved().WordAt(c.offset);
    EXPECT_EQ(got, want) << c.typed;
  }
}

// While JamBASE is off, a number outside 1 to 200 is refused on the help line and asked
// for again; a JAM area takes any number.
TEST_F(EditorTest, BoardNumberTakesOnlyHudsonBoardsWhileJamIsOff) {
  // In the refused rows 137 is not a correction by the editor: it is the number typed afterwards,
  // when the box asks again.
  const struct {
    uint8_t jam;
    const char* typed;
    unsigned want;
  } cases[] = {{0, "0", 137},   {0, "201", 137}, {0, "250", 137}, {0, "-5", 137},
               {0, "137", 137}, {1, "0", 0},     {1, "255", 255}, {1, "300", 300}};
  for (const auto& c : cases) {
    WriteConfigWith(C::kUseJamBaseOffset, c.jam);
    keys_.Right(4).Down(2).Enter().Key(key::kCtrlY).Type(c.typed).Enter();
    // True for just the refused rows, where the saved number differs from the typed one. For "-5"
    // std::stoul wraps to a huge value, which differs from 137 as well.
    if (c.want != std::stoul(c.typed)) {
      Run();
      // The help line is centred, so its leading blanks are cut off before the comparison.
      EXPECT_EQ(screen_.RowText(25).substr(screen_.RowText(25).find_first_not_of(' ')),
                "Board " + std::string(c.typed) +
                    " is no Hudson board: a Hudson base has boards 1 to 200");
      EXPECT_EQ(screen_.CursorRow(), 7) << "still in the number box";
      // The earlier run stopped in the box with nothing saved. This one goes the same way again,
      // is refused again, and then answers the repeated question with 137.
      keys_.Right(4).Down(2).Enter().Key(key::kCtrlY).Type(c.typed).Enter();
      keys_.Key(key::kCtrlY).Type("137").Enter();
    }
    keys_.Esc().Type("Y");
    ASSERT_TRUE(Run());
    EXPECT_EQ(Saved().WordAt(C::kBoardNumberOffset), c.want) << int{c.jam} << " " << c.typed;
  }
}

// A board number that only a JAM area takes keeps JamBASE on, and a record whose board no
// message could reach is not saved: the operator is told so, and the file stays.
TEST_F(EditorTest, NoHudsonBaseWithABoardOutsideItsRangeIsMadeOrSaved) {
  // JamBASE on with board 300 is a valid pair. Turning JamBASE off would leave a Hudson base with
  // a board it cannot have, so the toggle is refused with a notice.
  ConfigRecord c = ConfigRecord::Defaults("C:\\BBS");
  c.SetUseJamBase(1);
  c.SetBoardNumber(300);
  WriteHomeFile("ORVANE.CFG", std::string(c.bytes().begin(), c.bytes().end()));
  keys_.Right(2).Down(10).Enter();  // Toggles > Use JamBASE
  Run();
  EXPECT_NE(screen_.RowText(14).find("Board 300 is no Hudson board (1 to 200): JamBASE stays on."),
            std::string::npos)
      << screen_.RowText(14);
  // The blank dismisses the notice. Saving afterwards must give the same bytes, which shows that
  // the refused toggle changed nothing in memory either.
  keys_.Right(2).Down(10).Enter().Key(' ').Esc().Type("Y");
  ASSERT_TRUE(Run());
  EXPECT_EQ(Saved().bytes(), c.bytes());

  // The reverse case: this pair is already wrong in the file. The editor loads it without
  // complaint and objects when it is to be saved.
  c.SetUseJamBase(0);
  c.SetBoardNumber(0);  // as a hand-made or older file may hold
  WriteHomeFile("ORVANE.CFG", std::string(c.bytes().begin(), c.bytes().end()));
  keys_.Right(3).Enter().Key(key::kCtrlY).Type("Changed").Enter();  // an unsaved edit
  keys_.Esc().Type("Y");
  Run();
  EXPECT_NE(screen_.RowText(14).find("Board 0 is no Hudson board (1 to 200): the settings were "
                                     "not saved."),
            std::string::npos)
      << screen_.RowText(14);
  // Both ways to save must refuse: first Esc and Y at the prompt, then Left(3) from Names back to
  // File and Enter on Save & Exit.
  for (int save_and_exit : {0, 1}) {
    keys_.Right(3).Enter().Key(key::kCtrlY).Type("Changed").Enter();
    if (save_and_exit) {
      keys_.Left(3).Enter();
    } else {
      keys_.Esc().Type("Y");
    }
    keys_.Key(' ');  // the notice
    EXPECT_FALSE(Run()) << "the editor goes on";
    // The name "Changed" must not have reached the file: a refused save writes no part of the
    // record.
    EXPECT_EQ(Saved().bytes(), c.bytes());
  }
}

TEST_F(EditorTest, NumberBoxesSitInTheirMenusColumn) {
  // A box is 9 cells wide and 3 rows high, with corners at (6, column) and (8, column + 8). Its
  // shadow falls on row 9, and the cursor must stand on row 7 between the side borders.
  const struct { int rights, downs, box_column; } cases[] = {{1, 3, 27}, {4, 3, 37}, {5, 4, 42}};
  for (const auto& c : cases) {
    keys_.Right(c.rights).Down(c.downs).Enter();
    Run();
    EXPECT_EQ(screen_.CharAt(6, c.box_column), 0xC9);
    EXPECT_EQ(screen_.CharAt(8, c.box_column + 8), 0xBC);
    EXPECT_EQ(screen_.AttrAt(9, c.box_column + 10), 0x08);
    EXPECT_EQ(screen_.CursorRow(), 7);
    EXPECT_GE(screen_.CursorCol(), c.box_column + 2);
    EXPECT_LE(screen_.CursorCol(), c.box_column + 7);
  }
  // The golden screen shows the last case of the loop, the box at column 42.
  ExpectGolden(screen_, "baud_mask_box");
}

TEST_F(EditorTest, PathDialogsApplyTheirRules) {
  // System > Directory Setup > RemoteAccess Path: Esc on the empty field stores "\".
  keys_.Right(4).Enter().Down().Enter().Esc();
  // Mailer Path typed in lower case without a backslash.
  keys_.Down(2).Enter().Key(key::kCtrlY).Type("c:\\fd").Enter().Esc();
  // Compressor: "arj" is asked again, then "pkzip.exe".
  keys_.Down().Enter().Key(key::kCtrlY).Type("arj").Enter();
  // "ARJ" names no program file, so the same dialog stays open with that text in it, and Ctrl-Y
  // has to clear it before the next try.
  keys_.Key(key::kCtrlY).Type("pkzip.exe").Enter();
  // One Esc is enough for the prompt: the Esc after the mailer path has already left the sub-menu.
  keys_.Esc().Type("Y");
  ASSERT_TRUE(Run());
  EXPECT_EQ(Saved().RaPath(), "\\");
  EXPECT_EQ(Saved().MailerPath(), "C:\\FD\\");
  EXPECT_EQ(Saved().Compressor(), "PKZIP.EXE");
}

TEST_F(EditorTest, CompressorDialogIsAskedAgainUntilItNamesAProgram) {
  keys_.Right(4).Down().Enter().Key(key::kCtrlY).Type("arj").Enter();
  Run();
  EXPECT_EQ(Cells(12, 12, 12), " Compressor ");
  EXPECT_EQ(screen_.CharAt(14, 12), 'A');  // "ARJ", still in the dialog
}

TEST_F(EditorTest, NameDialogKeepsTheCaseAndShowsItsBox) {
  keys_.Right(3).Enter().Key(key::kCtrlY).Type("The Byte Barn");
  // The typed name is not confirmed, so the dialog is still open for the screen checks; the second
  // run types it anew to save it.
  Run();
  EXPECT_EQ(Cells(12, 12, 10), " BBS Name ");
  EXPECT_EQ(screen_.AttrAt(12, 12), 0x1E);
  EXPECT_EQ(screen_.AttrAt(3, 33), 0x01);
  ExpectGolden(screen_, "bbs_name_box");
  keys_.Right(3).Enter().Key(key::kCtrlY).Type("The Byte Barn").Enter().Esc().Type("Y");
  ASSERT_TRUE(Run());
  EXPECT_EQ(Saved().BbsName(), "The Byte Barn");
}

TEST_F(EditorTest, TextFieldAcceptsFiftyEightCharactersTheWideOneSixtyEight) {
  // Of the 60 letters typed the last two are refused, and Enter stores 58.
  keys_.Right(3).Enter().Key(key::kCtrlY).Type(std::string(60, 'n')).Enter();
  // The 70 letters go into a path field in Directory Setup, which takes 68 and stores them in
  // capitals.
  keys_.Right(1).Enter().Down(2).Enter().Key(key::kCtrlY).Type(std::string(70, 'm')).Enter();
  // The first Esc leaves Directory Setup, the second raises the prompt from the System pull-down.
  keys_.Esc().Esc().Type("Y");
  ASSERT_TRUE(Run());
  EXPECT_EQ(Saved().BbsName(), std::string(58, 'n'));
  EXPECT_EQ(Saved().MsgBasePath(), std::string(68, 'M'));
}

TEST_F(EditorTest, EnterKeepsAStoredValueLongerThanTheField) {
  // 3 characters for the drive, 47 for the directory and 10 for the backslash and file name make
  // 60, two more than the 58 an ordinary field lets the user type.
  const std::string path = "C:\\" + std::string(47, 'T') + "\\BDAY!.ANS";
  ASSERT_EQ(path.size(), 60u);
  ConfigRecord c = ConfigRecord::Defaults("C:\\BBS");
  c.SetBirthdayBulletin(path);
  WriteHomeFile("ORVANE.CFG", std::string(c.bytes().begin(), c.bytes().end()));
  // The first two Enters open the sub-menu and the dialog, and the third accepts the path
  // unedited. Opening and confirming a field must not shorten its value.
  keys_.Right(4).Enter().Down(4).Enter().Enter().Esc().Esc().Type("Y");
  ASSERT_TRUE(Run());
  EXPECT_EQ(Saved().BirthdayBulletin(), path);
}

// Run from another directory, the editor works on the home directory ORVN names, as
// ORVANE does: the configuration is made there, and the data files are edited there.
TEST_F(EditorTest, WorksInTheHomeDirectoryOrvnNames) {
  fixture::MakeHostDirs(drive_.Host("ELSEWHERE"));
  ASSERT_EQ(chdir(drive_.Host("ELSEWHERE").c_str()), 0);
  setenv("ORVN", "c:\\bbs", 1);
  keys_.Down(4).Enter().Enter().Type("Nasty Nick").Enter().Esc();  // the twit list
  keys_.Esc().Type("Y");
  const bool ended = Run();
  // The variable is removed before the assertion, since a failing ASSERT_TRUE returns from the
  // test at once and would leave ORVN set for the tests after it.
  unsetenv("ORVN");
  ASSERT_TRUE(ended);
  EXPECT_EQ(Saved().BackupDir(), "C:\\BBS\\");
  // A name is stored behind a length byte: 0x0A for the ten characters of "Nasty Nick", 11 bytes
  // in all.
  EXPECT_EQ(HomeFile("TWITLIST.DAT").substr(0, 11), "\x0ANasty Nick");
  // An empty result here and on the next line means that nothing was written in the directory the
  // editor was started from.
  EXPECT_EQ(fixture::ReadHostFile(drive_.Host("ELSEWHERE/ORVANE.CFG")), "");
  EXPECT_EQ(fixture::ReadHostFile(drive_.Host("ELSEWHERE/TWITLIST.DAT")), "");
}

TEST_F(EditorTest, VersionConflictLeavesTheFileAlone) {
  // One byte too few and one too many are the nearest wrong sizes. The editor ends by itself
  // without a key, reports success as its exit code and does not touch the file.
  for (size_t size : {C::kSize - 1, C::kSize + 1}) {
    const std::string bytes(size, '\x42');
    WriteHomeFile("ORVANE.CFG", bytes);
    ASSERT_TRUE(Run());
    EXPECT_EQ(exit_code_, 0);
    EXPECT_EQ(HomeFile("ORVANE.CFG"), bytes);
    EXPECT_EQ(screen_.RowText(2),
              "\xFA Version Conflict - Orvane.Cfg is not compatible with Orvane v1.00 \xFA");
    EXPECT_EQ(screen_.RowText(4),
              "\xFA In all likeliness the configuration file is corrupt, delete ORVANE.CFG. \xFA");
    EXPECT_EQ(screen_.AttrAt(2, 3), 0x07);  // the capital V
  }
}

TEST_F(EditorTest, CreationSeedsFromRemoteAccess) {
  fixture::WriteRaConfig(drive_.Host("RA/CONFIG.RA"), "C:\\RA\\", "c:\\ra\\txt", "The Byte Barn",
                         "Gerrit Vandenberg", 20);
  setenv("RA", "C:\\RA", 1);
  // No keys are needed: the configuration is made, and filled from CONFIG.RA, as soon as the
  // editor starts.
  Run();
  unsetenv("RA");
  ConfigRecord c = Saved();
  EXPECT_EQ(c.RaPath(), "C:\\RA\\");
  EXPECT_EQ(c.BbsName(), "The Byte Barn");
  EXPECT_EQ(c.SysOpName(), "Gerrit Vandenberg");
  EXPECT_EQ(c.SenderName(), "Gerrit Vandenberg");
  EXPECT_EQ(c.NewUserSecurity(), 20);
  EXPECT_EQ(c.BirthdayBulletin(), "C:\\RA\\TXT\\BDAY!.ANS");
  EXPECT_EQ(c.FileHeader().substr(0, 35), "\xFA Orvane v1.00 - Configuration File");
  // 0x1A is the DOS end-of-file character, so TYPE shows the banner and stops before the binary
  // data.
  EXPECT_EQ(c.HeaderEnd(), 0x1A);
}

TEST_F(EditorTest, SavingKeepsTheBannerTheFileWasMadeWith) {
  ConfigRecord c = ConfigRecord::Defaults("C:\\BBS");
  c.SetFileHeader("\xFA Orvane v0.99 - Configuration File");
  WriteHomeFile("ORVANE.CFG", std::string(c.bytes().begin(), c.bytes().end()));
  // Enter on the item highlighted at the start, Save & Exit, writes the record back. Its older
  // banner must survive, so saving may not stamp the current version on it.
  keys_.Enter();
  ASSERT_TRUE(Run());
  EXPECT_EQ(Saved().bytes(), c.bytes());
}

}  // namespace
}  // namespace orv::setup

namespace orv::setup {
namespace {

// ORVANE.CFG is made whole or not at all: a full disk or a refused rename is the fatal
// error naming it and leaves nothing behind, so the next start makes it anew rather than
// meeting a short file it would refuse.
TEST_F(EditorTest, FailureToCreateTheFileIsAFatalErrorNamingItAndLeavesNoFile) {
  // The two cases stop the creation at different steps: a write that fails before the data is
  // down, and a rename refused after it was written.
  const struct {
    uint16_t code;
    bool at_rename;
  } cases[] = {{dos::kDiskFull, false}, {dos::kAccessDenied, true}};
  for (const auto& c : cases) {
    // The wrapper passes calls on to the fixture's drive and fails just the chosen step, so what
    // was left behind can be looked up on the real drive afterwards.
    fixture::TestPlatform platform(&drive_.platform());
    testing::StepTheClock(&platform);
    if (c.at_rename) {
      platform.on_rename = [&](const std::string&, const std::string& to) {
        return Status::Error(c.code, to);
      };
    } else {
      platform.fail_write = [&](File& file) { return Status::Error(c.code, file.Name()); };
    }
    Editor editor(platform, screen_, keys_);
    try {
      editor.Run();
      ADD_FAILURE() << "no fatal error";
    } catch (const FatalError& e) {
      EXPECT_EQ(e.status.code(), c.code);
      EXPECT_EQ(FatalReportLine(e.status), "Run-time error " + std::to_string(c.code) + ": " +
                                               DosErrorText(c.code) + ", C:\\BBS\\ORVANE.CFG");
    }
    std::vector<DirEntry> left;
    (void)drive_.platform().Find("C:\\BBS\\*.*", 0, &left);
    // The search covers the whole home directory, so a leftover under another name is caught too.
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(left.empty()) << left.front().name;
  }
  // The fixture's own platform has no failures planted: the next start must find no trace of the
  // earlier ones and make a complete file.
  keys_.Enter();
  ASSERT_TRUE(Run());
  EXPECT_EQ(Saved().bytes(), ConfigRecord::Defaults("C:\\BBS").bytes());
}

// Once the keys' input has closed (the terminal went away) no key will come: wherever
// the editor waits, in the menus or in a dialog with a name typed, it ends on the fatal
// path with "input closed" and exit code 1, and nothing is saved.
TEST_F(EditorTest, ClosedInputEndsTheEditorOnTheFatalPathWithoutSaving) {
  const struct {
    const char* where;
    const char* typed;  // into the BBS name dialog; null: the menus
  } cases[] = {{"menus", nullptr}, {"dialog", "Never Saved"}};
  const ConfigRecord defaults = ConfigRecord::Defaults("C:\\BBS");
  WriteHomeFile("ORVANE.CFG", std::string(defaults.bytes().begin(), defaults.bytes().end()));
  for (const auto& c : cases) {
    // A keyboard of its own is used because here the input closes after the last key, rather than
    // the script just running out.
    ScriptedKeyboard keys;
    if (c.typed != nullptr) {
      for (int i = 0; i < 3; ++i) keys.Extended(key::kRight);
      keys.Press(key::kEnter);
      keys.Press(key::kCtrlY);
      keys.Type(c.typed);
    }
    keys.CloseInput();
    std::vector<std::string> reported;
    // RunToEnd turns the fatal error into an exit code and hands the report line to the callback,
    // which collects it for the check.
    const int code = RunToEnd([&] { return Editor(*platform_, screen_, keys).Run(); },
                              [&](const std::string& line) { reported.push_back(line); });
    EXPECT_EQ(code, 1) << c.where;
    EXPECT_EQ(reported, std::vector<std::string>{"input closed"}) << c.where;
    EXPECT_EQ(Saved().bytes(), defaults.bytes()) << c.where;
    if (c.typed != nullptr) {
      // The dialog's title is still on the screen, which shows that the input closed inside the
      // dialog and not earlier in the menus.
      EXPECT_EQ(Cells(12, 12, 10), " BBS Name ");
    }
  }
}

// Zero bytes count as no file at all, while a file one byte short is a version conflict and is
// left alone.
TEST_F(EditorTest, AnEmptyConfigurationFileIsMadeAnew) {
  WriteHomeFile("ORVANE.CFG", "");
  keys_.Enter();
  ASSERT_TRUE(Run());
  EXPECT_EQ(Saved().bytes(), ConfigRecord::Defaults("C:\\BBS").bytes());
}

}  // namespace
}  // namespace orv::setup
