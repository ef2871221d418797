#include "platform/screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orv {
namespace {

struct Recorder : ScreenObserver {
  std::vector<int> ended;
  std::vector<std::string> texts;
  int changes = 0;
  int tones = 0;
  void LineEnded(const Screen& s, int row) override {
    ended.push_back(row);
    texts.push_back(s.RowText(row));
  }
  void Changed(const Screen&) override { ++changes; }
  void Tones(const Screen&) override { ++tones; }
};

// The columns x1..x2 of a row as text.
std::string Cells(const Screen& s, int row, int x1, int x2) {
  std::string text;
  for (int col = x1; col <= x2; ++col) text.push_back(static_cast<char>(s.CharAt(row, col)));
  return text;
}

TEST(ScreenTest, StartsBlankGreyOnBlackWithTheDosCursor) {
  Screen s;
  EXPECT_EQ(s.CharAt(1, 1), ' ');
  EXPECT_EQ(s.AttrAt(25, 80), 0x07);
  EXPECT_EQ(s.TextAttr(), 0x07);
  EXPECT_EQ(s.CursorStart(), 6);
  EXPECT_EQ(s.CursorEnd(), 7);
  EXPECT_FALSE(s.CursorHidden());
  EXPECT_TRUE(s.Blink());
}

TEST(ScreenTest, ScrollingStaysInsideTheWindow) {
  Screen s;
  s.PutCell(4, 10, 'a', 0x07);  // above the window
  s.PutCell(5, 9, 'l', 0x07);   // left of it
  s.PutCell(5, 13, 'r', 0x07);  // right of it
  s.Window(10, 5, 12, 6);
  s.WriteLn("one");  // fills the row: wraps to row 6, then the line end scrolls
  s.Write("two");    // wraps again and scrolls
  EXPECT_EQ(Cells(s, 5, 9, 13), "ltwor");
  EXPECT_EQ(Cells(s, 6, 9, 13), "     ");
  EXPECT_EQ(s.CharAt(4, 10), 'a');
  EXPECT_EQ(s.WhereX(), 1);
  EXPECT_EQ(s.WhereY(), 2);
}

TEST(ScreenTest, WritingPastTheRightEdgeWrapsToTheWindowsLeftColumn) {
  Screen s;
  s.Window(3, 2, 6, 10);
  s.Write("abcdef");
  EXPECT_EQ(Cells(s, 2, 3, 6), "abcd");
  EXPECT_EQ(Cells(s, 3, 3, 6), "ef  ");
  EXPECT_EQ(s.CursorCol(), 5);
  EXPECT_EQ(s.CursorRow(), 3);
}

TEST(ScreenTest, ControlBytes) {
  Screen s;
  Recorder r;
  s.AddObserver(&r);
  s.Window(5, 1, 20, 5);
  s.Write("abc\b\bX\rY\b\bZ\a\nQ");
  EXPECT_EQ(Cells(s, 1, 5, 8), "ZXc ");
  EXPECT_EQ(Cells(s, 2, 5, 7), " Q ");  // LF alone keeps the column
  EXPECT_EQ(r.tones, 1);
  EXPECT_TRUE(r.ended.empty());  // only CR LF ends a line
  s.Write("\x1B\x07");
  EXPECT_EQ(s.CharAt(2, 7), 0x1B);  // ESC is a glyph; BEL is a tone
  EXPECT_EQ(r.tones, 2);
}

TEST(ScreenTest, ClrEolAndClrScrStayInsideTheWindowInTheTextAttribute) {
  Screen s;
  for (int col = 1; col <= 80; ++col) {
    s.PutCell(3, col, 'x', 0x07);
    s.PutCell(4, col, 'x', 0x07);
  }
  s.Window(10, 3, 20, 3);
  s.TextBackground(1);
  s.GotoXY(4, 1);
  s.ClrEol();
  EXPECT_EQ(Cells(s, 3, 9, 21), "xxxx        x");
  EXPECT_EQ(s.AttrAt(3, 13), 0x17);
  EXPECT_EQ(s.AttrAt(3, 12), 0x07);
  s.ClrScr();
  EXPECT_EQ(Cells(s, 3, 9, 21), "x           x");
  EXPECT_EQ(s.CharAt(4, 15), 'x');
  EXPECT_EQ(s.CursorCol(), 10);
}

TEST(ScreenTest, GotoXYIsWindowRelativeAndIgnoredOutside) {
  Screen s;
  s.Window(11, 6, 30, 10);
  s.GotoXY(3, 2);
  EXPECT_EQ(s.CursorCol(), 13);
  EXPECT_EQ(s.CursorRow(), 7);
  const int rejects[][2] = {{0, 1}, {1, 0}, {21, 1}, {1, 6}};
  for (const auto& xy : rejects) {
    s.GotoXY(xy[0], xy[1]);
    EXPECT_EQ(s.WhereX(), 3) << xy[0] << "," << xy[1];
    EXPECT_EQ(s.WhereY(), 2) << xy[0] << "," << xy[1];
  }
  s.Window(20, 1, 10, 5);  // an invalid window is ignored
  EXPECT_EQ(s.WindMinX(), 11);
}

TEST(ScreenTest, TextColorAndTextBackgroundSetTheirBits) {
  struct Case {
    uint8_t before;
    bool is_color;
    uint8_t value;
    uint8_t after;
  } cases[] = {
      {0x17, true, 14, 0x1E},       {0x9F, true, 4, 0x14},  // blink bit cleared
      {0x17, true, 14 + 128, 0x9E}, {0x07, true, 0x7F, 0x0F},
      {0x9E, false, 3, 0xBE},       {0x1E, false, 12, 0x4E},  // only bits 4-6
  };
  for (const Case& c : cases) {
    Screen s;
    s.SetTextAttr(c.before);
    if (c.is_color) {
      s.TextColor(c.value);
    } else {
      s.TextBackground(c.value);
    }
    EXPECT_EQ(s.TextAttr(), c.after) << int(c.before) << " " << int(c.value);
  }
}

TEST(ScreenTest, LineEndedGivesTheRowBeforeTheCursorMoves) {
  Screen s;
  Recorder r;
  s.AddObserver(&r);
  s.Window(1, 16, 79, 17);
  s.WriteLn("first");
  s.Write("second\r");
  s.Write("\nthird\r\n");  // CR and LF split over two writes still end the line
  s.WriteLn();
  EXPECT_EQ(r.ended, (std::vector<int>{16, 17, 17, 17}));
  EXPECT_EQ(r.texts, (std::vector<std::string>{"first", "second", "third", ""}));
  EXPECT_GT(r.changes, 0);
}

TEST(ScreenTest, UnfinishedRowFollowsTheTextUntilAbandoned) {
  Screen s;
  s.Window(1, 10, 80, 12);
  s.Write("Checking");
  EXPECT_EQ(s.UnfinishedRow(), 10);
  s.GotoXY(1, 1);  // same row: still owed
  EXPECT_EQ(s.UnfinishedRow(), 10);
  s.WriteLn("Done");
  EXPECT_EQ(s.UnfinishedRow(), 0);
  s.GotoXY(1, 3);
  s.Write("x\n");  // LF alone at the bottom scrolls the line up with it
  EXPECT_EQ(s.UnfinishedRow(), 11);
  s.GotoXY(1, 1);
  EXPECT_EQ(s.UnfinishedRow(), 0);
  s.Write("y");
  s.ClrScr();
  EXPECT_EQ(s.UnfinishedRow(), 0);
  EXPECT_EQ(s.LineStartRow(), 0);
  s.Write(std::string(100, 'z'));  // wraps onto the next row
  EXPECT_EQ(s.LineStartRow(), 10);
  EXPECT_EQ(s.UnfinishedRow(), 11);
  s.Write(std::string(80, 'z'));  // wraps again and scrolls: the line moves up
  EXPECT_EQ(s.LineStartRow(), 10);
  EXPECT_EQ(s.UnfinishedRow(), 12);
  s.Write(std::string(80, 'z'));  // taller than the window: its top is gone
  EXPECT_EQ(s.LineStartRow(), 10);
  EXPECT_EQ(s.UnfinishedRow(), 12);
}

TEST(ScreenTest, PaletteStartsAsTheVgaTextPalette) {
  Screen s;
  EXPECT_EQ(Screen::DefaultColour(0), (Rgb{0, 0, 0}));
  EXPECT_EQ(Screen::DefaultColour(1), (Rgb{0, 0, 42}));
  EXPECT_EQ(Screen::DefaultColour(5), (Rgb{42, 0, 42}));
  EXPECT_EQ(Screen::DefaultColour(6), (Rgb{42, 21, 0}));
  EXPECT_EQ(Screen::DefaultColour(8), (Rgb{21, 21, 21}));
  EXPECT_EQ(Screen::DefaultColour(15), (Rgb{63, 63, 63}));
  for (int n = 0; n < 16; ++n) {
    EXPECT_EQ(s.Palette(Screen::DacIndex(n)), Screen::DefaultColour(n)) << n;
  }
  Recorder r;
  s.AddObserver(&r);
  s.SetPalette(5, Rgb{60, 0, 1});
  EXPECT_EQ(s.Palette(5), (Rgb{60, 0, 1}));
  EXPECT_EQ(r.changes, 1);
}

}  // namespace
}  // namespace orv
