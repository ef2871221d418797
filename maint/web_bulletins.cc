#include "maint/web_bulletins.h"

#include "common/whole_file.h"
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

// A web page is replaced whole, so that a web server never serves half of one. It is
// an extra of the bulletin: one that cannot be written is said, and the run goes on.
void WriteForm(Run& run, const std::string& path, const std::string& bytes) {
  Status s = ReplaceWholeFile(run.platform, path, bytes);
  if (!s.ok()) Show(run, " ! Web page not written: " + s.ToString());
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
