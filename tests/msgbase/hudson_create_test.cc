// Making a missing Hudson base is exclusive: a creator that finds the base made leaves it
// as it is, one that finds its files in disagreement refuses, files that hold nothing (a
// creation stopped part-way) are completed; and programs that make the same base at the
// same moment all store their messages into the one base.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "msgbase/hudson_message_base.h"
#include "tests/msgbase/msgbase_ground.h"

namespace orv::mbtest {
namespace {

const char* const kFiles[] = {"MSGINFO.BBS", "MSGHDR.BBS", "MSGIDX.BBS", "MSGTOIDX.BBS",
                              "MSGTXT.BBS"};

std::string AllBytes(const Ground& g) {
  std::string all;
  for (const char* f : kFiles) {
    all += std::string(f) + (g.HostExists(std::string("MSGBASE/") + f) ? "=" : " missing") +
           (g.HostExists(std::string("MSGBASE/") + f) ? g.Bytes(std::string("MSGBASE/") + f) : "") +
           ";";
  }
  return all;
}

uint16_t PostOne(Ground& g, const Post& post) {
  std::unique_ptr<MessageBase> area;
  if (!OpenArea(*g.platform, &area, kBoard1).ok()) return 0xFFFF;
  const uint16_t st = PostLikeComposer(*area, post);
  (void)CloseArea(&area);
  return st;
}

TEST(HudsonCreateTest, CreateNeverEmptiesWhatItFinds) {
  const struct {
    const char* what;
    std::function<void(Ground&)> prepare;
    uint16_t status;  // of Create
    bool untouched;   // the files as they were
  } cases[] = {
      {"a base with messages",
       [](Ground& g) {
         for (int i = 0; i < 2; ++i) EXPECT_EQ(PostOne(g, Post{}), 0);
       },
       0, true},
      {"files that disagree",
       [](Ground& g) {
         EXPECT_EQ(PostOne(g, Post{}), 0);
         ASSERT_EQ(unlink(g.Host("MSGBASE/MSGTOIDX.BBS").c_str()), 0);
       },
       HudsonMessageBase::kInconsistent, true},
      {"a creation stopped before the counters",
       [](Ground& g) {
         g.Put("MSGBASE/MSGIDX.BBS", "");
         g.Put("MSGBASE/MSGHDR.BBS", "");
       },
       0, false},
  };
  for (const auto& c : cases) {
    Ground g;
    c.prepare(g);
    const std::string before = AllBytes(g);
    HudsonMessageBase base(*g.platform);
    base.SetPath("001C:\\MSGBASE\\");
    EXPECT_EQ(base.Create(0, 0).code(), c.status) << c.what;
    if (c.untouched) {
      EXPECT_EQ(AllBytes(g), before) << c.what;
    } else {
      EXPECT_EQ(base.CheckFiles(), HudsonMessageBase::FileState::kComplete) << c.what;
      EXPECT_EQ(g.Bytes("MSGBASE/MSGINFO.BBS").size(), hudson::kInfoSize) << c.what;
    }
  }
}

TEST(HudsonCreateTest, CreatorsAtOnceShareOneBase) {
  constexpr int kCreators = 8;
  for (int round = 0; round < 3; ++round) {
    Ground g;
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    std::vector<pid_t> pids;
    for (int i = 0; i < kCreators; ++i) {
      const pid_t pid = fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        close(go[1]);
        char c;
        if (read(go[0], &c, 1) != 0) _exit(3);  // the start: the pipe closes
        std::unique_ptr<Platform> real = g.NewPlatform();
        Post post;
        post.subject = "Creator " + std::to_string(i);
        std::unique_ptr<MessageBase> area;
        if (!OpenArea(*real, &area, kBoard1).ok()) _exit(1);
        const uint16_t st = PostLikeComposer(*area, post);
        (void)CloseArea(&area);
        _exit(st == 0 ? 0 : 2);
      }
      pids.push_back(pid);
    }
    close(go[0]);
    close(go[1]);
    for (pid_t pid : pids) {
      int st = 0;
      ASSERT_EQ(waitpid(pid, &st, 0), pid);
      EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << "round " << round << ": " << st;
    }
    HudsonMessageBase base(*g.platform);
    base.SetPath("001C:\\MSGBASE\\");
    ASSERT_EQ(base.CheckFiles(), HudsonMessageBase::FileState::kComplete) << round;
    ASSERT_TRUE(base.Open().ok());
    EXPECT_EQ(base.Info().HighMsg(), kCreators) << round;
    EXPECT_EQ(base.IndexCount(), kCreators) << round;
    (void)base.Close();
  }
}

}  // namespace
}  // namespace orv::mbtest
