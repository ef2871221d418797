// The menu bar, the pull-downs and sub-menus, the save prompt, and what each entry does.
#include <string>

#include "common/console_routines.h"
#include "common/text_routines.h"
#include "setup/dialogs.h"
#include "setup/editor.h"
#include "setup/list_editors.h"
#include "setup/menu_tables.h"

namespace orv::setup {

// The names are written first and the current one is then recoloured by attribute only; in the
// other order WriteAt would paint over the selection.
void Editor::DrawMenuBar(int current) {
  prim_.FillChars(2, 1, 1, Screen::kColumns, ' ', colour::kBar);
  for (int m = 1; m <= kMenuCount; ++m) {
    const MenuTable& layout = Menu(m);
    prim_.WriteAt(2, layout.bar_column, colour::kBar, layout.name);
  }
  prim_.WriteAt(2, 67, colour::kBar, "Esc: Save/Exit");
  const MenuTable& sel = Menu(current);
  prim_.FillAttr(2, sel.bar_column, 1, static_cast<int>(sel.name.size()), colour::kBarSelected);
}

// Toggle labels are made from the record's present bytes, any nonzero byte counting as on, so the
// list must be fetched again after a change. OpenPullDown and RunSubMenu do so each time they
// draw.
std::vector<std::string> Editor::Labels(int menu) const {
  std::vector<std::string> labels;
  for (const MenuEntry& e : Menu(menu).entries) {
    if (e.action == Action::kToggle) {
      labels.push_back(ToggleLabel(e.label, config_.ByteAt(e.offset) != 0));
    } else {
      labels.emplace_back(e.label);
    }
  }
  return labels;
}

// Returns the chosen item counted from 1, 0 when the user moved to a neighbouring menu or left a
// sub-menu, or kLeftProgram when SavePrompt ended the session. The highlight moves in the caller's
// variable, so a bar menu reopens on the item last shown. That variable must start between 1 and
// the number of labels, since it indexes helps unchecked.
int Editor::RunPullDown(int* highlighted, const std::vector<std::string>& labels,
                        const std::vector<std::string_view>& helps, int column, int first_row,
                        int highlight_width, bool sub_menu) {
  const int count = static_cast<int>(labels.size());
  for (int i = 0; i < count; ++i) prim_.WriteAt(first_row + i, column, colour::kInside, labels[i]);
  auto show = [&](int item, uint8_t attr) {
    prim_.FillAttr(first_row + item - 1, column, 1, highlight_width, attr);
  };
  ShowHelpLine(prim_, helps[*highlighted - 1]);
  prim_.HideCursor();
  show(*highlighted, colour::kHighlight);
  for (;;) {
    int key = WaitAndReadKey();
    int next = *highlighted;
    if (key == key::kEnter || key == ' ') return *highlighted;
    if (key == ExtendedKey(key::kUp)) next = *highlighted == 1 ? count : *highlighted - 1;
    if (key == ExtendedKey(key::kDown)) next = *highlighted == count ? 1 : *highlighted + 1;
    if (!sub_menu && (key == ExtendedKey(key::kLeft) || key == ExtendedKey(key::kRight))) {
      // Left adds one less than the menu count instead of subtracting 1, so the remainder is not
      // taken of a negative number. With six menus, Left from menu 1 gives (0 + 5) % 6 + 1 = 6 and
      // Right from menu 6 gives (5 + 1) % 6 + 1 = 1.
      int step = key == ExtendedKey(key::kLeft) ? kMenuCount - 1 : 1;
      current_menu_ = (current_menu_ - 1 + step) % kMenuCount + 1;
      return 0;
    }
    if (key == key::kEsc) {
      if (sub_menu) return 0;
      if (SavePrompt()) return kLeftProgram;
    }
    if (next != *highlighted) {
      show(*highlighted, colour::kInside);
      *highlighted = next;
      ShowHelpLine(prim_, helps[next - 1]);
      prim_.HideCursor();
      show(next, colour::kHighlight);
    }
  }
}

// Screen, attribute and cursor position are saved first and put back after an accepted key, so the
// caller can go on drawing where it was.
int Editor::AskInBox(std::string_view question, std::string_view answers) {
  ScreenBuffer saved;
  SaveScreen(screen_, &saved);
  const uint8_t saved_attr = screen_.TextAttr();
  const int saved_x = screen_.WhereX(), saved_y = screen_.WhereY();
  prim_.DimFrame();
  prim_.ShadowedFrame(10, 27, 3, 26);
  screen_.GotoXY(28, 11);
  screen_.SetTextAttr(colour::kInside);
  WriteColour(screen_, std::string(question));
  screen_.TextColor(11);
  screen_.TextBackground(1);
  screen_.Write(std::string(1, kFillChar));
  screen_.GotoXY(screen_.WhereX() - 1, screen_.WhereY());
  prim_.RestoreCursor();
  int key;
  // Extended keys are refused before the cast to char, which could otherwise turn one into an
  // accepted letter.
  do {
    key = WaitAndReadKey(true);
  } while (key >= kExtended || answers.find(static_cast<char>(key)) == std::string_view::npos);
  RestoreScreen(screen_, saved);
  screen_.SetTextAttr(saved_attr);
  screen_.GotoXY(saved_x, saved_y);
  prim_.HideCursor();
  return key;
}

bool Editor::SavePrompt() {
  // The closing zero ends the string that AskInBox receives as a string_view; it is not an answer
  // itself.
  const char answers[] = {'Y', 'N', key::kEnter, key::kEsc, '\0'};
  const int key = AskInBox(" Save Changes? (Y/n) ", answers);
  if (key == key::kEsc) return false;
  // Y and Enter both save; N goes straight to closing without saving.
  if (key != 'N') {
    ScreenBuffer pull_down;
    SaveScreen(screen_, &pull_down);
    if (!SaveConfiguration()) {  // refused, and said so: back to the pull-down
      RestoreScreen(screen_, pull_down);
      prim_.HideCursor();
      return false;
    }
  }
  CloseConfiguration();
  ShowExitScreen();
  return true;
}

bool Editor::MayDiscardChanges() {
  // The whole record is compared, so a value changed and then changed back asks nothing. Otherwise
  // only Y discards; Enter, N and Esc keep the user in the menu.
  if (config_.bytes() == on_disk_.bytes()) return true;
  const char answers[] = {'Y', 'N', key::kEnter, key::kEsc, '\0'};
  return AskInBox(" Discard Edits? (y/N) ", answers) == 'Y';
}

int Editor::OpenPullDown(int menu) {
  const MenuTable& layout = Menu(menu);
  RestoreScreen(screen_, menu_background_);
  const int items = static_cast<int>(layout.entries.size());
  prim_.ShadowedFrame(layout.frame_row, layout.frame_column, items + 2, layout.frame_width);
  std::vector<std::string_view> helps;
  for (const MenuEntry& e : layout.entries) helps.push_back(e.help);
  return RunPullDown(&remembered_item_[menu - 1], Labels(menu), helps, layout.frame_column + 2,
                     layout.frame_row + 1, layout.highlight_width, false);
}

void Editor::RunSubMenu(int which) {
  const MenuTable& layout = Menu(which);
  // Dimming must come before SaveScreen and before the sub-menu is drawn: DimFrame recolours the
  // last frame drawn, still the parent's here, and the saved copy then holds it dimmed for each
  // redraw.
  prim_.DimFrame();
  ScreenBuffer parent;
  SaveScreen(screen_, &parent);
  std::vector<std::string_view> helps;
  for (const MenuEntry& e : layout.entries) helps.push_back(e.help);
  const int items = static_cast<int>(layout.entries.size());
  sub_menu_item_ = 1;
  while (!finished_) {
    RestoreScreen(screen_, parent);
    prim_.ShadowedFrame(layout.frame_row, layout.frame_column, items + 2, layout.frame_width);
    int highlighted = sub_menu_item_;
    int item = RunPullDown(&highlighted, Labels(which), helps, layout.frame_column + 2,
                           layout.frame_row + 1, layout.highlight_width, true);
    if (item <= 0) return;
    sub_menu_item_ = item;
    PerformEntry(which, item);
  }
}

void Editor::PerformEntry(int menu, int item) {
  const MenuTable& layout = Menu(menu);
  const MenuEntry& e = layout.entries.at(item - 1);
  switch (e.action) {
    case Action::kSaveAndExit:
      if (!SaveConfiguration()) break;
      CloseConfiguration();
      ShowExitScreen();
      break;
    case Action::kSaveWithoutExit:
      SaveConfiguration();
      break;
    case Action::kExitWithoutSave:
      if (!MayDiscardChanges()) break;
      CloseConfiguration();
      ShowExitScreen();
      break;
    case Action::kCarrierOffenders:
      EditCarrierOffenders(*this);
      break;
    case Action::kTwitList:
      EditTwitList(*this);
      break;
    case Action::kUploadTable:
      EditUpgradeTable(*this, "ORVANE.U-L");
      break;
    case Action::kPostTable:
      EditUpgradeTable(*this, "ORVANE.MSG");
      break;
    case Action::kToggle:
      // Turning JamBASE off makes the board a Hudson board: refused for any other number.
      if (e.offset == ConfigRecord::kUseJamBaseOffset && config_.UseJamBase() &&
          !IsHudsonBoard(config_.BoardNumber())) {
        ShowNotice("   Board " + WordToText(config_.BoardNumber()) +
                       " is no Hudson board (1 to 200): JamBASE stays on.",
                   "   Set a Board Number of 1 to 200 first. Press a key ..");
        break;
      }
      config_.Toggle(e.offset);
      break;
    case Action::kSubMenu:
      RunSubMenu(e.sub_menu);
      break;
    case Action::kText: {
      std::string text = config_.TextAt(e.offset);
      EditTextField(prim_, keyboard_, &text, {e.prompt, e.title, e.wide, e.path_rule});
      config_.SetTextAt(e.offset, text);
      break;
    }
    case Action::kNumber: {
      // A byte field is read and written as a byte, since a word access would take in the byte
      // next to it. The value must fit in a byte by the time it is cast below.
      const bool byte = e.number_rule == NumberRule::kClampByte;
      uint16_t value = byte ? config_.ByteAt(e.offset) : config_.WordAt(e.offset);
      // A JAM area takes any board number; a Hudson base has boards 1 to 200 only.
      NumberRule rule = e.number_rule;
      if (rule == NumberRule::kHudsonBoard && config_.UseJamBase()) rule = NumberRule::kClampWord;
      EditNumberField(prim_, keyboard_, &value, e.prompt, layout.number_box_column, rule);
      if (byte) {
        config_.SetByteAt(e.offset, static_cast<uint8_t>(value));
      } else {
        config_.SetWordAt(e.offset, value);
      }
      break;
    }
  }
  // The menus are placed in full-screen coordinates, so the full window is selected again whatever
  // the entry left active.
  screen_.Window(1, 1, Screen::kColumns, Screen::kRows);
}

// The outer loop turns when another bar menu is picked and redraws the bar for it; the inner loop
// reopens the same pull-down after each entry, with its labels made anew.
void Editor::MenuLoop() {
  while (!finished_) {
    RestoreScreen(screen_, menu_background_);
    prim_.FillChars(25, 1, 1, Screen::kColumns, ' ', 0x07);
    prim_.HideCursor();
    DrawMenuBar(current_menu_);
    // Saved with the bar drawn but no pull-down open, so OpenPullDown can erase the previous
    // pull-down by restoring it.
    SaveScreen(screen_, &menu_background_);
    for (;;) {
      int item = OpenPullDown(current_menu_);
      if (item <= 0) break;
      PerformEntry(current_menu_, item);
      // Returning here leaves the exit screen standing; another turn would draw the pull-down over
      // it.
      if (finished_) return;
    }
  }
}

}  // namespace orv::setup
