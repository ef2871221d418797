// orvsetup in a tmux pane that is made smaller and then 80 x 25 again: in every state the
// whole screen is drawn again as it was, without waiting for a key.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/e2e/tmux_session.h"
#include "tools/fixture/temp_dir.h"

namespace orv::e2e {
namespace {

// Polls the pane until it shows `want`; what it shows last.
std::string WaitForScreen(const TmuxSession& tmux, const std::string& want) {
  std::string shown;
  for (int i = 0; i < 400 && (shown = tmux.Screen()) != want; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return shown;
}

// The pane once two captures in a row agree: the program has finished drawing.
std::string Settled(const TmuxSession& tmux) {
  std::string last = tmux.Screen(), now;
  for (int i = 0; i < 400 && (now = tmux.Screen()) != last; ++i) {
    last = now;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return now;
}

TEST(OrvsetupResizeTest, EveryStateIsDrawnAgainAfterAResize) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  const struct {
    const char* state;
    const char* keys;
    const char* shown;  // a text of the state's screen
  } cases[] = {
      {"main menu", "", "Save Current Settings And Exit"},
      {"text dialog", "Right Right Right Enter", " BBS Name "},
      {"twit list", "Down Down Down Down Enter", "Edit List"},
  };
  for (const auto& c : cases) {
    fixture::TempDir dir;
    const std::string home = dir.path() + "/c/BBS";
    fixture::MakeHostDirs(home);
    TmuxSession tmux("orvsetup-resize",
                     "cd '" + home + "' && ORVN_DRIVES='C=" + dir.path() + "/c' ORVN_PAUSE=0 '" +
                         ORV_BUILD_DIR + "/orvsetup'",
                     dir.path() + "/orvsetup.rc");
    ASSERT_TRUE(tmux.started());
    ASSERT_TRUE(tmux.WaitFor("Save Current Settings And Exit")) << tmux.Screen();
    if (*c.keys != '\0') tmux.Keys(c.keys);
    ASSERT_TRUE(tmux.WaitFor(c.shown)) << c.state << "\n" << tmux.Screen();
    const std::string before = Settled(tmux);
    for (const char* rows : {"20", "25"}) {
      ASSERT_EQ(tmux.Tmux(std::string("resize-window -t orv -x 80 -y ") + rows), 0) << c.state;
    }
    EXPECT_EQ(WaitForScreen(tmux, before), before) << c.state;
  }
}

}  // namespace
}  // namespace orv::e2e
