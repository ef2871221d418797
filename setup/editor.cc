/*
 * Carries the editor through its run: it sets up the screen, loads or creates the configuration
 * record, hands control to the menus and saves on request. The working record is config_, while
 * on_disk_ is brought level with it only after a successful read, creation or write, so a
 * difference between the two means unsaved changes. One file handle stays open from loading until
 * CloseConfiguration and serves the saves in between. Unexpected I/O failures leave through Check.
 */
#include "setup/editor.h"

#include "common/console_routines.h"
#include "common/fatal_error.h"
#include "common/file_routines.h"
#include "common/start_settings.h"
#include "common/text_routines.h"
#include "common/whole_file.h"
#include "setup/dialogs.h"

namespace orv::setup {

Editor::Editor(Platform& platform, Screen& screen, Keyboard& keyboard)
    : platform_(platform),
      home_dir_(GetEnvVar(platform, "ORVN").empty()
                    ? std::string()
                    : HomeDirFromVariable(GetEnvVar(platform, "ORVN"))),
      screen_(screen),
      keyboard_(keyboard),
      prim_(screen),
      pulse_(platform, screen, keyboard) {}

Editor::~Editor() = default;

int Editor::Run() {
  StartUp();
  if (LoadConfiguration() == Load::kVersionConflict) return 0;
  ShowTitleScreen();
  // Taken after the title screen is drawn and before the menu loop starts, so the copy holds the
  // screen with no pull-down on it.
  SaveScreen(screen_, &menu_background_);
  MenuLoop();
  return 0;
}

void Editor::StartUp() {
  prim_.SetBlink(false);
  prim_.SetTextMode();
  pulse_.Start();
  prim_.SetBlink(false);  // setting the mode turned blinking back on
}

int Editor::WaitAndReadKey(bool upper) {
  pulse_.WaitKey();
  return upper ? ReadUpperKey(screen_, keyboard_) : ReadOneKey(screen_, keyboard_);
}

std::string Editor::LocalFile(const std::string& name) {
  std::string full;
  // When the full path can't be had, the plain joined name is used, so opening can still be tried.
  return platform_.FullPath(home_dir_ + name, &full).ok() ? full : home_dir_ + name;
}

Editor::Load Editor::LoadConfiguration() {
  const std::string path = LocalFile(kConfigFileName);
  // The status is not checked at once, because a missing file is a normal first start; other
  // failures are raised by the Check after the creation branch.
  Status s = platform_.Open(path, OpenMode::kReadWrite, &config_file_);
  uint32_t size = 0;
  if (s.ok()) Check(config_file_->Size(&size));
  // An empty file holds no record: what a creation cut short by a full disk left before
  // creations were made whole. It is made anew like a missing one.
  if (s.Is(dos::kFileNotFound) || (s.ok() && size == 0)) {
    if (config_file_) Check(config_file_->Close());
    config_file_.reset();
    std::string dir = home_dir_;
    if (dir.empty()) Check(platform_.CurrentDirectory(&dir));
    config_ = ConfigRecord::Defaults(dir);
    SeedFromRemoteAccess(platform_, &config_);
    // Whole or not at all: a failure leaves no file that a later start would refuse.
    Check(ReplaceWholeFile(platform_, path,
                           std::string_view(reinterpret_cast<const char*>(config_.bytes().data()),
                                            ConfigRecord::kSize)));
    Check(platform_.Open(path, OpenMode::kReadWrite, &config_file_));
    on_disk_ = config_;
    return Load::kCreated;
  }
  Check(s);
  // A file of any other length is refused unread, and its handle is dropped, so CloseConfiguration
  // then has nothing to do.
  if (size != ConfigRecord::kSize) {
    config_file_->Close().ok();
    config_file_.reset();
    const std::string version = kVersionText;
    screen_.WriteLn();
    WriteColour(screen_, "\xFA Version Conflict - Orvane.Cfg is not compatible with Orvane v" +
                             version + " \xFA");
    screen_.WriteLn();
    screen_.WriteLn();
    WriteColour(screen_,
                "\xFA In all likeliness the configuration file is corrupt, delete ORVANE.CFG. "
                "\xFA");
    screen_.WriteLn();
    return Load::kVersionConflict;
  }
  uint32_t got = 0;
  Check(config_file_->Read(config_.bytes().data(), ConfigRecord::kSize, &got));
  if (got != ConfigRecord::kSize) Check(Status::Error(dos::kReadPastEnd, config_file_->Name()));
  on_disk_ = config_;
  return Load::kRead;
}

bool Editor::SaveConfiguration() {
  // Tested before the file is touched, so a refused record leaves the saved one as it was.
  if (!BoardTakesMessages(config_, config_.BoardNumber())) {
    ShowNotice("   Board " + WordToText(config_.BoardNumber()) +
                   " is no Hudson board (1 to 200): the settings were not saved.",
               "   Set the Board Number, or turn JamBASE on. Press a key ..");
    return false;
  }
  if (!config_file_) Check(Status::Error(dos::kInvalidHandle, kConfigFileName));
  // Reading the record leaves the position at its end. Without the rewind a save would append a
  // second record, and the doubled length would be taken for a version conflict at the next start.
  Check(config_file_->Seek(0));
  Check(config_file_->Write(config_.bytes().data(), ConfigRecord::kSize));
  on_disk_ = config_;
  return true;
}

void Editor::ShowNotice(std::string_view line, std::string_view second) {
  prim_.DimFrame();
  // The empty title also leaves out the key hints on the bottom frame, which apply to editing.
  OpenTextBox(prim_, true, "");
  screen_.SetTextAttr(colour::kInside);
  screen_.GotoXY(1, 2);
  WriteColour(screen_, std::string(line));
  if (!second.empty()) {
    screen_.GotoXY(1, 3);
    WriteColour(screen_, std::string(second));
  }
  WaitAndReadKey();
  // OpenTextBox left its inner window selected; without this, later positions would count from
  // that window's corner.
  screen_.Window(1, 1, Screen::kColumns, Screen::kRows);
}

void Editor::CloseConfiguration() {
  if (!config_file_) return;
  Check(config_file_->Close());
  config_file_.reset();
}

void Editor::ShowExitScreen() {
  pulse_.Restore();
  screen_.Window(1, 1, Screen::kColumns, Screen::kRows);
  screen_.TextBackground(0);
  screen_.ClrScr();
  screen_.WriteLn();
  WriteColour(screen_, std::string("Thank you for using Orvane v") + kVersionText +
                           " Sysop Configuration Utility");
  screen_.WriteLn();
  prim_.SetBlink(true);
  prim_.RestoreCursor();
  // Only marks the run as over; the configuration file is not closed here.
  finished_ = true;
}

}  // namespace orv::setup
