#include "maint/event_message.h"

#include <memory>

#include "common/text_routines.h"
#include "maint/composer.h"
#include "maint/progress.h"
#include "msgbase/message_base.h"

namespace orv {
namespace {

// The configured area opened for reading; null when it has no files or cannot be
// opened (a missing Hudson base is not made here).
std::unique_ptr<MessageBase> OpenExisting(Run& run, bool* exists) {
  const std::string id = AreaId(run.config, run.config.BoardNumber());
  std::unique_ptr<MessageBase> area = run.config.UseJamBase() ? NewJamMessageBase(run.platform)
                                                              : NewHudsonMessageBase(run.platform);
  area->SetPath(id.substr(1));
  *exists = area->Exists();
  if (!*exists || !area->Open().ok()) return nullptr;
  return area;
}

// A name as the area holds it against the name given: equal, or the area's field was
// too short for the whole name (a Hudson header keeps 35 characters).
bool SameName(const std::string& stored, const std::string& wanted) {
  const std::string upper = UpperCaseText(stored);
  return upper == wanted || (upper.size() >= 35 && wanted.starts_with(upper));
}

}  // namespace

bool EventsRecordable(Run& run) {
  if (!run.state.loaded() || run.state.recordable()) return true;
  if (run.state.TroubleToSay()) {
    Show(run, " \xFA " + run.state.trouble());
    Log(run, "\xFA " + run.state.trouble());
  }
  return false;
}

int32_t AreaHighMark(Run& run) {
  bool exists = false;
  std::unique_ptr<MessageBase> area = OpenExisting(run, &exists);
  if (!area) return exists ? kUnknownHigh : 0;
  const int32_t high = area->GetHighMsgNumber();
  (void)area->Close();
  return high < 0 ? 0 : high;
}

bool StoredSince(Run& run, int32_t high, const std::string& recipient, const std::string& subject) {
  if (high < 0) return false;
  bool exists = false;
  std::unique_ptr<MessageBase> area = OpenExisting(run, &exists);
  if (!area) return false;
  const std::string to = UpperCaseText(recipient);
  const std::string from = UpperCaseText(run.config.SenderName());
  // Only a whole store counts: one the counters do not take in yet is an unfinished
  // store, which the next store takes back.
  const int32_t counted = area->GetHighMsgNumber();
  bool found = false;
  int32_t number = 0;
  for (area->SeekFirst(high + 1); area->SeekFound() && !found; area->SeekNext()) {
    area->ReadHeader();
    number = area->GetMsgNumber();
    const std::string stored = area->GetSubject();
    found = number <= counted && !area->IsDeleted() && SameName(area->GetTo(), to) &&
            SameName(area->GetFrom(), from) &&
            (stored == subject || stored.starts_with(subject.substr(0, 60) + " ("));
  }
  // A JAM store writes the whole message before the header's count of active messages:
  // the last message is whole but not yet counted when the area holds more active ones
  // than the count says. The area is read through only here, after a run was stopped.
  if (found && run.config.UseJamBase() && number == counted) {
    int32_t active = 0;
    for (area->SeekFirst(1); area->SeekFound(); area->SeekNext()) {
      area->ReadHeader();
      if (!area->IsDeleted()) ++active;
    }
    found = active <= area->GetMessageCount();
  }
  (void)area->Close();
  return found;
}

}  // namespace orv
