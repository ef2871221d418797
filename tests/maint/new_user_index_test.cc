#include "maint/new_user_index.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/coding.h"
#include "tests/maint/run_test_support.h"

namespace orv {
namespace {

constexpr char kPath[] = "C:\\BBS\\NEWUSER.DAT";

std::string Entries(const std::vector<uint32_t>& entries) {
  std::string bytes;
  for (uint32_t e : entries) {
    uint8_t b[4];
    EncodeFixed32(b, e);
    bytes.append(reinterpret_cast<const char*>(b), 4);
  }
  return bytes;
}

class NewUserIndexTest : public ::testing::Test {
 protected:
  // Reads what was appended to the file since the last read, as a run does.
  void ReadFile(const std::string& bytes) {
    h_.Write("BBS/NEWUSER.DAT", bytes);
    RecordFile file;
    ASSERT_TRUE(file.Open(h_.platform, kPath, 4).ok());
    ASSERT_TRUE(index_.ReadNew(file).ok());
    ASSERT_TRUE(file.Close().ok());
  }
  std::vector<std::optional<uint32_t>> Lookup(const std::vector<uint32_t>& entries) const {
    std::vector<std::optional<uint32_t>> out;
    for (uint32_t e : entries) out.push_back(index_.FirstRecordOf(e));
    return out;
  }

  runtest::RunHarness h_;
  NewUserIndex index_;
};

using Found = std::vector<std::optional<uint32_t>>;

TEST_F(NewUserIndexTest, EachEntryKeepsTheFirstRecordThatHeldIt) {
  EXPECT_EQ(Lookup({7}), Found{std::nullopt});   // nothing read yet
  ReadFile(Entries({7, 9, 7, 0}) + "\x01\x02");  // a partial tail is no record
  EXPECT_EQ(index_.records_read(), 4u);
  EXPECT_EQ(Lookup({7, 9, 0, 5}), (Found{0, 1, 3, std::nullopt}));
}

TEST_F(NewUserIndexTest, ReadingGoesOnAfterTheLastRecordRead) {
  ReadFile(Entries({1, 2}));
  // Records already read are not read again: a changed one counts only after Clear.
  ReadFile(Entries({5, 2, 3}));
  EXPECT_EQ(index_.records_read(), 3u);
  EXPECT_EQ(Lookup({1, 5, 3}), (Found{0, std::nullopt, 2}));
  index_.Clear();
  EXPECT_EQ(Lookup({1}), Found{std::nullopt});
  ReadFile(Entries({5, 2, 3}));
  EXPECT_EQ(Lookup({1, 5}), (Found{std::nullopt, 0}));
}

TEST_F(NewUserIndexTest, AShorterFileIsReadFromItsStart) {
  ReadFile(Entries({1, 2, 3}));
  ReadFile(Entries({4}));
  EXPECT_EQ(index_.records_read(), 1u);
  EXPECT_EQ(Lookup({1, 4}), (Found{std::nullopt, 0}));
}

TEST_F(NewUserIndexTest, AppendedEntriesCountOnlyRightAfterWhatWasRead) {
  ReadFile(Entries({1}));
  index_.Appended(2, 1);  // the next record: noted
  EXPECT_EQ(index_.records_read(), 2u);
  index_.Appended(4, 3);  // someone appended record 2 meanwhile: left to the next read
  EXPECT_EQ(index_.records_read(), 2u);
  EXPECT_EQ(Lookup({2, 4}), (Found{1, std::nullopt}));
  ReadFile(Entries({1, 2, 3, 4}));
  EXPECT_EQ(Lookup({3, 4}), (Found{2, 3}));
}

TEST_F(NewUserIndexTest, ManyEntriesStayFindable) {
  std::vector<uint32_t> entries;
  for (uint32_t k = 0; k < 5000; ++k) entries.push_back(k * 4096);  // same low bits
  ReadFile(Entries(entries));
  for (uint32_t k = 0; k < 5000; k += 499) EXPECT_EQ(index_.FirstRecordOf(k * 4096), k);
  EXPECT_EQ(index_.FirstRecordOf(4096 * 5000), std::nullopt);
}

// A large first read: entries spread over the whole range, in no order, many of them
// more than once; each keeps its first record.
TEST_F(NewUserIndexTest, ALargeFirstReadKeepsEveryFirstRecord) {
  std::vector<uint32_t> file;
  std::map<uint32_t, uint32_t> first;
  for (uint32_t k = 0; k < 90000; ++k) {
    const uint32_t entry = (k * 2654435761u % 60000) * 71569u;  // repeats, all top bytes
    first.emplace(entry, k);
    file.push_back(entry);
  }
  ReadFile(Entries(file));
  for (const auto& [entry, record] : first) ASSERT_EQ(index_.FirstRecordOf(entry), record) << entry;
  EXPECT_EQ(index_.FirstRecordOf(1), std::nullopt);
}

// Reads and appends in turn, enough of each that the entries noted since the last sort
// are merged into the sorted ones several times; every entry keeps its first record,
// whichever part it was in when it came again.
TEST_F(NewUserIndexTest, EntriesKeepTheirFirstRecordAcrossMerges) {
  std::vector<uint32_t> file;
  std::vector<std::optional<uint32_t>> first(4000);
  auto add = [&](uint32_t entry) {
    if (!first[entry]) first[entry] = static_cast<uint32_t>(file.size());
    file.push_back(entry);
  };
  for (uint32_t k = 0; k < 1500; ++k) add((k * 7919) % 3000);
  ReadFile(Entries(file));
  for (uint32_t k = 0; k < 2500; ++k) {  // the run's own appends, each one new
    const uint32_t entry = 3000 + k % 1000;
    if (first[entry]) continue;
    add(entry);
    index_.Appended(entry, static_cast<uint32_t>(file.size() - 1));
  }
  for (uint32_t k = 0; k < 1200; ++k) add((k * 31) % 4000);  // others' appends, repeats
  ReadFile(Entries(file));
  EXPECT_EQ(index_.records_read(), file.size());
  for (uint32_t entry = 0; entry < 4000; ++entry) {
    ASSERT_EQ(index_.FirstRecordOf(entry), first[entry]) << entry;
  }
}

}  // namespace
}  // namespace orv
