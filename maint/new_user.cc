#include "maint/new_user.h"

#include <array>
#include <optional>

#include "common/fatal_error.h"
#include "common/file_routines.h"
#include "common/record_file.h"
#include "common/text_routines.h"
#include "maint/composer.h"
#include "maint/event_message.h"
#include "maint/progress.h"
#include "platform/coding.h"

namespace orv {
namespace {

constexpr uint32_t kEntrySize = 4;

// Whether the file holds the entry: the first record the run saw with it is read again
// and must still hold it; when it does not, the file was changed behind the run's back
// and is read again from its start.
bool Holds(NewUserIndex& index, RecordFile& file, uint32_t crc) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    Check(index.ReadNew(file));
    std::optional<uint32_t> first = index.FirstRecordOf(crc);
    if (!first) return false;
    std::array<uint8_t, kEntrySize> seen;
    Status s = file.Read(*first, seen.data());
    if (s.ok() && DecodeFixed32(seen.data()) == crc) return true;
    if (!s.ok() && s.code() != dos::kReadPastEnd) Check(s);
    index.Clear();
  }
  return false;
}

// Records the entry unless NEWUSER.DAT holds it already; true when it was new. The file
// is left open in *file.
bool RecordNewName(Run& run, NewUserIndex& index, uint32_t crc, RecordFile* file) {
  std::string path = run.home_dir + "NEWUSER.DAT";
  std::array<uint8_t, kEntrySize> entry;
  EncodeFixed32(entry.data(), crc);
  if (!FilePresent(run.platform, path)) {
    Check(file->Create(run.platform, path, kEntrySize));
    Check(file->Append(entry.data()));
    index.Clear();
    index.Appended(crc, 0);
    return true;
  }
  Check(file->Open(run.platform, path, kEntrySize));
  if (Holds(index, *file, crc)) return false;
  const uint32_t k = file->Count();
  Check(file->Append(entry.data()));
  index.Appended(crc, k);
  return true;
}

}  // namespace

void WelcomeNewUser(Run& run, NewUserIndex& index, const std::string& caller,
                    const MacroContext& left, LogEvent event) {
  if (!event.due()) return;
  uint32_t crc = TextCrc32(UpperCaseText(caller));
  const EventIntent* begun = event.begun();
  RecordFile file;
  const std::string path = run.home_dir + "NEWUSER.DAT";
  if (begun == nullptr) {
    if (FilePresent(run.platform, path)) {
      Check(file.Open(run.platform, path, kEntrySize));
      const bool welcomed = Holds(index, file, crc);
      Check(file.Close());
      if (welcomed) return;
    }
  }
  bool found = false;
  Check(run.users.FindUserByName(caller, &found));
  const std::string template_name =
      found ? "WELCOME." + WordToText(run.users.record().Language()) : std::string();
  const bool with_message = found && FilePresent(run.platform, run.home_dir + template_name);
  EventIntent intent;
  if (begun != nullptr) {
    intent = *begun;
  } else {
    intent.key = crc;
    intent.high = with_message ? AreaHighMark(run) : 0;
    if (found) intent.recipient = RecipientCrc(run.users.record().UserName());
    if (!event.Begin(intent)) return;
  }
  // The entry is made once: a run stopped after making it finds it there.
  RecordNewName(run, index, crc, &file);
  Check(file.Close());
  bool handled = true;
  Show(run, " \xF9 " + caller + " is a new user!");
  if (found) {
    const UserRecord& user = run.users.record();
    if (TemplateFound(run, template_name, "welcome message", caller)) {
      Show(run, " \xFA Sending welcome message (" + template_name + ").");
      Show(run, "");
      if (begun != nullptr && intent.stored) {
        Show(run, " \xFA The run before stored it.");
      } else {
        const Posted posted = PostTemplateMessage(
            run, run.home_dir + template_name, "Welcome to " + run.config.BbsName() + "!",
            run.config.SenderName(), user.UserName(), run.config.BoardNumber(),
            left.For(user.UserName()));
        if (posted.stored > 0) Log(run, "\xFA Sent newuser welcome message to " + caller + ".");
        handled = !posted.kept_for_later();
      }
    } else {
      Show(run, "");
    }
  }
  event.Handled(handled);
  run.platform.Pause(1000);
}

}  // namespace orv
