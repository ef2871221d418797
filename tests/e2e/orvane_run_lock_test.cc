// The real orvane while another run holds the lock of its kind: it says so on the
// console and in its run log, ends with exit 0 and touches nothing else; a run of the
// other kind goes ahead.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "tests/e2e/e2e_support.h"
#include "tests/e2e/held_lock.h"
#include "tools/fixture/sample_installation.h"

namespace orv::e2e {
namespace {

// Every file under the installation but the run log, with its content.
using Tree = std::map<std::string, std::string>;
Tree FilesOf(const Installation& inst) {
  Tree files;
  const std::filesystem::path c = inst.Host("");
  for (const auto& e : std::filesystem::recursive_directory_iterator(c)) {
    const std::string rel = std::filesystem::relative(e.path(), c).string();
    if (e.is_regular_file() && rel != "BBS/ORVANE.LOG") files[rel] = inst.Read(rel);
  }
  return files;
}

// The names of the files that differ, were made or went.
std::vector<std::string> Changed(const Tree& before, const Tree& after) {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : after) {
    auto it = before.find(name);
    if (it == before.end() || it->second != bytes) names.push_back(name);
  }
  for (const auto& [name, bytes] : before) {
    if (!after.count(name)) names.push_back(name);
  }
  return names;
}

TEST(OrvaneRunLockTest, ARunGivesUpOnlyWhileARunOfItsKindHoldsTheLock) {
  const struct {
    const char* what;
    std::vector<std::string> args;
    off_t held_byte;
    const char* gives_up;  // the line of a run that gives up, or null
  } cases[] = {
      {"maintenance", {}, 0, "\xFA Another maintenance run is in progress."},
      {"bulletins", {"/C", "/I"}, 1, "\xFA Another bulletin run is in progress."},
      {"maintenance beside bulletins", {}, 1, nullptr},
      {"bulletins beside maintenance", {"/C", "/I"}, 0, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Installation inst;
    fixture::WriteSampleTemplates(inst.root());
    HeldLock other(inst.Host("BBS/ORVANE.LCK"), c.held_byte, 1, true);
    ASSERT_TRUE(other.held());
    const Tree before = FilesOf(inst);
    const ProgramResult r = inst.Orvane(c.args, {"ORVN=C:\\BBS"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::vector<std::string> lines = RunLines(r.out);
    if (c.gives_up) {
      EXPECT_EQ(lines, (std::vector<std::string>{Utf8(" \xFE Orvane v1.00"),
                                                 Utf8(std::string(" ") + c.gives_up)}));
      const std::string log = inst.Read("BBS/ORVANE.LOG");
      const std::string tail = std::string(c.gives_up) + "\r\n  - Program terminated.\r\n";
      ASSERT_GE(log.size(), tail.size());
      EXPECT_EQ(log.substr(log.size() - tail.size()), tail);
      EXPECT_EQ(Changed(before, FilesOf(inst)), std::vector<std::string>{});
    } else {
      EXPECT_EQ(r.out.find("in progress"), std::string::npos);
      EXPECT_NE(Changed(before, FilesOf(inst)), std::vector<std::string>{});
    }
  }
}

TEST(OrvaneRunLockTest, TheLineOfARunThatGaveUpStaysInTheLogOfTheNextRun) {
  Installation inst;
  {
    HeldLock other(inst.Host("BBS/ORVANE.LCK"), 0, 1, true);
    ASSERT_TRUE(other.held());
    EXPECT_EQ(inst.Orvane({}, {"ORVN=C:\\BBS"}).exit_code, 0);
  }
  EXPECT_EQ(inst.Orvane({}, {"ORVN=C:\\BBS"}).exit_code, 0);
  const std::vector<StoredMessage> messages = inst.Messages(Installation::SampleArea());
  ASSERT_FALSE(messages.empty());
  const StoredMessage& report = messages.back();
  EXPECT_EQ(report.subject.rfind("Maintenance report for ", 0), 0u) << report.subject;
  int gave_up = 0;
  for (const std::string& line : report.body) {
    gave_up += line == "\xFA Another maintenance run is in progress.";
  }
  EXPECT_EQ(gave_up, 1);
}

}  // namespace
}  // namespace orv::e2e
