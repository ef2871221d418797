#include "maint/offender_list.h"

#include "common/data_records.h"
#include "common/fatal_error.h"
#include "common/file_routines.h"
#include "common/record_file.h"
#include "common/text_routines.h"
#include "maint/coded_bulletin.h"
#include "maint/progress.h"

namespace orv {
namespace {

constexpr uint32_t kListedOffenders = 10;

// Sorts HANGMGR.DAT on disk and writes its first ten names, each centred by a move to
// the left edge and a move right. The drop count of the last name listed goes to *drops.
void WriteOffenders(Run& run, BulletinWriter& out, uint8_t* drops) {
  const std::string path = run.home_dir + "HANGMGR.DAT";
  Check(SortOffenders(run.platform, path));
  RecordFile file;
  Check(file.Open(run.platform, path, OffenderRecord::kSize));
  for (uint32_t k = 0; k < kListedOffenders && k < file.Count(); ++k) {
    OffenderRecord offender;
    Check(file.ReadRecord(k, &offender));
    *drops = offender.Times();
    std::string name = offender.Offender();
    int move = (80 - static_cast<int>(name.size())) / 2;
    out.Write("\x1B[255D\x1B[" + std::to_string(move) + "C");
    out.Write(name);
    out.Write(kBulletinLineEnd);
  }
  Check(file.Close());
}

}  // namespace

void WriteOffenderList(Run& run, MacroContext* left) {
  std::string template_path = run.home_dir + "TOPHANG.TXT";
  if (!FilePresent(run.platform, template_path) ||
      !FilePresent(run.platform, run.home_dir + "HANGMGR.DAT")) {
    return;
  }
  EndLine(run);
  Show(run, " \xFA Generating Top 10 Carrier Offender List ..");

  std::unique_ptr<File> template_file;
  std::unique_ptr<BulletinWriter> out;
  if (!OpenBulletinFiles(run, template_path, run.config.HangupBulletin(), &template_file, &out)) {
    return;
  }
  Log(run, "\xFA Carrier offender list has been generated.");
  CopyCodedTemplate(run, *template_file, *out, [&run, left](char code, BulletinWriter& w) {
    if (code != 'H') return false;
    WriteOffenders(run, w, &left->drops);
    return true;
  });
  out->Write(BulletinFooter());
  out->Write(kBulletinLineEnd);
  out->Close();
  Check(template_file->Close());
}

}  // namespace orv
