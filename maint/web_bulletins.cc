#include "maint/web_bulletins.h"

#include <memory>

#include "common/fatal_error.h"
#include "maint/progress.h"
#include "maint/terminal_page.h"
#include "maint/web_page.h"

namespace orv {
namespace {

// The file name of a DOS path: what follows its last "\", "/" or drive colon.
std::string FileName(const std::string& dos_path) {
  const size_t cut = dos_path.find_last_of("\\/:");
  return cut == std::string::npos ? dos_path : dos_path.substr(cut + 1);
}

void WriteForm(Run& run, const std::string& path, const std::string& bytes) {
  std::unique_ptr<File> file;
  Status s = run.platform.Create(path, &file);
  if (!s.ok()) {
    Show(run, " ! Web page not written: " + s.ToString());
    return;
  }
  Check(file->Write(bytes.data(), static_cast<uint32_t>(bytes.size())));
  Check(file->Close());
}

}  // namespace

std::string WebDirectory(Platform& platform) {
  std::string dir = platform.GetEnv(kWebVariable);
  if (!dir.empty() && dir.back() != '\\' && dir.back() != '/' && dir.back() != ':') dir += '\\';
  return dir;
}

void WriteWebForms(Run& run, const std::string& web_dir, const std::string& bulletin_path,
                   std::string_view bytes) {
  const std::string name = FileName(bulletin_path);
  TerminalPage page;
  page.Write(bytes);
  WriteForm(run, web_dir + name + ".html", HtmlPage(page, name));
  WriteForm(run, web_dir + name + ".txt", TextPage(page));
}

}  // namespace orv
