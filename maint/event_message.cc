#include "maint/event_message.h"

#include <memory>
#include <utility>
#include <vector>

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
  // Opening never makes a JAM area, so one that opens is there; a Hudson base would be
  // made by its open, so it is looked for first.
  if (run.config.UseJamBase()) {
    *exists = area->Open().ok();
    if (*exists) return area;
    *exists = area->Exists();
    return nullptr;
  }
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

void ResolveBegunEvents(Run& run) {
  // Number and recipient of each counted message from the sender above the lowest mark.
  std::vector<std::pair<int32_t, uint32_t>> messages;
  auto load = [&run, &messages](int32_t lowest) {
    bool exists = false;
    std::unique_ptr<MessageBase> area = OpenExisting(run, &exists);
    if (!area) return;
    const std::string from = UpperCaseText(run.config.SenderName());
    // Only a whole store counts: one the counters do not take in yet is an unfinished
    // store, which the next store takes back.
    const int32_t counted = area->GetHighMsgNumber();
    int32_t active = 0;
    for (area->SeekFirst(1); area->SeekFound(); area->SeekNext()) {
      area->ReadHeader();
      const int32_t number = area->GetMsgNumber();
      if (area->IsDeleted() || number > counted) continue;
      ++active;
      if (number > lowest && SameName(area->GetFrom(), from)) {
        messages.emplace_back(number, RecipientCrc(area->GetTo()));
      }
    }
    // A JAM store writes the whole message before the header's count of active
    // messages: the last one is not yet counted when there are more than it says.
    if (run.config.UseJamBase() && active > area->GetMessageCount() && !messages.empty() &&
        messages.back().first == counted) {
      messages.pop_back();
    }
    (void)area->Close();
  };
  run.state.ResolveStored(load, [&messages](uint32_t recipient, int32_t high) {
    for (const auto& [number, to] : messages) {
      if (number > high && to == recipient) return true;
    }
    return false;
  });
}

}  // namespace orv
