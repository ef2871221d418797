/*
 * Exercises the DOS-style file layer, the text reader and the file finder against files in a
 * Ground. Its platform can be told to refuse a number of opens or locks, and it records opens,
 * lock attempts and delays, so the retry rules are checked by exact counts without real waiting.
 * Records are cleared before each measured call. The remaining tests write known bytes, go through
 * the layer by DOS path, and compare contents, status codes and positions.
 */
#include "msgbase/file_layer.h"

#include <gtest/gtest.h>

#include "msgbase/file_finder.h"
#include "msgbase/text_reader.h"
#include "tests/msgbase/msgbase_ground.h"

namespace orv::mbtest {
namespace {

TEST(FileLayerTest, OpenRetriesAccessDeniedWithoutPauses) {
  Ground g;
  g.Put("F.DAT", "x");
  // The limit applies to opens, not denials: n denials need n + 1 opens, so kRetryCount - 1 is the
  // most that can still succeed. The count of 400 shows that trying stops at the limit.
  for (int denials : {149, 150, 400}) {
    g.platform->ClearRecords();
    g.platform->open_denials = denials;
    DosFile f(*g.platform);
    f.AssignFile("C:\\F.DAT");
    EXPECT_EQ(f.OpenShared(1).code(), denials < kRetryCount ? 0 : dos::kAccessDenied) << denials;
    EXPECT_EQ(g.platform->opens, std::min(denials + 1, kRetryCount));
    EXPECT_TRUE(g.platform->delays.empty());
  }
}

// Only access denied is worth another try; a missing file must be reported after a single open.
TEST(FileLayerTest, OtherOpenErrorsAreNotRetried) {
  Ground g;
  DosFile f(*g.platform);
  f.AssignFile("C:\\MISSING.DAT");
  EXPECT_EQ(f.OpenShared(1).code(), dos::kFileNotFound);
  EXPECT_EQ(g.platform->opens, 1);
}

// Only a lock violation is retried. Three refusals take four attempts and three delays; every
// other code is handed back after the first attempt.
TEST(FileLayerTest, LockRetriesLockViolationWithDelays) {
  struct Case {
    int refusals;
    uint16_t code;
    uint16_t expected;
    int attempts;
  } cases[] = {
      {0, dos::kLockViolation, 0, 1},
      {3, dos::kLockViolation, 0, 4},
      {1000, dos::kLockViolation, dos::kLockViolation, 150},
      {1, dos::kInvalidFunction, dos::kInvalidFunction, 1},  // refused, never "no locking"
      {1, 31, 31, 1},
      {1, dos::kInvalidHandle, dos::kInvalidHandle, 1},
  };
  Ground g;
  g.Put("F.DAT", "x");
  for (const Case& c : cases) {
    DosFile f(*g.platform);
    f.AssignFile("C:\\F.DAT");
    ASSERT_TRUE(f.OpenShared(1).ok());
    // Cleared after the open, so the counts below belong to the lock alone.
    g.platform->ClearRecords();
    g.platform->lock_refusals = c.refusals;
    g.platform->lock_code = c.code;
    EXPECT_EQ(f.LockRegion(406, 2).code(), c.expected) << c.refusals;
    EXPECT_EQ(g.platform->lock_attempts, c.attempts);
    // One delay of 100 follows each refusal, the final one too: 1000 refusals give 150 attempts
    // and 150 delays, not 149.
    const size_t delays = c.code == dos::kLockViolation ? std::min(c.refusals, 150) : 0;
    EXPECT_EQ(g.platform->delays, std::vector<uint32_t>(delays, 100u));
    // Unlocking must report success even in the rows where the lock was never obtained.
    EXPECT_EQ(f.UnlockRegion(406, 2).code(), 0);
  }
}

TEST(FileLayerTest, ReadBlockCountsWholeRecordsOnly) {
  Ground g;
  g.Put("R.DAT", std::string(10, 'a'));  // three records of 3 and one stray byte
  DosFile f(*g.platform);
  f.AssignFile("C:\\R.DAT");
  ASSERT_TRUE(f.OpenShared(3).ok());
  uint8_t buf[30];
  // Starts at a value no read here could give, which proves that ReadBlock sets it.
  uint32_t got = 99;
  EXPECT_TRUE(f.ReadBlock(buf, 10, &got).ok());
  EXPECT_EQ(got, 3u);
  // Positions count records of the size given to OpenShared, so this is byte 9, with the stray
  // byte still unread.
  EXPECT_EQ(f.FilePos(), 3u);
  // From record 1 only two whole records are left, fewer than the three asked for.
  ASSERT_EQ(f.Seek(1).code(), 0);
  // without a count a short read is an error
  EXPECT_EQ(f.ReadBlock(buf, 3).code(), dos::kReadPastEnd);
}

// A failure names the file and what was being done to it, so that a caller can say
// more than its number.
TEST(FileLayerTest, FailuresNameTheFileAndTheOperation) {
  Ground g;
  g.Put("R.DAT", "abc");
  uint8_t buf[8] = {};
  // Given a name but never opened, which is what the two rows expecting 103 depend on.
  DosFile closed(*g.platform);
  closed.AssignFile("C:\\R.DAT");
  // The operations run while this array is being filled, in row order; the loop afterwards only
  // looks at the statuses they returned.
  const struct {
    const char* what;
    Status status;
    uint16_t code;
    const char* path;
    const char* op;
  } cases[] = {
      {"missing file", ReadRecordAt(*g.platform, "C:\\NONE.DAT", buf, 4, 0), kNoSuchFile,
       "C:\\NONE.DAT", "open"},
      {"short read", ReadRecordAt(*g.platform, "C:\\R.DAT", buf, 4, 0), dos::kReadPastEnd,
       "C:\\R.DAT", "read"},
      {"missing directory", WriteRecord(*g.platform, "C:\\NODIR\\X.DAT", "x", 1),
       dos::kPathNotFound, "C:\\NODIR\\X.DAT", "create"},
      {"write before open", closed.WriteBlock("x", 1), 103, "C:\\R.DAT", "write"},
      {"lock before open", closed.LockRegion(0, 1), 103, "C:\\R.DAT", "lock"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.status.code(), c.code) << c.what;
    EXPECT_EQ(c.status.path(), c.path) << c.what;
    EXPECT_STREQ(c.status.op(), c.op) << c.what;
  }
}

// The steps build on one another: the write makes a file of 6 bytes, two of gap and four of data,
// and the later reads, size and deletion rely on it.
TEST(FileLayerTest, RecordAtByName) {
  Ground g;
  uint8_t buf[4] = {};
  EXPECT_EQ(ReadRecordAt(*g.platform, "C:\\NEW.DAT", buf, 4, 0).code(), kNoSuchFile);
  EXPECT_EQ(WriteRecordAt(*g.platform, "C:\\NEW.DAT", "abcd", 4, 2).code(), 0);
  // The length is given because a plain literal would end at the first zero byte.
  EXPECT_EQ(g.Bytes("NEW.DAT"), std::string("\0\0abcd", 6));
  EXPECT_EQ(ReadRecordAt(*g.platform, "C:\\NEW.DAT", buf, 4, 2).code(), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 4), "abcd");
  // Two bytes remain from offset 4, so a record of 4 is refused, not returned in part.
  EXPECT_EQ(ReadRecordAt(*g.platform, "C:\\NEW.DAT", buf, 4, 4).code(), dos::kReadPastEnd);
  EXPECT_EQ(WriteRecord(*g.platform, "C:\\NEW.DAT", "", 0).code(), 0);  // opens, writes nothing
  EXPECT_EQ(FileSizeByName(*g.platform, "C:\\NEW.DAT"), 6);
  // A missing file gives -1, which keeps it apart from an empty one.
  EXPECT_EQ(FileSizeByName(*g.platform, "C:\\NONE.DAT"), -1);
  EXPECT_TRUE(DeleteFileByName(*g.platform, "C:\\NEW.DAT").ok());
  EXPECT_FALSE(FileExists(*g.platform, "C:\\NEW.DAT"));
  EXPECT_FALSE(DeleteFileByName(*g.platform, "C:\\NEW.DAT").ok());
}

TEST(FileLayerTest, ExtendFileWritesZeroBlocks) {
  Ground g;
  // Makes the file when it is missing, and ends at the exact size asked for, however large the
  // blocks written are.
  EXPECT_EQ(ExtendFile(*g.platform, "C:\\EXT.DAT", 20000).code(), 0);
  EXPECT_EQ(g.Bytes("EXT.DAT"), std::string(20000, '\0'));
  g.Put("SHORT.DAT", "xy");
  EXPECT_EQ(ExtendFile(*g.platform, "C:\\SHORT.DAT", 5).code(), 0);
  EXPECT_EQ(g.Bytes("SHORT.DAT"), std::string("xy\0\0\0", 5));
  EXPECT_EQ(ExtendFile(*g.platform, "C:\\SHORT.DAT", 3).code(), 0);  // already longer: unchanged
  EXPECT_EQ(g.Bytes("SHORT.DAT").size(), 5u);
  EXPECT_NE(ExtendFile(*g.platform, "C:\\NODIR\\X.DAT", 5).code(), 0);
}

TEST(FileLayerTest, TempFileNameLeavesNoFile) {
  Ground g;
  std::string name = TempFileName(*g.platform, "C:\\MSGBASE");
  ASSERT_FALSE(name.empty());
  EXPECT_EQ(name.rfind("C:\\MSGBASE\\", 0), 0u) << name;
  EXPECT_FALSE(FileExists(*g.platform, name));
  // An empty name is the only sign of failure, so callers have to test for it.
  EXPECT_EQ(TempFileName(*g.platform, "C:\\NODIR"), "");
}

struct LineCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;  // each returned with HasMoreText true
};

// CR, LF and CR LF each end one line, but LF CR ends two. Ctrl-Z is dropped, yet one between CR
// and LF parts the pair, and the LF then ends an empty line. Lines are cut at 255 characters: 1023
// gives four of 255 and one of 3. In that last row CR is the 1024th byte and LF the 1025th, so the
// pair lies across a 1024-byte boundary.
TEST(TextReaderTest, Lines) {
  const LineCase cases[] = {
      {"crlf", "A\r\nB", {"A", "B"}},
      {"empty", "", {}},
      {"long", std::string(300, 'x'), {std::string(255, 'x'), std::string(45, 'x')}},
      {"ctrlz", "A\x1A\rB\r", {"A", "B"}},
      {"ctrlz inside",
       "A\x1A\x1A"
       "BC\x1A\r\x1A\n",
       {"ABC", ""}},
      {"lf-only", "line one\nline two\n", {"line one", "line two"}},
      {"lone cr", "A\rB\r\rC", {"A", "B", "", "C"}},
      {"lf lf", "A\n\nB", {"A", "", "B"}},
      {"lf cr", "A\n\rB", {"A", "", "B"}},
      {"leading lf", "\nA", {"", "A"}},
      {"cut then lf", std::string(255, 'x') + "\nA", {std::string(255, 'x'), "", "A"}},
      {"empty lines", "\r\n\r\nC", {"", "", "C"}},
      {"nul", std::string("a\0b\r", 4), {std::string("a\0b", 3)}},
      {"across blocks",
       std::string(1023, 'y') + "\r\nZ\r\n",
       {std::string(255, 'y'), std::string(255, 'y'), std::string(255, 'y'), std::string(255, 'y'),
        std::string(3, 'y'), "Z"}},
  };
  Ground g;
  for (const LineCase& c : cases) {
    g.Put("T.TXT", c.bytes);
    auto reader = NewTextReader(*g.platform);
    ASSERT_TRUE(reader->OpenText("C:\\T.TXT").ok()) << c.name;
    EXPECT_EQ(reader->HasMoreText(), !c.bytes.empty()) << c.name;
    for (const std::string& expected : c.lines) {
      EXPECT_EQ(reader->ReadTextLine(), expected) << c.name;
      // Still true after the last line. The end shows only when one more read returns an empty
      // string, so a caller must ask after reading to tell that from a real empty line.
      EXPECT_TRUE(reader->HasMoreText()) << c.name;
    }
    EXPECT_EQ(reader->ReadTextLine(), "") << c.name;
    EXPECT_FALSE(reader->HasMoreText()) << c.name;
    EXPECT_TRUE(reader->CloseText().ok());
    FreeTextReader(&reader);
    // Freeing takes the address of the pointer and leaves it null.
    EXPECT_EQ(reader, nullptr);
  }
}

TEST(TextReaderTest, MissingFileDoesNotOpen) {
  Ground g;
  auto reader = NewTextReader(*g.platform);
  EXPECT_FALSE(reader->OpenText("C:\\NONE.TXT").ok());
  EXPECT_FALSE(reader->HasMoreText());
  FreeTextReader(&reader);
}

TEST(FileFinderTest, WalksMatchesWithFullPaths) {
  Ground g;
  g.Put("TPL/FILESK.1", "a");
  g.Put("TPL/FILESK.2", "b");
  g.Put("TPL/OTHER.1", "c");
  auto finder = NewFileFinder(*g.platform);
  // Before any search the finder already reports an error, 1, so an unused one isn't mistaken for
  // success.
  EXPECT_EQ(finder->DosError(), 1);
  finder->StartFind("TPL\\FILESK.*");
  EXPECT_EQ(finder->Dir(), "C:\\TPL\\");
  EXPECT_EQ(finder->Name(), "FILESK");
  EXPECT_EQ(finder->Ext(), ".*");
  std::vector<std::string> paths;
  // StartFind already stands on the first match, so the loop tests before it advances; calling
  // FindNext first would skip FILESK.1.
  for (; finder->FoundAny(); finder->FindNext()) paths.push_back(finder->FoundPath());
  EXPECT_EQ(paths, (std::vector<std::string>{"C:\\TPL\\FILESK.1", "C:\\TPL\\FILESK.2"}));
  EXPECT_EQ(finder->FoundName(), "");
  // The same finder is used again, and a directory that doesn't exist simply gives no match.
  finder->StartFind("C:\\NODIR\\*.*");
  EXPECT_FALSE(finder->FoundAny());
  FreeFileFinder(&finder);
}

}  // namespace
}  // namespace orv::mbtest
