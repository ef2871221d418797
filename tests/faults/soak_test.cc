// ORVANE's maintenance run and eight other programs posting into the same Hudson base
// and the same JAM area at once, round after round: every message must read back
// whole, and the counters must agree with the index and the headers.
//
// Two sample installations take part: one posting into its Hudson base, one (set to the
// JAM base) into C:\RA\JAM\AUTO. The posters reach them as drives C and D.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>

#include "msgbase/hudson_message_base.h"
#include "msgbase/jam_message_base.h"
#include "tests/faults/fault_support.h"
#include "tools/fixture/sample_installation.h"

namespace orv::faults {
namespace {

constexpr int kRounds = 20;
constexpr int kPosters = 8;
constexpr int kPostsEach = 10;  // alternately into the Hudson base and the JAM area
constexpr char kPosterJam[] = "JD:\\RA\\JAM\\AUTO";

std::string HudsonBoard(int board) { return "H00" + std::to_string(board) + "C:\\RA\\MSGBASE\\"; }

// Poster w's i-th message; every fifth is long enough for the JAM overflow file.
mbtest::Post PosterMessage(int w, int i) {
  mbtest::Post post;
  post.subject = "Soak P" + std::to_string(w) + "-" + std::to_string(i);
  std::string line(i % 5 == 0 ? 4500 : 30 + (w * 41 + i * 13) % 250, ' ');
  for (size_t k = 0; k < line.size(); ++k) line[k] = static_cast<char>('a' + (k + w + i) % 26);
  post.body = {post.subject, line};
  return post;
}
bool IsPosterMessage(const std::string& subject) { return subject.rfind("Soak P", 0) == 0; }

// A poster: waits for the start, then posts; exits with the number of failures.
[[noreturn]] void Poster(int w, const std::string& drives, const std::string& cwd, int start_fd) {
  char go = 0;
  if (read(start_fd, &go, 1) < 0 || chdir(cwd.c_str()) != 0) _exit(100);
  std::unique_ptr<Platform> platform = PlatformOn(drives);
  int failures = 0;
  for (int i = 0; i < kPostsEach; ++i) {
    const std::string area = i % 2 == 0 ? HudsonBoard(1 + w % 2) : kPosterJam;
    if (PostOne(*platform, area, PosterMessage(w, i)) != 0) ++failures;
  }
  _exit(failures);
}

bool SameMessage(const ReadBack& a, const ReadBack& b) {
  return a.from == b.from && a.to == b.to && a.subject == b.subject && a.text == b.text;
}

// The messages of one area: orvane's must be those of an undisturbed run, in their
// order; the posters' each whole. Returns how many posters' messages were stored
// between orvane's first and last.
int CheckMessages(const std::vector<ReadBack>& messages, const std::vector<ReadBack>& orvane_alone,
                  const std::string& area, std::set<std::string>* poster_subjects,
                  size_t* orvane_seen, const std::string& label) {
  int between = 0, pending = 0;
  for (const ReadBack& m : messages) {
    EXPECT_EQ(m.error, 0) << label << ": " << m.subject;
    if (IsPosterMessage(m.subject)) {
      int w = 0, i = 0;
      EXPECT_EQ(sscanf(m.subject.c_str(), "Soak P%d-%d", &w, &i), 2) << label;
      EXPECT_EQ(m.text, StoredText(area, PosterMessage(w, i))) << label << ": " << m.subject;
      EXPECT_TRUE(poster_subjects->insert(m.subject).second) << label << ": twice " << m.subject;
      if (*orvane_seen > 0) ++pending;
    } else {
      EXPECT_LT(*orvane_seen, orvane_alone.size()) << label << ": " << m.subject;
      if (*orvane_seen >= orvane_alone.size()) return between;
      EXPECT_TRUE(SameMessage(m, orvane_alone[*orvane_seen])) << label << ": " << m.subject;
      ++*orvane_seen;
      between += pending;
      pending = 0;
    }
  }
  return between;
}

// Both check functions return how many posters' messages went in between orvane's.
int CheckHudson(Platform& platform, const std::vector<ReadBack>& orvane_alone,
                const std::string& label) {
  std::set<std::string> subjects;
  std::set<int32_t> numbers;
  size_t orvane_seen = 0;
  std::map<int, size_t> per_board;
  int between = 0;
  for (int board : {1, 2}) {
    const AreaContent area = ReadArea(platform, HudsonBoard(board));
    EXPECT_EQ(area.open_status, 0) << label;
    between += CheckMessages(area.messages, board == 1 ? orvane_alone : std::vector<ReadBack>{},
                             HudsonBoard(board), &subjects, &orvane_seen,
                             label + " board " + std::to_string(board));
    for (const ReadBack& m : area.messages) EXPECT_TRUE(numbers.insert(m.number).second) << label;
    per_board[board] = area.messages.size();
  }
  EXPECT_EQ(orvane_seen, orvane_alone.size()) << label;
  EXPECT_EQ(subjects.size(), static_cast<size_t>(kPosters * kPostsEach / 2)) << label;
  const size_t total = per_board[1] + per_board[2];
  HudsonMessageBase base(platform);
  base.SetPath("001C:\\RA\\MSGBASE\\");
  EXPECT_EQ(base.Open().code(), 0) << label;
  EXPECT_EQ(base.CheckFiles(), HudsonMessageBase::FileState::kComplete) << label;
  EXPECT_EQ(base.IndexCount(), total) << label;
  EXPECT_EQ(base.Info().HighMsg(), total) << label;
  EXPECT_EQ(base.Info().TotalMsgs(), total) << label;
  EXPECT_EQ(base.Info().ActiveMsgs(1), per_board[1]) << label;
  EXPECT_EQ(base.Info().ActiveMsgs(2), per_board[2]) << label;
  EXPECT_EQ(numbers.size(), total) << label;
  EXPECT_EQ(*numbers.rbegin(), static_cast<int32_t>(total)) << label;  // 1 to total, each once
  EXPECT_EQ(base.Close().code(), 0);
  return between;
}

int CheckJam(Platform& platform, const std::vector<ReadBack>& orvane_alone,
             const std::string& label) {
  const AreaContent area = ReadArea(platform, kJamArea);
  EXPECT_EQ(area.open_status, 0) << label;
  std::set<std::string> subjects;
  size_t orvane_seen = 0;
  const int between =
      CheckMessages(area.messages, orvane_alone, kJamArea, &subjects, &orvane_seen, label);
  EXPECT_EQ(orvane_seen, orvane_alone.size()) << label;
  EXPECT_EQ(subjects.size(), static_cast<size_t>(kPosters * kPostsEach / 2)) << label;
  const size_t total = area.messages.size();
  JamMessageBase base(platform);
  base.SetPath("C:\\RA\\JAM\\AUTO");
  EXPECT_EQ(base.Open().code(), 0) << label;
  EXPECT_EQ(base.BaseHeader().ActiveMsgs(), total) << label;
  EXPECT_EQ(base.BaseHeader().ModCounter(), total) << label;
  EXPECT_EQ(base.GetHighMsgNumber(), static_cast<int32_t>(total)) << label;
  for (int32_t n = 1; n <= static_cast<int32_t>(total); ++n)
    EXPECT_EQ(area.messages[n - 1].number, n) << label;
  EXPECT_EQ(base.Close().code(), 0);
  return between;
}

std::vector<ReadBack> AloneRun(bool jam) {
  auto inst = MakeSample(jam);
  EXPECT_EQ(RunOrvane(*inst).exit_code, 0);
  std::unique_ptr<Platform> platform = PlatformOn(fixture::SampleDrives(inst->root()));
  return ReadArea(*platform, AreaOf(jam)).messages;
}

TEST(SoakTest, OrvaneAndEightPostersLoseNothing) {
  const std::vector<ReadBack> hudson_alone = AloneRun(false), jam_alone = AloneRun(true);
  ASSERT_EQ(hudson_alone.size(), 9u);
  ASSERT_EQ(jam_alone.size(), 9u);
  int hudson_between = 0, jam_between = 0;
  for (int round = 0; round < kRounds; ++round) {
    const std::string label = "round " + std::to_string(round);
    auto hudson = MakeSample(false), jam = MakeSample(true);
    const std::string hudson_drives = fixture::SampleDrives(hudson->root());
    const std::string jam_drives = fixture::SampleDrives(jam->root());
    std::unique_ptr<Platform> hudson_platform = PlatformOn(hudson_drives);
    {  // the base exists before anybody posts
      std::unique_ptr<MessageBase> area;
      ASSERT_TRUE(OpenArea(*hudson_platform, &area, kHudsonArea).ok());
      ASSERT_TRUE(CloseArea(&area).ok());
    }
    int start[2];
    ASSERT_EQ(pipe2(start, O_CLOEXEC), 0);
    const std::string both = hudson_drives + ";D=" + jam->root() + "/c";
    std::vector<pid_t> posters;
    for (int w = 0; w < kPosters; ++w) {
      const pid_t pid = fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        close(start[1]);
        Poster(w, both, hudson->Host(""), start[0]);
      }
      posters.push_back(pid);
    }
    close(start[0]);
    auto hudson_run = StartOrvane(*hudson);
    auto jam_run = StartOrvane(*jam);
    close(start[1]);  // the posters start
    for (pid_t pid : posters) {
      int st = 0;
      ASSERT_EQ(waitpid(pid, &st, 0), pid);
      EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << label << ": poster status " << st;
    }
    const ProgramResult hudson_result = hudson_run->Wait(), jam_result = jam_run->Wait();
    EXPECT_EQ(hudson_result.exit_code, 0) << label << ": " << hudson_result.err;
    EXPECT_EQ(jam_result.exit_code, 0) << label << ": " << jam_result.err;

    hudson_between += CheckHudson(*hudson_platform, hudson_alone, label + " Hudson");
    std::unique_ptr<Platform> jam_platform = PlatformOn(jam_drives);
    jam_between += CheckJam(*jam_platform, jam_alone, label + " JAM");
    for (const auto& [drives, area] :
         {std::pair{hudson_drives, kHudsonArea}, std::pair{jam_drives, kJamArea}}) {
      const Verdict verdict = OrvmsgCheck(drives, area);
      EXPECT_EQ(verdict.exit_code, 0) << label << "\n" << verdict.out;
    }
    for (const auto& e : std::filesystem::directory_iterator(hudson->Host(""))) {
      EXPECT_TRUE(e.is_directory()) << label << ": left behind: " << e.path();
    }
    if (HasFailure()) break;
  }
  // How much the runs overlapped: posters' messages stored while orvane was posting.
  printf(
      "%d rounds: %d posters' messages went in between ORVANE's in the Hudson base, %d in the JAM "
      "area\n",
      kRounds, hudson_between, jam_between);
}

}  // namespace
}  // namespace orv::faults
