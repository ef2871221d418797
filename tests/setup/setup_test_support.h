// Shared pieces of the editor's tests: a key script that ends the run when it is used
// up, a platform with a stepping clock and no real waits, a fixture that runs the editor
// in a scratch installation, and golden screens.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/keyboard.h"
#include "platform/platform.h"
#include "platform/screen.h"
#include "setup/editor.h"
#include "tools/fixture/scratch_drive.h"
#include "tools/fixture/test_platform.h"

namespace orv::setup::testing {

// Thrown when the editor asks for a key after the script's last one.
struct ScriptEnded {};

// A key is always waiting, so the colour pulse never waits; reading past the script
// ends the run.
class ScriptKeys : public Keyboard {
 public:
  ScriptKeys& Type(std::string_view text) {
    for (char c : text) keys_.push_back(static_cast<uint8_t>(c));
    return *this;
  }
  ScriptKeys& Key(uint8_t code) {
    keys_.push_back(code);
    return *this;
  }
  ScriptKeys& Ext(uint8_t scan, int times = 1) {
    for (int i = 0; i < times; ++i) {
      keys_.push_back(0);
      keys_.push_back(scan);
    }
    return *this;
  }
  ScriptKeys& Enter() { return Key(key::kEnter); }
  ScriptKeys& Esc() { return Key(key::kEsc); }
  ScriptKeys& Down(int n = 1) { return Ext(key::kDown, n); }
  ScriptKeys& Up(int n = 1) { return Ext(key::kUp, n); }
  ScriptKeys& Right(int n = 1) { return Ext(key::kRight, n); }
  ScriptKeys& Left(int n = 1) { return Ext(key::kLeft, n); }

  bool KeyPressed() override { return true; }
  uint8_t ReadKey() override {
    if (keys_.empty()) throw ScriptEnded{};
    uint8_t k = keys_.front();
    keys_.pop_front();
    return k;
  }
  size_t Remaining() const { return keys_.size(); }

 private:
  std::deque<uint8_t> keys_;
};

// The test platform's clock made to advance one hundredth at every reading, from 0.
inline void StepTheClock(fixture::TestPlatform* platform) {
  platform->clock = [ticks = uint64_t{0}]() mutable {
    LocalTime t;
    t.second = static_cast<int>(ticks / 100 % 60);
    t.hundredths = static_cast<int>(ticks++ % 100);
    return t;
  };
}

// An installation at <tmp>/c mapped as drive C, the editor run in C:\BBS.
class EditorFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = drive_.Host("BBS");
    fixture::MakeHostDirs(home_);
    unsetenv("RA");
    unsetenv("ORVN");
    char buf[4096];
    old_cwd_ = getcwd(buf, sizeof buf) ? buf : "/";
    ASSERT_EQ(chdir(home_.c_str()), 0);
    platform_ = std::make_unique<fixture::TestPlatform>(&drive_.platform());
    StepTheClock(platform_.get());
  }
  void TearDown() override {
    editor_.reset();
    if (chdir(old_cwd_.c_str()) != 0) ADD_FAILURE() << "cannot go back to " << old_cwd_;
  }

  // Runs the editor until it ends or the script is used up; true when it ended itself.
  bool Run() {
    editor_ = std::make_unique<Editor>(*platform_, screen_, keys_);
    try {
      exit_code_ = editor_->Run();
      return true;
    } catch (const ScriptEnded&) {
      return false;
    }
  }

  std::string HomeFile(const std::string& name) const {
    return fixture::ReadHostFile(home_ + "/" + name);
  }
  void WriteHomeFile(const std::string& name, std::string_view bytes) const {
    fixture::WriteHostFile(home_ + "/" + name, bytes);
  }
  // Text of the cells [col, col + n) of a row.
  std::string Cells(int row, int col, int n) const {
    std::string s;
    for (int c = col; c < col + n; ++c) s.push_back(static_cast<char>(screen_.CharAt(row, c)));
    return s;
  }

  fixture::ScratchDrive drive_;
  std::string home_;
  std::string old_cwd_;
  std::unique_ptr<fixture::TestPlatform> platform_;
  Screen screen_;
  ScriptKeys keys_;
  std::unique_ptr<Editor> editor_;
  int exit_code_ = -1;
};

// The screen as 25 lines of text (UTF-8 glyphs), a separator, and 25 lines of the
// attributes in hexadecimal.
inline std::string DumpScreen(const Screen& s) {
  std::string out;
  for (int r = 1; r <= Screen::kRows; ++r) {
    std::string row;
    for (int c = 1; c <= Screen::kColumns; ++c) row.push_back(static_cast<char>(s.CharAt(r, c)));
    out += Cp437ToUtf8(row) + "\n";
  }
  out += "--- attributes\n";
  static const char* hex = "0123456789ABCDEF";
  for (int r = 1; r <= Screen::kRows; ++r) {
    for (int c = 1; c <= Screen::kColumns; ++c) {
      out.push_back(hex[s.AttrAt(r, c) >> 4]);
      out.push_back(hex[s.AttrAt(r, c) & 15]);
    }
    out += "\n";
  }
  return out;
}

// Compares the screen with tests/setup/golden/<scene>.txt; ORV_UPDATE_GOLDEN=1 rewrites.
inline void ExpectGolden(const Screen& s, const std::string& scene) {
  const std::string path = std::string(ORV_SOURCE_DIR) + "/tests/setup/golden/" + scene + ".txt";
  const std::string now = DumpScreen(s);
  const char* update = std::getenv("ORV_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    std::ofstream(path, std::ios::binary) << now;
    return;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in.good()) << "no golden screen " << path << " (run with ORV_UPDATE_GOLDEN=1)";
  std::stringstream want;
  want << in.rdbuf();
  if (want.str() == now) return;
  std::istringstream a(want.str()), b(now);
  std::string la, lb;
  for (int line = 1; std::getline(a, la) && std::getline(b, lb); ++line) {
    if (la != lb) {
      ADD_FAILURE() << scene << ": line " << line << " differs\nwant: " << la << "\ngot:  " << lb;
      return;
    }
  }
  ADD_FAILURE() << scene << ": screens differ in length";
}

}  // namespace orv::setup::testing
