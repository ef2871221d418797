// The copy shared by the birthday list and the carrier offender bulletin: an operator's
// template copied byte for byte to a bulletin file, up to its end or a Ctrl-Z, with each
// "%" and the code character after it replaced. D, B, S and F (either case) are common
// to both bulletins; the other codes belong to the caller, and a code nobody knows is
// written back as it stands. A "%" as the very last byte is written alone.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "maint/run.h"
#include "platform/platform.h"

namespace orv {

inline constexpr char kBulletinLineEnd[] = "\r\n";

// Buffered output of a bulletin; every failure is fatal.
class BulletinWriter {
 public:
  // `on_close`, when set, is handed every byte written once the file is closed.
  using Closed = std::function<void(const std::string& bytes)>;
  explicit BulletinWriter(std::unique_ptr<File> file, Closed on_close = nullptr)
      : file_(std::move(file)), on_close_(std::move(on_close)) {}
  ~BulletinWriter();
  void Write(std::string_view bytes);
  void Close();  // flushes and closes; fatal on failure

 private:
  void Flush();

  std::unique_ptr<File> file_;
  std::string buffer_;
  Closed on_close_;
  std::string written_;  // kept for on_close_ only
};

// The writer of a new bulletin file at `path`, which also writes its web forms when
// they are on (web_bulletins.h).
std::unique_ptr<BulletinWriter> NewBulletinWriter(Run& run, const std::string& path,
                                                  std::unique_ptr<File> file);

// Writes the text for the code (upper-cased) and returns true, or returns false for a
// code the bulletin does not know.
using BulletinCode = std::function<bool(char code, BulletinWriter& out)>;

// The ESC "[0;30;1m --- Orvane " + version footer of both bulletins.
std::string BulletinFooter();

// Writes the bulletin's own text for the common codes: D today's date, B BbsName,
// S SysOpName, F SenderName. False for any other code.
bool WriteCommonCode(Run& run, char code, BulletinWriter& out);

// Copies the open template to out, handing each code to `code` and then to the common
// codes.
void CopyCodedTemplate(Run& run, File& template_file, BulletinWriter& out,
                       const BulletinCode& code);

// Opens the template (must exist) and creates the bulletin. When the bulletin cannot be
// created, shows " · Error creating " + its name, closes the template and returns false.
bool OpenBulletinFiles(Run& run, const std::string& template_path, const std::string& bulletin_path,
                       std::unique_ptr<File>* template_file, std::unique_ptr<BulletinWriter>* out);

}  // namespace orv
