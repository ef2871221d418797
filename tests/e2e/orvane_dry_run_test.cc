// A dry run on one copy of the sample installation against a real run on another, on
// the same day: the dry run changes nothing at all, shows the console of the real run
// (with the programs it did not start), and its summary names what the real run changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "common/user_record.h"
#include "tests/e2e/e2e_support.h"
#include "tools/fixture/sample_installation.h"

namespace orv::e2e {
namespace {

constexpr char kSummaryHead[] = " \xE2\x96\xA0 Dry run: nothing was changed.";

size_t CodePoints(const std::string& utf8) {
  return std::count_if(utf8.begin(), utf8.end(), [](char c) { return (c & 0xC0) != 0x80; });
}

// The console lines up to the summary, without the lines of the programs not started
// (and the screen rows they wrapped onto).
std::vector<std::string> EventLines(const std::string& out, std::string* summary) {
  std::vector<std::string> lines = RunLines(out), events;
  bool in_summary = false, continued = false;
  for (const std::string& line : lines) {
    if (line.rfind(kSummaryHead, 0) == 0) in_summary = true;
    if (in_summary) {
      *summary += line;  // wrapped rows joined again
      continue;
    }
    const bool starts_line = line.rfind(" \xC2\xB7 ", 0) == 0 || line.rfind(" \xE2", 0) == 0;
    const bool launch =
        (continued && !starts_line) || line.find("Would run: ") != std::string::npos;
    continued = launch && CodePoints(line) == 80;
    if (!launch) events.push_back(line);
  }
  return events;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

std::vector<UserRecord> Users(const Installation& inst) {
  std::string bytes = inst.Read("RA/MSGBASE/USERS.BBS");
  std::vector<UserRecord> users(bytes.size() / UserRecord::kSize);
  for (size_t i = 0; i < users.size(); ++i) {
    std::copy_n(bytes.begin() + i * UserRecord::kSize, UserRecord::kSize, users[i].bytes().begin());
  }
  return users;
}

TEST(OrvaneDryRunTest, ChangesNothingAndForetellsTheRealRun) {
  Installation dry, real;
  fixture::WriteSampleTemplates(dry.root());
  fixture::WriteSampleTemplates(real.root());
  const auto before = Snapshot(dry.root());
  ProgramResult d = dry.Orvane({"--dry-run"});
  ProgramResult r = real.Orvane();
  ASSERT_EQ(d.exit_code, 0) << d.err;
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(Snapshot(dry.root()), before);

  std::string summary, none;
  std::vector<std::string> real_lines;
  for (const std::string& line : EventLines(r.out, &none)) {
    if (line.rfind("  adding: ", 0) != 0) real_lines.push_back(line);  // zip's own lines
  }
  std::vector<std::string> dry_lines = EventLines(d.out, &summary);
  EXPECT_EQ(dry_lines.size(), real_lines.size());
  for (size_t i = 0; i < std::min(dry_lines.size(), real_lines.size()); ++i) {
    ASSERT_EQ(dry_lines[i], real_lines[i]) << "line " << i;
  }
  ASSERT_FALSE(summary.empty()) << d.out;

  // Users whose level the real run changed, and no others.
  std::vector<UserRecord> old_users = Users(dry), new_users = Users(real);
  ASSERT_EQ(old_users.size(), new_users.size());
  size_t level_changes = 0;
  for (size_t i = 0; i < old_users.size(); ++i) {
    uint16_t from = old_users[i].SecurityLevel(), to = new_users[i].SecurityLevel();
    if (from == to) continue;
    ++level_changes;
    std::string line = "Level of " + Utf8(new_users[i].UserName()) + " would " +
                       (to > from ? "rise" : "fall") + " from " + std::to_string(from) + " to " +
                       std::to_string(to);
    EXPECT_NE(summary.find(line), std::string::npos) << line << "\n" << summary;
  }
  EXPECT_GT(level_changes, 0u);
  EXPECT_EQ(Count(summary, "Level of "), level_changes);

  // Every message the real run stored, in order.
  const std::vector<StoredMessage> posted = real.Messages(Installation::SampleArea());
  ASSERT_FALSE(posted.empty());
  size_t at = 0;
  for (const StoredMessage& m : posted) {
    std::string line = "Message to " + Utf8(m.to) + " in " + Installation::SampleArea() + ": \"" +
                       Utf8(m.subject) + "\"";
    at = summary.find(line, at);
    EXPECT_NE(at, std::string::npos) << line << "\n" << summary;
    if (at == std::string::npos) break;
  }
  EXPECT_EQ(Count(summary, "Message to "), posted.size());

  // Every other file the real run made or changed: archives, bulletins, data files.
  size_t files = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(real.Host(""))) {
    if (!e.is_regular_file()) continue;
    std::string rel = std::filesystem::relative(e.path(), real.Host("")).string();
    if (dry.Exists(rel) && dry.Read(rel) == real.Read(rel)) continue;
    std::string dos = "C:\\" + rel, name = e.path().filename().string();
    std::replace(dos.begin(), dos.end(), '/', '\\');
    std::string line;
    if (rel.rfind("BACKUP/", 0) == 0) {
      line = "Archive " + dos;
    } else if (rel.rfind("RA/MSGBASE/", 0) == 0 && name != "USERS.BBS") {
      continue;  // the message base: told as messages
    } else if (name == "USERS.BBS") {
      continue;
    } else if (name.ends_with(".DAT") || name.ends_with(".BBS") || name.starts_with("ORVANE.")) {
      line = "Data file " + dos + ": " +
             (dry.Exists(rel) ? std::to_string(dry.Read(rel).size()) : std::string("new")) +
             " -> " + std::to_string(real.Read(rel).size()) + " bytes";
    } else {
      line = "Bulletin " + dos + " (" + std::to_string(real.Read(rel).size()) + " bytes)";
    }
    ++files;
    EXPECT_NE(summary.find(line), std::string::npos) << line << "\n" << summary;
  }
  EXPECT_GE(files, 5u);  // two archives, two bulletins, HANGMGR.DAT, NEWUSER.DAT
  EXPECT_EQ(Count(summary, "Archive C:"), 2u);
}

// A user file nobody may write stops a real run, whoever runs it (root included): the
// dry run stops the same way, with the same code.
TEST(OrvaneDryRunTest, RefusesAReadOnlyUserFileAsTheRealRunDoes) {
  Installation dry, real;
  for (Installation* inst : {&dry, &real}) {
    fixture::WriteSampleTemplates(inst->root());
    std::filesystem::permissions(inst->Host("RA/MSGBASE/USERS.BBS"),
                                 std::filesystem::perms::owner_read |
                                     std::filesystem::perms::group_read |
                                     std::filesystem::perms::others_read);
  }
  ProgramResult d = dry.Orvane({"--dry-run"});
  ProgramResult r = real.Orvane();
  EXPECT_NE(r.exit_code, 0) << r.out;
  EXPECT_EQ(d.exit_code, r.exit_code) << d.out << "\n---\n" << r.out;
}

TEST(OrvaneDryRunTest, CombinesWithTheBulletinRun) {
  Installation dry;
  fixture::WriteSampleTemplates(dry.root());
  const auto before = Snapshot(dry.root());
  ProgramResult d = dry.Orvane({"/C", "/I", "--dry-run"});
  EXPECT_EQ(d.exit_code, 0);
  EXPECT_NE(d.out.find("Callers Bulletin"), std::string::npos) << d.out;
  EXPECT_NE(d.out.find(kSummaryHead), std::string::npos) << d.out;
  EXPECT_EQ(Snapshot(dry.root()), before);
}

}  // namespace
}  // namespace orv::e2e
