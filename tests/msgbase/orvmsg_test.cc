// The orvmsg program run for real on a scratch base: list, read (UTF-8 glyphs, no raw
// control bytes when piped), check (naming the damage) and create.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "msgbase/hudson_message_base.h"
#include "platform/coding.h"
#include "tests/msgbase/msgbase_ground.h"

namespace orv::mbtest {
namespace {

struct ToolRun {
  int rc = -1;
  std::string out, err;
};

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The output of `read` from the sender on (the number and the attributes, which each
// format names in its own words, left out).
std::string FromSender(const std::string& out) { return out.substr(out.find("From: ")); }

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

  // Runs orvmsg on the ground's drive with the arguments (single-quoted for the shell; none
  // holds a quote) in the current directory, its standard error kept apart.
  ToolRun Orvmsg(const std::string& args) const {
    const std::string program = std::string(ORV_BUILD_DIR) + "/orvmsg";
    const std::string err_file = "orvmsg.err";
    ToolRun r;
    const std::string env = "ORVN_DRIVES='" + g.drives() + "' ";
    FILE* p = popen((env + program + " " + args + " 2>" + err_file).c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    int st = pclose(p);
    r.rc = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    r.err = fixture::ReadHostFile(err_file);
    std::remove(err_file.c_str());
    return r;
  }
};

TEST_F(OrvmsgTest, ListsAndReads) {
  ToolRun list = Orvmsg("list 'H001C:\\MSGBASE\\'");
  EXPECT_EQ(list.rc, 0);
  EXPECT_NE(list.out.find("     1  07-18-1996 09:05  Ren\xC3\xA9 \xE2\x80\xA2"), std::string::npos)
      << list.out;
  EXPECT_NE(list.out.find("[Pvt Loc]"), std::string::npos) << list.out;
  EXPECT_EQ(std::count(list.out.begin(), list.out.end(), '\n'), 2);

  ToolRun shown = Orvmsg("read 'H001C:\\MSGBASE\\' 1");
  EXPECT_EQ(shown.rc, 0);
  const std::string expected_body =
      "^APID: Orvane 1.00+\n"
      "Red plain\n"
      "bell\xE2\x80\xA2 esc\xE2\x86\x90 tab   \xC3\x87\n"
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
      // HighMsg one below the last message is a store stopped before the counters (an
      // incomplete last message, exit 3); two below no store leaves.
      {"MSGINFO.BBS", 2, 0, "HighMsg 0 is below message 2"},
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

// A JAM area that a tosser has purged and packed starts above message 1: list, check
// and read walk it from BaseMsgNum, and its emptied index entry reads as deleted.
TEST_F(OrvmsgTest, APackedJamAreaIsWalkedFromItsBaseNumber) {
  for (const char* ext : {".jhr", ".jdx", ".jdt", ".jlr"}) {
    std::filesystem::copy_file(
        std::string(ORV_SOURCE_DIR) + "/tests/msgbase/data/aged-packed/aged" + ext,
        g.Host(std::string("MSGBASE/aged") + ext));
  }
  const std::string area = "'JC:\\MSGBASE\\AGED'";
  ToolRun list = Orvmsg("list " + area);
  EXPECT_EQ(list.rc, 0);
  EXPECT_EQ(std::count(list.out.begin(), list.out.end(), '\n'), 2) << list.out;
  EXPECT_TRUE(Has(list.out, "     2  12-22-2026 10:18  Alice Sender")) << list.out;
  EXPECT_TRUE(Has(list.out, "Aged 4  [Snt]")) << list.out;
  ToolRun all = Orvmsg("list --deleted " + area);
  EXPECT_EQ(std::count(all.out.begin(), all.out.end(), '\n'), 3) << all.out;
  EXPECT_TRUE(Has(all.out, "     3  ")) << all.out;
  EXPECT_TRUE(Has(all.out, "[Del]")) << all.out;

  ToolRun check = Orvmsg("check " + area);
  EXPECT_EQ(check.rc, 0) << check.out;
  EXPECT_EQ(check.out, "JC:\\MSGBASE\\AGED: sound, 2 messages (1 deleted)\n");
  ToolRun read = Orvmsg("read " + area + " 4");
  EXPECT_EQ(read.rc, 0) << read.err;
  EXPECT_TRUE(Has(read.out, "Subj: Aged 4\n\n^AMSGID: 2:999/2.0 2a4e5f00\nAged message 4.\n"))
      << read.out;
  EXPECT_TRUE(Has(read.out, "SEEN-BY: 999/1 2\n^APATH: 999/1\n")) << read.out;
  const struct {
    const char* number;
    const char* says;
  } gone[] = {{"3", "message 3 is deleted"}, {"1", "message 1 not found"}};
  for (const auto& c : gone) {
    ToolRun r = Orvmsg("read " + area + " " + c.number);
    EXPECT_EQ(r.rc, 1) << c.number;
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(Has(r.err, c.says)) << r.err;
  }
}

// The same message, read or listed from a Hudson board and from a JAM area, looks the
// same: the JAM control subfields show as the ^A lines the Hudson text carries.
TEST_F(OrvmsgTest, AMessageReadsAlikeFromBothFormats) {
  ASSERT_EQ(Orvmsg("create 'JC:\\MSGBASE\\AUTO'").rc, 0);
  std::unique_ptr<MessageBase> jam;
  ASSERT_TRUE(OpenArea(*g.platform, &jam, "JC:\\MSGBASE\\AUTO").ok());
  ASSERT_EQ(PostLikeComposer(*jam, Post{}), 0);
  ASSERT_TRUE(CloseArea(&jam).ok());
  ToolRun hudson = Orvmsg("read 'H001C:\\MSGBASE\\' 2");
  ToolRun from_jam = Orvmsg("read 'JC:\\MSGBASE\\AUTO' 1");
  ASSERT_EQ(hudson.rc, 0);
  ASSERT_EQ(from_jam.rc, 0) << from_jam.err;
  EXPECT_EQ(FromSender(from_jam.out), FromSender(hudson.out));
  const std::string line = "07-18-1996 09:05  Orvane                     John Smith";
  EXPECT_TRUE(Has(Orvmsg("list 'JC:\\MSGBASE\\AUTO'").out, line));
  EXPECT_TRUE(Has(Orvmsg("list 'H001C:\\MSGBASE\\'").out, line));
  EXPECT_TRUE(Has(from_jam.out, "\n\n^APID: Orvane 1.00+\nHello John,\n")) << from_jam.out;
}

// Deleted messages in both formats: left out of the list unless asked for, and a read
// says the message is deleted.
TEST_F(OrvmsgTest, DeletedMessagesAreAlikeInBothFormats) {
  ASSERT_EQ(Orvmsg("create 'JC:\\MSGBASE\\AUTO'").rc, 0);
  std::unique_ptr<MessageBase> jam;
  ASSERT_TRUE(OpenArea(*g.platform, &jam, "JC:\\MSGBASE\\AUTO").ok());
  ASSERT_EQ(PostLikeComposer(*jam, Post{}), 0);
  ASSERT_EQ(PostLikeComposer(*jam, Post{}), 0);
  ASSERT_TRUE(CloseArea(&jam).ok());
  for (const char* area : {kBoard1, "JC:\\MSGBASE\\AUTO"}) {
    std::unique_ptr<MessageBase> base;
    ASSERT_TRUE(OpenArea(*g.platform, &base, area).ok());
    base->SeekFirst(1);
    ASSERT_TRUE(base->SeekFound());
    base->ReadHeader();
    ASSERT_EQ(base->DeleteMessage().code(), 0) << area;
    ASSERT_TRUE(CloseArea(&base).ok());
    const std::string id = std::string("'") + area + "'";
    ToolRun list = Orvmsg("list " + id);
    EXPECT_EQ(list.rc, 0);
    EXPECT_FALSE(Has(list.out, "     1  ")) << area << "\n" << list.out;
    EXPECT_TRUE(Has(list.out, "     2  ")) << area << "\n" << list.out;
    ToolRun all = Orvmsg("list --deleted " + id);
    EXPECT_TRUE(Has(all.out, "     1  07-18-1996 ")) << area << "\n" << all.out;
    EXPECT_TRUE(Has(all.out, "[Pvt Loc Del]")) << area << "\n" << all.out;
    ToolRun read = Orvmsg("read " + id + " 1");
    EXPECT_EQ(read.rc, 1) << area;
    EXPECT_EQ(read.err, "orvmsg: message 1 is deleted\n") << area;
    EXPECT_EQ(Orvmsg("check " + id).rc, 0) << area;
  }
}

// A header whose text lies beyond the data file is damage for check, and read says the
// text is missing, in both formats.
TEST_F(OrvmsgTest, TextBeyondTheDataFileIsNamed) {
  ASSERT_EQ(Orvmsg("create 'JC:\\MSGBASE\\AUTO'").rc, 0);
  std::unique_ptr<MessageBase> jam;
  ASSERT_TRUE(OpenArea(*g.platform, &jam, "JC:\\MSGBASE\\AUTO").ok());
  ASSERT_EQ(PostLikeComposer(*jam, Post{}), 0);
  ASSERT_TRUE(CloseArea(&jam).ok());
  const struct {
    const char* area;
    const char* data_file;
    const char* named;
  } cases[] = {
      {kBoard1, "MSGBASE/MSGTXT.BBS",
       "message 2: text records 1+1 lie beyond the end of C:\\MSGBASE\\MSGTXT.BBS (1 records)"},
      {"JC:\\MSGBASE\\AUTO", "MSGBASE/AUTO.JDT",
       "message 1: text of 54 bytes at offset 0 lies beyond the end of C:\\MSGBASE\\AUTO.JDT (0 "
       "bytes)"},
  };
  for (const auto& c : cases) {
    const std::string id = std::string("'") + c.area + "'";
    const std::string number = c.area[0] == 'H' ? "2" : "1";
    EXPECT_EQ(Orvmsg("check " + id).rc, 0) << c.area;
    const std::string whole = g.Bytes(c.data_file);
    g.Put(c.data_file, whole.substr(0, c.area[0] == 'H' ? 256 : 0));
    ToolRun check = Orvmsg("check " + id);
    EXPECT_EQ(check.rc, 1) << c.area;
    EXPECT_TRUE(Has(check.out, c.area[0] == 'H'
                                   ? "text records 1+1 lie beyond the end of MSGTXT.BBS"
                                   : c.named))
        << check.out;
    ToolRun read = Orvmsg("read " + id + " " + number);
    EXPECT_EQ(read.rc, 1) << c.area;
    EXPECT_TRUE(Has(read.out, "Subj: Thanks For Uploading Files!")) << read.out;
    EXPECT_EQ(read.err, std::string("orvmsg: ") + c.named + ": the text is missing\n");
    g.Put(c.data_file, whole);
  }
}

// Check on a Hudson board names the board's count beside the base's, and a counter of
// MSGINFO.BBS that counts deleted messages beside the count of those that are not.
TEST_F(OrvmsgTest, CheckCountsTheBoardBesideTheBase) {
  std::unique_ptr<MessageBase> board2;
  ASSERT_TRUE(OpenArea(*g.platform, &board2, "H002C:\\MSGBASE\\").ok());
  for (int i = 0; i < 3; ++i) ASSERT_EQ(PostLikeComposer(*board2, Post{}), 0);
  board2->SeekFirst(1);
  board2->ReadHeader();
  ASSERT_EQ(board2->DeleteMessage().code(), 0);
  ASSERT_TRUE(CloseArea(&board2).ok());
  const struct {
    const char* area;
    const char* counts;
  } cases[] = {
      {"H002C:\\MSGBASE\\", "sound, 2 messages on board 2 (1 deleted), 4 in the base (1 deleted)"},
      {kBoard1, "sound, 2 messages on board 1, 4 in the base (1 deleted)"},
  };
  for (const auto& c : cases) {
    ToolRun r = Orvmsg(std::string("check '") + c.area + "'");
    EXPECT_EQ(r.rc, 0) << r.out;
    EXPECT_EQ(r.out,
              "MSGINFO.BBS: TotalMsgs 5 counts deleted messages; not deleted: 4\n"
              "MSGINFO.BBS: ActiveMsgs of board 2 is 3, counting deleted messages; not "
              "deleted: 2\n" +
                  std::string(c.area) + ": " + c.counts + "\n");
  }
  const std::string info = g.Bytes("MSGBASE/MSGINFO.BBS");
  std::string bytes = info;
  EncodeFixed16(reinterpret_cast<uint8_t*>(bytes.data()) + 4, 9);
  g.Put("MSGBASE/MSGINFO.BBS", bytes);
  ToolRun r = Orvmsg("check 'H002C:\\MSGBASE\\'");
  EXPECT_EQ(r.rc, 1);
  EXPECT_TRUE(
      Has(r.out, "MSGINFO.BBS: TotalMsgs 9 but MSGIDX.BBS holds 4 messages, 5 with the deleted"))
      << r.out;
}

}  // namespace
}  // namespace orv::mbtest
