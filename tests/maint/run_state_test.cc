#include "maint/run_state.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

#include "tools/fixture/scratch_drive.h"
#include "tools/fixture/test_platform.h"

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

  fixture::ScratchDrive drive_;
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

LocalTime DaysAfter(const LocalTime& day, int days) {
  LocalTime t = day;
  t.day += days;
  while (t.day > 31) {
    t.day -= 31;
    ++t.month;
  }
  return t;
}

// A greeting is kept for a week after its day: a clock set ahead and corrected, or set
// back, never greets a greeted day again; older greetings make room.
TEST_F(RunStateTest, GreetingsAreKeptAWeekSoAClockSetBackNeverGreetsAgain) {
  RunState state;
  Load(state);
  EXPECT_TRUE(state.Greet(kNextDay, "Cy"));  // the clock a day ahead
  EXPECT_TRUE(state.Greet(kDay, "Ann"));     // corrected
  EXPECT_TRUE(state.Greet(kDay, "ann"));     // greeted already: nothing written
  EXPECT_EQ(File().size(), 2 * RunState::kRecordSize);
  state.Close();
  Load(state);
  EXPECT_TRUE(state.Greeted(kNextDay, "Cy"));
  EXPECT_TRUE(state.Greeted(kDay, "Ann"));
  EXPECT_TRUE(state.Greet(DaysAfter(kDay, 7), "Di"));  // Ann's day is a week back: kept
  EXPECT_EQ(File().size(), 3 * RunState::kRecordSize);
  EXPECT_TRUE(state.Greet(DaysAfter(kDay, 8), "Ed"));  // now Ann's record is taken
  EXPECT_EQ(File().size(), 3 * RunState::kRecordSize);
  EXPECT_FALSE(state.Greeted(kDay, "Ann"));
  EXPECT_TRUE(state.Greeted(kNextDay, "Cy"));
  // A greeting's high mark is changed in its place once its message is stored.
  EXPECT_TRUE(state.Greet(DaysAfter(kDay, 8), "Ed", kGreetingDone));
  EXPECT_EQ(File().size(), 3 * RunState::kRecordSize);
  state.Close();
  Load(state);
  EXPECT_EQ(state.Greeting(DaysAfter(kDay, 8), "ED"), kGreetingDone);
  EXPECT_EQ(state.Greeting(DaysAfter(kDay, 7), "Di"), 0);
}

// Many greetings of two days asked for in turn with marks between them: each is found
// with its own mark, after a reload too, and a week on their records are taken again
// before the file grows.
TEST_F(RunStateTest, ManyGreetingsOfSeveralDaysAreEachFoundAndTheirPlacesReused) {
  RunState state;
  Load(state);
  auto name = [](int k) { return "User " + std::to_string(k); };
  for (int k = 0; k < 300; ++k) {
    ASSERT_TRUE(state.Greet(k % 2 ? kNextDay : kDay, name(k), k + 1));
    if (k % 50 == 0) state.SetMark(1 + k / 50, MarkOf(k));
  }
  const size_t records = File().size() / RunState::kRecordSize;
  EXPECT_EQ(records, 306u);
  auto check = [&] {
    for (int k = 0; k < 300; ++k) {
      EXPECT_EQ(state.Greeting(k % 2 ? kNextDay : kDay, name(k)), k + 1) << k;
      EXPECT_FALSE(state.Greeted(k % 2 ? kDay : kNextDay, name(k))) << k;
    }
  };
  check();
  ASSERT_TRUE(state.Greet(kDay, name(4), kGreetingDone));
  EXPECT_EQ(state.Greeting(kDay, name(4)), kGreetingDone);
  ASSERT_TRUE(state.Greet(kDay, name(4), 5));
  state.Close();
  Load(state);
  check();
  const LocalTime later = DaysAfter(kDay, 9);
  for (int k = 0; k < 300; ++k) ASSERT_TRUE(state.Greet(later, name(1000 + k), k));
  EXPECT_EQ(File().size(), records * RunState::kRecordSize);
  for (int k = 0; k < 300; ++k) EXPECT_EQ(state.Greeting(later, name(1000 + k)), k) << k;
  EXPECT_FALSE(state.Greeted(kDay, name(0)));
  for (unsigned node = 1; node <= 6; ++node) EXPECT_NE(state.Mark(node), nullptr);
}

// Whether a greeting's message may not be stored yet, of a day or of any day, follows
// every record written (other kinds of record never count) and a state loaded again.
TEST_F(RunStateTest, OpenGreetingsOfADayAndOfAnyDay) {
  RunState state;
  Load(state);
  state.SetMark(1, MarkOf(1));
  EXPECT_FALSE(state.AnyOpenGreeting());
  EXPECT_FALSE(state.AnyOpenGreeting(kDay));
  EXPECT_TRUE(state.Greet(kNextDay, "Cy", 5));
  EXPECT_TRUE(state.AnyOpenGreeting());
  EXPECT_FALSE(state.AnyOpenGreeting(kDay));
  EXPECT_TRUE(state.AnyOpenGreeting(kNextDay));
  EXPECT_TRUE(state.Greet(kNextDay, "Cy", kGreetingDone));
  EXPECT_FALSE(state.AnyOpenGreeting());
  EXPECT_FALSE(state.AnyOpenGreeting(kNextDay));
  EXPECT_TRUE(state.Greet(kDay, "Ann"));
  state.Close();
  Load(state);
  EXPECT_TRUE(state.AnyOpenGreeting());
  EXPECT_TRUE(state.AnyOpenGreeting(kDay));
}

TEST_F(RunStateTest, BegunEventsLastFromRunToRun) {
  RunState state;
  Load(state);
  EventIntent intent{.line = 4711,
                     .kind = 2,
                     .action = 'D',
                     .count = 6,
                     .total = 9,
                     .key = 0xCAFEF00Du,
                     .high = 65};
  EXPECT_TRUE(state.SetIntent(2, intent));
  EXPECT_TRUE(state.SetMark(2, MarkOf(2)));
  intent.high = 66;
  EXPECT_TRUE(state.SetIntent(2, intent));  // in its place
  EXPECT_EQ(File().size(), 2 * RunState::kRecordSize);
  state.Close();
  Load(state);
  const EventIntent* got = state.Intent(2);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->line, 4711u);
  EXPECT_EQ(got->kind, 2);
  EXPECT_EQ(got->action, 'D');
  EXPECT_EQ(got->count, 6);
  EXPECT_EQ(got->total, 9);
  EXPECT_EQ(got->key, 0xCAFEF00Du);
  EXPECT_EQ(got->high, 66);
  EXPECT_EQ(state.Intent(1), nullptr);
  EXPECT_TRUE(Same(state.Mark(2), MarkOf(2)));
}

// A state file that cannot be written is still read and honoured; nothing is recorded,
// and the trouble is told once, before anything is done.
TEST_F(RunStateTest, UnusableStateIsReadWhereItCanBeAndRecordsNothing) {
  WriteThree();
  const std::string written = File();
  ASSERT_EQ(chmod(drive_.Host("BBS/ORVANE.STA").c_str(), 0444), 0);
  RunState state;
  std::string note;
  state.Load(drive_.platform(), kHome, &note);
  EXPECT_TRUE(Same(state.Mark(1), MarkOf(1)));
  EXPECT_TRUE(state.Greeted(kDay, "Peter Brown"));
  EXPECT_FALSE(state.recordable());
  EXPECT_NE(note.find("ORVANE.STA cannot be written (error 5)"), std::string::npos) << note;
  EXPECT_TRUE(state.TroubleToSay());
  EXPECT_FALSE(state.TroubleToSay());
  EXPECT_FALSE(state.SetMark(1, MarkOf(9)));
  EXPECT_FALSE(state.Greet(kDay, "Ann"));
  state.Close();
  EXPECT_EQ(File(), written);

  // A directory in its place: nothing can be made.
  std::filesystem::remove(drive_.Host("BBS/ORVANE.STA"));
  std::filesystem::create_directory(drive_.Host("BBS/ORVANE.STA"));
  state.Load(drive_.platform(), kHome, &note);
  EXPECT_FALSE(state.recordable());
  EXPECT_FALSE(note.empty());
  state.Close();

  // A full disk at a write: that record and every later one are refused.
  std::filesystem::remove(drive_.Host("BBS/ORVANE.STA"));
  fixture::TestPlatform full(&drive_.platform());
  full.fail_write = [](orv::File& f) { return Status::Error(dos::kDiskFull, f.Name()); };
  state.Load(full, kHome, &note);
  EXPECT_TRUE(note.empty());
  EXPECT_TRUE(state.recordable());
  EXPECT_FALSE(state.SetMark(1, MarkOf(1)));
  EXPECT_FALSE(state.recordable());
  EXPECT_NE(state.trouble().find("(error 101)"), std::string::npos) << state.trouble();
  EXPECT_EQ(state.Mark(1), nullptr);
  state.Close();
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
