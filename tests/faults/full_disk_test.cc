// A full disk, made real by a file size limit in a child process: writes that would go
// past the limit fail with EFBIG (disk full) after writing what fits. A message stored
// into a base that cannot take it fails part-way; the lock must be free again at once,
// every earlier message must still read back whole and the base must take the next
// message normally. The limit applies to every file of the process, so the write that
// fails is the first one that crosses it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "msgbase/hudson_message_base.h"
#include "msgbase/jam_message_base.h"
#include "tests/faults/fault_support.h"
#include "tools/fixture/sample_installation.h"

namespace orv::faults {
namespace {

constexpr char kHudson[] = "H001C:\\MSGBASE\\";
constexpr char kJam[] = "JC:\\MSGBASE\\AREA";
constexpr uint16_t kNoArea = 0xFFFF;

mbtest::Post Message(const std::string& subject, size_t length, char fill) {
  mbtest::Post post;
  post.subject = subject;
  post.body = {subject, std::string(length, fill)};
  return post;
}

std::vector<mbtest::Post> Earlier(int count) {
  const size_t lengths[] = {120, 420, 260};
  std::vector<mbtest::Post> posts;
  for (int i = 0; i < count; ++i) {
    posts.push_back(
        Message("Earlier " + std::to_string(i + 1), lengths[i], static_cast<char>('a' + i)));
  }
  return posts;
}

uint64_t SizeOf(const std::string& host_path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(host_path, ec);
  return ec ? 0 : size;
}

struct LimitedStore {
  uint16_t status = kNoArea;
  bool lock_free = false;  // another process could take the lock while the area was still open
};

// Stores one message in a child process under the file size limit. After WriteMessage
// the child keeps the area open while this process tries the base lock, then closes.
LimitedStore StoreUnderLimit(Platform& platform, const std::string& area_id,
                             const mbtest::Post& post, uint64_t limit, const std::string& lock_file,
                             off_t lock_offset) {
  int to_parent[2], to_child[2];
  if (pipe(to_parent) != 0 || pipe(to_child) != 0) abort();
  const pid_t pid = fork();
  if (pid == 0) {
    LimitFileSize(limit);
    std::unique_ptr<MessageBase> area;
    uint16_t status = kNoArea;
    if (OpenArea(platform, &area, area_id).ok()) status = mbtest::PostLikeComposer(*area, post);
    char go = 0;
    if (write(to_parent[1], &status, sizeof status) != sizeof status ||
        read(to_child[0], &go, 1) != 1)
      _exit(2);
    (void)CloseArea(&area);
    _exit(0);
  }
  LimitedStore result;
  if (read(to_parent[0], &result.status, sizeof result.status) == sizeof result.status) {
    result.lock_free = OtherProcessCanLock(lock_file, lock_offset);
  }
  const char go = 'g';
  (void)!write(to_child[1], &go, 1);
  int st = 0;
  waitpid(pid, &st, 0);
  for (int fd : {to_parent[0], to_parent[1], to_child[0], to_child[1]}) close(fd);
  return result;
}

struct FullDiskCase {
  const char* area;
  int earlier;             // messages stored before
  size_t length;           // the new message's body line
  const char* sized_file;  // the limit is this file's size ...
  int64_t past;            // ... plus this many bytes
  uint16_t status;         // what WriteMessage reports
  bool stored;             // the message is in the base all the same
  const char* grows;       // the file that keeps the bytes written up to the limit ("" none)
};

// The files of the scratch areas, relative to the scratch root.
std::vector<std::string> FilesOf(const std::string& area) {
  if (area[0] == 'H') {
    return {"MSGBASE/MSGINFO.BBS", "MSGBASE/MSGHDR.BBS", "MSGBASE/MSGIDX.BBS",
            "MSGBASE/MSGTOIDX.BBS", "MSGBASE/MSGTXT.BBS"};
  }
  return {"MSGBASE/AREA.JHR", "MSGBASE/AREA.JDT", "MSGBASE/AREA.JDX"};
}

const FullDiskCase kCases[] = {
    // Hudson appends MSGHDR, MSGTOIDX, MSGIDX, MSGTXT, then rewrites MSGINFO. A failed
    // append cuts the four files back; MSGINFO stays as it was.
    {kHudson, 3, 300, "MSGTXT.BBS", 100, dos::kDiskFull, false, ""},
    {kHudson, 3, 300, "MSGHDR.BBS", 90, dos::kDiskFull, false, ""},
    // MSGIDX and MSGTOIDX are smaller than MSGHDR: the header append, starting beyond
    // such a limit, fails before anything is written.
    {kHudson, 3, 300, "MSGIDX.BBS", 1, dos::kDiskFull, false, ""},
    {kHudson, 3, 300, "MSGTOIDX.BBS", 18, dos::kDiskFull, false, ""},
    // Only a base that holds nothing yet lets all appends through and the counter record
    // fail: its first 300 bytes, the counters of boards 1 to 147, are written, so the
    // message is stored and counted although the unlock reports 5.
    {kHudson, 0, 100, "MSGINFO.BBS", -106, HudsonMessageBase::kLockFailed, true, ""},
    // JAM appends the text, the header, the index record, then rewrites the base header.
    // A failed append cuts the three files back to where they ended before the message.
    {kJam, 3, 300, "AREA.JDT", 50, dos::kDiskFull, false, ""},
    {kJam, 3, 300, "AREA.JHR", 40, dos::kDiskFull, false, ""},
    // The .JDX is the smallest file: the text append fails first, and rewriting the base
    // header at offset 0 stops at the limit too, having written back bytes it already had.
    {kJam, 3, 300, "AREA.JDX", 4, dos::kDiskFull, false, ""},
    // A long text is held in memory and written in one piece; a failure part-way is cut
    // back like any other.
    {kJam, 3, 9000, "AREA.JDT", 5000, dos::kDiskFull, false, ""},
    {kJam, 3, 9000, "AREA.JDT", 8500, dos::kDiskFull, false, ""},
};

std::string Root(const mbtest::Ground& g) {
  std::string root = g.Host("");
  root.pop_back();
  return root;
}

void ExpectReadsBack(Platform& platform, const std::string& area,
                     const std::vector<mbtest::Post>& posts, const std::string& label) {
  AreaContent content = ReadArea(platform, area);
  ASSERT_EQ(content.open_status, 0) << label;
  ASSERT_EQ(content.messages.size(), posts.size()) << label;
  for (size_t i = 0; i < posts.size(); ++i) {
    const ReadBack& m = content.messages[i];
    EXPECT_EQ(m.number, static_cast<int32_t>(i + 1)) << label;
    EXPECT_EQ(m.subject, posts[i].subject) << label;
    EXPECT_EQ(m.text, StoredText(area, posts[i])) << label << ": " << m.subject;
    EXPECT_EQ(m.error, 0) << label << ": " << m.subject;
  }
}

TEST(FullDiskTest, StoreFailsPartWayAndTheBaseStaysSound) {
  for (const FullDiskCase& c : kCases) {
    const std::string label = std::string(c.area) + " limit at " + c.sized_file + " " +
                              std::to_string(c.past) + " (" + std::to_string(c.length) +
                              " characters)";
    mbtest::Ground g;
    Platform& platform = *g.platform;
    const bool jam = c.area[0] == 'J';
    std::unique_ptr<MessageBase> base =
        jam ? NewJamMessageBase(platform) : NewHudsonMessageBase(platform);
    base->SetPath(std::string(c.area).substr(1));
    ASSERT_EQ(base->Create(0, 0).code(), 0);
    std::vector<mbtest::Post> posts = Earlier(c.earlier);
    for (const mbtest::Post& p : posts) ASSERT_EQ(PostOne(platform, c.area, p), 0);
    std::map<std::string, uint64_t> before;
    for (const std::string& f : FilesOf(c.area)) before[f] = SizeOf(g.Host(f));
    const uint64_t limit = SizeOf(g.Host(std::string("MSGBASE/") + c.sized_file)) + c.past;

    {  // the probe sees a lock that is held
      std::unique_ptr<MessageBase> holder;
      ASSERT_TRUE(OpenArea(platform, &holder, c.area).ok());
      ASSERT_TRUE(holder->Lock().ok());
      EXPECT_FALSE(OtherProcessCanLock(g.Host(jam ? "MSGBASE/AREA.JHR" : "MSGBASE/MSGINFO.BBS"),
                                       jam ? 0 : 406));
      ASSERT_TRUE(holder->Unlock().ok());
      ASSERT_TRUE(CloseArea(&holder).ok());
    }
    const mbtest::Post post = Message("Under the limit", c.length, 'z');
    const std::string lock_file = g.Host(jam ? "MSGBASE/AREA.JHR" : "MSGBASE/MSGINFO.BBS");
    LimitedStore store = StoreUnderLimit(platform, c.area, post, limit, lock_file, jam ? 0 : 406);
    EXPECT_EQ(store.status, c.status) << label;
    EXPECT_TRUE(store.lock_free) << label;
    for (const std::string& f : FilesOf(c.area)) {
      if (f == c.grows) {
        EXPECT_EQ(SizeOf(g.Host(f)), limit) << label << ": " << f << " written up to the limit";
      } else if (!c.stored && f.find("MSGINFO") == std::string::npos) {
        EXPECT_EQ(SizeOf(g.Host(f)), before[f]) << label << ": " << f;
      }
    }
    if (jam) {
      for (const auto& e : std::filesystem::directory_iterator(g.Host(""))) {
        EXPECT_EQ(e.path().filename(), "MSGBASE") << label << ": a file left beside the area";
      }
    }
    if (c.stored) posts.push_back(post);
    ExpectReadsBack(platform, c.area, posts, label);
    Verdict verdict = OrvmsgCheck("C=" + Root(g), c.area);
    EXPECT_EQ(verdict.exit_code, 0) << label << "\n" << verdict.out;

    // The next message, with room on the disk, is stored and numbered after the others.
    const mbtest::Post next = Message("With room again", 200, 'y');
    ASSERT_EQ(PostOne(platform, c.area, next), 0) << label;
    posts.push_back(next);
    ExpectReadsBack(platform, c.area, posts, label + ", posted again");
    verdict = OrvmsgCheck("C=" + Root(g), c.area);
    EXPECT_EQ(verdict.exit_code, 0) << label << "\n" << verdict.out;
  }
}

TEST(FullDiskTest, BaseThatCannotBeMadeLeavesNoFiles) {
  mbtest::Ground g;
  const pid_t pid = fork();
  if (pid == 0) {
    LimitFileSize(300);  // MSGINFO.BBS needs 406 bytes
    std::unique_ptr<MessageBase> area;
    _exit(OpenArea(*g.platform, &area, kHudson).ok() ? 1 : 0);
  }
  int st = 0;
  ASSERT_EQ(waitpid(pid, &st, 0), pid);
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << "the area opened";
  EXPECT_TRUE(std::filesystem::is_empty(g.Host("MSGBASE")));
  ASSERT_EQ(PostOne(*g.platform, kHudson, mbtest::Post{}), 0);
  ExpectReadsBack(*g.platform, kHudson, {mbtest::Post{}}, "made with room");
}

// The real program under the limit. A failing store is shown on the console and the run
// goes on; what ends it is the first failing write of its own files.
struct RunCase {
  const char* what;
  int prefilled;   // messages in the base before the run (0: no base yet)
  bool past_base;  // limit just past MSGTXT.BBS (else `limit`)
  uint64_t limit;
  int exit_code;
  const char* report;  // standard error of the run
  int stored;          // messages of the run found afterwards
};

const RunCase kRuns[] = {
    // Writing the security level of John Smith's record (offset 1016 + 450 of USERS.BBS)
    // crosses the limit, before his thank-you, which follows what was written. The
    // limit cuts the level's two bytes in half, and the half written raises him: the
    // thank-you recorded as open is sent by the next run.
    {"limit inside USERS.BBS", 0, false, 1016 + 450 + 1, 101,
     "Run-time error 101: disk write error, C:\\RA\\MSGBASE\\USERS.BBS\n", 0},
    // The base cannot be made ("Unable to open msg base"), and no half-made base stays.
    {"limit below MSGINFO.BBS", 0, false, 300, 101,
     "Run-time error 101: disk write error, C:\\RA\\MSGBASE\\USERS.BBS\n", 0},
    // Every store fails and is cut back; the run's own files fit, so it ends normally
    // and its messages, the maintenance report included, are lost: each one is named
    // on the console.
    {"limit just past MSGTXT.BBS", 30, true, 0, 0, "", 0},
};

std::vector<std::string> Subjects(const AreaContent& area, size_t from = 0) {
  std::vector<std::string> subjects;
  for (size_t i = from; i < area.messages.size(); ++i) subjects.push_back(area.messages[i].subject);
  return subjects;
}

TEST(FullDiskTest, OrvaneUnderTheLimitAndTheRunAfter) {
  auto reference = MakeSample();
  ASSERT_EQ(RunOrvane(*reference).exit_code, 0);
  std::unique_ptr<Platform> ref_platform = PlatformOn(fixture::SampleDrives(reference->root()));
  const AreaContent normal = ReadArea(*ref_platform, kHudsonArea);
  ASSERT_EQ(normal.messages.size(), 9u);

  for (const RunCase& c : kRuns) {
    auto inst = MakeSample();
    const std::string drives = fixture::SampleDrives(inst->root());
    std::unique_ptr<Platform> platform = PlatformOn(drives);
    std::vector<mbtest::Post> old;
    for (int i = 0; i < c.prefilled; ++i) {
      old.push_back(Message("Old " + std::to_string(i), 200, 'o'));
      ASSERT_EQ(PostOne(*platform, kHudsonArea, old.back()), 0);
    }
    const uint64_t limit =
        c.past_base ? SizeOf(inst->Host("RA/MSGBASE/MSGTXT.BBS")) + 100 : c.limit;
    ProgramResult run = RunOrvane(*inst, limit);
    EXPECT_TRUE(run.exited) << c.what;
    EXPECT_EQ(run.exit_code, c.exit_code) << c.what;
    EXPECT_EQ(run.err, c.report) << c.what;
    if (c.past_base) {
      size_t shown = 0;
      for (size_t at = 0;
           (at = run.out.find("Unable to store message in msg base: ", at)) != std::string::npos;
           ++at) {
        ++shown;
      }
      // Each node log stops at its first message not stored, and waits for the next run.
      EXPECT_EQ(shown, 7u) << run.out;
      for (const char* log : {"C:\\RA\\NODE1\\RA1.LOG", "C:\\RA\\NODE2\\RA2.LOG"}) {
        EXPECT_NE(run.out.find(std::string("The rest of ") + log + " is left for the next run."),
                  std::string::npos)
            << run.out;
      }
    }
    AreaContent after = ReadArea(*platform, kHudsonArea);
    if (c.prefilled == 0 && c.stored == 0) {
      EXPECT_FALSE(after.exists) << c.what;
      EXPECT_EQ(OrvmsgCheck(drives, kHudsonArea).exit_code, 2) << c.what << ": no base";
    } else {
      ASSERT_EQ(after.open_status, 0) << c.what;
      ASSERT_EQ(after.messages.size(), old.size() + c.stored) << c.what;
      for (size_t i = 0; i < old.size(); ++i)
        EXPECT_EQ(after.messages[i].text, StoredText(kHudsonArea, old[i]));
      for (int i = 0; i < c.stored; ++i) {
        EXPECT_EQ(after.messages[old.size() + i].text, normal.messages[i].text) << c.what;
      }
      Verdict verdict = OrvmsgCheck(drives, kHudsonArea);
      EXPECT_EQ(verdict.exit_code, 0) << c.what << "\n" << verdict.out;
    }

    // The next run, with room on the disk.
    ProgramResult next = RunOrvane(*inst);
    EXPECT_EQ(next.exit_code, 0) << c.what << ": " << next.err;
    AreaContent later = ReadArea(*platform, kHudsonArea);
    ASSERT_EQ(later.open_status, 0) << c.what;
    for (const ReadBack& m : later.messages) EXPECT_EQ(m.error, 0) << c.what << ": " << m.subject;
    Verdict verdict = OrvmsgCheck(drives, kHudsonArea);
    EXPECT_EQ(verdict.exit_code, 0) << c.what << "\n" << verdict.out;
    if (c.prefilled == 0) {
      // The upgrades not yet written back are made again: the base ends as after one
      // run that met no full disk.
      EXPECT_EQ(Subjects(later), Subjects(normal)) << c.what;
    } else {
      // The events of the node logs were left for this run and are handled now, the
      // welcome of the new user recorded and the access drop included; the thank-you
      // messages left open are sent: the base ends as after one run that met no full disk.
      EXPECT_EQ(Subjects(later, old.size()), Subjects(normal)) << c.what;
    }
  }
}

}  // namespace
}  // namespace orv::faults
