/*
 * Tests the reading of node logs in three layers: the log's path for a node, the recognisers that
 * look for phrases in a line, and LogReader, which cuts the file into lines. Recognisers are
 * compared with a plain search on random lines. Some reader contents are sized by kBufferSize, so
 * that line ends and long lines fall on a refill. The last test passes a built log through reader
 * and recognisers together.
 */
#include "common/node_log.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "common/text_routines.h"
#include "tools/fixture/installation.h"
#include "tools/fixture/scratch_drive.h"

namespace orv {
namespace {

TEST(NodeLogPathTest, Cases) {
  // A star followed by N in either case becomes the node number; other stars stay. In **N the
  // first star is followed by a star and is kept, and the second makes the 2.
  struct Case {
    const char* configured;
    unsigned node;
    const char* path;
  } cases[] = {
      {"D:\\RA\\NODE*N\\RA*N.LOG", 12, "D:\\RA\\NODE12\\RA12.LOG"},
      {"c:\\ra\\node*n.log", 3, "c:\\ra\\node3.log"},
      {"C:\\RA\\RA.LOG", 7, "C:\\RA\\RA.LOG"},
      {"*n*N", 1, "11"},
      {"**N", 2, "*2"},
      {"*", 5, "*"},
      {"", 1, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(NodeLogPath(c.configured, c.node), c.path) << c.configured;
}

TEST(NodeLogLinesTest, Recognisers) {
  const std::string call = "+ 22 Dec 10:15:22 RA   John Smith on-line at 14400 bps";
  EXPECT_TRUE(IsCallStart(call));
  // Letter case counts for this phrase alone; the recognisers further down take either case.
  EXPECT_FALSE(IsCallStart("+ 22 Dec 10:15:22 RA   John Smith ON-LINE at 14400 bps"));
  EXPECT_FALSE(IsCallStart("+ 22 Dec 10:15:22 RA   John Smith On-line at 14400 bps"));
  EXPECT_FALSE(IsCallStart("+ 22 Dec 10:40:02 RA   John Smith off-line"));
  for (const char* line : {"! 22 Dec 10:20:00 RA   Lost Carrier", "! LOST CARRIER", "lost carrier",
                           "xLoSt CaRrIeRx"}) {
    EXPECT_TRUE(IsLostCarrier(line)) << line;
  }
  EXPECT_FALSE(IsLostCarrier("Lost  Carrier"));
  EXPECT_TRUE(IsIncorrectPassword("! 22 Dec 10:15:40 RA   Incorrect password : secret1"));
  EXPECT_TRUE(IsIncorrectPassword("INCORRECT PASSWORD : x"));
  EXPECT_FALSE(IsIncorrectPassword("Incorrect password: x"));
  EXPECT_TRUE(IsExceededMaximum("! 22 Dec RA   Exceeded maximum password attempts"));
  EXPECT_FALSE(IsExceededMaximum("Exceeded the maximum"));
  EXPECT_TRUE(IsSecurityLevel(": 22 Dec RA   Security level 20"));
  EXPECT_TRUE(IsNewUserCompleted(": 22 Dec RA   Completed new-user procedure"));
  EXPECT_TRUE(IsNewUserCompleted("COMPLETED NEW-USER PROCEDURE"));
  EXPECT_FALSE(IsNewUserCompleted("Completed new user procedure"));
}

// The recognisers agree with a plain search of the upper-cased line (exact case for
// "on-line", found where it first begins) on lines made of pieces of the phrases, in every case and
// at every offset.
TEST(NodeLogLinesTest, RecognisersAgreeWithAPlainSearch) {
  // Whole phrases, phrases cut short, and fillers that shift them. The byte FF is negative where
  // char is signed, which matters to code that indexes a table by character.
  const char* const pieces[] = {"on-line",
                                "On-line",
                                "INCORRECT PASSWORD :",
                                "incorrect password",
                                "Lost Carrier",
                                "lost  carrier",
                                "LOST CARRIE",
                                "EXCEEDED MAXIMUM",
                                "exceeded maximu",
                                "Security level",
                                "SECURITY LEVE",
                                "Completed new-user procedure",
                                "COMPLETED NEW-USER",
                                " ",
                                "w",
                                "W",
                                "c",
                                "-",
                                "x",
                                "y",
                                "sw",
                                "RR",
                                "w-",
                                "Xc",
                                "ty",
                                "\r",
                                "qqqqqqqqqqqqqqqqqqqq",
                                "ra   ",
                                "\xFF",
                                ":"};
  std::mt19937 rng(1996);
  auto plain = [](const std::string& line, const std::string& upper) {
    return UpperCaseText(line).find(upper) != std::string::npos;
  };
  for (int n = 0; n < 20000; ++n) {
    std::string line;
    const int parts = static_cast<int>(rng() % 6);
    for (int i = 0; i < parts; ++i) line += pieces[rng() % std::size(pieces)];
    // About one non-empty line in three loses a character, which can break a phrase or bring two
    // pieces together.
    if (!line.empty() && rng() % 3 == 0) line.erase(rng() % line.size(), 1);
    ASSERT_EQ(IsCallStart(line), line.find("on-line") != std::string::npos) << line;
    ASSERT_EQ(CallStartAt(line), line.find("on-line")) << line;
    ASSERT_EQ(IsIncorrectPassword(line), plain(line, "INCORRECT PASSWORD :")) << line;
    ASSERT_EQ(IsExceededMaximum(line), plain(line, "EXCEEDED MAXIMUM")) << line;
    ASSERT_EQ(IsSecurityLevel(line), plain(line, "SECURITY LEVEL")) << line;
    ASSERT_EQ(IsLostCarrier(line), plain(line, "LOST CARRIER")) << line;
    ASSERT_EQ(IsNewUserCompleted(line), plain(line, "COMPLETED NEW-USER PROCEDURE")) << line;
    // The mask must equal what the three single recognisers say of the same line, so a line
    // holding several phrases must carry the forms of them all.
    const unsigned forms = (IsIncorrectPassword(line) ? kIncorrectPasswordForm : 0) |
                           (IsLostCarrier(line) ? kLostCarrierForm : 0) |
                           (IsNewUserCompleted(line) ? kNewUserForm : 0);
    ASSERT_EQ(CallLineForms(line), forms) << line;
  }
}

TEST(NodeLogLinesTest, CallerName) {
  // The name runs from 5 characters after the start of the first RA up to the blank before
  // on-line. In the first case RA is at offset 18, so the name starts at 23 and ends before the
  // blank at 33, giving John Smith.
  struct Case {
    const char* line;
    const char* name;
  } cases[] = {
      {"+ 22 Dec 10:15:22 RA   John Smith on-line at 14400 bps", "John Smith"},
      {"+ 22 Dec 10:15:22 RA   BRAD RAY on-line at 2400 bps", "BRAD RAY"},  // first "RA"
      {"+ 22 Dec 10:15:22 RA   on-line", ""},       // nothing after "RA" + 3
      {"+ 22 Dec 10:15:22 RA on-line", ""},         // "RA" too close to the end
      {"+ 22 Dec 10:15:22 ra   John on-line", ""},  // no "RA" in exact case
      {"on-line at 14400 bps", ""},                 // "on-line" at position 1
      {" on-line", ""},
      {"RA   Bob on-line on-line", "Bob"},  // the first "on-line" counts
      {"no call here", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CallerName(c.line), c.name) << c.line;
}

TEST(NodeLogLinesTest, PasswordText) {
  // The phrase is 20 characters long and the one after it is skipped, so an x directly after the
  // colon is lost; blanks at the end are kept. One rule covers both kinds of line: the phrase's
  // position counted from 1, or 0 when it is absent, plus 21 is the position of the first
  // character taken.
  struct Case {
    std::string line;
    std::string password;
  } cases[] = {
      {"! 22 Dec 10:15:40 RA   Incorrect password : secret1", "secret1"},
      {"incorrect PASSWORD : with blanks ", "with blanks "},
      {"Incorrect password :x", ""},
      {"Incorrect password : ", ""},
      {"Incorrect password :", ""},
      {"12345678901234567890abc", "abc"},  // no phrase: from the 21st character
      {"short", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(PasswordText(c.line), c.password) << c.line;
}

// ReadLine returns false at the end and after a failure alike, so the status must tell whether the
// lines are complete.
std::vector<std::string> ReadAll(fixture::ScratchDrive& drive, const std::string& content) {
  drive.Write("RA/RA1.LOG", content);
  LogReader reader;
  EXPECT_TRUE(reader.Open(drive.platform(), "C:\\RA\\RA1.LOG").ok());
  std::vector<std::string> lines;
  std::string line;
  while (reader.ReadLine(&line)) lines.push_back(line);
  EXPECT_TRUE(reader.status().ok());
  EXPECT_TRUE(reader.Close().ok());
  return lines;
}

TEST(LogReaderTest, LineEnds) {
  fixture::ScratchDrive drive;
  using V = std::vector<std::string>;
  // CR, LF and CR LF each end one line, while LF CR is two ends and so gives an empty line. An end
  // at the close of the file adds no further line. Lines are cut at 255 characters and the rest is
  // dropped up to the line end; NUL and 1A are ordinary characters.
  struct Case {
    std::string content;
    V lines;
  } cases[] = {
      {"", V{}},
      {"a\r\nb\nc\rd", V{"a", "b", "c", "d"}},
      {"a\r\n\r\nb\r\n", V{"a", "", "b"}},
      {"a\r", V{"a"}},
      {"\r\r", V{"", ""}},
      {"\n\n", V{"", ""}},
      {"a\n\rb", V{"a", "", "b"}},
      {std::string(300, 'x') + "\r\nnext", V{std::string(255, 'x'), "next"}},
      {std::string(LogReader::kBufferSize - 1, 'y') + "\r\nb",
       V{std::string(255, 'y'), "b"}},  // CR LF across a refill
      {"a\r\n" + std::string(LogReader::kBufferSize - 5, 'z') + "\rb\r\n",
       V{"a", std::string(255, 'z'), "b"}},  // a line ending at a refill
      {"a\rb\rc\nd\n\r", V{"a", "b", "c", "d", ""}},
      {std::string("a\0b\x1A", 4), V{std::string("a\0b\x1A", 4)}},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadAll(drive, c.content), c.lines) << c.content.size();
}

// Where each line starts and where the reader stands after it, from the start of the
// file and from an offset given; a CR's LF is skipped by the next read.
TEST(LogReaderTest, OffsetsOfTheLines) {
  fixture::ScratchDrive drive;
  // The CR and LF after this text fill the last two bytes of a block, so x is the first byte of
  // the next.
  const std::string big(LogReader::kBufferSize - 2, 'q');
  // In ab CR LF cd, the first line ends at offset 3, after the CR, and the next read skips the LF
  // and starts at 4. Starting afresh at 3 differs: the reader has seen no CR, so the LF counts as
  // an empty line. Resume at a line start, not between CR and LF.
  struct Case {
    std::string content;
    uint32_t from;
    std::vector<std::string> lines;  // "text start offset ended"
  } cases[] = {
      {"ab\r\ncd\nef", 0, {"ab 0 3 1", "cd 4 7 1", "ef 7 9 0"}},
      {"ab\r\ncd\nef", 4, {"cd 4 7 1", "ef 7 9 0"}},
      {"ab\r\ncd\nef", 3, {" 3 4 1", "cd 4 7 1", "ef 7 9 0"}},
      {"\r\r\n", 0, {" 0 1 1", " 1 2 1"}},
      {big + "\r\nx\r",
       0,
       {std::string(255, 'q') + " 0 " + std::to_string(big.size() + 1) + " 1",
        "x " + std::to_string(big.size() + 2) + " " + std::to_string(big.size() + 4) + " 1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content.size());
    drive.Write("RA/RA1.LOG", c.content);
    LogReader reader;
    ASSERT_TRUE(reader.Open(drive.platform(), "C:\\RA\\RA1.LOG").ok());
    ASSERT_TRUE(reader.StartAt(c.from).ok());
    std::vector<std::string> got;
    std::string line;
    while (reader.ReadLine(&line)) {
      got.push_back(line + " " + std::to_string(reader.LineStart()) + " " +
                    std::to_string(reader.Offset()) + " " + (reader.line_ended() ? "1" : "0"));
      EXPECT_FALSE(reader.at_end());
    }
    EXPECT_TRUE(reader.at_end());
    // The failing read has also skipped a LF left behind by a last CR, as in CR CR LF, where it
    // moves from 2 to 3.
    EXPECT_EQ(reader.Offset(), c.content.size());
    EXPECT_EQ(got, c.lines);
  }
}

// A line handed out as a view stays whole through the next read, whether that read
// refills the buffer once, more than once (an over-long line), or reaches the end.
TEST(LogReaderTest, TheLineBeforeStaysWholeThroughTheNextRead) {
  fixture::ScratchDrive drive;
  const size_t block = LogReader::kBufferSize;
  // In the first content, block - 1 bytes come before the spanning line, so it has one byte in the
  // first block and the rest in the second. The other two hold lines longer than a block.
  const std::string cases[] = {
      "a\r\n" + std::string(block - 6, 'p') + "\r\n" + "spans the refill\r\nend\r\n",
      std::string(block - 10, 'p') + "\n" + std::string(3 * block, 'o') + "\nafter\n",
      std::string(block - 3, 'p') + "\r" + std::string(block + 7, 'o') + "\r\nq\rlast",
  };
  for (const std::string& content : cases) {
    SCOPED_TRACE(content.size());
    // Also writes the file that the reader below opens.
    const std::vector<std::string> copies = ReadAll(drive, content);
    LogReader reader;
    ASSERT_TRUE(reader.Open(drive.platform(), "C:\\RA\\RA1.LOG").ok());
    std::vector<std::string_view> views;
    std::string_view line;
    while (reader.ReadLine(&line)) {
      ASSERT_LT(views.size(), copies.size());
      if (!views.empty()) {
        // After this read the last view is the line before, and it is compared before the new one
        // is added. Older views are left alone, as they need not outlive a second read.
        EXPECT_EQ(views.back(), copies[views.size() - 1]);
      }
      views.push_back(line);
      EXPECT_EQ(line, copies[views.size() - 1]);
    }
    ASSERT_EQ(views.size(), copies.size());
    EXPECT_EQ(views.back(), copies.back());
    EXPECT_TRUE(reader.Close().ok());
  }
}

TEST(LogReaderTest, MissingLogNamesTheFile) {
  fixture::ScratchDrive drive;
  LogReader reader;
  Status s = reader.Open(drive.platform(), "C:\\RA\\NODE9\\RA9.LOG");
  EXPECT_FALSE(s.ok());
  EXPECT_EQ(s.path(), "C:\\RA\\NODE9\\RA9.LOG");
  std::string line;
  EXPECT_FALSE(reader.ReadLine(&line));
}

TEST(LogReaderTest, BuiltLogReadsBackThroughTheRecognisers) {
  fixture::ScratchDrive drive;
  fixture::NodeLogBuilder log("05 Mar");
  log.Call("Mary Jones").PasswordFailure("pw1").PasswordFailure("pw2").Exceeded().End();
  log.Call("Bob").LostCarrier().NewUser().End();
  std::vector<std::string> lines = ReadAll(drive, log.Text());
  // The first call, two failures, Exceeded and the blank line of End make five lines; the second
  // call makes four.
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[0].substr(0, 24), "+ 05 Mar 10:15:00 RA   M");
  EXPECT_EQ(CallerName(lines[0]), "Mary Jones");
  EXPECT_EQ(PasswordText(lines[1]), "pw1");
  EXPECT_EQ(PasswordText(lines[2]), "pw2");
  EXPECT_TRUE(IsExceededMaximum(lines[3]));
  EXPECT_EQ(lines[4], "");
  EXPECT_EQ(CallerName(lines[5]), "Bob");
  EXPECT_TRUE(IsLostCarrier(lines[6]));
  EXPECT_TRUE(IsNewUserCompleted(lines[7]));
  EXPECT_EQ(lines[8], "");
}

}  // namespace
}  // namespace orv
