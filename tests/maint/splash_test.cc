/*
 * Checks the start picture twice: as a table of cells, and as it appears once drawn on a screen.
 * The first test walks all cells and sorts them by row into blank lines, logo, bars and window
 * area. The second draws over a screen left in another state and checks the banner, the colours
 * and the text window that is left open for progress lines.
 */
#include "maint/splash.h"

#include <gtest/gtest.h>

#include <set>

namespace orv {
namespace {

TEST(SplashTest, PictureLayout) {
  const SplashPicture& p = TheSplashPicture();
  // Rows and columns count from 1, and a cell is a character byte followed by its attribute byte:
  // row 2, column 1 is at (80 + 0) * 2 = 160.
  auto ch = [&](int row, int col) { return p[((row - 1) * 80 + col - 1) * 2]; };
  auto attr = [&](int row, int col) { return p[((row - 1) * 80 + col - 1) * 2 + 1]; };
  // In CP437 these are the space, the full and half blocks and the small square.
  const std::set<uint8_t> logo_chars = {' ', 0xDB, 0xDC, 0xDF, 0xDD, 0xDE, 0xFE};
  const std::set<uint8_t> logo_colours = {7, 8, 9, 11, 15};
  for (int row = 1; row <= kSplashRows; ++row) {
    for (int col = 1; col <= 80; ++col) {
      SCOPED_TRACE(testing::Message() << "row " << row << " col " << col);
      // Column 80 is caught here for all rows, so the bars and the window area below are checked
      // over columns 1 to 79 only.
      if (row == 1 || row == 12 || row == 13 || col == 80) {
        EXPECT_EQ(ch(row, col), ' ');
      } else if (row >= 2 && row <= 11) {
        EXPECT_TRUE(logo_chars.count(ch(row, col)));
        if (ch(row, col) != ' ') {
          EXPECT_TRUE(logo_colours.count(attr(row, col)));
        }
      } else if (row == 14 || row == 23) {
        EXPECT_EQ(ch(row, col), 0xDC);
      } else if (row == 15 || row == 24) {
        EXPECT_EQ(ch(row, col), 0xDF);
      } else {
        EXPECT_EQ(ch(row, col), ' ');
        EXPECT_EQ(attr(row, col), 0x1F);  // the window area: white on blue
      }
    }
  }
  // The bars: light blue ends, blue in the middle with some white.
  EXPECT_EQ(attr(14, 1), 9);
  EXPECT_EQ(attr(24, 79), 9);
  EXPECT_EQ(attr(14, 40), 1);
  int white = 0;
  for (int col = 1; col <= 79; ++col) white += attr(23, col) == 15;
  EXPECT_GT(white, 0);
}

TEST(SplashTest, DrawShowsPictureBannerAndOpensTheProgressWindow) {
  Screen screen;
  // A small window and a red background are set first, to show that DrawSplash does not depend on
  // the state it finds.
  screen.Window(5, 5, 20, 10);
  screen.TextBackground(4);
  DrawSplash(screen);
  // The 11 characters are centred in 80 columns: (80 - 11) / 2 gives 34.5, taken as 35 blanks.
  EXPECT_EQ(screen.RowText(13), std::string(35, ' ') + "Orvane 1.00");
  EXPECT_EQ(screen.AttrAt(13, 36), 7);   // capital: light grey on black
  EXPECT_EQ(screen.AttrAt(13, 37), 15);  // small letter: white
  EXPECT_EQ(screen.CharAt(14, 1), 0xDC);
  EXPECT_EQ(screen.AttrAt(25, 1) >> 4, 0);  // the row below the picture is black
  EXPECT_EQ(screen.WindMinX(), 1);
  EXPECT_EQ(screen.WindMaxX(), 79);
  EXPECT_EQ(screen.WindMinY(), 16);
  EXPECT_EQ(screen.WindMaxY(), 22);
  EXPECT_EQ(screen.TextAttr(), 0x1F);
  EXPECT_EQ(screen.AttrAt(16, 1), 0x1F);
  EXPECT_EQ(screen.AttrAt(22, 79), 0x1F);
  EXPECT_EQ(screen.CharAt(16, 80), ' ');
  // The cursor must stand at the window's top left, so the first progress line lands on row 16.
  screen.WriteLn("line");
  EXPECT_EQ(screen.RowText(16), "line");
}

}  // namespace
}  // namespace orv
