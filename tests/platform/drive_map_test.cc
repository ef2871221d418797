#include "platform/drive_map.h"

#include <gtest/gtest.h>

#include "tests/platform/scratch_dir.h"

namespace orv {
namespace {

using testing::ScratchDir;

struct PathCase {
  const char* input;
  const char* expected;  // nullptr: invalid drive (15)
};

TEST(DriveMapTest, ParsesEntriesAndDefaultsCToRoot) {
  // Unusable entries are skipped without spoiling the rest: E has a relative root, FF is two
  // letters and G has no root. Kept roots lose doubled and trailing slashes.
  DriveMap map("c=/srv/c/;D=/srv//d;;bad;E=relative;FF=/x;G=");
  ASSERT_NE(map.Root('C'), nullptr);
  EXPECT_EQ(*map.Root('c'), "/srv/c");
  EXPECT_EQ(*map.Root('D'), "/srv/d");
  for (char unmapped : {'E', 'F', 'G', 'A', '1'})
    EXPECT_EQ(map.Root(unmapped), nullptr) << unmapped;
  // C falls back to the host root when the list leaves it out, so it is mapped here although only
  // D is named.
  EXPECT_EQ(*DriveMap("D=/srv/d").Root('C'), "/");
  EXPECT_EQ(*DriveMap("").Root('C'), "/");
}

TEST(DriveMapTest, NormalisesAgainstCurrentDirectory) {
  DriveMap map("C=/srv/c;d=/srv/d");
  // Only the drive letter is upper-cased; the rest keeps its spelling. ".." stops at the root, so
  // four of them from C:\BBS\NODE1 still give C:\X, whereas "..." is an ordinary name. The current
  // directory is on C, so "D:MSG\X" starts at the root of D.
  const PathCase cases[] = {
      {"X.CFG", "C:\\BBS\\NODE1\\X.CFG"},
      {"..\\X", "C:\\BBS\\X"},
      {"..\\..\\..\\..\\X", "C:\\X"},
      {"\\RA\\USERS.BBS", "C:\\RA\\USERS.BBS"},
      {"C:\\RA\\.\\USERS.BBS", "C:\\RA\\USERS.BBS"},
      {"c:/ra//Users.bbs", "C:\\ra\\Users.bbs"},
      {"c:\\Ra\\Users.bbs", "C:\\Ra\\Users.bbs"},
      {"C:\\RA\\..\\X", "C:\\X"},
      {"C:\\RA\\\\X", "C:\\RA\\X"},
      {"C:\\RA\\X\\", "C:\\RA\\X"},
      {"C:\\RA/X", "C:\\RA\\X"},
      {"C:\\...\\X.", "C:\\...\\X."},
      {"C:\\", "C:\\"},
      {"C:X", "C:\\BBS\\NODE1\\X"},
      {"C:", "C:\\BBS\\NODE1"},
      {"", "C:\\BBS\\NODE1"},
      {".", "C:\\BBS\\NODE1"},
      {"MSG\\", "C:\\BBS\\NODE1\\MSG"},
      {"D:", "D:\\"},
      {"D:MSG\\X", "D:\\MSG\\X"},
      {"D:\\..\\..", "D:\\"},
      {"E:\\X", nullptr},
      {"e:x", nullptr},
      {"1:\\X", nullptr},
  };
  for (const PathCase& c : cases) {
    std::string full;
    Status s = map.Normalise(c.input, "C:\\BBS\\NODE1", &full);
    if (c.expected == nullptr) {
      EXPECT_EQ(s.code(), dos::kInvalidDrive) << c.input;
    } else {
      ASSERT_TRUE(s.ok()) << c.input << ": " << s.ToString();
      EXPECT_EQ(full, c.expected) << c.input;
    }
  }
}

TEST(DriveMapTest, RelativePathsNeedAKnownCurrentDirectory) {
  DriveMap map("C=/srv/c");
  // An empty current directory means it is unknown. "\X" fails as well, since it takes its drive
  // from there; only a path with both drive and leading backslash stands alone.
  const PathCase cases[] = {
      {"X", nullptr},
      {"\\X", nullptr},
      {"C:X", nullptr},
      {"C:\\X", "C:\\X"},
  };
  for (const PathCase& c : cases) {
    std::string full;
    Status s = map.Normalise(c.input, "", &full);
    if (c.expected == nullptr) {
      EXPECT_EQ(s.code(), dos::kInvalidDrive) << c.input;
      EXPECT_TRUE(DriveMap::NeedsCurrent(c.input)) << c.input;
    } else {
      ASSERT_TRUE(s.ok()) << c.input;
      EXPECT_EQ(full, c.expected);
      EXPECT_FALSE(DriveMap::NeedsCurrent(c.input)) << c.input;
    }
  }
}

TEST(DriveMapTest, ReverseMapTakesLongestRootAndUpperCases) {
  DriveMap map("D=/srv/d;E=/srv/d/e");
  // /srv/d/e/f lies under both roots and takes the longer, giving E:\F. /srv/dd/x merely shares
  // letters with /srv/d, so it falls to C at the host root. Dot components are resolved before a
  // root is chosen.
  const PathCase cases[] = {
      {"/srv/d/msg/x.jhr", "D:\\MSG\\X.JHR"},
      {"/srv/d", "D:\\"},
      {"/srv/d/", "D:\\"},
      {"/srv/d/e/f", "E:\\F"},
      {"/srv/dd/x", "C:\\SRV\\DD\\X"},
      {"/opt/bbs/../bbs/./orvane", "C:\\OPT\\BBS\\ORVANE"},
      {"/", "C:\\"},
  };
  for (const PathCase& c : cases) {
    std::string dos;
    ASSERT_TRUE(map.ToDos(c.input, &dos).ok()) << c.input;
    EXPECT_EQ(dos, c.expected) << c.input;
  }
  std::string dos;
  // With C mapped elsewhere no root holds /home/x, so there is no DOS name to give.
  EXPECT_EQ(DriveMap("C=/srv/c").ToDos("/home/x", &dos).code(), dos::kInvalidDrive);
}

TEST(DriveMapTest, LooksUpComponentsWithoutRegardToCase) {
  ScratchDir tree;
  tree.File("Bbs/Users.bbs");
  // These spellings differ only in case, so the tree needs a case-sensitive host file system. In
  // byte order DATA comes before Data and data, and MIXED.txt before mixed.TXT, which decides the
  // inexact lookups below.
  tree.File("Bbs/data/MIXED.txt");
  tree.File("Bbs/data/mixed.TXT");
  tree.Dir("Bbs/DATA");
  tree.Dir("Bbs/Data");
  DriveMap map("C=" + tree.path());
  struct Case {
    const char* dos;
    const char* host;  // relative to the tree; nullptr: path not found (3)
  } cases[] = {
      {"C:\\BBS\\USERS.BBS", "Bbs/Users.bbs"},
      {"C:\\bbs\\users.BBS", "Bbs/Users.bbs"},
      {"C:\\BBS\\DATA", "Bbs/DATA"},  // exact match wins
      {"C:\\BBS\\Data", "Bbs/Data"},
      {"C:\\BBS\\dAtA", "Bbs/DATA"},  // else first in name order
      {"C:\\BBS\\data\\Mixed.Txt", "Bbs/data/MIXED.txt"},
      {"C:\\BBS\\NewFile.Txt", "Bbs/NewFile.Txt"},  // missing last: as given
      {"C:\\", ""},
      {"C:\\NOPE\\X", nullptr},
      {"C:\\BBS\\USERS.BBS\\X", nullptr},
  };
  for (const Case& c : cases) {
    std::string host;
    Status s = map.ToHost(c.dos, false, &host);
    if (c.host == nullptr) {
      EXPECT_EQ(s.code(), dos::kPathNotFound) << c.dos;
      // The error carries the DOS path that was asked for, not the host path tried.
      EXPECT_EQ(s.path(), c.dos);
    } else {
      ASSERT_TRUE(s.ok()) << c.dos << ": " << s.ToString();
      EXPECT_EQ(host, *c.host ? tree.Host(c.host) : tree.path()) << c.dos;
    }
  }
  std::string host;
  // With true as the second argument the last component must exist too; with false a missing one
  // is passed through as given, as NewFile.Txt is above.
  EXPECT_EQ(map.ToHost("C:\\BBS\\NOPE", true, &host).code(), dos::kPathNotFound);
  EXPECT_EQ(map.ToHost("D:\\X", false, &host).code(), dos::kInvalidDrive);
}

TEST(DriveMapTest, RootsAreCanonical) {
  ScratchDir tree;
  tree.Dir("real/c");
  ASSERT_EQ(symlink(tree.Host("real").c_str(), tree.Host("link").c_str()), 0);
  DriveMap map("C=" + tree.Host("link") + "/c/");
  EXPECT_EQ(*map.Root('C'), tree.Host("real/c"));
  std::string dos;
  ASSERT_TRUE(map.ToDos(tree.Host("real/c/x"), &dos).ok());
  EXPECT_EQ(dos, "C:\\X");
}

}  // namespace
}  // namespace orv
