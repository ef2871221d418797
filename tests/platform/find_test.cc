/*
 * Checks Platform::Find on a scratch tree mapped as drive C: which entries a mask and an attribute
 * mask select, in what order, and what is reported about each. The fixture builds the tree first
 * and then the platform over it. A separate test opens what a search returned, to show that search
 * and open agree on which host file a DOS name means. PackDosTime is checked directly for dates
 * before the DOS range.
 */
#include <gtest/gtest.h>
#include <sys/time.h>

#include <ctime>
#include <filesystem>
#include <map>

#include "platform/dir_search.h"
#include "platform/platform.h"
#include "tests/platform/scratch_dir.h"

namespace orv {
namespace {

using testing::ScratchDir;

class FindTest : public ::testing::Test {
 protected:
  // The host names mix upper and lower case on purpose, so that host order and DOS order differ.
  FindTest() {
    tree_.File("BBS/ORVANE.CFG", "cfg");
    tree_.File("BBS/filesk.1");
    tree_.File("BBS/FILESK.2");
    tree_.File("BBS/inbound.his", "12345");
    tree_.File("BBS/readonly.txt", "", 0444);
    tree_.Dir("BBS/Sub");
    platform_ = NewPosixPlatform(testing::OnDrives("C=" + tree_.path()));
  }

  // Returns the names found and hands the status code back through code, so that one table can
  // check results and failures alike.
  std::vector<std::string> Names(const std::string& mask, uint8_t attr_mask, uint16_t* code) {
    std::vector<DirEntry> found;
    Status s = platform_->Find(mask, attr_mask, &found);
    *code = s.code();
    std::vector<std::string> names;
    for (const DirEntry& e : found) names.push_back(e.name);
    return names;
  }

  ScratchDir tree_;
  std::unique_ptr<Platform> platform_;
};

TEST_F(FindTest, MatchesMasksAndFiltersAttributesInHostNameOrder) {
  using NameList = std::vector<std::string>;
  // Results follow the byte order of the host names, capitals first: FILESK.2 precedes FILESK.1
  // because the latter is filesk.1 on disk. Bit 0x10 adds directories, which is why SUB shows up
  // under 0x3F and not under 0x21. "*" without a dot matches only names without an extension. A
  // name ruled out by its attributes ends in kNoMoreFiles, just like no match, while a missing
  // directory gives kPathNotFound.
  struct Case {
    const char* mask;
    uint8_t attr_mask;
    NameList expected;
    uint16_t code;
  } cases[] = {
      {"C:\\BBS\\*.*",
       0x21,
       {"FILESK.2", "ORVANE.CFG", "FILESK.1", "INBOUND.HIS", "READONLY.TXT"},
       0},
      {"C:\\BBS\\*.*",
       0x3F,
       {"FILESK.2", "ORVANE.CFG", "SUB", "FILESK.1", "INBOUND.HIS", "READONLY.TXT"},
       0},
      {"C:\\BBS\\FILESK.*", 0x21, {"FILESK.2", "FILESK.1"}, 0},
      {"c:/bbs/Inbound.*", 0x00, {"INBOUND.HIS"}, 0},
      {"C:\\BBS\\orvane.cfg", 0x23, {"ORVANE.CFG"}, 0},
      {"C:\\BBS\\*", 0x10, {"SUB"}, 0},
      {"C:\\BBS\\*", 0x21, {}, dos::kNoMoreFiles},
      {"C:\\BBS\\SUB", 0x21, {}, dos::kNoMoreFiles},
      {"C:\\BBS\\NOPE.*", 0x21, {}, dos::kNoMoreFiles},
      {"C:\\BBS\\", 0x3F, {}, dos::kNoMoreFiles},
      // "." and ".." are entries of every directory but a root, found by their names.
      {"C:\\BBS\\Sub\\.", 0x10, {"."}, 0},
      {"C:\\BBS\\SUB\\..", 0x10, {".."}, 0},
      {"C:\\BBS\\.", 0x21, {}, dos::kNoMoreFiles},
      {"C:\\.", 0x10, {}, dos::kNoMoreFiles},
      {"C:\\BBS\\ORVANE.CFG\\.", 0x10, {}, dos::kPathNotFound},
      {"C:\\BBS\\*.", 0x10, {"SUB"}, 0},
      {"C:", 0x3F, {}, dos::kNoMoreFiles},
      {"C:\\NOPE\\*.*", 0x21, {}, dos::kPathNotFound},
      {"C:\\BBS\\ORVANE.CFG\\*.*", 0x21, {}, dos::kPathNotFound},
      {"Q:\\*.*", 0x21, {}, dos::kInvalidDrive},
  };
  for (const Case& c : cases) {
    uint16_t code = 0;
    EXPECT_EQ(Names(c.mask, c.attr_mask, &code), c.expected) << c.mask;
    EXPECT_EQ(code, c.code) << c.mask;
  }
}

TEST_F(FindTest, ReportsAttributesSizeAndLocalTime) {
  struct tm when = {};
  when.tm_year = 2023 - 1900;
  when.tm_mon = 5;
  when.tm_mday = 15;
  when.tm_hour = 13;
  when.tm_min = 45;
  when.tm_sec = 31;
  // -1 lets mktime work out daylight saving itself, so the local time stays 13:45:31 in whatever
  // zone the test runs.
  when.tm_isdst = -1;
  struct timeval times[2] = {{mktime(&when), 0}, {mktime(&when), 0}};
  ASSERT_EQ(utimes(tree_.Host("BBS/inbound.his").c_str(), times), 0);

  std::vector<DirEntry> found;
  // The directory bit adds to the plain files rather than replacing them, so one search yields
  // both.
  ASSERT_TRUE(platform_->Find("C:\\BBS\\*.*", 0x10, &found).ok());
  std::map<std::string, DirEntry> by_name;
  for (const DirEntry& e : found) by_name[e.name] = e;
  // operator[] inserts a default entry for a name that was not found, so a missing file shows up
  // as a failed comparison.
  EXPECT_EQ(by_name["SUB"].attributes, attr::kDirectory);
  EXPECT_EQ(by_name["ORVANE.CFG"].attributes, attr::kArchive);
  EXPECT_EQ(by_name["READONLY.TXT"].attributes, attr::kArchive | attr::kReadOnly);
  EXPECT_EQ(by_name["INBOUND.HIS"].size, 5u);
  // Year since 1980, month and day: 43 << 9 | 6 << 5 | 15 is 22223.
  uint32_t date = (2023 - 1980) << 9 | 6 << 5 | 15;
  // Seconds are stored in units of two, so 31 becomes 15 and the odd second is lost.
  uint32_t time = 13 << 11 | 45 << 5 | 15;
  EXPECT_EQ(by_name["INBOUND.HIS"].packed_time, date << 16 | time);
  EXPECT_EQ(by_name.count("."), 0u);
  EXPECT_EQ(by_name.count(".."), 0u);
}

// Several host files for one DOS name: the search reports one of them, and opening the
// name it reports reads the very file it described.
TEST_F(FindTest, OneEntryPerDosNameAndItOpensTheFileFound) {
  // Twins differ in length, 5 bytes against 6, so comparing the bytes read with the reported size
  // tells which of the two was described.
  tree_.File("TWIN/WELCOME.2", "upper");
  tree_.File("TWIN/welcome.2", "lower!");
  tree_.File("TWIN/welcome.3", "second");
  tree_.File("TWIN/Welcome.3", "first");
  tree_.File("TWIN/bday.1", "b");
  // The link's target does not exist. BDAY.1 is the exact spelling and would be the one opened, so
  // bday.1 must not be reported in its place.
  std::filesystem::create_symlink("nowhere", tree_.Host("TWIN/BDAY.1"));
  std::filesystem::create_symlink("nowhere", tree_.Host("TWIN/LOST.1"));
  struct Case {
    const char* mask;
    std::vector<std::string> names;
    std::vector<std::string> contents;
  } cases[] = {
      {"C:\\TWIN\\WELCOME.*", {"WELCOME.2", "WELCOME.3"}, {"upper", "first"}},
      {"C:\\TWIN\\welcome.2", {"WELCOME.2"}, {"upper"}},
      {"C:\\TWIN\\BDAY.1", {}, {}},  // the exact spelling is a dangling link
      {"C:\\TWIN\\LOST.*", {}, {}},
  };
  for (const Case& c : cases) {
    std::vector<DirEntry> found;
    (void)platform_->Find(c.mask, 0x21, &found);
    std::vector<std::string> names, contents;
    for (const DirEntry& e : found) {
      names.push_back(e.name);
      std::unique_ptr<File> file;
      ASSERT_TRUE(platform_->Open("C:\\TWIN\\" + e.name, OpenMode::kReadOnly, &file).ok())
          << e.name;
      // 64 bytes exceed each file here, so one read returns the whole content.
      std::string bytes(64, '\0');
      uint32_t got = 0;
      ASSERT_TRUE(file->Read(bytes.data(), 64, &got).ok());
      EXPECT_EQ(got, e.size) << e.name;
      contents.push_back(bytes.substr(0, got));
    }
    EXPECT_EQ(names, c.names) << c.mask;
    EXPECT_EQ(contents, c.contents) << c.mask;
  }
}

TEST(PackDosTimeTest, ClampsToTheDosRange) {
  struct tm early = {};
  early.tm_year = 70;
  // Local midnight on 2 January 1970 lies after the epoch in any time zone, so mktime yields a
  // positive time.
  early.tm_mday = 2;
  early.tm_isdst = -1;
  EXPECT_EQ(PackDosTime(mktime(&early)), (1u << 5 | 1u) << 16);  // 1980-01-01 00:00:00
}

}  // namespace
}  // namespace orv
