// The editor's menus as data: the bar, the six pull-downs and the two sub-menus, each
// entry with its label, help line and what choosing it edits.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "setup/dialogs.h"

namespace orv::setup {

enum class Action {
  kSaveAndExit,
  kSaveWithoutExit,
  kExitWithoutSave,
  kCarrierOffenders,
  kTwitList,
  kUploadTable,
  kPostTable,
  kNumber,   // number box on `offset`
  kToggle,   // ToggleFlag on `offset`
  kText,     // text box on `offset`
  kSubMenu,  // opens menu `sub_menu`
};

struct MenuEntry {
  std::string_view label;
  std::string_view help;
  Action action;
  size_t offset = 0;
  std::string_view prompt = {};
  std::string_view title = {};
  PathRule path_rule = PathRule::kAsTyped;
  NumberRule number_rule = NumberRule::kClampWord;
  bool wide = false;
  int sub_menu = 0;
};

struct MenuTable {
  std::string_view name;                                 // bar text (top-level menus)
  int bar_column = 0;                                    // of the name in the bar (top-level menus)
  int frame_row = 0, frame_column = 0, frame_width = 0;  // the pull-down's frame
  int highlight_width = 0;
  int number_box_column = 0;  // of the number entry box (menus with number fields)
  std::vector<MenuEntry> entries;
};

// Menus 1..6 are the bar's; 7 is Directory Setup (under System), 8 Listing Toggles
// (under Caller Setup).
inline constexpr int kDirectorySetupMenu = 7;
inline constexpr int kListingTogglesMenu = 8;
const MenuTable& Menu(int number);

// A toggle label padded to its width and followed by "YES" or "NO ".
std::string ToggleLabel(std::string_view label, bool on);

}  // namespace orv::setup
