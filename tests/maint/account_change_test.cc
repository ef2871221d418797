// An account change writes exactly ORVANE's two fields of the record, the comment and
// the security level, and nothing else of it: a node may be rewriting the rest of the
// record at the same moment.
#include "maint/account_change.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/maint/run_test_support.h"
#include "tools/fixture/installation.h"

namespace orv {
namespace {

using Writes = std::vector<std::pair<uint32_t, std::string>>;

class AccountChangeTest : public ::testing::Test {
 protected:
  AccountChangeTest() {
    fixture::WriteUsers(h_.Host("RA/USERS.BBS"),
                        {{.name = "Ann Able", .level = 10}, {.name = "Bob Baker", .level = 10}});
    h_.platform.record_suffix = "USERS.BBS";
    Check(h_.run.users.Open(h_.platform, "C:\\RA\\USERS.BBS"));
    Check(h_.run.users.Read(1));
  }
  ~AccountChangeTest() override { (void)h_.run.users.Close(); }

  static void Check(const Status& s) { ASSERT_TRUE(s.ok()) << s.ToString(); }

  runtest::RunHarness h_;
};

std::string Field(const UserRecord& user, size_t offset, size_t length) {
  return std::string(reinterpret_cast<const char*>(user.bytes().data()) + offset, length);
}

TEST_F(AccountChangeTest, WritesTheCommentAndTheLevelAndNothingElse) {
  WriteAccountChange(h_.run, 1, "BOB BAKER", {.security_level = 30, .comment = "Thanks"}, 10);
  const UserRecord& bob = h_.run.users.record();
  const uint32_t at = UserRecord::kSize;
  const size_t comment_length = UserRecord::kUserCommentCapacity + 1;
  EXPECT_EQ(h_.platform.writes,
            (Writes{{at + UserRecord::kUserCommentOffset,
                     Field(bob, UserRecord::kUserCommentOffset, comment_length)},
                    {at + UserRecord::kSecurityLevelOffset,
                     Field(bob, UserRecord::kSecurityLevelOffset, 2)}}));
  EXPECT_EQ(bob.SecurityLevel(), 30);
  EXPECT_EQ(bob.UserComment(), "Thanks");

  // A comment already there stays: only the level is written.
  h_.platform.writes.clear();
  WriteAccountChange(h_.run, 1, "Bob Baker",
                     {.security_level = 40, .comment = "Other", .comment_when_empty = true}, 30);
  EXPECT_EQ(h_.platform.writes,
            (Writes{{at + UserRecord::kSecurityLevelOffset,
                     Field(h_.run.users.record(), UserRecord::kSecurityLevelOffset, 2)}}));
}

}  // namespace
}  // namespace orv
