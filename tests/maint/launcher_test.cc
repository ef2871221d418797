/*
 * Checks how a DOS command becomes a program start on the host. LocateProgram finds the file,
 * HostArguments translates the parameters, and RunCompressor joins the two and starts the result;
 * SwapDirectory is tested apart from them. The tests share a scratch drive with a fixed set of
 * files, whose mixed upper and lower case exercises the search without regard to case.
 */
#include "maint/launcher.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>

#include "tests/maint/run_test_support.h"
#include "tools/fixture/scratch_drive.h"

namespace orv {
namespace {

// Drive C on a scratch directory, the working directory C:\WORK, the environment and
// the program start faked.
class LauncherTest : public ::testing::Test {
 protected:
  LauncherTest() : p_(&drive_.platform()) {
    p_.fake_env = true;
    p_.on_execute = [](const std::string&, const std::vector<std::string>&) { return 0x0007; };
    for (const char* f :
         {"c/TOOLS/PKZIP.EXE", "c/TOOLS/ARJ.COM", "c/TOOLS/ARJ.EXE", "c/TOOLS/LHA",
          "c/TOOLS/lower.exe", "c/DIR.X/PROG", "c/WORK/HERE.EXE", "c/WORK/A.TXT", "c/WORK/b.txt",
          "c/WORK/SUB/c.txt", "c/WORK/NOEXT", "c/WORK/-DASH.TXT", "bin/zip", "bin2/Zip.Exe"}) {
      fixture::WriteHostFile(Host(f), "x");
    }
    fixture::MakeHostDirs(C("BACKUP"));
    fixture::MakeHostDirs(C("TEMP"));
    fixture::MakeHostDirs(Host("empty"));
    // The working directory belongs to the whole process, so it is saved before the change. The
    // destructor goes back to it before the scratch drive is destroyed.
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) != nullptr) cwd_ = cwd;
    EXPECT_TRUE(p_.ChangeDirectory("C:\\WORK").ok());
  }
  ~LauncherTest() override {
    if (!cwd_.empty()) (void)chdir(cwd_.c_str());
  }
  std::string C(const std::string& rel) const { return drive_.Host(rel); }
  std::string Host(const std::string& rel) const { return drive_.root() + "/" + rel; }

  // Declared before `p_`, which is built from its platform.
  fixture::ScratchDrive drive_;
  fixture::TestPlatform p_;
  std::string cwd_;
};

// A name without extension tries .COM before .EXE, so ARJ finds ARJ.COM; one with an extension may
// fall back to the bare name, as LHA.EXE does. The host path serves only names without a
// directory, and its empty entries are skipped. Wildcards find nothing even where a file would
// match. An empty name means COMSPEC.
TEST_F(LauncherTest, ProgramsAreSoughtOnTheDrivesThenOnTheHostPath) {
  struct Case {
    std::string program, path, comspec;
    bool found;
    std::string name, host;
  } cases[] = {
      {"C:\\TOOLS\\PKZIP.EXE", "", "", true, "C:\\TOOLS\\PKZIP.EXE", C("TOOLS/PKZIP.EXE")},
      {"C:\\TOOLS\\ARJ", "", "", true, "C:\\TOOLS\\ARJ.COM", C("TOOLS/ARJ.COM")},
      {"C:\\TOOLS\\ARJ.", "", "", true, "C:\\TOOLS\\ARJ.COM", C("TOOLS/ARJ.COM")},
      {"C:\\TOOLS\\LHA.EXE", "", "", true, "C:\\TOOLS\\LHA", C("TOOLS/LHA")},
      {"C:\\TOOLS\\LHA", "", "", true, "C:\\TOOLS\\LHA", C("TOOLS/LHA")},
      {"c:\\tools\\LOWER.EXE", "", "", true, "c:\\tools\\LOWER.EXE", C("TOOLS/lower.exe")},
      {"HERE.EXE", "", "", true, "HERE.EXE", C("WORK/HERE.EXE")},
      // A dot after the first backslash counts as an extension, even in a directory name.
      {"C:\\DIR.X\\PROG", "", "", true, "C:\\DIR.X\\PROG", C("DIR.X/PROG")},
      {"ZIP.EXE", Host("empty") + "::" + Host("bin"), "", true, Host("bin/zip"), Host("bin/zip")},
      {"ZIP", Host("bin"), "", true, Host("bin/zip"), Host("bin/zip")},
      {"ZIP.EXE", Host("bin2") + ":" + Host("bin"), "", true, Host("bin2/Zip.Exe"),
       Host("bin2/Zip.Exe")},
      {"C:\\TOOLS\\ZIP.EXE", Host("bin"), "", false, "", ""},
      {"NOSUCH.EXE", Host("bin"), "", false, "", ""},
      {"D:\\PKZIP.EXE", "", "", false, "", ""},
      {"HE*.EXE", "", "", false, "", ""},
      {"", "", "C:\\TOOLS\\PKZIP.EXE", true, "C:\\TOOLS\\PKZIP.EXE", C("TOOLS/PKZIP.EXE")},
      {"", Host("bin"), "", false, "", ""},
  };
  for (const Case& c : cases) {
    p_.env = {{"PATH", c.path}, {"COMSPEC", c.comspec}};
    std::string name = c.program, host;
    ASSERT_EQ(LocateProgram(p_, &name, &host), c.found) << c.program;
    if (!c.found) continue;
    EXPECT_EQ(name, c.name) << c.program;
    EXPECT_EQ(host, c.host) << c.program;
  }
}

// Both spellings are tried in one directory before the next, and the empty path entry causes no
// lookup.
TEST_F(LauncherTest, TheHostPathIsSearchedThroughThePlatform) {
  p_.env = {{"PATH", "/faked/a::/faked/b"}};
  p_.host_files = {{"/faked/b/ZIP", "/faked/b/zip"}};
  std::string name = "ZIP.EXE", host;
  ASSERT_TRUE(LocateProgram(p_, &name, &host));
  EXPECT_EQ(name, "/faked/b/zip");
  EXPECT_EQ(host, "/faked/b/zip");
  EXPECT_EQ(p_.sought, (std::vector<std::string>{"/faked/a/ZIP.EXE", "/faked/a/ZIP",
                                                 "/faked/b/ZIP.EXE", "/faked/b/ZIP"}));
}

// TMP decides as soon as it is set: a missing directory there gives an empty result even when TEMP
// is good. A usable one comes back with exactly one closing backslash.
TEST_F(LauncherTest, SwapDirectoryFromTmpOrTemp) {
  struct Case {
    std::string tmp, temp, expected;
  } cases[] = {
      {"", "", ""},
      {"C:\\TEMP", "", "C:\\TEMP\\"},
      {"C:\\TEMP\\", "", "C:\\TEMP\\"},
      {"C:\\TEMP/", "", "C:\\TEMP\\"},
      {"", "C:\\TEMP", "C:\\TEMP\\"},
      {"C:\\MISSING", "C:\\TEMP", ""},
      {"C:\\TOOLS\\PKZIP.EXE", "", ""},
      {"C:", "", "C:\\"},
      {"C:\\", "", "C:\\"},
      {"\\", "", "\\"},
      {"D:\\TEMP", "", ""},
      {"D:", "", ""},
  };
  for (const Case& c : cases) {
    p_.env = {{"TMP", c.tmp}, {"TEMP", c.temp}};
    EXPECT_EQ(SwapDirectory(p_), c.expected) << c.tmp << " / " << c.temp;
  }
  if (geteuid() != 0) {  // the superuser may write anywhere
    fixture::MakeHostDirs(C("LOCKED"));
    chmod(C("LOCKED").c_str(), 0555);
    p_.env = {{"TMP", "C:\\LOCKED"}};
    EXPECT_EQ(SwapDirectory(p_), "");
  }
  EXPECT_TRUE(std::filesystem::is_empty(C("TEMP")));  // no probe left behind
}

// Full DOS paths become absolute host paths, and relative ones with a directory start with "./".
// So do matches that begin with a dash, which a program would otherwise take for options. Matches
// come in byte order, capitals first, without directories, and *.* also takes names without a dot.
// A pattern that matches nothing is passed on as it is.
TEST_F(LauncherTest, ParametersBecomeHostArguments) {
  struct Case {
    std::string parameters;
    std::vector<std::string> args;
  } cases[] = {
      {"-q -ex /x", {"-q", "-ex", "/x"}},
      {"C:\\BACKUP\\X.WED", {C("BACKUP/X.WED")}},
      {"..\\BACKUP\\X.WED", {C("BACKUP/X.WED")}},
      {".\\-X.WED", {"./-X.WED"}},
      {"SUB\\NEW.WED", {"./SUB/NEW.WED"}},
      {"SUB\\*.TXT", {"./SUB/c.txt"}},
      {"*.*", {"./-DASH.TXT", "A.TXT", "HERE.EXE", "NOEXT", "b.txt"}},
      {"*.TXT", {"./-DASH.TXT", "A.TXT", "b.txt"}},
      {"C:\\WORK\\*.EXE", {C("WORK/HERE.EXE")}},
      {"C:*.EXE", {C("WORK/HERE.EXE")}},
      {"*.ZZZ", {"*.ZZZ"}},
      {"B.TXT", {"b.txt"}},
      {"NEW.WED", {"NEW.WED"}},
      {"C:\\WORK\\*.ZZZ", {C("WORK/*.ZZZ")}},
      {"plain  a\tb ", {"plain", "a", "b"}},
      {"-q C:\\BACKUP\\X.WED *.EXE", {"-q", C("BACKUP/X.WED"), "HERE.EXE"}},
      // Ways up and out of the drive are DOS paths too, kept within the drive.
      {"SUB/NEW.WED", {"./SUB/NEW.WED"}},
      {"..", {Host("c")}},
      {"../../../..", {Host("c")}},
      {"*./../../../*.ZZZ", {C("*.ZZZ")}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args;
    ASSERT_TRUE(HostArguments(p_, c.parameters, &args).ok()) << c.parameters;
    EXPECT_EQ(args, c.args) << c.parameters;
  }
  std::vector<std::string> args;
  // The file itself may be missing, as an archive still to be made is, but its directory and drive
  // must exist.
  EXPECT_EQ(HostArguments(p_, "C:\\MISSING\\X.WED", &args).code(), dos::kPathNotFound);
  EXPECT_EQ(HostArguments(p_, "E:\\X.WED", &args).code(), dos::kInvalidDrive);
}

// The program part ends at its .EXE or .COM; without one the whole text is the name, so "LHA a" is
// not found. The start's own result is passed through, while 0x0200 stands for a program not found
// and 0x030F for operands on a missing drive, both without a start.
TEST_F(LauncherTest, TheCompressorTextAloneNamesTheProgram) {
  p_.env = {{"PATH", Host("bin")}, {"COMSPEC", "C:\\TOOLS\\ARJ.COM"}};
  struct Case {
    std::string compressor, operands;
    uint16_t result;
    std::string program;
    std::vector<std::string> args;
  } cases[] = {
      {"C:\\TOOLS\\PKZIP.EXE -ex",
       "C:\\BACKUP\\MSGBASE.MON *.EXE",
       0x0007,
       C("TOOLS/PKZIP.EXE"),
       {"-ex", C("BACKUP/MSGBASE.MON"), "HERE.EXE"}},
      // A ".COM" in the operands does not end the program part.
      {"C:\\TOOLS\\PKZIP.EXE",
       "C:\\BACKUP\\PROGS.MON *.COM",
       0x0007,
       C("TOOLS/PKZIP.EXE"),
       {C("BACKUP/PROGS.MON"), "*.COM"}},
      {"  c:\\tools\\arj.com  a ",
       "X.MON *.TXT",
       0x0007,
       C("TOOLS/ARJ.COM"),
       {"a", "X.MON", "./-DASH.TXT", "A.TXT", "b.txt"}},
      {"ZIP.EXE -q", "\\X.MON NOEXT", 0x0007, Host("bin/zip"), {"-q", C("X.MON"), "NOEXT"}},
      {"C:\\TOOLS\\LHA", "X.MON", 0x0007, C("TOOLS/LHA"), {"X.MON"}},
      {"C:\\TOOLS\\LHA a", "X.MON", 0x0200, "", {}},
      {"C:\\TOOLS\\NOPE.EXE", "X.MON", 0x0200, "", {}},
      {"   ", "X.MON", 0x0200, "", {}},  // no command interpreter stands in
      {"C:\\TOOLS\\PKZIP.EXE", "E:\\X.MON *.*", 0x030F, "", {}},
  };
  for (const Case& c : cases) {
    p_.launches.clear();
    EXPECT_EQ(RunCompressor(p_, c.compressor, c.operands), c.result) << c.compressor;
    std::vector<std::vector<std::string>> started;
    // An empty program in the table means that nothing may have been started.
    if (!c.program.empty()) {
      started.push_back({c.program});
      started[0].insert(started[0].end(), c.args.begin(), c.args.end());
    }
    EXPECT_EQ(p_.launches, started) << c.compressor;
  }
}

}  // namespace
}  // namespace orv
