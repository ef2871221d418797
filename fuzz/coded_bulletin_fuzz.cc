// The operator's bulletin templates BDAY.TXT and TOPHANG.TXT, HANGMGR.DAT and USERS.BBS
// of arbitrary content: the shared copy with its codes against a plain model, then the
// birthday list and the carrier offender list written from them, each ending in its
// footer, HANGMGR.DAT sorted in place without losing or changing a record.
//   input: BDAY.TXT, TOPHANG.TXT, HANGMGR.DAT, USERS.BBS (separated by kSeparator; an
//   empty USERS.BBS part gives a few sample users)
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/data_records.h"
#include "common/fatal_error.h"
#include "common/text_routines.h"
#include "fuzz/fuzz_support.h"
#include "maint/birthdays.h"
#include "maint/coded_bulletin.h"
#include "maint/offender_list.h"

using namespace orv;

namespace {

// The copy as specified, with X as the caller's own code.
std::string ModelCopy(const Run& run, const std::string& bytes) {
  std::string out;
  bool after_percent = false;
  for (char c : bytes) {
    if (!after_percent) {
      if (c == 0x1A) return out;
      if (c == '%') {
        after_percent = true;
      } else {
        out += c;
      }
      continue;
    }
    after_percent = false;
    char up = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    if (up == 'X') {
      out += "<X>";
    } else if (up == 'D') {
      out += "07-18-1996";
    } else if (up == 'B') {
      out += run.config.BbsName();
    } else if (up == 'S') {
      out += run.config.SysOpName();
    } else if (up == 'F') {
      out += run.config.SenderName();
    } else {
      out += '%';
      out += c;
    }
  }
  if (after_percent) out += '%';
  return out;
}

void CheckCopy(Run& run, const std::string& bytes) {
  std::unique_ptr<File> template_file;
  std::unique_ptr<BulletinWriter> out;
  FUZZ_CHECK(
      OpenBulletinFiles(run, "C:\\BBS\\BDAY.TXT", "C:\\BBS\\COPY.ANS", &template_file, &out));
  CopyCodedTemplate(run, *template_file, *out, [](char code, BulletinWriter& w) {
    if (code != 'X') return false;
    w.Write("<X>");
    return true;
  });
  out->Close();
  Check(template_file->Close());
  FUZZ_CHECK(fuzz::ScratchDrive::Get().Read("BBS/COPY.ANS") == ModelCopy(run, bytes));
}

std::vector<std::string> SortedRecords(const std::string& bytes) {
  std::vector<std::string> records;
  for (size_t k = 0; k + OffenderRecord::kSize <= bytes.size(); k += OffenderRecord::kSize) {
    records.push_back(bytes.substr(k, OffenderRecord::kSize));
  }
  std::sort(records.begin(), records.end());
  return records;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> parts = fuzz::SplitInput(data, size, 4);
  fuzz::FuzzRun fr;
  Run& run = fr.run();
  fuzz::ScratchDrive& drive = fr.drive();
  drive.Write("BBS/BDAY.TXT", parts[0]);
  drive.Write("BBS/TOPHANG.TXT", parts[1]);
  drive.Write("BBS/HANGMGR.DAT", parts[2]);
  try {
    fr.OpenUsers(parts[3].empty() ? fuzz::SampleUsers() : parts[3]);
    CheckCopy(run, parts[0]);
    WriteBirthdayList(run);
    MacroContext left;
    WriteOffenderList(run, &left);
  } catch (const FatalError& e) {
    std::fprintf(stderr, "unexpected failure: %s\n", FatalReportLine(e.status).c_str());
    FUZZ_CHECK(false);
  }
  FUZZ_CHECK(drive.Read("BBS/BDAY.ANS").ends_with("\r\n" + BulletinFooter()));
  FUZZ_CHECK(drive.Read("BBS/TOPHANG.ANS").ends_with(BulletinFooter() + "\r\n"));
  std::string sorted = drive.Read("BBS/HANGMGR.DAT");
  FUZZ_CHECK(sorted.size() == parts[2].size());
  FUZZ_CHECK(SortedRecords(sorted) == SortedRecords(parts[2]));
  return 0;
}
