#include "maint/run_mode.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

struct ModeCase {
  std::vector<std::string> params;
  RunModeChoice expected;  // bulletin, callers, inbound
};

TEST(RunModeTest, ChoosesByTheLetterAtPositionTwoOfTheFirstParameter) {
  const ModeCase cases[] = {
      {{}, {false, false, false}},
      {{"/C"}, {true, true, false}},
      {{"-c"}, {true, true, false}},
      {{"/i"}, {true, false, true}},
      {{"C"}, {false, false, false}},    // first C at position 1
      {{"CC"}, {false, false, false}},   // first C at position 1
      {{"--C"}, {false, false, false}},  // first C at position 3
      {{"CI"}, {true, false, true}},     // first I at position 2
      {{"/CI"}, {true, true, false}},    // the I stands at 3
      {{"/C", "-I"}, {true, true, true}},
      {{"-I", "/C"}, {true, true, true}},
      {{"/C", "junk", "xi"}, {true, true, true}},
      {{"/X", "/C"}, {false, false, false}},  // only the first parameter opens the mode
      {{"/MAINT"}, {false, false, false}},
  };
  for (const ModeCase& c : cases) {
    std::string shown;
    for (const auto& p : c.params) shown += "[" + p + "]";
    EXPECT_EQ(ChooseRunMode(c.params), c.expected) << shown;
  }
}

}  // namespace
}  // namespace orv
