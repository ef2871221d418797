// What every MessageBase keeps alike, written once and run over a Hudson board and a JAM
// area: messages written and read back in number order, seeks, header rewrites,
// deletion, the counters, the recipient search and last-read records, each checked
// against a plain model of what was stored.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "msgbase/message_base.h"
#include "tests/msgbase/msgbase_ground.h"

namespace orv::mbtest {
namespace {

struct Format {
  const char* name;
  const char* area_id;  // on the ground's drive C
  // Hudson keeps the product id line as text, JAM as a header subfield.
  bool product_id_in_text;
};

const Format kFormats[] = {
    {"Hudson", "H001C:\\MSGBASE\\", true},
    {"Jam", "JC:\\MSGBASE\\AREA", false},
};

// The messages as they were stored: message n is posts[n - 1].
struct Model {
  std::vector<Post> posts;
  std::set<int32_t> deleted, received;
};

class MessageBaseConformance : public ::testing::TestWithParam<Format> {
 protected:
  // A fresh object on the area, its files made first when there are none.
  std::unique_ptr<MessageBase> OpenBase() {
    const std::string id = GetParam().area_id;
    std::unique_ptr<MessageBase> base =
        id[0] == 'H' ? NewHudsonMessageBase(*g_.platform) : NewJamMessageBase(*g_.platform);
    base->SetPath(id.substr(1));
    if (!base->Exists()) {
      EXPECT_TRUE(base->Create(0, 0).ok());
    }
    EXPECT_TRUE(base->Open().ok());
    return base;
  }

  void Store(MessageBase& base, const Post& post) {
    ASSERT_EQ(PostLikeComposer(base, post), 0);
    model_.posts.push_back(post);
  }

  std::string TextOf(const Post& post) const {
    std::string text = ComposedText(post);
    if (!GetParam().product_id_in_text) text.erase(0, text.find('\r') + 1);
    return text;
  }

  // The current message against message `number` of the model.
  void ExpectMessage(MessageBase& base, int32_t number) {
    base.ReadHeader();
    const Post& post = model_.posts.at(number - 1);
    EXPECT_EQ(base.GetMsgNumber(), number);
    EXPECT_EQ(base.GetFrom(), post.from) << number;
    EXPECT_EQ(base.GetTo(), post.to) << number;
    EXPECT_EQ(base.GetSubject(), post.subject) << number;
    EXPECT_EQ(base.GetDate(), post.date) << number;
    EXPECT_EQ(base.IsPrivate(), post.is_private) << number;
    EXPECT_TRUE(base.IsLocal()) << number;
    EXPECT_EQ(base.IsDeleted(), model_.deleted.count(number) == 1) << number;
    EXPECT_EQ(base.IsReceived(), model_.received.count(number) == 1) << number;
    EXPECT_EQ(ReadAllText(base), TextOf(post)) << number;
  }

  // Message numbers found walking from SeekFirst(first), forwards or back.
  static std::vector<int32_t> Walk(MessageBase& base, int32_t first, bool back = false) {
    std::vector<int32_t> numbers;
    for (base.SeekFirst(first); base.SeekFound(); back ? base.SeekPrior() : base.SeekNext()) {
      base.ReadHeader();
      numbers.push_back(base.GetMsgNumber());
    }
    return numbers;
  }

  Post Numbered(int n, const std::string& to = "John Smith") const {
    Post p;
    p.to = to;
    p.subject = "Subject " + std::to_string(n);
    p.body = {"Line of message " + std::to_string(n),
              std::string(n * 40, static_cast<char>('a' + n % 26))};
    p.is_private = n % 2 == 1;
    return p;
  }

  Ground g_;
  Model model_;
};

TEST_P(MessageBaseConformance, MessagesReadBackInNumberOrder) {
  {
    auto base = OpenBase();
    EXPECT_EQ(base->GetMessageCount(), 0);
    for (int n = 1; n <= 4; ++n) Store(*base, Numbered(n));
    EXPECT_EQ(base->GetMessageCount(), 4);
    EXPECT_EQ(base->GetHighMsgNumber(), 4);
    EXPECT_TRUE(base->Close().ok());
  }
  auto base = OpenBase();  // what is read comes from the files
  EXPECT_EQ(Walk(*base, 1), (std::vector<int32_t>{1, 2, 3, 4}));
  EXPECT_EQ(Walk(*base, 3), (std::vector<int32_t>{3, 4}));
  EXPECT_EQ(Walk(*base, 5), std::vector<int32_t>{});
  for (int32_t n = 1; n <= 4; ++n) {
    base->SeekFirst(n);
    ASSERT_TRUE(base->SeekFound()) << n;
    ExpectMessage(*base, n);
  }
  // Back from the last one.
  std::vector<int32_t> back;
  base->SeekFirst(4);
  for (; base->SeekFound(); base->SeekPrior()) {
    base->ReadHeader();
    back.push_back(base->GetMsgNumber());
  }
  EXPECT_EQ(back, (std::vector<int32_t>{4, 3, 2, 1}));
}

TEST_P(MessageBaseConformance, PositionsLeadBackToTheirMessages) {
  auto base = OpenBase();
  for (int n = 1; n <= 3; ++n) Store(*base, Numbered(n));
  std::map<int32_t, int32_t> positions;  // number -> position
  for (base->SeekFirst(1); base->SeekFound(); base->SeekNext()) {
    base->ReadHeader();
    positions[base->GetMsgNumber()] = base->GetPosition();
  }
  ASSERT_EQ(positions.size(), 3u);
  for (int32_t n : {3, 1, 2}) {
    base->SetPosition(positions[n]);
    ExpectMessage(*base, n);
  }
}

TEST_P(MessageBaseConformance, RewrittenHeadersAndDeletionsAreKept) {
  std::map<int32_t, int32_t> positions;
  {
    auto base = OpenBase();
    for (int n = 1; n <= 4; ++n) Store(*base, Numbered(n));
    for (base->SeekFirst(1); base->SeekFound(); base->SeekNext()) {
      base->ReadHeader();
      positions[base->GetMsgNumber()] = base->GetPosition();
    }
    base->SetPosition(positions[2]);
    base->ReadHeader();
    base->SetReceived(true);
    ASSERT_TRUE(base->RewriteHeader().ok());
    model_.received.insert(2);
    base->SetPosition(positions[3]);
    base->ReadHeader();
    ASSERT_TRUE(base->DeleteMessage().ok());
    EXPECT_TRUE(base->IsDeleted());
    model_.deleted.insert(3);
    EXPECT_TRUE(base->Close().ok());
  }
  auto base = OpenBase();
  for (int32_t n = 1; n <= 4; ++n) {
    base->SetPosition(positions[n]);
    ExpectMessage(*base, n);
  }
  // A deleted number is never given again.
  Store(*base, Numbered(5));
  EXPECT_EQ(base->GetHighMsgNumber(), 5);
  base->SeekFirst(5);
  ASSERT_TRUE(base->SeekFound());
  ExpectMessage(*base, 5);
}

TEST_P(MessageBaseConformance, RecipientSearchIgnoresCaseAndSkipsReceived) {
  auto base = OpenBase();
  const char* to[] = {"Alice", "Bob", "ALICE", "alice", "Carol", ""};
  for (int i = 0; i < 6; ++i) Store(*base, Numbered(i + 1, to[i]));
  // Message 4 was read already.
  base->SeekFirst(4);
  base->ReadHeader();
  base->SetReceived(true);
  ASSERT_TRUE(base->RewriteHeader().ok());
  std::vector<int32_t> found;
  for (base->SeekFirstTo("alice", "carol"); base->SeekToFound(); base->SeekNextTo()) {
    found.push_back(base->GetMsgNumber());
  }
  EXPECT_EQ(found, (std::vector<int32_t>{1, 3, 5}));
  base->SeekFirstTo("Nobody", "");  // an empty name matches nothing
  EXPECT_FALSE(base->SeekToFound());
}

TEST_P(MessageBaseConformance, LastReadPerUser) {
  const std::map<int32_t, int32_t> expected = {{3, 5}, {7, 20}};
  {
    auto base = OpenBase();
    EXPECT_EQ(base->GetLastRead(7), 0);
    base->SetLastRead(7, 12);
    base->SetLastRead(3, 5);
    base->SetLastRead(7, 20);
    EXPECT_TRUE(base->Close().ok());
  }
  auto base = OpenBase();
  for (int32_t user : {0, 3, 4, 7, 8}) {
    auto it = expected.find(user);
    EXPECT_EQ(base->GetLastRead(user), it == expected.end() ? 0 : it->second) << user;
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, MessageBaseConformance, ::testing::ValuesIn(kFormats),
                         [](const ::testing::TestParamInfo<Format>& param_info) {
                           return std::string(param_info.param.name);
                         });

}  // namespace
}  // namespace orv::mbtest
