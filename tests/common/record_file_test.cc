/*
 * Checks access by record number to files of fixed-size records on a scratch drive, where
 * C:\DATA.DAT and the drive's own DATA.DAT are the same file. Tests plant raw bytes through the
 * drive, work on them through RecordFile or RecordReader, then compare bytes and DOS status codes.
 * Numbers count from 0, and the count follows the file's present length, even when the file is
 * rewritten while open.
 */
#include "common/record_file.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tools/fixture/scratch_drive.h"

namespace orv {
namespace {

TEST(RecordFileTest, CountIgnoresPartialTailAndAppendFollowsLastWholeRecord) {
  fixture::ScratchDrive drive;
  drive.Write("DATA.DAT", std::string("AAABBBCC", 8));  // two records of 3, a tail of 2
  RecordFile f;
  ASSERT_TRUE(f.Open(drive.platform(), "C:\\DATA.DAT", 3).ok());
  EXPECT_EQ(f.Count(), 2u);
  uint8_t rec[3];
  ASSERT_TRUE(f.Read(1, rec).ok());
  EXPECT_EQ(std::string(reinterpret_cast<char*>(rec), 3), "BBB");
  // The two tail bytes sit where record 2 would start, but a part of a record is never returned.
  Status past = f.Read(2, rec);
  EXPECT_EQ(past.code(), dos::kReadPastEnd);
  EXPECT_EQ(past.path(), "C:\\DATA.DAT");
  const uint8_t z[3] = {'Z', 'Z', 'Z'};
  ASSERT_TRUE(f.Append(z).ok());  // overwrites the tail: lands at 2 * 3
  EXPECT_EQ(f.Count(), 3u);
  // With three records the file ends at byte 9, while record 4 would start at byte 12.
  EXPECT_EQ(f.Write(4, z).code(), dos::kReadPastEnd);  // no holes
  ASSERT_TRUE(f.Write(0, z).ok());
  ASSERT_TRUE(f.Close().ok());
  EXPECT_EQ(drive.Read("DATA.DAT"), "ZZZBBBZZZ");
}

TEST(RecordFileTest, EmptyFileHasNoRecords) {
  fixture::ScratchDrive drive;
  drive.Write("EMPTY.DAT", "");
  RecordFile f;
  ASSERT_TRUE(f.Open(drive.platform(), "C:\\EMPTY.DAT", 39).ok());
  EXPECT_EQ(f.Count(), 0u);
  uint8_t rec[39];
  EXPECT_EQ(f.Read(0, rec).code(), dos::kReadPastEnd);
}

TEST(RecordFileTest, CreateEmptiesAndErrorsNameTheFile) {
  fixture::ScratchDrive drive;
  drive.Write("OLD.DAT", "123456");
  RecordFile f;
  ASSERT_TRUE(f.Create(drive.platform(), "C:\\OLD.DAT", 2).ok());
  EXPECT_EQ(f.Count(), 0u);
  const uint8_t r[2] = {1, 2};
  ASSERT_TRUE(f.Append(r).ok());
  ASSERT_TRUE(f.Close().ok());
  EXPECT_EQ(drive.Read("OLD.DAT"), std::string("\x01\x02", 2));

  // The closed object is used again. A failed open leaves it closed, so Count gives 0 and Read
  // fails without needing a buffer.
  Status s = f.Open(drive.platform(), "C:\\MISSING.DAT", 2);
  EXPECT_EQ(s.code(), dos::kFileNotFound);
  EXPECT_EQ(s.path(), "C:\\MISSING.DAT");
  EXPECT_FALSE(f.is_open());
  EXPECT_EQ(f.Count(), 0u);
  EXPECT_FALSE(f.Read(0, nullptr).ok());
}

TEST(RecordFileTest, SeesTheFileGrowWhileOpen) {
  fixture::ScratchDrive drive;
  drive.Write("GROW.DAT", "ab");
  RecordFile f;
  ASSERT_TRUE(f.Open(drive.platform(), "C:\\GROW.DAT", 2).ok());
  EXPECT_EQ(f.Count(), 1u);
  drive.Write("GROW.DAT", "abcd");  // another program rewrites it
  EXPECT_EQ(f.Count(), 2u);
  // Record 1 existed a moment ago; Read must go by the length the file has now.
  drive.Write("GROW.DAT", "");
  uint8_t rec[2];
  EXPECT_EQ(f.Read(1, rec).code(), dos::kReadPastEnd);
}

TEST(RecordReaderTest, ReadsEveryWholeRecordFromTheFirstAsked) {
  fixture::ScratchDrive drive;
  std::string content;
  // Record 27 is "B7x" (27 % 26 = 1, 27 % 10 = 7). Contents repeat only every 130 records, so a
  // reader that slips by a few is noticed.
  for (int k = 0; k < 3000; ++k)
    content += std::string(1, static_cast<char>('A' + k % 26)) + std::to_string(k % 10) + "x";
  drive.Write("MANY.DAT", content + "pa");  // 3000 records of 3, many reads' worth
  RecordFile f;
  ASSERT_TRUE(f.Open(drive.platform(), "C:\\MANY.DAT", 3).ok());
  // The starts are the first record, the second, the last, the exact end and beyond the end. From
  // 2999 one record comes; from 5000 none, and expected stays 5000.
  for (uint32_t first : {0u, 1u, 2999u, 3000u, 5000u}) {
    RecordReader reader(f, first);
    uint32_t expected = first;
    while (reader.Next()) {
      ASSERT_EQ(reader.number(), expected);
      ASSERT_EQ(std::string(reinterpret_cast<const char*>(reader.record()), 3),
                content.substr(expected * 3, 3));
      ++expected;
    }
    // Running out of records is a normal end, not an error.
    EXPECT_TRUE(reader.status().ok());
    EXPECT_EQ(expected, std::max(first, 3000u));
  }
}

TEST(RecordReaderTest, SeesRecordsAddedBeforeItReachesThem) {
  fixture::ScratchDrive drive;
  drive.Write("GROW.DAT", "ab");
  RecordFile f;
  ASSERT_TRUE(f.Open(drive.platform(), "C:\\GROW.DAT", 2).ok());
  // After its first record the reader has used up the file as it was, so the second Next succeeds
  // only by looking at the file again.
  RecordReader reader(f);
  ASSERT_TRUE(reader.Next());
  drive.Write("GROW.DAT", "abcd");
  ASSERT_TRUE(reader.Next());
  EXPECT_EQ(reader.number(), 1u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(reader.record()), 2), "cd");
  EXPECT_FALSE(reader.Next());
  EXPECT_TRUE(reader.status().ok());
}

}  // namespace
}  // namespace orv
