/*
 * Welcomes callers by name and checks the four traces this leaves: the entry file, the console
 * lines, the run log and the pauses. A name not yet in the file is added and paused for once,
 * whether or not a user has it; the message itself needs a user record. The index lives as long as
 * the test, so repeated welcomes also show that it keeps up with a file that others change.
 */
#include "maint/new_user.h"

#include "common/text_routines.h"
#include "platform/coding.h"
#include "tests/maint/account_step_fixture.h"

namespace orv::account_test {
namespace {

// The file holds a checksum of the upper-cased name, not the name, which is why spellings that
// differ only in case share one entry.
std::string Entry(const std::string& name) {
  uint8_t bytes[4];
  EncodeFixed32(bytes, TextCrc32(UpperCaseText(name)));
  return std::string(reinterpret_cast<char*>(bytes), 4);
}

class NewUserTest : public AccountStepTest {
 protected:
  void SetUp() override {
    run().config.SetBbsName("RemoteAccess BBS");
    // Mary's language 3 selects WELCOME.3, so a message with the wrong template shows in the
    // console lines.
    Users({{.name = "Old Timer"}, {.name = "Mary Jones", .language = 3}});
    Template("WELCOME.1");
    Template("WELCOME.3");
  }
  void Welcome(const std::string& caller) { WelcomeNewUser(run(), index_, caller, {}); }
  std::string Entries() { return Read("BBS/NEWUSER.DAT"); }

  NewUserIndex index_;  // kept from one welcome to the next, as in one pass
};

TEST_F(NewUserTest, FirstWelcomeCreatesTheFile) {
  Welcome("MARY JONES");
  EXPECT_EQ(Entries(), Entry("Mary Jones"));
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         " \xF9 MARY JONES is a new user!",
                         " \xFA Sending welcome message (WELCOME.3).",
                     }));
  EXPECT_EQ(LogText(), "\xFA Sent newuser welcome message to MARY JONES.\r\n");
  EXPECT_EQ(Pauses(), std::vector<uint32_t>{1000});
}

TEST_F(NewUserTest, ANameIsWelcomedOnceInAnyCase) {
  Welcome("Mary Jones");
  Welcome("mary JONES");
  EXPECT_EQ(Entries(), Entry("Mary Jones"));
  EXPECT_EQ(LogText(), "\xFA Sent newuser welcome message to Mary Jones.\r\n");
  EXPECT_EQ(Pauses(), std::vector<uint32_t>{1000});
}

TEST_F(NewUserTest, UnknownNameIsRecordedButNotWelcomed) {
  Welcome("Ghost Caller");
  Welcome("Ghost Caller");
  EXPECT_EQ(Entries(), Entry("Ghost Caller"));
  EXPECT_EQ(Lines(), std::vector<std::string>{" \xF9 Ghost Caller is a new user!"});
  EXPECT_EQ(LogText(), "");
  EXPECT_EQ(Pauses(), std::vector<uint32_t>{1000});
}

TEST_F(NewUserTest, EntriesAddedMeanwhileCount) {
  Welcome("Old Timer");
  // The index has seen one record by now. Mary must be found in the one added behind its back, and
  // Ghost Caller must then land third, not over her entry.
  Write("BBS/NEWUSER.DAT", Entries() + Entry("Mary Jones"));  // another run, meanwhile
  Welcome("Mary Jones");
  Welcome("Ghost Caller");
  EXPECT_EQ(Entries(), Entry("Old Timer") + Entry("Mary Jones") + Entry("Ghost Caller"));
  EXPECT_EQ(LogText(), "\xFA Sent newuser welcome message to Old Timer.\r\n");
}

// A new entry overwrites a partial tail, which keeps the file in steps of 4 bytes. When the name
// is already listed nothing is written, so the tail stays. The index is carried from case to case
// while the file is replaced under it.
TEST_F(NewUserTest, EmptyFileAndPartialTail) {
  struct Case {
    std::string file, expected;
    bool welcomed;
  } cases[] = {
      {"", Entry("Mary Jones"), true},
      {Entry("Old Timer") + "\x01\x02", Entry("Old Timer") + Entry("Mary Jones"), true},
      {Entry("Old Timer") + Entry("Mary Jones") + "\x01",
       Entry("Old Timer") + Entry("Mary Jones") + "\x01", false},
  };
  for (const Case& c : cases) {
    Write("BBS/NEWUSER.DAT", c.file);
    // Pauses pile up over the cases, so each case is judged by how many it adds.
    size_t pauses = Pauses().size();
    Welcome("Mary Jones");
    EXPECT_EQ(Entries(), c.expected);
    EXPECT_EQ(Pauses().size(), pauses + (c.welcomed ? 1 : 0));
  }
}

}  // namespace
}  // namespace orv::account_test
