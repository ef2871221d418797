// The node log pass over arbitrary system logs of two nodes, with arbitrary HANGMGR.DAT
// and EXEMPT.DAT: every call with its password, carrier and new-user checks, the
// messages they post into the Hudson base, the records they change. The logs read line
// by line as a plain model reads them; the pass never fails on readable files, USERS.BBS
// keeps its size and every byte but level and comment, and the base stays sound.
//   input: NODE1.LOG, NODE2.LOG, HANGMGR.DAT, EXEMPT.DAT (separated by kSeparator;
//   an empty HANGMGR.DAT or EXEMPT.DAT part leaves that file out)
#include <cstdint>
#include <string>
#include <vector>

#include "common/data_records.h"
#include "common/fatal_error.h"
#include "common/node_log.h"
#include "common/user_record.h"
#include "fuzz/fuzz_support.h"
#include "maint/node_log_scan.h"
#include "msgbase/hudson_check.h"

using namespace orv;

namespace {

void CheckReader(Platform& platform, const std::string& path, const std::string& text) {
  LogReader reader;
  FUZZ_CHECK(reader.Open(platform, path).ok());
  std::vector<std::string> lines;
  std::string line;
  while (reader.ReadLine(&line)) {
    FUZZ_CHECK(lines.size() <= text.size());
    lines.push_back(line);
    std::string name = CallerName(line);
    FUZZ_CHECK(name.size() <= 255 && line.find(name) != std::string::npos);
    std::string password = PasswordText(line);
    FUZZ_CHECK(line.find(password) != std::string::npos);
  }
  FUZZ_CHECK(reader.status().ok() && reader.Close().ok());
  FUZZ_CHECK(lines == fuzz::LogLines(text));
}

bool OwnedByChecks(size_t offset) {
  return (offset >= UserRecord::kSecurityLevelOffset &&
          offset < UserRecord::kSecurityLevelOffset + 2) ||
         (offset >= UserRecord::kUserCommentOffset &&
          offset <= UserRecord::kUserCommentOffset + UserRecord::kUserCommentCapacity);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> parts = fuzz::SplitInput(data, size, 4);
  fuzz::FuzzRun fr;
  Run& run = fr.run();
  fuzz::ScratchDrive& drive = fr.drive();
  drive.Write("RA/NODE1.LOG", parts[0]);
  drive.Write("RA/NODE2.LOG", parts[1]);
  if (!parts[2].empty()) drive.Write("BBS/HANGMGR.DAT", parts[2]);
  if (!parts[3].empty()) drive.Write("BBS/EXEMPT.DAT", parts[3]);
  drive.Write("BBS/PASSWORD.1", "%SUBJECT:Passwords tried\rTried on %DATE%:\r%PWDLIST%\r");
  drive.Write("BBS/CARRIER.1", "Dropped %CD% times, %FIRSTNAME%.\r");
  drive.Write("BBS/SECDROP.1", "Access lowered, %USERNAME%.\r");
  drive.Write("BBS/WELCOME.1", "Welcome to %BBSNAME%, %FIRSTNAME%!\r");
  drive.Write("BBS/WELCOME.3", "Welcome!\r");
  CheckReader(run.platform, "C:\\RA\\NODE1.LOG", parts[0]);

  ConfigRecord& c = run.config;
  c.SetSystemNodes(2);
  c.SetPasswordWatchdog(1);
  c.SetHangupTracking(1);
  c.SetWelcomeMessages(1);
  c.SetHangupLimit(2);
  c.SetHangupSecurity(5);
  const std::string users = fuzz::SampleUsers();
  try {
    fr.OpenUsers(users);
    MacroContext left;
    ScanNodeLogs(run, &left);
    Check(run.users.Close());
  } catch (const FatalError& e) {
    std::fprintf(stderr, "unexpected failure: %s\n", FatalReportLine(e.status).c_str());
    FUZZ_CHECK(false);
  }
  std::string after = drive.Read("RA/USERS.BBS");
  FUZZ_CHECK(after.size() == users.size());
  for (size_t i = 0; i < after.size(); ++i) {
    FUZZ_CHECK(after[i] == users[i] || OwnedByChecks(i % UserRecord::kSize));
  }
  FUZZ_CHECK(drive.Read("BBS/NEWUSER.DAT").size() % 4 == 0);
  if (drive.Exists("RA/MSGBASE/MSGINFO.BBS")) {
    BaseCheckReport report = CheckHudsonBase(run.platform, "C:\\RA\\MSGBASE\\");
    for (const std::string& line : report.damage) std::fprintf(stderr, "%s\n", line.c_str());
    FUZZ_CHECK(report.result == BaseCheckReport::kSound);
  }
  return 0;
}
