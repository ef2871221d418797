// Backups under the accidents of a live board: the service stopped (ORVANE and the
// compressor killed together) in the middle of an archive, and a base archived while
// another program keeps storing into it. No weekday archive is ever lost or left torn,
// nothing a stopped run left blocks the next one, and every archive of a base unpacks to
// a base that orvmsg check calls sound.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "tests/faults/fault_support.h"
#include "tools/fixture/installation.h"
#include "tools/fixture/sample_installation.h"

namespace orv::faults {
namespace {

// unzip's test of an archive: true when every entry reads back whole.
bool SoundZip(const std::string& host_path) {
  return e2e::RunProgram("/usr/bin/unzip", {"-tqq", host_path}, {}, "/").exit_code == 0;
}

void UseCompressor(const e2e::Installation& inst, const std::string& compressor) {
  ConfigRecord c = inst.Config();
  c.SetCompressor(compressor);
  inst.SetConfig(c);
}

TEST(BackupFaultTest, AKillOfTheProcessGroupDuringABackupLosesNoArchive) {
  auto inst = MakeSample();
  inst->Write("BBS/BACKUP.CTL", "MSGBASE C:\\RA\\MSGBASE\\*.*\r\nDOCS C:\\BBS\\DOCS\\*.*\r\n");
  ASSERT_EQ(RunOrvane(*inst).exit_code, 0);
  const std::string base = inst->Read("BACKUP/MSGBASE.THU"), docs = inst->Read("BACKUP/DOCS.THU");
  ASSERT_TRUE(SoundZip(inst->Host("BACKUP/MSGBASE.THU")));

  // A compressor that has written part of its archive when the service is stopped.
  const std::string bin = inst->root() + "/bin";
  fixture::WriteHostFile(bin + "/stallzip",
                         "#!/bin/sh\nprintf 'PK partial' > \"$1\"\necho \"STALLZIP $1\"\n"
                         "exec sleep 600\n");
  chmod((bin + "/stallzip").c_str(), 0755);
  UseCompressor(*inst, "STALLZIP.EXE");
  std::vector<std::string> env = OrvaneEnv(*inst);
  for (std::string& v : env) {
    if (v.starts_with("PATH=")) v = "PATH=" + bin + ":/usr/bin:/bin";
  }
  ChildProgram stopped(e2e::OrvaneProgram(), {}, env, inst->Host("BBS"));
  ASSERT_TRUE(stopped.WaitForOutput("STALLZIP "));
  stopped.Kill();
  (void)stopped.Wait();
  EXPECT_EQ(inst->Read("BACKUP/MSGBASE.THU"), base);
  EXPECT_EQ(inst->Read("BACKUP/DOCS.THU"), docs);
  EXPECT_TRUE(inst->Exists("BACKUP/MSGBASE.$$$"));  // what the kill left
  EXPECT_TRUE(inst->Exists("BACKUP/MSGBASE.$$D"));

  // The next run makes both archives anew: neither what the kill left nor an archive
  // emptied by some other accident stands in its way.
  inst->Write("BACKUP/DOCS.THU", "");
  UseCompressor(*inst, "ZIP.EXE");
  const ProgramResult next = RunOrvane(*inst);
  EXPECT_EQ(next.exit_code, 0) << next.err;
  EXPECT_EQ(next.out.find("failed"), std::string::npos) << next.out;
  for (const char* archive : {"BACKUP/MSGBASE.THU", "BACKUP/DOCS.THU"}) {
    EXPECT_TRUE(SoundZip(inst->Host(archive))) << archive;
  }
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(inst->Host("BACKUP"))) {
    left.push_back(e.path().filename().string());
  }
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"DOCS.THU", "MSGBASE.THU"}));
}

// Another program stores message after message under the base lock while the run
// archives the base eight times; each archive, unpacked, is a sound base.
TEST(BackupFaultTest, AnArchiveOfABaseBeingWrittenIsSound) {
  for (const bool jam : {false, true}) {
    SCOPED_TRACE(jam ? "JAM" : "Hudson");
    auto inst = MakeSample(jam);
    const std::string dir = jam ? "C:\\RA\\JAM\\*.*" : "C:\\RA\\MSGBASE\\*.*";
    std::string control;
    for (int k = 1; k <= 8; ++k) control += "B" + std::to_string(k) + " " + dir + "\r\n";
    inst->Write("BBS/BACKUP.CTL", control);
    const std::string drives = fixture::SampleDrives(inst->root());
    std::atomic<bool> stop{false};
    std::atomic<int> posted{0};
    std::thread poster([&] {
      std::unique_ptr<Platform> platform = PlatformOn(drives);
      mbtest::Post post;
      post.subject = "Tossed meanwhile";
      post.body = {"A message another program stores", std::string(300, 'x')};
      while (!stop && posted < 3000) {
        if (PostOne(*platform, AreaOf(jam), post) == 0) ++posted;
      }
    });
    const ProgramResult r = RunOrvane(*inst);
    stop = true;
    poster.join();
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_GT(posted, 0);
    const std::string unpacked = inst->root() + "/unpacked";
    for (int k = 1; k <= 8; ++k) {
      const std::string name = "B" + std::to_string(k);
      const std::string to = unpacked + "/" + name;
      std::filesystem::create_directories(to);
      ASSERT_EQ(e2e::RunProgram("/usr/bin/unzip",
                                {"-qq", inst->Host("BACKUP/" + name + ".THU"), "-d", to}, {}, "/")
                    .exit_code,
                0)
          << name << ": " << r.out;
      const std::string area = jam ? "JC:\\" + name + "\\AUTO" : "H001C:\\" + name + "\\";
      const Verdict verdict = OrvmsgCheck("C=" + unpacked, area);
      EXPECT_EQ(verdict.exit_code, 0) << name << ": " << verdict.out;
    }
  }
}

}  // namespace
}  // namespace orv::faults
