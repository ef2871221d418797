// The pass over USERS.BBS with the upgrade tables and the twit list, all of arbitrary
// size and content: the whole user scan (twit test, both rule tables, birthday step,
// thank-you and birthday messages, the maintenance report), then every record found
// again by name. Files of any size hold only whole records: nothing may fail, the file
// keeps its size, a rewrite changes no byte but the security level and the comment,
// and the messages leave a sound base.
//   input: USERS.BBS, ORVANE.U-L, ORVANE.MSG, TWITLIST.DAT (separated by kSeparator)
#include <cstdint>
#include <string>

#include "common/fatal_error.h"
#include "common/text_routines.h"
#include "common/user_record.h"
#include "fuzz/fuzz_support.h"
#include "maint/user_scan.h"
#include "msgbase/hudson_check.h"

using namespace orv;

namespace {

bool IsOwnedByScan(size_t offset) {
  return (offset >= UserRecord::kSecurityLevelOffset &&
          offset < UserRecord::kSecurityLevelOffset + 2) ||
         (offset >= UserRecord::kUserCommentOffset &&
          offset <= UserRecord::kUserCommentOffset + UserRecord::kUserCommentCapacity);
}

void FindEveryName(Run& run, uint32_t count) {
  Check(run.users.Open(run.platform, "C:\\RA\\USERS.BBS"));
  FUZZ_CHECK(run.users.Count() == count);
  for (uint32_t k = 0; k < count; ++k) {
    Check(run.users.Read(k));
    const UserRecord& user = run.users.record();
    std::string name = user.UserName();
    FUZZ_CHECK(name.size() <= UserRecord::kUserNameCapacity);
    FUZZ_CHECK(user.UserComment().size() <= UserRecord::kUserCommentCapacity);
    FUZZ_CHECK(user.BirthDate().size() <= UserRecord::kBirthDateCapacity);
    bool found = false;
    Check(run.users.FindUserByName(name, &found));
    FUZZ_CHECK(found && run.users.Position() >= 1 && run.users.Position() <= k + 1);
    FUZZ_CHECK(UpperCaseText(run.users.record().UserName()) == UpperCaseText(name));
  }
  Check(run.users.Close());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> parts = fuzz::SplitInput(data, size, 4);
  fuzz::FuzzRun fr;
  Run& run = fr.run();
  fuzz::ScratchDrive& drive = fr.drive();
  drive.Write("RA/USERS.BBS", parts[0]);
  drive.Write("BBS/ORVANE.U-L", parts[1]);
  drive.Write("BBS/ORVANE.MSG", parts[2]);
  drive.Write("BBS/TWITLIST.DAT", parts[3]);
  drive.Write("BBS/FILESK.1", "Thanks, %FIRSTNAME%: %KBYTES%k\r");
  drive.Write("BBS/MSGS.1", "%SUBJECT:Posts\r%MSGS% messages\r");
  drive.Write("BBS/BDAY.1", "Happy %AGE%th, %USERNAME%!\r");
  ConfigRecord& c = run.config;
  c.SetUploadUpgrades(1);
  c.SetPostUpgrades(1);
  c.SetBirthdayMessages(1);
  c.SetMaintenanceReport(1);
  c.SetSystemNodes(0);
  try {
    RunUserScan(run);
    FindEveryName(run, static_cast<uint32_t>(parts[0].size() / UserRecord::kSize));
  } catch (const FatalError& e) {
    std::fprintf(stderr, "unexpected failure: %s\n", FatalReportLine(e.status).c_str());
    FUZZ_CHECK(false);
  }
  FUZZ_CHECK(!drive.Exists("BBS/ORVANE.LOG"));
  BaseCheckReport report = CheckHudsonBase(run.platform, "C:\\RA\\MSGBASE\\");
  for (const std::string& line : report.damage) std::fprintf(stderr, "%s\n", line.c_str());
  FUZZ_CHECK(report.result == BaseCheckReport::kSound && report.messages >= 1);
  std::string after = drive.Read("RA/USERS.BBS");
  FUZZ_CHECK(after.size() == parts[0].size());
  for (size_t i = 0; i < after.size(); ++i) {
    FUZZ_CHECK(after[i] == parts[0][i] || IsOwnedByScan(i % UserRecord::kSize));
  }
  return 0;
}
