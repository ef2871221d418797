// A store stopped at each one of its writes, in both formats: a child process stores one
// message into a base of three and ends at once (as if killed) before its n-th write, or
// after writing half of it. The next stores then find the base as it was plus what the
// stopped one left, take that back, and go on: afterwards orvmsg check calls the base
// sound, the three earlier messages and the later ones are there once each, and no
// number is given twice.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "msgbase/jam_message_base.h"
#include "tests/faults/fault_support.h"

namespace orv::faults {
namespace {

constexpr char kHudson[] = "H001C:\\MSGBASE\\";
constexpr char kJam[] = "JC:\\MSGBASE\\AREA";

// Writes to the base's files end the process at the chosen one (0-based): before it,
// or after half of its bytes. With no write chosen they are only counted.
void StopAtWrite(fixture::TestPlatform& platform, int* seen, int write = -1, bool half = false) {
  platform.on_write = [seen, write, half](File& file, const void* bytes, uint32_t n) {
    if ((*seen)++ != write) return;
    if (half && n > 1) (void)file.Write(bytes, n / 2);
    _exit(0);
  };
}

mbtest::Post Message(const std::string& subject, size_t length) {
  mbtest::Post post;
  post.subject = subject;
  post.body = {subject, std::string(length, static_cast<char>('a' + subject.size() % 26))};
  return post;
}

// A base of three messages on a fresh scratch drive.
std::unique_ptr<mbtest::Ground> BaseOfThree(const std::string& area) {
  auto g = std::make_unique<mbtest::Ground>();
  if (area[0] == 'J') {
    JamMessageBase jam(*g->platform);
    jam.SetPath(area.substr(1));
    if (!jam.Create(0, 0).ok()) return nullptr;
  }
  for (int i = 0; i < 3; ++i) {
    if (PostOne(*g->platform, area, Message("Earlier " + std::to_string(i), 300 * i)) != 0) {
      return nullptr;
    }
  }
  return g;
}

// The writes of one store into the base (counted in this process).
int WritesOfOneStore(const std::string& area, const mbtest::Post& post) {
  auto g = BaseOfThree(area);
  int seen = 0;
  StopAtWrite(*g->platform, &seen);
  EXPECT_EQ(PostOne(*g->platform, area, post), 0);
  g->platform->on_write = nullptr;
  return seen;
}

std::string Root(const mbtest::Ground& g) {
  std::string root = g.Host("");
  root.pop_back();
  return root;
}

TEST(StoreStopTest, EveryWriteOfAStoreInBothFormats) {
  const mbtest::Post stopped = Message("Stopped", 700);
  int stops = 0;
  for (const std::string area : {kHudson, kJam}) {
    const int writes = WritesOfOneStore(area, stopped);
    ASSERT_GE(writes, 4) << area;
    for (int n = 0; n < writes; ++n) {
      for (bool half : {false, true}) {
        const std::string label = area + " stopped at write " + std::to_string(n) +
                                  (half ? " after half of it" : " before it");
        auto g = BaseOfThree(area);
        ASSERT_TRUE(g) << label;
        const pid_t pid = fork();
        if (pid == 0) {
          int seen = 0;
          StopAtWrite(*g->platform, &seen, n, half);
          (void)PostOne(*g->platform, area, stopped);
          _exit(1);  // the store ended before the stop
        }
        int st = 0;
        ASSERT_EQ(waitpid(pid, &st, 0), pid);
        ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << label << ": not stopped";
        ++stops;
        // The next run: two messages, both stored.
        for (const char* later : {"Later 1", "Later 2"}) {
          EXPECT_EQ(PostOne(*g->platform, area, Message(later, 200)), 0) << label;
        }
        const Verdict verdict = OrvmsgCheck("C=" + Root(*g), area);
        EXPECT_EQ(verdict.exit_code, 0) << label << "\n" << verdict.out;
        const AreaContent content = ReadArea(*g->platform, area);
        ASSERT_EQ(content.open_status, 0) << label;
        std::vector<std::string> subjects;
        std::set<int32_t> numbers;
        for (const ReadBack& m : content.messages) {
          EXPECT_EQ(m.error, 0) << label << ": " << m.subject;
          EXPECT_TRUE(numbers.insert(m.number).second) << label << ": number " << m.number;
          if (m.subject != "Stopped") subjects.push_back(m.subject);
          const std::string expected =
              StoredText(area, Message(m.subject, m.subject.rfind("Earlier ", 0) == 0
                                                      ? 300 * (m.subject.back() - '0')
                                                  : m.subject == "Stopped" ? 700
                                                                           : 200));
          EXPECT_EQ(m.text, expected) << label << ": " << m.subject;
        }
        EXPECT_EQ(subjects, (std::vector<std::string>{"Earlier 0", "Earlier 1", "Earlier 2",
                                                      "Later 1", "Later 2"}))
            << label;
      }
    }
  }
  printf("%d stores stopped part-way\n", stops);
}

}  // namespace
}  // namespace orv::faults
