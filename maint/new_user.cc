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

using Entries = std::vector<std::pair<uint32_t, uint32_t>>;

void Note(Entries& entries, uint32_t crc, uint32_t k) {
  auto at = std::lower_bound(entries.begin(), entries.end(), std::make_pair(crc, k));
  entries.insert(at, {crc, k});
}

// Reads the records of NEWUSER.DAT the run has not read yet into its entries.
void ReadNewEntries(Run& run, RecordFile& file) {
  if (file.Count() < run.new_user_records) {  // not the file read before: start over
    run.new_user_entries.clear();
    run.new_user_records = 0;
  }
  Entries& entries = run.new_user_entries;
  const size_t before = entries.size();
  RecordReader reader(file, run.new_user_records);
  while (reader.Next()) {
    entries.emplace_back(DecodeFixed32(reader.record()), reader.number());
    run.new_user_records = reader.number() + 1;
  }
  Check(reader.status());
  std::sort(entries.begin() + static_cast<std::ptrdiff_t>(before), entries.end());
  std::inplace_merge(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(before),
                     entries.end());
}

// Whether the file holds the entry: the first record the run saw with it is read again
// and must still hold it; when it does not, the file was changed behind the run's back
// and is read again from its start.
bool Holds(Run& run, RecordFile& file, uint32_t crc) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    ReadNewEntries(run, file);
    const Entries& entries = run.new_user_entries;
    auto at = std::lower_bound(entries.begin(), entries.end(), std::make_pair(crc, uint32_t{0}));
    if (at == entries.end() || at->first != crc) return false;
    std::array<uint8_t, kEntrySize> seen;
    Status s = file.Read(at->second, seen.data());
    if (s.ok() && DecodeFixed32(seen.data()) == crc) return true;
    if (!s.ok() && s.code() != dos::kReadPastEnd) Check(s);
    run.new_user_entries.clear();
    run.new_user_records = 0;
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
    run.new_user_entries.assign(1, {crc, 0});
    run.new_user_records = 1;
    return true;
  }
  Check(file->Open(run.platform, path, kEntrySize));
  if (Holds(run, *file, crc)) return false;
  const uint32_t k = file->Count();
  Check(file->Append(entry.data()));
  if (k == run.new_user_records) {
    Note(run.new_user_entries, crc, k);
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
