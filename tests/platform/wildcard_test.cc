/*
 * Checks DOS-style file masks, in which the name and the extension are compared as separate halves
 * and case is ignored. Two tables list mask and name pairs that must match or must not, and a last
 * test checks the detection of * and ?.
 */
#include "platform/wildcard.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

struct Case {
  const char* mask;
  const char* name;
};

// A ? may also stand for no character at the end of a half, so FILE?.TXT takes FILE.TXT. What
// follows a * in its half is ignored, so *A.TXT takes ZZZ.TXT.
TEST(WildcardTest, Accepts) {
  const Case cases[] = {
      {"*.*", "ORVANE.CFG"},
      {"*.*", "README"},
      {"*.*", "archive.tar.gz"},
      {"INBOUND.*", "INBOUND.HIS"},
      {"inbound.*", "Inbound.his"},
      {"INBOUND.*", "INBOUND"},
      {"FILESK.*", "filesk.1"},
      {"*", "README"},
      {"*.", "README"},
      {"FILE?.TXT", "FILE.TXT"},
      {"FILE?.TXT", "FILE1.TXT"},
      {"?????.*", "AB"},
      {"*A.TXT", "ZZZ.TXT"},
      {"BDAY.1", "bday.1"},
      {"*.TXT", "a.b.txt"},
      {"LONGFILENAME.TEXT", "LongFileName.Text"},
      {"?.?", "A"},
  };
  for (const Case& c : cases) EXPECT_TRUE(WildcardMatch(c.mask, c.name)) << c.mask << " " << c.name;
}

// A mask without a dot asks for an empty extension, so * refuses README.TXT.
TEST(WildcardTest, Rejects) {
  const Case cases[] = {
      {"*", "README.TXT"},
      {"*.", "A.B"},
      {"FILE?.TXT", "FILE12.TXT"},
      {"*.TXT", "README"},
      {"INBOUND.*", "INBOUND2.HIS"},
      {"BDAY.1", "BDAY.10"},
      {"BDAY.1", "BDAY1"},
      {"A?B", "A"},
      {"*.TXT", "TXT"},
      {"?.*", "AB.C"},
      {"ORVANE.CFG", "ORVANE.CF"},
  };
  for (const Case& c : cases)
    EXPECT_FALSE(WildcardMatch(c.mask, c.name)) << c.mask << " " << c.name;
}

TEST(WildcardTest, HasWildcards) {
  EXPECT_TRUE(HasWildcards("*.BBS"));
  EXPECT_TRUE(HasWildcards("MSG?.BBS"));
  EXPECT_FALSE(HasWildcards("MSGINFO.BBS"));
}

}  // namespace
}  // namespace orv
