// The real orvane welcoming new users found in the node logs of a sample installation:
// one welcome per name for good, whatever its case, and names not in USERS.BBS
// remembered without a welcome.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/text_routines.h"
#include "platform/coding.h"
#include "tests/e2e/e2e_support.h"
#include "tools/fixture/installation.h"

namespace orv::e2e {
namespace {

using fixture::NodeLogBuilder;

// Writes new-user entries into the logs of two nodes, runs orvane and compares the stored
// messages, the console lines and the bytes of NEWUSER.DAT. Entry builds the record expected in
// that file: four bytes with the CRC of the upper-cased name, so "Alice Newcomer" and "ALICE
// NEWCOMER" give the same entry. The fixture switches on the maintenance report along with the
// welcomes, because WelcomeLogLines reads the run log out of the posted report. Reports and
// welcomes share one message area, so the tests tell them apart by subject.
std::string Entry(const std::string& name) {
  uint8_t bytes[4];
  EncodeFixed32(bytes, TextCrc32(UpperCaseText(name)));
  return std::string(reinterpret_cast<char*>(bytes), 4);
}

class NewUserTest : public ::testing::Test {
 protected:
  NewUserTest() {
    inst_.QuietConfig();
    ConfigRecord c = inst_.Config();
    c.SetWelcomeMessages(1);
    c.SetMaintenanceReport(1);
    inst_.SetConfig(c);
    inst_.Write("BBS/WELCOME.0", "Welcome aboard, %FIRSTNAME%!\r\n");  // Alice has language 0
  }
  // Replaces both node logs, so a node without calls needs an empty builder. The console lines
  // come back as UTF-8, which is why expected texts with DOS characters go through Utf8.
  std::vector<std::string> RunWith(const NodeLogBuilder& node1, const NodeLogBuilder& node2) {
    inst_.Write("RA/NODE1/RA1.LOG", node1.Text());
    inst_.Write("RA/NODE2/RA2.LOG", node2.Text());
    ProgramResult r = inst_.Orvane({}, {"ORVN=C:\\BBS\\"});
    EXPECT_EQ(r.exit_code, 0);
    return SplitLines(r.out);
  }
  std::vector<StoredMessage> Messages() { return inst_.Messages(Installation::SampleArea()); }
  // The report's welcome log lines.
  std::vector<std::string> WelcomeLogLines() {
    std::vector<std::string> out;
    for (const StoredMessage& m : Messages()) {
      if (!m.subject.starts_with("Maintenance report")) continue;
      for (const std::string& l : m.body) {
        // The search minds case: it finds "Sent newuser welcome message" but would pass over a
        // line that has just "Welcome".
        if (l.find("welcome") != std::string::npos) out.push_back(l);
      }
    }
    return out;
  }

  Installation inst_;
};

TEST_F(NewUserTest, OneWelcomePerNameInAnyCase) {
  std::vector<std::string> lines =
      RunWith(NodeLogBuilder()
                  .Call("Alice Newcomer")
                  .NewUser()
                  .End()
                  .Call("Alice Newcomer")
                  .NewUser()
                  .End(),
              NodeLogBuilder().Call("ALICE NEWCOMER").Line("completed NEW-USER procedure").End());
  // The whole file is one four-byte entry, although the two logs name the user three times.
  EXPECT_EQ(inst_.Read("BBS/NEWUSER.DAT"), Entry("Alice Newcomer"));
  std::vector<StoredMessage> welcomes;
  for (const StoredMessage& m : Messages()) {
    if (!m.subject.starts_with("Maintenance report")) welcomes.push_back(m);
  }
  ASSERT_EQ(welcomes.size(), 1u);
  EXPECT_EQ(welcomes[0].to, "Alice Newcomer");
  EXPECT_EQ(welcomes[0].subject, "Welcome to The Orvane Sample BBS!");
  ASSERT_GE(welcomes[0].body.size(), 2u);
  EXPECT_EQ(welcomes[0].body[1], "Welcome aboard, Alice!");
  EXPECT_EQ(WelcomeLogLines(),
            std::vector<std::string>{"\xFA Sent newuser welcome message to Alice Newcomer."});
  EXPECT_EQ(std::count(lines.begin(), lines.end(), Utf8(" \xF9 Alice Newcomer is a new user!")), 1);
  EXPECT_NE(
      std::find(lines.begin(), lines.end(), Utf8(" \xFA Sending welcome message (WELCOME.0).")),
      lines.end());

  // A later run over the same logs welcomes nobody again.
  inst_.Orvane({}, {"ORVN=C:\\BBS\\"});
  EXPECT_EQ(inst_.Read("BBS/NEWUSER.DAT"), Entry("Alice Newcomer"));
  size_t others = 0;
  // Adds 1 for each message that is not a report, so a report posted by the second run does not
  // disturb the count.
  for (const StoredMessage& m : Messages()) others += !m.subject.starts_with("Maintenance report");
  EXPECT_EQ(others, 1u);
}

TEST_F(NewUserTest, UnknownNameIsRememberedWithoutWelcome) {
  std::vector<std::string> lines =
      RunWith(NodeLogBuilder().Call("Walter Unknown").NewUser().End(), NodeLogBuilder());
  EXPECT_EQ(inst_.Read("BBS/NEWUSER.DAT"), Entry("Walter Unknown"));
  EXPECT_NE(std::find(lines.begin(), lines.end(), Utf8(" \xF9 Walter Unknown is a new user!")),
            lines.end());
  EXPECT_EQ(WelcomeLogLines(), std::vector<std::string>{});
  for (const StoredMessage& m : Messages())
    EXPECT_TRUE(m.subject.starts_with("Maintenance report"));
}

}  // namespace
}  // namespace orv::e2e
