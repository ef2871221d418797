/*
 * Checks the small file of fixed-size records in which a run leaves log marks by node and the
 * greetings of a day for the next run. The tests take a state through Load, changes and Close,
 * then load it again and compare, using the file size to tell reused records from added ones.
 * Damage is done to the file between two loads. A state that was not loaded must stay without
 * effect.
 */
#include "maint/run_state.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "tools/fixture/drive_fixture.h"

namespace orv {
namespace {

constexpr char kHome[] = "C:\\BBS\\";
constexpr LocalTime kDay{1996, 7, 18};
constexpr LocalTime kNextDay{1996, 7, 19};

// Gives the fields values that differ from each other, so that swapped fields show up: n = 1
// yields resume 100, handled 120 and counted 121.
LogMark MarkOf(uint32_t n) {
  LogMark m;
  m.path_crc = 0xA0000000u + n;
  m.resume = 100 * n;
  m.handled = 100 * n + 20;
  m.handled_kinds = 2;
  m.counted = 100 * n + 21;
  m.counted_kind = 4;
  m.window_crc = 0x12345678u ^ n;
  m.window = 64;
  return m;
}

// A null mark counts as different, so a forgotten mark fails the expectation instead of being
// dereferenced.
bool Same(const LogMark* a, const LogMark& b) {
  return a != nullptr && a->path_crc == b.path_crc && a->resume == b.resume &&
         a->handled == b.handled && a->handled_kinds == b.handled_kinds &&
         a->counted == b.counted && a->counted_kind == b.counted_kind &&
         a->window_crc == b.window_crc && a->window == b.window;
}

class RunStateTest : public ::testing::Test {
 protected:
  RunStateTest() { drive_.Write("BBS/ORVANE.CFG", ""); }
  void Load(RunState& state) {
    std::string note;
    state.Load(drive_.platform(), kHome, &note);
    // The note must stay empty for a missing file and for a damaged one too, since the damage test
    // loads through here.
    EXPECT_EQ(note, "");
  }
  // A state with the marks of nodes 1 and 2 and one greeting, closed again.
  void WriteThree() {
    RunState state;
    Load(state);
    state.SetMark(1, MarkOf(1));
    state.SetMark(2, MarkOf(2));
    state.Greet(kDay, "Peter Brown");
    state.Close();
  }
  std::string File() const { return drive_.Read("BBS/ORVANE.STA"); }

  fixture::DriveC drive_;
};

TEST_F(RunStateTest, MarksAndGreetingsLastFromRunToRun) {
  RunState state;
  Load(state);
  EXPECT_EQ(state.Mark(1), nullptr);
  EXPECT_FALSE(state.Greeted(kDay, "Peter Brown"));
  state.Close();
  WriteThree();
  // Two marks and one greeting take one record each.
  EXPECT_EQ(File().size(), 3 * RunState::kRecordSize);

  Load(state);
  EXPECT_TRUE(Same(state.Mark(1), MarkOf(1)));
  EXPECT_TRUE(Same(state.Mark(2), MarkOf(2)));
  EXPECT_EQ(state.Mark(3), nullptr);
  // Names are matched without regard to case, but only for the day they were greeted on.
  EXPECT_TRUE(state.Greeted(kDay, "PETER BROWN"));
  EXPECT_FALSE(state.Greeted(kNextDay, "Peter Brown"));
  EXPECT_FALSE(state.Greeted(kDay, "Mary Jones"));
  // A mark rewritten stays in its record.
  state.SetMark(1, MarkOf(7));
  state.Close();
  EXPECT_EQ(File().size(), 3 * RunState::kRecordSize);
  Load(state);
  EXPECT_TRUE(Same(state.Mark(1), MarkOf(7)));
}

TEST_F(RunStateTest, DamagedRecordsAreForgottenAndTheirPlacesUsedAgain) {
  // The damage function turns the bytes of the three-record file into what the next load finds;
  // the flags tell which of the three entries must survive it.
  struct Case {
    const char* what;
    std::function<std::string(std::string)> damage;
    bool node1, node2, greeted;
  };
  const Case cases[] = {
      {"a byte of the first record changed",
       [](std::string f) {
         // One flipped bit in the first record loses node 1 alone, so each record has to be
         // checked by itself. A cut at 40 likewise keeps the first record, which is whole before
         // that point.
         f[9] ^= 0x40;
         return f;
       },
       false, true, true},
      {"cut inside the second record", [](std::string f) { return f.substr(0, 40); }, true, false,
       false},
      {"not a state file", [](std::string f) { return std::string(f.size(), 'x'); }, false, false,
       false},
      {"empty", [](std::string) { return std::string(); }, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without the old file, WriteThree lays its records down afresh in the order node 1, node 2,
    // greeting, which the damage cases count on.
    std::filesystem::remove(drive_.Host("BBS/ORVANE.STA"));
    WriteThree();
    drive_.Write("BBS/ORVANE.STA", c.damage(File()));
    RunState state;
    Load(state);
    EXPECT_EQ(state.Mark(1) != nullptr, c.node1);
    EXPECT_EQ(state.Mark(2) != nullptr, c.node2);
    EXPECT_EQ(state.Greeted(kDay, "Peter Brown"), c.greeted);
    // What is written now is read back.
    state.SetMark(3, MarkOf(3));
    state.Close();
    Load(state);
    EXPECT_TRUE(Same(state.Mark(3), MarkOf(3)));
    state.Close();
  }
}

TEST_F(RunStateTest, AnotherDaysGreetingsMakeRoomForTodays) {
  RunState state;
  Load(state);
  state.Greet(kDay, "Ann");
  state.Greet(kDay, "Bob");
  state.Greet(kDay, "ann");  // greeted already: nothing written
  // Measured before Close: a greeting reaches the file as soon as it is made.
  EXPECT_EQ(File().size(), 2 * RunState::kRecordSize);
  state.Greet(kNextDay, "Cy");
  state.Greet(kNextDay, "Di");
  state.Greet(kNextDay, "Ed");
  // Two old and three new greetings make three records, not five: two of the new ones take the
  // places of the day before and one is added.
  EXPECT_EQ(File().size(), 3 * RunState::kRecordSize);
  state.Close();
  Load(state);
  for (const char* name : {"Cy", "Di", "Ed"}) EXPECT_TRUE(state.Greeted(kNextDay, name)) << name;
  EXPECT_FALSE(state.Greeted(kDay, "Ann"));
}

TEST_F(RunStateTest, StateNotLoadedRemembersNothingAndWritesNothing) {
  RunState state;
  state.SetMark(1, MarkOf(1));
  state.Greet(kDay, "Ann");
  // Without Load the mark is not even kept in memory, so a caller cannot read back what would be
  // lost.
  EXPECT_EQ(state.Mark(1), nullptr);
  EXPECT_FALSE(state.Greeted(kDay, "Ann"));
  EXPECT_FALSE(std::filesystem::exists(drive_.Host("BBS/ORVANE.STA")));
}

}  // namespace
}  // namespace orv
