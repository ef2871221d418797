// The orvmsg program run for real on a scratch base: list, read (UTF-8 glyphs, no raw
// control bytes when piped), check (naming the damage) and create.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "platform/coding.h"
#include "tests/msgbase/msgbase_ground.h"

namespace orv::mbtest {
namespace {

struct ToolRun {
  int rc = -1;
  std::string out;
};

// Runs orvmsg with the arguments (single-quoted for the shell; none holds a quote).
ToolRun Orvmsg(const std::string& args) {
  const std::string program = std::string(ORV_BUILD_DIR) + "/orvmsg";
  ToolRun r;
  FILE* p = popen((program + " " + args + " 2>/dev/null").c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  int st = pclose(p);
  r.rc = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

class OrvmsgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (access((std::string(ORV_BUILD_DIR) + "/orvmsg").c_str(), X_OK) != 0)
      GTEST_SKIP() << "orvmsg not built";
    std::unique_ptr<MessageBase> area;
    ASSERT_TRUE(OpenArea(*g.platform, &area, kBoard1).ok());
    Post post;
    post.from = "Ren\x82 \x07";  // é and a bell in a name
    post.body = {"\x1B[1;31mRed\x1B[0m plain", "bell\x07 esc\x1B tab\t \x80"};
    ASSERT_EQ(PostLikeComposer(*area, post), 0);
    ASSERT_EQ(PostLikeComposer(*area, Post{}), 0);
    ASSERT_TRUE(CloseArea(&area).ok());
  }
  Ground g;
};

TEST_F(OrvmsgTest, ListsAndReads) {
  ToolRun list = Orvmsg("list 'H001C:\\MSGBASE\\'");
  EXPECT_EQ(list.rc, 0);
  EXPECT_NE(list.out.find("     1  07-18-96 09:05  Ren\xC3\xA9 \xE2\x80\xA2"), std::string::npos)
      << list.out;
  EXPECT_NE(list.out.find("[Pvt Loc]"), std::string::npos) << list.out;
  EXPECT_EQ(std::count(list.out.begin(), list.out.end(), '\n'), 2);

  ToolRun shown = Orvmsg("read 'H001C:\\MSGBASE\\' 1");
  EXPECT_EQ(shown.rc, 0);
  const std::string expected_body =
      "^APID: Orvane 1.00+\n"
      "Red plain\n"
      "bell\xE2\x80\xA2 esc\xE2\x86\x90 tab\xE2\x97\x8B \xC3\x87\n"
      "\n--- Orvane v1.00\n";
  EXPECT_NE(shown.out.find("Subj: Thanks For Uploading Files!\n\n" + expected_body),
            std::string::npos)
      << shown.out;
  for (char c : shown.out) EXPECT_TRUE(static_cast<uint8_t>(c) >= 0x20 || c == '\n') << int(c);

  EXPECT_EQ(Orvmsg("read 'H001C:\\MSGBASE\\' 3").rc, 1);
  EXPECT_EQ(Orvmsg("list 'H001C:\\NOBASE\\'").rc, 2);
  EXPECT_FALSE(g.HostExists("NOBASE"));
  EXPECT_EQ(Orvmsg("--help").rc, 0);
  EXPECT_EQ(Orvmsg("list").rc, 2);
}

TEST_F(OrvmsgTest, CheckNamesTheDamage) {
  EXPECT_EQ(Orvmsg("check 'H001C:\\MSGBASE\\'").rc, 0);
  const struct {
    const char* file;
    size_t offset;
    uint16_t value;
    const char* named;
  } cases[] = {
      {"MSGINFO.BBS", 2, 1, "HighMsg 1 is below message 2"},
      {"MSGINFO.BBS", 4, 9, "TotalMsgs 9"},
      {"MSGINFO.BBS", 6 + 2 * 3, 1, "ActiveMsgs of board 4 is 1"},
      {"MSGHDR.BBS", 187 + 8, 40, "beyond the end of MSGTXT.BBS"},
      {"MSGIDX.BBS", 3, 7, "MSGIDX.BBS gives number 7"},
  };
  for (const auto& c : cases) {
    const std::string path = std::string("MSGBASE/") + c.file;
    const std::string whole = g.Bytes(path);
    std::string bytes = whole;
    EncodeFixed16(reinterpret_cast<uint8_t*>(bytes.data()) + c.offset, c.value);
    g.Put(path, bytes);
    ToolRun r = Orvmsg("check 'H001C:\\MSGBASE\\'");
    EXPECT_EQ(r.rc, 1) << c.named;
    EXPECT_NE(r.out.find(c.named), std::string::npos) << r.out;
    g.Put(path, whole);
  }
  g.Put("MSGBASE/MSGTOIDX.BBS", "");
  ToolRun r = Orvmsg("check 'H001C:\\MSGBASE\\'");
  EXPECT_EQ(r.rc, 1);
  EXPECT_NE(r.out.find("MSGTOIDX.BBS: 0 records for 2 headers"), std::string::npos) << r.out;
  EXPECT_EQ(Orvmsg("check 'H001C:\\NOBASE\\'").rc, 2);
}

TEST_F(OrvmsgTest, CreateLeavesAnExistingAreaAlone) {
  const std::string info = g.Bytes("MSGBASE/MSGINFO.BBS");
  EXPECT_EQ(Orvmsg("create 'H001C:\\MSGBASE\\'").rc, 1);
  EXPECT_EQ(g.Bytes("MSGBASE/MSGINFO.BBS"), info);
  fixture::MakeHostDirs(g.Host("NEW"));
  ToolRun r = Orvmsg("create 'H002C:\\NEW\\'");
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(g.Bytes("NEW/MSGINFO.BBS").size(), 406u);
  EXPECT_EQ(Orvmsg("check 'H002C:\\NEW\\'").rc, 0);
}

}  // namespace
}  // namespace orv::mbtest
