// The pass over USERS.BBS with the upgrade tables and the twit list, all of arbitrary
// size and content: every record is read, tested against TWITLIST.DAT, run through
// ORVANE.U-L and ORVANE.MSG and the birthday step, and found again by name. Files of
// any size hold only whole records: nothing may fail, the file keeps its size, and a
// rewrite changes no byte but the security level and the comment.
//   input: USERS.BBS, ORVANE.U-L, ORVANE.MSG, TWITLIST.DAT (separated by kSeparator)
#include <cstdint>
#include <string>

#include "common/data_records.h"
#include "common/file_routines.h"
#include "common/text_routines.h"
#include "common/user_record.h"
#include "fuzz/fuzz_support.h"
#include "maint/birthdays.h"
#include "maint/fatal.h"
#include "maint/user_scan.h"

using namespace orv;

namespace {

bool IsOwnedByScan(size_t offset) {
  return (offset >= UserRecord::kSecurityLevelOffset &&
          offset < UserRecord::kSecurityLevelOffset + 2) ||
         (offset >= UserRecord::kUserCommentOffset &&
          offset <= UserRecord::kUserCommentOffset + UserRecord::kUserCommentCapacity);
}

void ScanRecord(Run& run) {
  const UserRecord& user = run.users.record();
  if (user.SecurityLevel() == 0) return;
  bool twit = false;
  Check(IsTwit(run.platform, run.home_dir + "TWITLIST.DAT", user.UserName(), &twit));
  if (!twit) {
    RunRuleTable(run, UpgradeKind::kUploads);
    RunRuleTable(run, UpgradeKind::kPosts);
  }
  BirthdayStep(run);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> parts = fuzz::SplitInput(data, size, 4);
  fuzz::FuzzRun fr;
  Run& run = fr.run();
  fuzz::ScratchDrive& drive = fr.drive();
  drive.Write("BBS/ORVANE.U-L", parts[1]);
  drive.Write("BBS/ORVANE.MSG", parts[2]);
  drive.Write("BBS/TWITLIST.DAT", parts[3]);
  drive.Write("BBS/FILESK.1", "Thanks, %FIRSTNAME%: %KBYTES%k\r");
  drive.Write("BBS/MSGS.1", "%SUBJECT:Posts\r%MSGS% messages\r");
  drive.Write("BBS/BDAY.1", "Happy %AGE%th, %USERNAME%!\r");
  try {
    fr.OpenUsers(parts[0]);
    uint32_t count = run.users.Count();
    FUZZ_CHECK(count == parts[0].size() / UserRecord::kSize);
    for (run.record_number = 0; run.record_number < run.users.Count(); ++run.record_number) {
      Check(run.users.Read(run.record_number));
      ScanRecord(run);
    }
    for (uint32_t k = 0; k < count; ++k) {
      Check(run.users.Read(k));
      std::string name = run.users.record().UserName();
      FUZZ_CHECK(name.size() <= UserRecord::kUserNameCapacity);
      FUZZ_CHECK(run.users.record().UserComment().size() <= UserRecord::kUserCommentCapacity);
      FUZZ_CHECK(run.users.record().BirthDate().size() <= UserRecord::kBirthDateCapacity);
      bool found = false;
      Check(run.users.FindUserByName(name, &found));
      FUZZ_CHECK(found && run.users.Position() >= 1 && run.users.Position() <= k + 1);
      FUZZ_CHECK(UpperCaseText(run.users.record().UserName()) == UpperCaseText(name));
    }
    Check(run.users.Close());
  } catch (const FatalError& e) {
    std::fprintf(stderr, "unexpected failure: %s\n", FatalReportLine(e.status).c_str());
    FUZZ_CHECK(false);
  }
  std::string after = drive.Read("RA/USERS.BBS");
  FUZZ_CHECK(after.size() == parts[0].size());
  for (size_t i = 0; i < after.size(); ++i) {
    FUZZ_CHECK(after[i] == parts[0][i] || IsOwnedByScan(i % UserRecord::kSize));
  }
  return 0;
}
