/*
 * Checks how a message body is split at line ends into parts of limited size, and how the subjects
 * of those parts are numbered and shortened.
 */
#include "maint/message_parts.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

using Lines = std::vector<std::string>;

TEST(SplitAtLineEndsTest, PartsHoldWholeLinesWithinTheCapacity) {
  const std::string a(9, 'a'), b(4, 'b'), c(14, 'c');
  // A line costs its length plus one byte for its end: a and b take 10 + 5 = 15, which just fills
  // a capacity of 15 and splits at 14.
  const struct {
    const char* what;
    Lines body;
    uint32_t capacity;
    std::vector<Lines> parts;
  } cases[] = {
      {"any length", {a, b, c}, 0, {{a, b, c}}},
      {"all fit", {a, b, c}, 30, {{a, b, c}}},
      {"exactly full, line ends counted", {a, b}, 15, {{a, b}}},
      {"one byte short", {a, b}, 14, {{a}, {b}}},
      {"greedy", {a, b, c, b, a}, 16, {{a, b}, {c}, {b, a}}},
      {"empty lines count their line end", {"", "", ""}, 2, {{"", ""}, {""}}},
      {"a line longer than the capacity stands alone", {b, c, b}, 10, {{b}, {c}, {b}}},
      {"empty body", {}, 10, {{}}},
  };
  for (const auto& k : cases) EXPECT_EQ(SplitAtLineEnds(k.body, k.capacity), k.parts) << k.what;
}

TEST(PartSubjectTest, NumbersThePartsWithinTheLength) {
  EXPECT_EQ(PartSubject("Maintenance report", 1, 1, 72), "Maintenance report");
  EXPECT_EQ(PartSubject("Maintenance report", 2, 3, 72), "Maintenance report (2/3)");
  // The suffix takes 8 of the 72 characters, so 64 are left for the title.
  EXPECT_EQ(PartSubject(std::string(80, 'x'), 10, 12, 72), std::string(64, 'x') + " (10/12)");
  // The suffix is kept whole even where it alone exceeds the length; only the title gives way.
  EXPECT_EQ(PartSubject("Report", 1, 2, 3), " (1/2)");
}

}  // namespace
}  // namespace orv
