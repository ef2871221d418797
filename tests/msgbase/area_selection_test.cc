/*
 * Opens message areas by id string and checks what comes back. The first letter of the id, in
 * either case, picks the kind of base, and the rest is handed on as its path. A refused id leaves
 * the caller's pointer null, and CloseArea empties it again after a successful open.
 */
#include <gtest/gtest.h>

#include "msgbase/hudson_message_base.h"
#include "tests/msgbase/msgbase_ground.h"

namespace orv::mbtest {
namespace {

TEST(AreaSelectionTest, TypeLetters) {
  const struct {
    std::string id;
    bool opens;
  } cases[] = {
      {"H001C:\\MSGBASE\\", true},     {"h001C:\\MSGBASE\\", true},
      {"X001C:\\MSGBASE\\", false},    {"", false},
      {"JC:\\MSGBASE\\NOAREA", false},  // JAM never creates a missing area
      {"jC:\\MSGBASE\\NOAREA", false}, {"H001C:\\NODIR\\", false},
  };
  for (const auto& c : cases) {
    Ground g;
    std::unique_ptr<MessageBase> area;
    EXPECT_EQ(OpenArea(*g.platform, &area, c.id).ok(), c.opens) << c.id;
    EXPECT_EQ(area != nullptr, c.opens) << c.id;
    if (c.opens) {
      EXPECT_NE(dynamic_cast<HudsonMessageBase*>(area.get()), nullptr);
      EXPECT_TRUE(CloseArea(&area).ok());
      EXPECT_EQ(area, nullptr);
    }
  }
}

TEST(AreaSelectionTest, LowerCaseLetterOpensTheSameBoard) {
  Ground g;
  std::unique_ptr<MessageBase> upper, lower;
  ASSERT_TRUE(OpenArea(*g.platform, &upper, "H007C:\\MSGBASE\\").ok());
  ASSERT_EQ(PostLikeComposer(*upper, Post{}), 0);
  ASSERT_TRUE(CloseArea(&upper).ok());
  ASSERT_TRUE(OpenArea(*g.platform, &lower, "h007C:\\MSGBASE\\").ok());
  // Both ids name board 7 in one directory, so the message stored through the upper-case id must
  // turn up here as number 1.
  lower->SeekFirst(1);
  ASSERT_TRUE(lower->SeekFound());
  lower->ReadHeader();
  EXPECT_EQ(lower->GetBoard(), 7);
  EXPECT_EQ(lower->GetMsgNumber(), 1);
}

TEST(AreaSelectionTest, CloseAndDisposeOfEmptyAreas) {
  std::unique_ptr<MessageBase> area;
  // Closing an area that was never opened reports a failure, while disposing of one is allowed.
  EXPECT_FALSE(CloseArea(&area).ok());
  DisposeArea(&area);
  EXPECT_EQ(area, nullptr);
}

TEST(AreaSelectionTest, OnlyTheFirst128CharactersReachTheObject) {
  Ground g;
  // Board text and a directory whose 129th character onwards would be lost: the
  // directory no longer fits, so the area is refused rather than cut.
  std::unique_ptr<MessageBase> area;
  EXPECT_FALSE(OpenArea(*g.platform, &area, "H001C:\\" + std::string(200, 'A') + "\\").ok());
  HudsonMessageBase base(*g.platform);
  // The path is 14 characters of board and directory plus 200 more, and the refusal is read from
  // Open.
  base.SetPath(std::string("001C:\\MSGBASE\\") + std::string(200, 'x'));
  EXPECT_EQ(base.Open().code(), HudsonMessageBase::kDirTooLong);
}

}  // namespace
}  // namespace orv::mbtest
