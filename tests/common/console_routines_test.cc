/*
 * Drives the console helpers on a Screen and reads the cells back. Text goes through WriteColour,
 * which sets a foreground for each character by its class, and a whole screen goes out and back
 * through SaveScreen and RestoreScreen. Rows and columns count from 1.
 */
#include "common/console_routines.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

class CountingObserver : public ScreenObserver {
 public:
  void Changed(const Screen&) override { ++changes; }
  int changes = 0;
};

TEST(WriteColourTest, ColoursByClassAndLeavesBackground) {
  Screen screen;
  screen.TextBackground(1);
  screen.TextColor(14);
  screen.GotoXY(1, 1);
  // Blanks have no colour of their own and keep the one in force: column 1 shows the 14 set above,
  // column 3 the 9 of the block.
  WriteColour(screen, " \xFE Done 1.00");
  // column: 1 blank, 2 block, 3 blank, 4 D, 5-7 one, 8 blank, 9 '1', 10 '.', 11-12 "00"
  const int expected_fg[] = {14, 9, 9, 7, 15, 15, 15, 15, 11, 9, 11, 11};
  for (int col = 1; col <= 12; ++col) {
    EXPECT_EQ(screen.AttrAt(1, col) & 0x0F, expected_fg[col - 1]) << "column " << col;
    EXPECT_EQ((screen.AttrAt(1, col) >> 4) & 0x07, 1) << "column " << col;
  }
  EXPECT_EQ(screen.RowText(1), " \xFE Done 1.00");
  EXPECT_EQ(screen.TextAttr() & 0x0F, 11);  // the last colour stays in force
  EXPECT_EQ(screen.WhereY(), 1);            // no line end
  EXPECT_EQ(screen.WhereX(), 13);
}

// Takes bytes at the edges of the classes; -1 means the byte leaves the current colour alone.
TEST(WriteColourTest, ClassTable) {
  struct Case {
    uint8_t byte;
    int colour;
  } cases[] = {{'!', 9},   {'/', 9},  {'0', 11}, {'9', 11},  {':', 9},  {'@', 9},   {'A', 7},
               {'Z', 7},   {'[', 9},  {'`', 9},  {'a', 15},  {'z', 15}, {'{', 9},   {'~', 9},
               {0x7F, -1}, {0x80, 9}, {0xFE, 9}, {0xFF, -1}, {' ', -1}, {0x1B, -1}, {0x00, -1}};
  for (const Case& c : cases) EXPECT_EQ(ColourClass(c.byte), c.colour) << int(c.byte);
}

TEST(ScreenBufferTest, SaveAndRestoreAllCells) {
  Screen screen;
  screen.PutCell(1, 1, 'A', 0x1F);
  screen.PutCell(25, 80, 'Z', 0x4E);
  ScreenBuffer saved;
  SaveScreen(screen, &saved);
  EXPECT_EQ(saved[0], 'A');
  EXPECT_EQ(saved[1], 0x1F);
  // A cell takes two bytes, character then attribute, row by row: (24 * 80 + 79) * 2 = 3998.
  EXPECT_EQ(saved[3998], 'Z');
  EXPECT_EQ(saved[3999], 0x4E);

  // Clearing first means the cells checked below can only come from the saved buffer.
  screen.ClrScr();
  CountingObserver observer;
  screen.AddObserver(&observer);
  RestoreScreen(screen, saved);
  screen.RemoveObserver(&observer);
  EXPECT_EQ(screen.CharAt(1, 1), 'A');
  EXPECT_EQ(screen.AttrAt(25, 80), 0x4E);
  // A lower bound, so a restore is free to notify once or once a cell.
  EXPECT_GE(observer.changes, 1);
  ScreenBuffer again;
  SaveScreen(screen, &again);
  EXPECT_EQ(again, saved);
}

}  // namespace
}  // namespace orv
