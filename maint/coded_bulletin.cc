#include "maint/coded_bulletin.h"

#include "common/fatal_error.h"
#include "common/text_routines.h"
#include "maint/progress.h"
#include "maint/web_bulletins.h"
#include "platform/ascii.h"

namespace orv {
namespace {

constexpr size_t kFlushSize = 4096;
constexpr char kCtrlZ = 0x1A;

}  // namespace

// Closes the handle without flushing, so text still in the buffer is lost unless Close was called
// first.
BulletinWriter::~BulletinWriter() {
  if (file_ != nullptr) (void)file_->Close();  // only after a fatal error elsewhere
}

void BulletinWriter::Write(std::string_view bytes) {
  if (on_close_) written_.append(bytes);
  buffer_.append(bytes);
  if (buffer_.size() >= kFlushSize) Flush();
}

void BulletinWriter::Flush() {
  if (buffer_.empty()) return;
  Check(file_->Write(buffer_.data(), static_cast<uint32_t>(buffer_.size())));
  buffer_.clear();
}

void BulletinWriter::Close() {
  Flush();
  Status s = file_->Close();
  file_.reset();
  Check(s);
  if (on_close_) on_close_(written_);
}

std::unique_ptr<BulletinWriter> NewBulletinWriter(Run& run, const std::string& path,
                                                  std::unique_ptr<File> file) {
  const std::string web_dir = WebDirectory(run.platform);
  if (web_dir.empty()) return std::make_unique<BulletinWriter>(std::move(file));
  return std::make_unique<BulletinWriter>(std::move(file),
                                          [&run, web_dir, path](const std::string& bytes) {
                                            WriteWebForms(run, web_dir, path, bytes);
                                          });
}

std::string BulletinFooter() { return std::string("\x1B[0;30;1m --- Orvane ") + kVersionText; }

bool WriteCommonCode(Run& run, char code, BulletinWriter& out) {
  switch (code) {
    case 'D':
      out.Write(TodayText(run.platform.Now()));
      return true;
    case 'B':
      out.Write(run.config.BbsName());
      return true;
    case 'S':
      out.Write(run.config.SysOpName());
      return true;
    case 'F':
      out.Write(run.config.SenderName());
      return true;
    default:
      return false;
  }
}

void CopyCodedTemplate(Run& run, File& template_file, BulletinWriter& out,
                       const BulletinCode& code) {
  char chunk[4096];
  // Kept outside the read loop so that a "%" at the end of one chunk still pairs with the first
  // byte of the next.
  bool after_percent = false;
  for (;;) {
    uint32_t got = 0;
    Check(template_file.Read(chunk, sizeof chunk, &got));
    if (got == 0) break;
    for (uint32_t i = 0; i < got; ++i) {
      char c = chunk[i];
      if (!after_percent) {
        if (c == kCtrlZ) return;  // the "%" case cannot be pending here
        if (c == '%') {
          after_percent = true;
        } else {
          out.Write(std::string_view(&c, 1));
        }
        continue;
      }
      // Whatever byte follows "%" counts as its code, even a Ctrl-Z or a second "%". "%%" that no
      // one claims is written back as "%%", and the second "%" does not start a new code.
      after_percent = false;
      const char upper = UpperCaseChar(c);
      // The bulletin's function comes first, so it can give D, B, S or F a meaning of its own. It
      // must write nothing when it returns false, or its text would stand before the fallback.
      if (!code(upper, out) && !WriteCommonCode(run, upper, out)) {
        out.Write("%");
        out.Write(std::string_view(&c, 1));
      }
    }
  }
  if (after_percent) out.Write("%");
}

bool OpenBulletinFiles(Run& run, const std::string& template_path, const std::string& bulletin_path,
                       std::unique_ptr<File>* template_file, std::unique_ptr<BulletinWriter>* out) {
  Check(run.platform.Open(template_path, OpenMode::kReadOnly, template_file));
  std::unique_ptr<File> bulletin;
  if (!run.platform.Create(bulletin_path, &bulletin).ok()) {
    Show(run, " \xFA Error creating " + bulletin_path);
    Check((*template_file)->Close());
    template_file->reset();
    return false;
  }
  *out = NewBulletinWriter(run, bulletin_path, std::move(bulletin));
  return true;
}

}  // namespace orv
