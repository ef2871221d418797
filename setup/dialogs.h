// The entry dialogs: the help line on row 25, the text box (and its wide form) for names
// and paths with the rules applied after typing, and the small number box.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/keyboard.h"
#include "setup/screen_primitives.h"

namespace orv::setup {

// Shows the text centred on row 25 (light cyan on black), whole-screen window selected.
void ShowHelpLine(Primitives& prim, std::string_view text);

// What is done to a path or file name after it was typed (also after Esc).
enum class PathRule {
  kAsTyped,     // names: stored as typed
  kUpper,       // file names and paths: upper case
  kDirectory,   // "\" appended unless present, then upper case
  kBackupDir,   // upper case, then "\" appended unless present
  kCompressor,  // upper case; asked again until it holds ".COM" or ".EXE"
};

std::string ApplyPathRule(PathRule rule, std::string text);
bool IsProgramName(const std::string& upper_text);  // holds ".COM" or ".EXE"

// How a typed number is stored.
enum class NumberRule {
  kClampWord,    // 0..65535, larger values become 65535, negative 0
  kClampByte,    // 0..255 the same way
  kLow16,        // the low 16 bits of the number
  kHudsonBoard,  // 1..200, the boards of a Hudson base: anything else is refused
};

// The value a number field takes from the typed text: the old value for an empty text,
// 0 for text that is not a number, else the number stored by the rule. A text the rule
// refuses keeps the old value.
uint16_t NumberFromText(const std::string& text, NumberRule rule, uint16_t old_value);
// Why the rule refuses the typed text (empty: it does not). Only a Hudson board number
// is refused: one outside 1 to 200 would store messages under another board.
std::string NumberRefusal(const std::string& text, NumberRule rule);

struct TextDialog {
  std::string_view prompt;
  std::string_view title;
  bool wide = false;  // the message base path box: 68 characters
  PathRule rule = PathRule::kAsTyped;
};

// Opens the text box over the dimmed last frame, edits *text and applies the rule.
void EditTextField(Primitives& prim, Keyboard& keyboard, std::string* text,
                   const TextDialog& dialog);

// Opens the number box with its frame at row 6, column `box_column`, and edits *value;
// a number the rule refuses is said on the help line and asked for again (Esc leaves
// the value as it was).
void EditNumberField(Primitives& prim, Keyboard& keyboard, uint16_t* value, std::string_view prompt,
                     int box_column, NumberRule rule);

// The text box frames, for screens that borrow them.
inline constexpr FrameBox kTextBox{12, 10, 5, 62};
inline constexpr FrameBox kWideTextBox{12, 5, 5, 72};
// Draws the (wide) text box with its shadow and title and selects its inner window.
void OpenTextBox(Primitives& prim, bool wide, std::string_view title);

}  // namespace orv::setup
