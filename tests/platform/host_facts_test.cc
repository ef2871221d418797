/*
 * Checks what is learnt about the host: the file system type behind a path, the owner and mode of
 * a file, and whether a program can be started. The mount rules run on a fixed table, so they do
 * not depend on the machine; the other checks use real files and processes.
 */
#include "platform/host_facts.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/platform/scratch_dir.h"

namespace orv {
namespace {

// Lines as the kernel writes them: mount id, parent, device, root, mount point, options,
// optional fields up to "-", then the type.
constexpr char kMountInfo[] =
    "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
    "30 22 0:40 / /srv/bbs rw shared:5 master:2 - cifs //nas/bbs rw,vers=3.0\n"
    "31 30 0:41 / /srv/bbs/c/RA\\040NET rw - nfs4 nas:/ra rw\n"
    "32 22 0:42 / /srv/bbsx rw - tmpfs tmpfs rw\n"
    "broken line\n";

TEST(HostFactsTest, TheFileSystemIsThatOfTheLongestMountPointHoldingThePath) {
  const struct {
    const char* path;
    const char* type;
  } cases[] = {
      {"/", "ext4"},
      {"/home/bbs", "ext4"},
      {"/srv/bbs", "cifs"},
      {"/srv/bbs/c/BBS/ORVANE.LCK", "cifs"},
      {"/srv/bbsx/c", "tmpfs"},
      {"/srv/bbs/c/RA NET/USERS.BBS", "nfs4"},
  };
  // The longest mount point wins, compared by whole components: /srv/bbsx/c is tmpfs, not cifs.
  // "\040" in the table is an octal escape for a blank and must be decoded for "RA NET" to match.
  for (const auto& k : cases) EXPECT_EQ(FileSystemTypeIn(kMountInfo, k.path), k.type) << k.path;
  EXPECT_EQ(FileSystemTypeIn("", "/srv"), "");
  for (const char* net : {"cifs", "smb3", "nfs", "nfs4", "fuse.sshfs", "9p"}) {
    EXPECT_TRUE(IsNetworkFileSystem(net)) << net;
  }
  for (const char* local : {"ext4", "xfs", "btrfs", "tmpfs", "overlay", ""}) {
    EXPECT_FALSE(IsNetworkFileSystem(local)) << local;
  }
  EXPECT_FALSE(FileSystemTypeOf("/").empty());
}

TEST(HostFactsTest, OwnerAndModeOfAFile) {
  testing::ScratchDir tree;
  tree.File("f", "", 0640);
  const HostFileFacts facts = FactsOfHostFile(tree.Host("f"));
  EXPECT_TRUE(facts.found);
  EXPECT_FALSE(facts.directory);
  // The mode holds the permission bits alone, without the file type.
  EXPECT_EQ(facts.mode, 0640u);
  EXPECT_EQ(facts.uid, ProcessUserId());
  EXPECT_EQ(facts.owner, ProcessUserName());
  EXPECT_TRUE(FactsOfHostFile(tree.Host("")).directory);
  EXPECT_FALSE(FactsOfHostFile(tree.Host("missing")).found);
}

TEST(HostFactsTest, ATrialStartShowsNothingAndTellsAProgramFromAFileThatIsNone) {
  testing::ScratchDir tree;
  // The length is given because the text ends in a NUL, which a plain C string would drop.
  tree.File("ZIP.EXE", std::string("MZ\x90\x00", 4), 0755);
  // The script exits with 3 only if all three standard streams lead to /dev/null.
  const char* quiet =
      "for fd in 0 1 2; do [ \"$(readlink /proc/$$/fd/$fd)\" = /dev/null ] || exit 1; done; exit 3";
  EXPECT_EQ(TryHostProgram("/bin/sh", {"-c", quiet}), 3);
  // A failed start is reported in the high byte, 3 for a file that is no program and 2 for a
  // missing one; an exit status comes back in the low byte.
  EXPECT_EQ(TryHostProgram(tree.Host("ZIP.EXE"), {"-h"}) >> 8, 3);
  EXPECT_EQ(TryHostProgram(tree.Host("none"), {"-h"}), 0x0200);
}

}  // namespace
}  // namespace orv
