#include "maint/new_user.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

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

// run.new_user_entries is an open-addressing table: slot (entry, record number + 1),
// (0, 0) free, at most half full; an entry keeps the first record that held it.
using Slots = std::vector<std::pair<uint32_t, uint32_t>>;

size_t SlotOf(const Slots& slots, uint32_t crc) {
  const size_t mask = slots.size() - 1;
  size_t at = (crc * 2654435761u) & mask;
  while (slots[at].second != 0 && slots[at].first != crc) at = (at + 1) & mask;
  return at;
}

void Note(Run& run, uint32_t crc, uint32_t k) {
  Slots& slots = run.new_user_entries;
  if ((run.new_user_filled + 1) * 2 > slots.size()) {
    Slots old = std::move(slots);
    slots.assign(std::max<size_t>(1024, old.size() * 2), {0, 0});
    for (const auto& slot : old) {
      if (slot.second != 0) slots[SlotOf(slots, slot.first)] = slot;
    }
  }
  auto& slot = slots[SlotOf(slots, crc)];
  if (slot.second != 0) return;
  slot = {crc, k + 1};
  ++run.new_user_filled;
}

void Forget(Run& run) {
  run.new_user_entries.clear();
  run.new_user_filled = 0;
  run.new_user_records = 0;
}

// Reads the records of NEWUSER.DAT the run has not read yet into its entries.
void ReadNewEntries(Run& run, RecordFile& file) {
  if (file.Count() < run.new_user_records) Forget(run);  // not the file read before
  RecordReader reader(file, run.new_user_records);
  while (reader.Next()) {
    Note(run, DecodeFixed32(reader.record()), reader.number());
    run.new_user_records = reader.number() + 1;
  }
  Check(reader.status());
}

// Whether the file holds the entry: the first record the run saw with it is read again
// and must still hold it; when it does not, the file was changed behind the run's back
// and is read again from its start.
bool Holds(Run& run, RecordFile& file, uint32_t crc) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    ReadNewEntries(run, file);
    const Slots& slots = run.new_user_entries;
    if (slots.empty()) return false;
    const auto& slot = slots[SlotOf(slots, crc)];
    if (slot.second == 0) return false;
    std::array<uint8_t, kEntrySize> seen;
    Status s = file.Read(slot.second - 1, seen.data());
    if (s.ok() && DecodeFixed32(seen.data()) == crc) return true;
    if (!s.ok() && s.code() != dos::kReadPastEnd) Check(s);
    Forget(run);
  }
  return false;
}

// Records the entry unless NEWUSER.DAT holds it already; true when it was new. The file
// is left open in *file.
bool RecordNewName(Run& run, uint32_t crc, RecordFile* file) {
  std::string path = run.home_dir + "NEWUSER.DAT";
  std::array<uint8_t, kEntrySize> entry;
  EncodeFixed32(entry.data(), crc);
  if (!FilePresent(run.platform, path)) {
    Check(file->Create(run.platform, path, kEntrySize));
    Check(file->Append(entry.data()));
    Forget(run);
    Note(run, crc, 0);
    run.new_user_records = 1;
    return true;
  }
  Check(file->Open(run.platform, path, kEntrySize));
  if (Holds(run, *file, crc)) return false;
  const uint32_t k = file->Count();
  Check(file->Append(entry.data()));
  if (k == run.new_user_records) {
    Note(run, crc, k);
    run.new_user_records = k + 1;
  }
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
