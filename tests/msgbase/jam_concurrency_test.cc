// Several processes posting into one area at once, each message on the composer's road
// (open, write, close): the lock at offset 0 of the .JHR keeps every append whole.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "msgbase/jam_message_base.h"
#include "platform/coding.h"
#include "tests/msgbase/jam_test_area.h"

namespace orv {
namespace {

using jamtest::Ground;
using jamtest::Post;
using jamtest::PostLikeComposer;
using jamtest::ReadAllText;

constexpr int kWriters = 8;
constexpr int kPerWriter = 200;

// Every 40th message is long enough for the overflow file.
std::string BodyLine(int writer, int i) {
  std::string line = "writer " + std::to_string(writer) + " message " + std::to_string(i) + " ";
  size_t len = (i % 40 == 0) ? 4500 : 20 + (writer * 37 + i * 11) % 300;
  while (line.size() < len) line.push_back(static_cast<char>('a' + (line.size() + writer) % 26));
  return line;
}
std::string Subject(int writer, int i) {
  return "W" + std::to_string(writer) + "-" + std::to_string(i);
}

// One child process: its own platform, lock waits shortened to 5 ms, so that the 150
// attempts outlast the other writers' stores on a loaded machine (sanitizer builds).
int PostAll(const jamtest::Ground& g, int writer) {
  fixture::TestPlatform platform(g.NewPlatform());
  platform.now = jamtest::kClock;
  platform.delay_us = 5000;
  int failures = 0;
  JamAreaMarks marks;  // as a run keeps them, from one message's area object to the next
  for (int i = 0; i < kPerWriter; ++i) {
    std::unique_ptr<MessageBase> area;
    if (!OpenArea(platform, &area, "JC:\\MSG\\AREA", &marks).ok()) {
      ++failures;
      continue;
    }
    Post post;
    post.subject = Subject(writer, i);
    post.body = {BodyLine(writer, i)};
    if (PostLikeComposer(*area, post) != 0) ++failures;
    if (!CloseArea(&area).ok()) ++failures;
  }
  return failures;
}

TEST(JamConcurrency, ParallelWritersLoseNothing) {
  Ground g;
  ASSERT_NE(g.OpenArea(), nullptr);
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) _exit(PostAll(g, w));
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "writer status " << status;
  }

  const uint32_t total = kWriters * kPerWriter;
  auto base = g.OpenArea(false);
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(base->BaseHeader().ActiveMsgs(), total);
  EXPECT_EQ(base->BaseHeader().ModCounter(), total);
  EXPECT_EQ(base->GetHighMsgNumber(), static_cast<int32_t>(total));
  std::string jdx = g.Bytes("MSG/AREA.JDX");
  std::string jhr = g.Bytes("MSG/AREA.JHR");
  ASSERT_EQ(jdx.size(), total * 8);

  std::set<std::string> seen;
  uint64_t text_bytes = 0;
  uint32_t next_header = 1024;
  for (uint32_t n = 1; n <= total; ++n) {
    // Index records in order of the headers, each header numbered by its position.
    uint32_t hdr = DecodeFixed32(reinterpret_cast<const uint8_t*>(jdx.data()) + (n - 1) * 8 + 4);
    ASSERT_EQ(hdr, next_header) << n;
    const uint8_t* h = reinterpret_cast<const uint8_t*>(jhr.data()) + hdr;
    ASSERT_EQ(DecodeFixed32(h + 48), n);
    next_header += 76 + DecodeFixed32(h + 8);

    base->SeekFirst(static_cast<int32_t>(n));
    base->ReadHeader();
    ASSERT_EQ(base->Error().code(), 0) << n;
    std::string subject = base->GetSubject();
    int writer = 0, i = 0;
    ASSERT_EQ(sscanf(subject.c_str(), "W%d-%d", &writer, &i), 2) << subject;
    EXPECT_TRUE(seen.insert(subject).second) << subject;
    std::string text = ReadAllText(*base);
    ASSERT_EQ(text, BodyLine(writer, i) + "\r\r--- Orvane v1.00\r") << subject;
    text_bytes += text.size();
  }
  EXPECT_EQ(next_header, jhr.size());
  EXPECT_EQ(seen.size(), total);
  EXPECT_EQ(text_bytes, g.Bytes("MSG/AREA.JDT").size());  // texts back to back, no gaps
  // No overflow file outlived its message.
  int leftovers = 0;
  for (const auto& e : std::filesystem::directory_iterator(g.root()))
    leftovers += e.path().filename() != "MSG";
  EXPECT_EQ(leftovers, 0);
}

}  // namespace
}  // namespace orv
