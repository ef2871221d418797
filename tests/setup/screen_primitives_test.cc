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

// A screen renderer that shows palette changes, as a terminal that can set colours does.
struct PaletteShowingRenderer : ScreenObserver {
  bool ShowsPalette(const Screen&) const override { return true; }
};

// Time in milliseconds that passes only while the keyboard is waited for, so an idle
// stretch of any length takes no real time; each wait is kept with its time limit.
class IdleKeys : public Keyboard {
 public:
  explicit IdleKeys(fixture::TestPlatform* platform) {
    platform->clock = [this] {
      LocalTime t;
      t.hour = static_cast<int>(ms_ / 3600000);
      t.minute = static_cast<int>(ms_ / 60000 % 60);
      t.second = static_cast<int>(ms_ / 1000 % 60);
      t.hundredths = static_cast<int>(ms_ / 10 % 100);
      return t;
    };
  }
  // A key comes after `ms` of waiting.
  void KeyAfter(int64_t ms) { key_at_ = ms_ + ms; }
  bool KeyPressed() override { return ms_ >= key_at_; }
  bool WaitForKey(int timeout_ms) override {
    waits.push_back(timeout_ms);
    if (KeyPressed()) return true;
    ms_ = timeout_ms < 0 ? key_at_ : std::min(key_at_, ms_ + timeout_ms);
    return KeyPressed();
  }
  uint8_t ReadKey() override {
    key_at_ = INT64_MAX;
    return 'x';
  }
  std::vector<int> waits;

 private:
  int64_t ms_ = 0;
  int64_t key_at_ = INT64_MAX;
};

class PalettePulseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    screen_.SetPalette(1, {0, 0, 42});
    screen_.SetPalette(5, {42, 0, 42});
    screen_.PutCell(10, 10, 0xDB, 0x05);  // a cell of the logo in colour 5
    screen_.AddObserver(&renderer_);
  }
  void TearDown() override { screen_.RemoveObserver(&renderer_); }

  fixture::ScratchDrive drive_;
  fixture::TestPlatform platform_{&drive_.platform()};
  IdleKeys keys_{&platform_};
  Screen screen_;
  PaletteShowingRenderer renderer_;
  PalettePulse pulse_{platform_, screen_, keys_};
};

TEST_F(PalettePulseTest, SweepsToRedAndBackAtTheDosPaceAndResumesWhereItStopped) {
  pulse_.Start();
  EXPECT_EQ(screen_.Palette(5), (Rgb{0, 0, 42}));
  // Watch the colour key by key: up to red 60 and blue 1, then down towards red 1.
  int max_red = 0, min_red_after_top = 63, waited_to_top_ms = 0;
  bool reached_top = false;
  for (int i = 0; i < 40; ++i) {
    keys_.KeyAfter(100);
    pulse_.WaitKey();
    keys_.ReadKey();
    Rgb c = screen_.Palette(5);
    max_red = std::max<int>(max_red, c.r);
    EXPECT_EQ(c.g, 0);
    if (c.r == 60) {
      EXPECT_EQ(c.b, 1);
    }
    if (!reached_top && c.r == 60) waited_to_top_ms = (i + 1) * 100;
    reached_top = reached_top || c.r == 60;
    if (reached_top) min_red_after_top = std::min<int>(min_red_after_top, c.r);
  }
  EXPECT_TRUE(reached_top);
  EXPECT_EQ(max_red, 60);
  // Drawn a few times a second, the way down shows every third or fourth step of it.
  EXPECT_LE(min_red_after_top, 4);
  // 60 steps at two a timer tick (18.2 a second) take 1.6 seconds of waiting.
  EXPECT_GE(waited_to_top_ms, 1500);
  EXPECT_LE(waited_to_top_ms, 1800);
  // A waiting key ends the wait at once, leaving the colour where it stood.
  const Rgb before = screen_.Palette(5);
  keys_.KeyAfter(0);
  pulse_.WaitKey();
  EXPECT_EQ(screen_.Palette(5), before);
  pulse_.Restore();
  EXPECT_EQ(screen_.Palette(5), (Rgb{42, 0, 42}));
}

// A minute without a key: where the pulse shows, the wait wakes a few times a second to
// draw it; where nothing would show it, the wait does not wake at all.
TEST_F(PalettePulseTest, AnIdleMinuteWakesAFewTimesASecondOnlyWhereThePulseShows) {
  pulse_.Start();
  keys_.KeyAfter(60000);
  pulse_.WaitKey();
  const size_t shown_waits = keys_.waits.size();
  EXPECT_GE(shown_waits, 2u * 60);
  EXPECT_LE(shown_waits, 5u * 60);
  for (int w : keys_.waits) EXPECT_GE(w, 200);

  const struct {
    const char* what;
    bool colour_five_on_screen, palette_shown;
  } cases[] = {{"no cell in colour 5", false, true}, {"palette not shown", true, false}};
  for (const auto& c : cases) {
    screen_.PutCell(10, 10, 0xDB, c.colour_five_on_screen ? 0x05 : 0x07);
    if (!c.palette_shown) screen_.RemoveObserver(&renderer_);
    keys_.ReadKey();
    keys_.waits.clear();
    const Rgb before = screen_.Palette(5);
    keys_.KeyAfter(60000);
    pulse_.WaitKey();
    EXPECT_EQ(keys_.waits, std::vector<int>{-1}) << c.what;
    EXPECT_EQ(screen_.Palette(5), before) << c.what;
    screen_.AddObserver(&renderer_);
  }
}

TEST(PalettePulseShownTest, ColourFiveShowsInAGlyphOrABackground) {
  const struct {
    uint8_t ch, attr;
    bool blink, shown;
  } cases[] = {
      {0xDB, 0x05, false, true}, {' ', 0x05, false, false}, {0x00, 0x05, false, false},
      {' ', 0x50, false, true},  {' ', 0xD0, false, false},  // bright background 13
      {' ', 0xD0, true, true},                               // blinking on background 5
      {'x', 0x0D, false, false}, {'x', 0x85, true, true},
  };
  fixture::ScratchDrive drive;
  fixture::TestPlatform platform(&drive.platform());
  PaletteShowingRenderer renderer;
  for (const auto& c : cases) {
    Screen s;
    s.AddObserver(&renderer);
    s.SetBlink(c.blink);
    s.PutCell(3, 3, c.ch, c.attr);
    ScriptKeys keys;
    EXPECT_EQ(PalettePulse(platform, s, keys).Shown(), c.shown) << int{c.ch} << " " << int{c.attr};
    s.RemoveObserver(&renderer);
  }
}

}  // namespace
}  // namespace orv::setup
