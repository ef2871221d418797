/*
 * Tests the one-line text field on a bare screen, without menus, together with the functions that
 * turn typed text into a number or a path and the one that shows the help line. Edit() does the
 * common work for the field: it starts LineEdit at a known place, plays a key script and hands
 * back the text, the way the edit ended and the cursor's last position. The conversion rules need
 * no screen and are checked as plain tables of input and result.
 */
#include "setup/line_edit.h"

#include <gtest/gtest.h>

#include "setup/dialogs.h"
#include "tests/setup/setup_test_support.h"

namespace orv::setup {
namespace {

using testing::ScriptKeys;

// `entered` is true for Enter and false for Esc; `cursor_col` is the screen column at the moment
// the ending key was read.
struct EditResult {
  bool entered;
  std::string text;
  int cursor_col;
};

// Edits `start` at column 10 of row 5 with the keys; the script must end the edit.
EditResult Edit(const std::string& start, ScriptKeys& keys, int max_length = 58,
                Screen* screen_out = nullptr) {
  // Callers that want to look at the drawn cells pass their own screen; for the others this local
  // one is enough.
  Screen local;
  Screen& s = screen_out ? *screen_out : local;
  s.GotoXY(10, 5);
  // The blue background shows up in the field's colours, and it gives the check after the edit
  // something to detect: without it the background would have been black all along.
  s.TextBackground(1);
  std::string text = start;
  int cursor = 0;
  // Stands between the script and LineEdit and notes the cursor before it hands over each key. The
  // last note is the place where Enter or Esc was read, which could no longer be learned from the
  // screen if the cursor moves while the edit ends.
  struct Spy : Keyboard {
    ScriptKeys& k;
    Screen& s;
    int* cursor;
    Spy(ScriptKeys& script, Screen& screen, int* c) : k(script), s(screen), cursor(c) {}
    bool KeyPressed() override { return true; }
    uint8_t ReadKey() override {
      *cursor = s.CursorCol();
      return k.ReadKey();
    }
  } spy(keys, s, &cursor);
  // The field is filled with 0xB0 behind the text; 11 is the colour of the text and 9 that of the
  // filler, which on blue give 0x1B and 0x19.
  bool entered = LineEdit(s, spy, &text, {'\xB0', max_length, 11, 9});
  // The mask 0x70 picks the three background bits out of the attribute.
  EXPECT_EQ(s.TextAttr() & 0x70, 0) << "background black afterwards";
  return {entered, text, cursor};
}

TEST(LineEditTest, KeysGiveTheText) {
  const struct {
    const char* start;
    std::vector<int> keys;  // ordinary codes; 256 + scan for extended keys
    const char* want;
  } cases[] = {
      {"", {'a', 'b', 'c'}, "abc"},
      {"abc", {256 + key::kHome, 'x'}, "xabc"},
      {"abc", {256 + key::kLeft, 'x'}, "abxc"},
      {"abc",
       {256 + key::kLeft, 256 + key::kLeft, 256 + key::kLeft, 256 + key::kLeft, 'x'},
       "xabc"},
      {"abc", {256 + key::kDelete}, "abc"},  // Delete after the text changes nothing
      {"abc", {256 + key::kHome, 256 + key::kDelete}, "bc"},
      {"abc", {key::kBackspace}, "ab"},
      {"abc", {256 + key::kHome, key::kBackspace}, "abc"},
      {"abc", {key::kCtrlY, 'z'}, "z"},
      {"abc", {key::kTab, 1, 26, 256 + key::kF1, 256 + key::kUp}, "abc"},
      {"ab", {256 + key::kHome, 256 + key::kRight, 256 + key::kEnd, '!'}, "ab!"},
      {"", {127, 200}, "\x7F\xC8"},
  };
  // The cursor starts behind the given text: Backspace alone turns "abc" into "ab", and Delete
  // finds nothing. Typing inserts and does not overwrite, so Home and 'x' give "xabc".
  for (const auto& c : cases) {
    ScriptKeys keys;
    for (int k : c.keys)
      k >= 256 ? (void)keys.Ext(static_cast<uint8_t>(k - 256)) : (void)keys.Key(k);
    keys.Enter();
    EditResult r = Edit(c.start, keys);
    EXPECT_TRUE(r.entered);
    EXPECT_EQ(r.text, c.want) << c.start;
  }
}

TEST(LineEditTest, EscKeepsTheCallersText) {
  ScriptKeys keys;
  // The text is lengthened and then cleared before the Esc, so any edit that reached the caller's
  // string early would show.
  keys.Type("more").Key(key::kCtrlY).Esc();
  EditResult r = Edit("kept", keys);
  EXPECT_FALSE(r.entered);
  EXPECT_EQ(r.text, "kept");
}

TEST(LineEditTest, FiftyEightCharactersAcceptNoMoreAndTheCursorStopsAfterThem) {
  ScriptKeys keys;
  // The "X" is refused because the field is full. The three Rights cannot pass the end, so the
  // cursor stays on column 68, just behind the field's cells 10 to 67.
  keys.Type("X").Ext(key::kRight, 3).Enter();
  EditResult r = Edit(std::string(58, 'a'), keys);
  EXPECT_EQ(r.text, std::string(58, 'a'));
  EXPECT_EQ(r.cursor_col, 10 + 58);
}

// A value longer than the field (seeded from CONFIG.RA, or written by another program)
// is kept whole: the field scrolls over it, the cursor never leaves the field, and only
// typing past the field's length is refused.
TEST(LineEditTest, ALongerTextIsKeptWholeAndScrolledThrough) {
  // The distinct digits at the end make it visible which part of the text is shown and which
  // characters were removed.
  const std::string sixty = std::string(50, 'p') + "0123456789";
  // With 60 characters the view is scrolled by 3, so the cursor behind the text stands at offset
  // 57, the field's last cell. A Backspace keeps that scroll: 59 - 3 = 56. Once the text fits into
  // 58 cells again it is shown from its start, and the cursor may stand at offset 58.
  const struct {
    std::vector<int> keys;
    std::string want;
    int cursor_col;  // when Enter is read
  } cases[] = {
      {{}, sixty, 10 + 57},
      {{'X'}, sixty, 10 + 57},
      {{key::kBackspace}, sixty.substr(0, 59), 10 + 56},
      {{256 + key::kHome, 256 + key::kDelete}, sixty.substr(1), 10},
      // Back within the field's length, the cursor may stand after the last character.
      {{256 + key::kHome, 256 + key::kEnd, key::kBackspace, key::kBackspace, key::kBackspace, 'Z'},
       sixty.substr(0, 57) + "Z",
       10 + 58},
      // Emptied while scrolled: the field is drawn from the start again.
      {{key::kCtrlY, 'Q'}, "Q", 10 + 1},
  };
  for (const auto& c : cases) {
    ScriptKeys keys;
    for (int k : c.keys)
      k >= 256 ? (void)keys.Ext(static_cast<uint8_t>(k - 256)) : (void)keys.Key(k);
    keys.Enter();
    Screen s;
    EditResult r = Edit(sixty, keys, 58, &s);
    EXPECT_TRUE(r.entered);
    EXPECT_EQ(r.text, c.want);
    EXPECT_EQ(r.cursor_col, c.cursor_col) << c.want;
    // Columns 9 and 68 are the neighbours of the field; a scrolled text drawn one cell too far
    // would land on one of them.
    EXPECT_EQ(s.CharAt(5, 9), ' ') << "nothing drawn before the field";
    EXPECT_EQ(s.CharAt(5, 10 + 58), ' ') << "nothing drawn after the field";
  }
  // Esc after Home: the text is whole, and the view shows its first 58 characters. The last of
  // them, at index 57, is the '7' that follows fifty p's and the digits 0 to 6.
  ScriptKeys keys;
  keys.Ext(key::kHome).Esc();
  Screen s;
  EditResult r = Edit(sixty, keys, 58, &s);
  EXPECT_EQ(r.text, sixty);
  EXPECT_EQ(r.cursor_col, 10);
  EXPECT_EQ(s.CharAt(5, 10), 'p');  // scrolled back to the start
  EXPECT_EQ(s.CharAt(5, 10 + 57), '7');
}

TEST(LineEditTest, DrawsTheFieldInItsColours) {
  Screen s;
  ScriptKeys keys;
  // "abc" loses its 'c', so column 12 must turn back into filler. The field of 5 covers columns 10
  // to 14, and column 15 stays blank.
  keys.Key(key::kBackspace).Enter();
  Edit("abc", keys, 5, &s);
  EXPECT_EQ(s.CharAt(5, 10), 'a');
  EXPECT_EQ(s.AttrAt(5, 10), 0x1B);
  EXPECT_EQ(s.CharAt(5, 12), 0xB0);  // refilled after the Backspace
  EXPECT_EQ(s.AttrAt(5, 12), 0x19);
  EXPECT_EQ(s.CharAt(5, 14), 0xB0);
  EXPECT_EQ(s.CharAt(5, 15), ' ');
}

TEST(NumberFromTextTest, RangesAndReadings) {
  // The 77 passed in every call is the current value. It comes back for an empty text and for a
  // refused board, and no row types it, so it cannot be mistaken for a number read from the text.
  const struct {
    const char* text;
    NumberRule rule;
    uint16_t want;
  } cases[] = {
      {"70000", NumberRule::kLow16, 4464},
      {"99999", NumberRule::kClampWord, 65535},
      {"300", NumberRule::kClampByte, 255},
      {"-5", NumberRule::kClampWord, 0},
      {"12a", NumberRule::kClampWord, 0},
      {"", NumberRule::kClampWord, 77},
      {"255", NumberRule::kClampByte, 255},
      {"$1F", NumberRule::kClampWord, 31},
      {"14400", NumberRule::kLow16, 14400},
      {"65535", NumberRule::kClampWord, 65535},
      // A Hudson board outside 1 to 200 is refused, never moved into the range.
      {"0", NumberRule::kHudsonBoard, 77},
      {"201", NumberRule::kHudsonBoard, 77},
      {"-5", NumberRule::kHudsonBoard, 77},
      {"200", NumberRule::kHudsonBoard, 200},
      {"1", NumberRule::kHudsonBoard, 1},
      {"70000", NumberRule::kHudsonBoard, 77},
      {"12a", NumberRule::kHudsonBoard, 77},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NumberFromText(c.text, c.rule, 77), c.want) << c.text;
    // An empty text under another rule gives 77 too, but that is no refusal and must produce no
    // message, hence the test of the rule as well.
    const bool refused = c.rule == NumberRule::kHudsonBoard && c.want == 77;
    EXPECT_EQ(NumberRefusal(c.text, c.rule).empty(), !refused) << c.text;
  }
  EXPECT_EQ(NumberRefusal("250", NumberRule::kHudsonBoard),
            "Board 250 is no Hudson board: a Hudson base has boards 1 to 200");
  // The same 250 is fine for a rule that clamps, and then the message is empty.
  EXPECT_EQ(NumberRefusal("250", NumberRule::kClampWord), "");
}

TEST(PathRuleTest, RulesAfterTyping) {
  // The directory rules turn the text into capitals and end it with exactly one backslash, so
  // "c:\fd" and "c:\fd\" give the same path and an empty text becomes "\". A log file's path gets
  // the capitals but no backslash.
  const struct {
    PathRule rule;
    const char* text;
    const char* want;
  } cases[] = {
      {PathRule::kDirectory, "", "\\"},
      {PathRule::kDirectory, "c:\\fd", "C:\\FD\\"},
      {PathRule::kDirectory, "c:\\fd\\", "C:\\FD\\"},
      {PathRule::kBackupDir, "d:\\bak", "D:\\BAK\\"},
      {PathRule::kUpper, "c:\\ra\\ra.log", "C:\\RA\\RA.LOG"},
      {PathRule::kCompressor, "pkzip.exe", "PKZIP.EXE"},
      {PathRule::kAsTyped, "My BBS", "My BBS"},
  };
  for (const auto& c : cases) EXPECT_EQ(ApplyPathRule(c.rule, c.text), c.want) << c.text;
  // A bare name is not enough: the compressor has to be given with its extension, or its dialog
  // asks again.
  EXPECT_FALSE(IsProgramName("ARJ"));
  EXPECT_TRUE(IsProgramName("C:\\UTIL\\ARJ.COM"));
}

TEST(HelpLineTest, CentredOnTheLastRow) {
  Screen s;
  Primitives p(s);
  // A small window is set first, because the help line must reach row 25 of the screen wherever
  // the caller was drawing.
  s.Window(10, 5, 20, 8);
  ShowHelpLine(p, "Save Current Settings And Exit");  // 30 characters: 25 blanks first
  EXPECT_EQ(s.RowText(25), std::string(25, ' ') + "Save Current Settings And Exit");
  EXPECT_EQ(s.AttrAt(25, 26), 0x0B);
  // The window is the full width again afterwards, not the one set above, so a caller that needs
  // its own window has to set it anew.
  EXPECT_EQ(s.WindMinX(), 1);
  EXPECT_FALSE(s.CursorHidden());
  // A line of 79 characters reaches column 80 without scrolling the screen.
  s.PutCell(1, 1, 'T', 0x07);
  ShowHelpLine(p, std::string(79, 'w'));
  EXPECT_EQ(s.CharAt(25, 80), 'w');
  // A scroll would have moved row 2 over row 1 and taken the 'T' away.
  EXPECT_EQ(s.CharAt(1, 1), 'T');
}

}  // namespace
}  // namespace orv::setup
