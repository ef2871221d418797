/*
 * Draws the help line and entry boxes and turns what was typed into stored values. A field editor
 * shows its prompt, dims the open frame, draws its box, then loops over LineEdit until the result
 * is acceptable. Text goes through ApplyPathRule after each pass, while a number stays text until
 * NumberRefusal passes it and NumberFromText converts it. The caller's value is written once,
 * after the loop.
 */
#include "setup/dialogs.h"

#include "common/config_record.h"
#include "common/text_routines.h"
#include "setup/line_edit.h"

namespace orv::setup {

void ShowHelpLine(Primitives& prim, std::string_view text) {
  Screen& screen = prim.screen();
  prim.HideCursor();
  screen.Window(1, 1, Screen::kColumns, Screen::kRows);
  screen.TextBackground(0);
  screen.TextColor(11);
  screen.GotoXY(1, Screen::kRows);
  screen.ClrEol();
  std::string line;
  // A text of 20 characters gets 30 blanks and fills columns 31 to 50. One as wide as the screen
  // gets none, and the test also keeps the unsigned subtraction from wrapping.
  if (text.size() < Screen::kColumns) line.assign(40 - text.size() / 2, ' ');
  line.append(text);
  // Written cell by cell: a line reaching column 80 must not scroll the screen.
  WriteGlyphs(screen, line);
  prim.RestoreCursor();
}

bool IsProgramName(const std::string& upper_text) {
  return upper_text.find(".COM") != std::string::npos ||
         upper_text.find(".EXE") != std::string::npos;
}

std::string ApplyPathRule(PathRule rule, std::string text) {
  switch (rule) {
    case PathRule::kAsTyped:
      return text;
    case PathRule::kUpper:
    case PathRule::kCompressor:
      return UpperCaseText(text);
    case PathRule::kDirectory:
      // An empty text becomes a lone backslash; testing empty() first keeps back() off an empty
      // string.
      if (text.empty() || text.back() != '\\') text += '\\';
      return UpperCaseText(text);
    case PathRule::kBackupDir:
      text = UpperCaseText(text);
      if (text.empty() || text.back() != '\\') text += '\\';
      return text;
  }
  return text;
}

uint16_t NumberFromText(const std::string& text, NumberRule rule, uint16_t old_value) {
  if (text.empty()) return old_value;
  int64_t n = 0;
  if (!TextToLong(text, &n)) return rule == NumberRule::kHudsonBoard ? old_value : 0;
  // Taken before any clamping, so 65537 gives 1 and -1 gives 65535.
  if (rule == NumberRule::kLow16) return static_cast<uint16_t>(n & 0xFFFF);
  if (rule == NumberRule::kHudsonBoard) {
    return n >= 1 && n <= kHudsonBoards ? static_cast<uint16_t>(n) : old_value;
  }
  int64_t top = rule == NumberRule::kClampByte ? 255 : 65535;
  if (n < 0) return 0;
  return static_cast<uint16_t>(n > top ? top : n);
}

std::string NumberRefusal(const std::string& text, NumberRule rule) {
  if (rule != NumberRule::kHudsonBoard || text.empty()) return {};
  int64_t n = 0;
  if (TextToLong(text, &n) && n >= 1 && n <= kHudsonBoards) return {};
  return "Board " + text + " is no Hudson board: a Hudson base has boards 1 to 200";
}

void OpenTextBox(Primitives& prim, bool wide, std::string_view title) {
  const FrameBox& box = wide ? kWideTextBox : kTextBox;
  prim.ShadowedFrame(box.row, box.column, box.rows, box.columns);
  if (!title.empty()) {
    prim.WriteAt(box.row, box.column + 2, colour::kTitle, " " + std::string(title) + " ");
    prim.WriteAt(box.row + box.rows - 1, box.column + 2, colour::kFrame,
                 " Enter Accept  Esc Cancel  Ctrl-Y Clear ");
  }
  // Selects the area inside the frame: kTextBox spans columns 10 to 71, so the window is columns
  // 11 to 70, rows 13 to 15, and positions count from there.
  prim.screen().Window(box.column + 1, box.row + 1, box.column + box.columns - 2,
                       box.row + box.rows - 2);
}

void EditTextField(Primitives& prim, Keyboard& keyboard, std::string* text,
                   const TextDialog& dialog) {
  Screen& screen = prim.screen();
  ShowHelpLine(prim, dialog.prompt);
  prim.DimFrame();
  OpenTextBox(prim, dialog.wide, dialog.title);
  LineEditStyle style;
  style.max_length = dialog.wide ? 68 : 58;
  std::string value = *text;
  for (;;) {
    screen.GotoXY(2, 2);
    screen.TextColor(15);
    screen.TextBackground(1);
    LineEdit(screen, keyboard, &value, style);
    value = ApplyPathRule(dialog.rule, value);
    if (dialog.rule != PathRule::kCompressor || IsProgramName(value)) break;
  }
  *text = value;
  screen.Window(1, 1, Screen::kColumns, Screen::kRows);
}

void EditNumberField(Primitives& prim, Keyboard& keyboard, uint16_t* value, std::string_view prompt,
                     int box_column, NumberRule rule) {
  Screen& screen = prim.screen();
  ShowHelpLine(prim, prompt);
  prim.DimFrame();
  prim.ShadowedFrame(6, box_column, 3, 9);
  screen.GotoXY(box_column + 1, 7);
  screen.Write(" ");
  screen.TextColor(11);
  screen.TextBackground(1);
  std::string text = WordToText(*value);
  LineEditStyle style;
  style.max_length = 5;
  for (;;) {
    screen.GotoXY(box_column + 2, 7);
    screen.TextBackground(1);
    if (!LineEdit(screen, keyboard, &text, style)) {
      text.clear();  // Esc: the value stays
      break;
    }
    // A refused text stays in the box to be corrected. An empty one passes and keeps the old
    // value, which is why clearing the text is enough for Esc.
    const std::string refusal = NumberRefusal(text, rule);
    if (refusal.empty()) break;
    ShowHelpLine(prim, refusal);
  }
  screen.TextColor(11);
  screen.TextBackground(0);
  *value = NumberFromText(text, rule, *value);
}

}  // namespace orv::setup
