/*
 * Checks the drawing primitives, the list selector and the palette pulse on a Screen whose cells,
 * attributes and palette can be read back. Where a test must show that a cell survives, it puts a
 * character there before drawing. The list gets scripted keys, while the pulse gets a keyboard
 * that reports a key after a set number of polls, so its colour sweep can be stopped and looked at
 * step by step.
 */
#include "setup/screen_primitives.h"

#include <gtest/gtest.h>

#include "setup/palette_pulse.h"
#include "tests/setup/setup_test_support.h"

namespace orv::setup {
namespace {

using testing::ScriptKeys;

TEST(PrimitivesTest, FrameAndShadowAtTheirCellsAndColours) {
  Screen s;
  // The column of x characters crosses both the inside of the frame and its shadow: the inside
  // must wipe them, and the shadow must keep them and change their colour.
  for (int r = 1; r <= 25; ++r) s.PutCell(r, 40, 'x', 0x4E);
  Primitives p(s);
  p.ShadowedFrame(10, 30, 4, 12);  // rows 10-13, columns 30-41
  EXPECT_EQ(s.CharAt(10, 30), 0xC9);
  EXPECT_EQ(s.CharAt(10, 41), 0xBB);
  EXPECT_EQ(s.CharAt(13, 30), 0xC8);
  EXPECT_EQ(s.CharAt(13, 41), 0xBC);
  EXPECT_EQ(s.CharAt(10, 35), 0xCD);
  EXPECT_EQ(s.CharAt(12, 30), 0xBA);
  EXPECT_EQ(s.AttrAt(10, 30), 0x0B);
  EXPECT_EQ(s.CharAt(11, 40), ' ');  // inside cleared
  EXPECT_EQ(s.AttrAt(11, 40), 0x0F);
  // The shadow: one row lower, two columns right, characters kept.
  EXPECT_EQ(s.CharAt(14, 40), 'x');
  EXPECT_EQ(s.AttrAt(14, 40), 0x08);
  // The shadow's bottom row covers columns 32 to 43 of row 14, so column 31 and row 15 are the
  // nearest cells outside it and must keep their colour.
  EXPECT_EQ(s.AttrAt(14, 31), 0x07);
  EXPECT_EQ(s.AttrAt(14, 43), 0x08);
  EXPECT_EQ(s.AttrAt(15, 43), 0x07);
  EXPECT_EQ(p.last_frame().rows, 4);
}

TEST(PrimitivesTest, DimFrameRecoloursOnlyTheBorder) {
  Screen s;
  Primitives p(s);
  p.DrawFrame(3, 1, 7, 23, 0x0B, 0x0F, 1, true);
  // DimFrame takes no position; it works on the frame drawn last, here rows 3 to 9 and columns 1
  // to 23.
  p.DimFrame();
  EXPECT_EQ(s.AttrAt(3, 1), 0x01);
  EXPECT_EQ(s.AttrAt(9, 23), 0x01);
  EXPECT_EQ(s.AttrAt(5, 23), 0x01);
  EXPECT_EQ(s.CharAt(5, 23), 0xBA);
  EXPECT_EQ(s.AttrAt(5, 2), 0x0F);
}

// One row cannot hold a top and a bottom border, so the screen stays blank, but last_frame still
// takes the new position and size.
TEST(PrimitivesTest, TooSmallFrameDrawsNothingButIsRemembered) {
  Screen s;
  Primitives p(s);
  p.DrawFrame(5, 5, 1, 10, 0x0B, 0x0F, 1, true);
  EXPECT_EQ(s.CharAt(5, 5), ' ');
  EXPECT_EQ(p.last_frame().row, 5);
  EXPECT_EQ(p.last_frame().columns, 10);
}

TEST(PrimitivesTest, FrameInTheBottomRightCornerDoesNotScroll) {
  Screen s;
  s.PutCell(1, 1, 'T', 0x07);
  Primitives p(s);
  // The frame ends in column 27 + 54 - 1 = 80 of row 25. A scroll caused by that last cell would
  // carry the T away.
  p.DrawFrame(1, 27, 25, 54, 0x0B, 0x0F, 1, true);
  EXPECT_EQ(s.CharAt(25, 80), 0xBC);
  EXPECT_EQ(s.CharAt(1, 1), 'T');
}

// The background 0x80 stays and the class of the character sets the foreground: 9 for punctuation,
// B for digits, 7 for capitals, F for lower case and 1 for the shading character. The leading
// blank has no coloured character before it and keeps the 0x8F set at the start.
TEST(PrimitivesTest, ColourWriteBrightColoursByClass) {
  const struct {
    char ch;
    uint8_t attr;
  } cases[] = {{'!', 0x89}, {'7', 0x8B}, {'Q', 0x87}, {'q', 0x8F}, {'\xB1', 0x81}};
  for (const auto& c : cases) {
    Screen s;
    s.SetTextAttr(0x8F);
    Primitives p(s);
    p.ColourWriteBright(std::string(" ") + c.ch + " ");
    EXPECT_EQ(s.AttrAt(1, 2), c.attr) << c.ch;
    EXPECT_EQ(s.AttrAt(1, 3), c.attr) << "a blank keeps the colour before it";
    EXPECT_EQ(s.AttrAt(1, 1), 0x8F);
  }
}

TEST(PrimitivesTest, CursorShapesAndBlink) {
  Screen s;
  Primitives p(s);
  p.HideCursor();
  EXPECT_TRUE(s.CursorHidden());
  p.RestoreCursor();
  EXPECT_EQ(s.CursorStart(), 6);
  EXPECT_EQ(s.CursorEnd(), 7);
  p.SetBlink(false);
  EXPECT_FALSE(s.Blink());
  // Mode 3 is the 80 by 25 colour text mode.
  EXPECT_EQ(p.GetVideoMode(), 3);
}

TEST(RunListTest, KeysMoveWrapChooseAndLeave) {
  // Up from item 1 wraps to 3, and Down from 3 wraps to 1. Left is ignored, a space chooses as
  // Enter does, and Esc gives 0.
  const struct {
    int start;
    std::vector<uint8_t> scans;  // extended keys before the last key
    uint8_t last;
    int want;
  } cases[] = {
      {1, {key::kUp}, key::kEnter, 3},
      {3, {key::kDown}, ' ', 1},
      {2, {key::kDown, key::kLeft}, key::kEnter, 3},
      {2, {}, key::kEsc, 0},
  };
  for (const auto& c : cases) {
    Screen s;
    Primitives p(s);
    ScriptKeys keys;
    for (uint8_t scan : c.scans) keys.Ext(scan);
    keys.Key(c.last);
    std::vector<std::string> items = {"one", "two", "three"};
    ListLayout list{.column = 5,
                    .first_row = 4,
                    .highlight_column = 5,
                    .highlight_width = 8,
                    .normal_attr = 0x0F,
                    .highlight_attr = 0x1B};
    EXPECT_EQ(RunList(p, keys, c.start, items, list), c.want);
    if (c.want > 0) {
      // Item n stands on row 3 + n. Column 12 is the last of the eight highlighted cells that
      // begin at column 5, so the bar must have its full width.
      EXPECT_EQ(s.AttrAt(3 + c.want, 12), 0x1B);
    }
  }
}

// No key for a number of polls, then one.
class LateKeys : public Keyboard {
 public:
  explicit LateKeys(int polls) : polls_(polls) {}
  // After Wait(3) three polls answer false and the fourth true. The count goes on falling below
  // zero, so the key stays waiting until Wait sets a new number.
  bool KeyPressed() override { return polls_-- <= 0; }
  uint8_t ReadKey() override { return 'x'; }
  void Wait(int polls) { polls_ = polls; }

 private:
  int polls_;
};

TEST(PalettePulseTest, SweepsToRedAndBackAndResumesWhereItStopped) {
  auto posix = NewPosixPlatform();
  fixture::TestPlatform platform(posix.get());
  testing::StepTheClock(&platform);
  Screen s;
  s.SetPalette(1, {0, 0, 42});
  s.SetPalette(5, {42, 0, 42});
  LateKeys keys(100000);
  PalettePulse pulse(platform, s, keys);
  // Start gives palette entry 5 the colour of entry 1, which is where the sweep begins.
  pulse.Start();
  EXPECT_EQ(s.Palette(5), (Rgb{0, 0, 42}));
  // Watch the colour step by step: first up to red 60, blue 1, then down to red 1.
  int max_red = 0, min_red_after_top = 63;
  bool reached_top = false;
  keys.Wait(0);
  for (int i = 0; i < 400; ++i) {
    // A wait of so few polls covers a small part of the sweep. Red can reach 60 only if each
    // WaitKey goes on from the colour at which the last one stopped.
    keys.Wait(3);  // a few polls per step
    pulse.WaitKey();
    Rgb c = s.Palette(5);
    max_red = std::max<int>(max_red, c.r);
    if (c.r == 60) {
      EXPECT_EQ(c.b, 1);
      reached_top = true;
    }
    // The minimum is taken after the top has been seen, because the sweep starts at red 0 and that
    // would hide the lower turning point of 1.
    if (reached_top) min_red_after_top = std::min<int>(min_red_after_top, c.r);
    EXPECT_EQ(c.g, 0);
  }
  EXPECT_TRUE(reached_top);
  EXPECT_EQ(max_red, 60);
  EXPECT_EQ(min_red_after_top, 1);
  // A waiting key ends the wait at once, leaving the colour where it stood.
  Rgb before = s.Palette(5);
  keys.Wait(0);
  pulse.WaitKey();
  EXPECT_EQ(s.Palette(5), before);
  // Restore must bring back the colour entry 5 had before Start, not the blue the sweep began
  // with.
  pulse.Restore();
  EXPECT_EQ(s.Palette(5), (Rgb{42, 0, 42}));
}

}  // namespace
}  // namespace orv::setup
