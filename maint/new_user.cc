#include "maint/new_user.h"

#include <array>

#include "common/file_routines.h"
#include "common/record_file.h"
#include "common/text_routines.h"
#include "maint/composer.h"
#include "maint/fatal.h"
#include "maint/progress.h"
#include "platform/coding.h"

namespace orv {
namespace {

constexpr uint32_t kEntrySize = 4;

// Records the entry unless NEWUSER.DAT holds it already; true when it was new. The file
// is left open in *file.
bool RecordNewName(Run& run, uint32_t crc, RecordFile* file) {
  std::string path = run.home_dir + "NEWUSER.DAT";
  std::array<uint8_t, kEntrySize> entry;
  EncodeFixed32(entry.data(), crc);
  if (!FilePresent(run.platform, path)) {
    Check(file->Create(run.platform, path, kEntrySize));
    Check(file->Append(entry.data()));
    return true;
  }
  Check(file->Open(run.platform, path, kEntrySize));
  std::array<uint8_t, kEntrySize> seen;
  for (uint32_t k = 0; k < file->Count(); ++k) {
    Check(file->Read(k, seen.data()));
    if (seen == entry) return false;
  }
  Check(file->Append(entry.data()));
  return true;
}

}  // namespace

void WelcomeNewUser(Run& run) {
  uint32_t crc = TextCrc32(UpperCaseText(run.caller_name));
  RecordFile file;
  if (!RecordNewName(run, crc, &file)) {
    Check(file.Close());
    return;
  }
  Show(run, " \xF9 " + run.caller_name + " is a new user!");
  bool found = false;
  Check(run.users.FindUserByName(run.caller_name, &found));
  if (found) {
    const UserRecord& user = run.users.record();
    std::string language = WordToText(user.Language());
    Show(run, " \xFA Sending welcome message (WELCOME." + language + ").");
    Log(run, "\xFA Sent newuser welcome message to " + run.caller_name + ".");
    Show(run, "");
    std::string template_path = run.home_dir + "WELCOME." + language;
    if (FilePresent(run.platform, template_path)) {
      PostTemplateMessage(run, template_path, "Welcome to " + run.config.BbsName() + "!",
                          run.config.SenderName(), user.UserName(), run.config.BoardNumber());
    }
  }
  run.platform.Pause(1000);
  Check(file.Close());
}

}  // namespace orv
