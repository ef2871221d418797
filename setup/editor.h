// The configuration editor's context: the platform, screen and keyboard it works with,
// the working configuration record and its open ORVANE.CFG, the colour pulse, the menu
// background image, the selected menu and the item each pull-down remembers. One Editor
// lives for the whole run; the menus, dialogs and list editors all work through it.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/config_record.h"
#include "common/console_routines.h"
#include "platform/keyboard.h"
#include "platform/platform.h"
#include "platform/screen.h"
#include "setup/palette_pulse.h"
#include "setup/screen_primitives.h"

namespace orv::setup {

inline constexpr char kConfigFileName[] = "ORVANE.CFG";
inline constexpr int kMenuCount = 6;

// A pull-down's answer when the operator left the program from its save prompt.
inline constexpr int kLeftProgram = -1;

class Editor {
 public:
  Editor(Platform& platform, Screen& screen, Keyboard& keyboard);
  ~Editor();

  // The whole run: start-up, loading or creating ORVANE.CFG, the title screen and the
  // menus until the operator leaves. Returns the exit code; throws FatalError on an I/O
  // failure.
  int Run();

  enum class Load { kRead, kCreated, kVersionConflict };
  // Opens ORVANE.CFG in the current directory: reads it when it is 1222 bytes, creates
  // it with defaults (seeded from RemoteAccess) when missing, or shows the version
  // conflict message and leaves the file alone.
  Load LoadConfiguration();
  // Rewinds ORVANE.CFG and writes the whole record at offset 0; the file stays open.
  // A record whose messages could not be stored (a Hudson base with a board outside 1
  // to 200) is not written: the operator is told, and false returned.
  bool SaveConfiguration();
  // A message in the wide text box over the dimmed last frame, the first line on the
  // box's middle row; returns after a key.
  void ShowNotice(std::string_view line, std::string_view second = {});
  void CloseConfiguration();

  void StartUp();  // blink off, text mode, pulse start
  void ShowTitleScreen();
  void ShowExitScreen();  // ends the run
  void MenuLoop();

  // The pull-down machinery (menus.cc).
  void DrawMenuBar(int current);
  int RunPullDown(int* highlighted, const std::vector<std::string>& labels,
                  const std::vector<std::string_view>& helps, int column, int first_row,
                  int highlight_width, bool sub_menu);
  // The save prompt over the open pull-down; true when the program was left.
  bool SavePrompt();
  // Before leaving without saving: true when nothing was changed since the record was
  // read or last saved, or the operator answers Y to the question over the pull-down.
  bool MayDiscardChanges();
  // A one-line question in the save prompt's box; the key that answered it (upper case),
  // one of `answers`.
  int AskInBox(std::string_view question, std::string_view answers);

  // Waits with the colour pulse, then reads one key (ordinary keys upper-cased when
  // `upper`).
  int WaitAndReadKey(bool upper = false);
  // The full DOS path of a file of the home directory ("C:\BBS\ORVANE.CFG"), so that an
  // error report names it completely. The home directory is ORVANE's: the one ORVN names,
  // else the current directory.
  std::string LocalFile(const std::string& name);

  Platform& platform() { return platform_; }
  Screen& screen() { return screen_; }
  Keyboard& keyboard() { return keyboard_; }
  Primitives& prim() { return prim_; }
  PalettePulse& pulse() { return pulse_; }
  ConfigRecord& config() { return config_; }
  ScreenBuffer& menu_background() { return menu_background_; }
  int current_menu() const { return current_menu_; }
  int remembered_item(int menu) const { return remembered_item_[menu - 1]; }
  bool finished() const { return finished_; }

 private:
  int OpenPullDown(int menu);
  void PerformEntry(int menu, int item);
  void RunSubMenu(int which);
  std::vector<std::string> Labels(int menu) const;

  Platform& platform_;
  std::string home_dir_;  // empty (the current directory) or ending in a backslash
  Screen& screen_;
  Keyboard& keyboard_;
  Primitives prim_;
  PalettePulse pulse_;
  ConfigRecord config_;
  ConfigRecord on_disk_;  // what ORVANE.CFG holds: read, created or last saved
  std::unique_ptr<File> config_file_;
  ScreenBuffer menu_background_{};
  int current_menu_ = 1;
  std::array<int, kMenuCount> remembered_item_{1, 1, 1, 1, 1, 1};
  int sub_menu_item_ = 1;
  bool finished_ = false;
};

}  // namespace orv::setup
