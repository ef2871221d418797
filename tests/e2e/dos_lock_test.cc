// What a node under Debian's DOSBox meets when ORVANE holds a lock: a small DOS program
// (tests/e2e/dos/lock_byte.asm, built with nasm) locks byte 0 of a file in a mounted
// host directory while ORVANE's platform holds that byte. Headless (SDL's dummy drivers).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "tests/e2e/e2e_support.h"
#include "tools/fixture/temp_dir.h"
#include "tools/fixture/test_platform.h"

namespace orv::e2e {
namespace {

bool Installed(const char* program) { return access(program, X_OK) == 0; }

TEST(DosLockTest, DosBoxNodesLockNothingThatOrvaneHolds) {
  if (!Installed("/usr/bin/dosbox") || !Installed("/usr/bin/nasm")) {
    GTEST_SKIP() << "needs Debian's dosbox and nasm";
  }
  fixture::TempDir dir;
  const std::string c = dir.path() + "/c";
  fixture::MakeHostDirs(c);
  ProgramResult nasm = RunProgram("/usr/bin/nasm",
                                  {"-f", "bin", "-o", c + "/LOCKBYTE.COM",
                                   std::string(ORV_SOURCE_DIR) + "/tests/e2e/dos/lock_byte.asm"},
                                  {}, "/");
  ASSERT_EQ(nasm.exit_code, 0) << nasm.err;
  fixture::WriteHostFile(c + "/LOCK.DAT", "x");

  std::unique_ptr<Platform> platform = fixture::PosixPlatformOn("C=" + c);
  std::unique_ptr<File> file;
  ASSERT_TRUE(platform->Open("C:\\LOCK.DAT", OpenMode::kReadWrite, &file).ok());
  ASSERT_TRUE(file->Lock(0, 1).ok());
  ProgramResult dosbox = RunProgram(
      "/usr/bin/dosbox", {"-c", "mount c " + c, "-c", "c:", "-c", "LOCKBYTE.COM", "-c", "exit"},
      {"HOME=" + dir.path(), "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"}, dir.path());
  ASSERT_EQ(dosbox.exit_code, 0) << dosbox.out << dosbox.err;
  // DOSBox 0.74 refuses every lock call with error 1 (invalid function), so a node
  // neither takes a lock ORVANE would see nor meets ORVANE's (that would be 21h, 33).
  EXPECT_EQ(fixture::ReadHostFile(c + "/RESULT.TXT"), "ER01");
  // And what the node held, nothing, leaves ORVANE's own lock in place.
  EXPECT_TRUE(file->Unlock(0, 1).ok());
}

}  // namespace
}  // namespace orv::e2e
