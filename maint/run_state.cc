#include "maint/run_state.h"

#include <algorithm>
#include <chrono>

#include "common/file_routines.h"
#include "common/text_routines.h"
#include "platform/coding.h"

namespace orv {
namespace {

constexpr uint8_t kMarkKind = 'L';
constexpr uint8_t kGreetingKind = 'B';
constexpr uint8_t kIntentKind = 'I';

// Record layout. Common: kind, then the record's fields, then the check value.
constexpr size_t kKindOffset = 0;
constexpr size_t kCheckOffset = 28;
// A log mark.
constexpr size_t kNodeOffset = 2;  // u16, also of an intent
constexpr size_t kPathCrcOffset = 4;
constexpr size_t kResumeOffset = 8;
constexpr size_t kHandledOffset = 12;
constexpr size_t kCountedOffset = 16;
constexpr size_t kWindowCrcOffset = 20;
constexpr size_t kWindowOffset = 24;  // u16
constexpr size_t kHandledKindsOffset = 26;
constexpr size_t kCountedKindOffset = 27;
// A greeting.
constexpr size_t kYearOffset = 2;  // u16
constexpr size_t kMonthOffset = 4;
constexpr size_t kDayOffset = 5;
constexpr size_t kNameCrcOffset = 8;
constexpr size_t kGreetingHighOffset = 12;
constexpr size_t kGreetingRecipientOffset = 16;
constexpr size_t kGreetingLevelOffset = 20;  // u16
// An intent.
constexpr size_t kLineOffset = 4;
constexpr size_t kEventKindOffset = 8;
constexpr size_t kActionOffset = 9;
constexpr size_t kCountOffset = 10;
constexpr size_t kTotalOffset = 12;  // u16
constexpr size_t kKeyOffset = 16;
constexpr size_t kHighOffset = 20;
constexpr size_t kRecipientOffset = 24;
static_assert(kRecipientOffset + 4 == kCheckOffset && kCheckOffset + 4 == RunState::kRecordSize);

// Covers bytes 0 to 27, the unused ones included, so every field must be in place before the
// record is sealed.
uint32_t CheckValue(const uint8_t* rec) {
  return TextCrc32(std::string_view(reinterpret_cast<const char*>(rec), kCheckOffset));
}

bool Sound(const uint8_t* rec) {
  const uint8_t kind = rec[kKindOffset];
  return (kind == kMarkKind || kind == kGreetingKind || kind == kIntentKind) &&
         DecodeFixed32(rec + kCheckOffset) == CheckValue(rec);
}

// The kind is tested first because bytes 2 and 3 hold a node number in a log mark and a year only
// in a greeting.
bool SameDay(const uint8_t* rec, const LocalTime& day) {
  return rec[kKindOffset] == kGreetingKind && DecodeFixed16(rec + kYearOffset) == day.year &&
         rec[kMonthOffset] == day.month && rec[kDayOffset] == day.day;
}

int DayKey(int year, int month, int day) { return (year * 100 + month) * 100 + day; }

int DayNumber(int year, int month, int day) {
  using namespace std::chrono;
  return static_cast<int>(
      sys_days(std::chrono::year(year) / static_cast<unsigned>(month) / static_cast<unsigned>(day))
          .time_since_epoch()
          .count());
}

// A greeting of a day long enough before `day` for no clock error to come back to it.
bool Outdated(const uint8_t* rec, const LocalTime& day) {
  const int greeted =
      DayNumber(DecodeFixed16(rec + kYearOffset), rec[kMonthOffset], rec[kDayOffset]);
  return greeted < DayNumber(day.year, day.month, day.day) - RunState::kGreetingDays;
}

uint32_t NameCrc(const std::string& name) { return TextCrc32(UpperCaseText(name)); }

LogMark MarkOf(const uint8_t* rec) {
  LogMark m;
  m.path_crc = DecodeFixed32(rec + kPathCrcOffset);
  m.resume = DecodeFixed32(rec + kResumeOffset);
  m.handled = DecodeFixed32(rec + kHandledOffset);
  m.counted = DecodeFixed32(rec + kCountedOffset);
  m.window_crc = DecodeFixed32(rec + kWindowCrcOffset);
  m.window = DecodeFixed16(rec + kWindowOffset);
  m.handled_kinds = rec[kHandledKindsOffset];
  m.counted_kind = rec[kCountedKindOffset];
  return m;
}

EventIntent IntentOf(const uint8_t* rec) {
  EventIntent i;
  i.line = DecodeFixed32(rec + kLineOffset);
  i.kind = rec[kEventKindOffset];
  i.action = rec[kActionOffset];
  i.count = rec[kCountOffset];
  i.total = DecodeFixed16(rec + kTotalOffset);
  i.key = DecodeFixed32(rec + kKeyOffset);
  i.high = static_cast<int32_t>(DecodeFixed32(rec + kHighOffset));
  i.recipient = DecodeFixed32(rec + kRecipientOffset);
  return i;
}

}  // namespace

void RunState::Load(Platform& platform, const std::string& home_dir, std::string* note) {
  platform_ = &platform;
  path_ = home_dir + kFileName;
  loaded_ = true;
  writable_ = true;
  trouble_.clear();
  trouble_said_ = false;
  records_.clear();
  open_greeting_day_ = open_greeting_any_ = -1;
  index_day_ = -1;
  mark_slots_.clear();
  marks_.clear();
  intent_slots_.clear();
  intents_.clear();
  Status s;
  if (FilePresent(platform, path_)) {
    s = file_.Open(platform, path_, kRecordSize);
    if (!s.ok()) {
      Refuse(s);
      s = file_.Open(platform, path_, kRecordSize, OpenMode::kReadOnly);
    }
  } else {
    s = file_.Create(platform, path_, kRecordSize);
    if (!s.ok()) Refuse(s);
  }
  if (note != nullptr) *note = trouble_;
  if (!file_.is_open()) return;
  RecordReader reader(file_);
  while (reader.Next()) {
    Record rec;
    std::copy_n(reader.record(), kRecordSize, rec.begin());
    if (!Sound(rec.data())) rec.fill(0);
    records_.push_back(rec);
    const unsigned node = DecodeFixed16(rec.data() + kNodeOffset);
    if (rec[kKindOffset] == kMarkKind) {
      marks_[node] = MarkOf(rec.data());
      mark_slots_[node] = reader.number();
    } else if (rec[kKindOffset] == kIntentKind) {
      intents_[node] = IntentOf(rec.data());
      intent_slots_[node] = reader.number();
    }
  }
  if (!reader.status().ok()) {  // what could not be read is not remembered
    records_.clear();
    open_greeting_day_ = open_greeting_any_ = -1;
    index_day_ = -1;
    mark_slots_.clear();
    marks_.clear();
    intent_slots_.clear();
    intents_.clear();
  }
  if (!writable_) (void)file_.Close();
}

void RunState::Refuse(const Status& s) {
  writable_ = false;
  if (trouble_.empty()) {
    trouble_ = path_ + " cannot be written (error " + std::to_string(s.code()) +
               "): node-log events and birthdays are left for a run that can record them.";
  }
}

const LogMark* RunState::Mark(unsigned node) const {
  auto it = marks_.find(node);
  return it == marks_.end() ? nullptr : &it->second;
}

const EventIntent* RunState::Intent(unsigned node) const {
  auto it = intents_.find(node);
  return it == intents_.end() ? nullptr : &it->second;
}

uint32_t RunState::SlotOf(std::map<unsigned, uint32_t>& slots, unsigned node) {
  auto it = slots.find(node);
  if (it != slots.end()) return it->second;
  uint32_t slot = static_cast<uint32_t>(records_.size());
  for (uint32_t k = 0; k < records_.size(); ++k) {
    if (records_[k][kKindOffset] == 0) {
      slot = k;
      break;
    }
  }
  slots[node] = slot;
  return slot;
}

bool RunState::SetMark(unsigned node, const LogMark& mark) {
  if (!recordable()) return false;
  Record rec{};
  rec[kKindOffset] = kMarkKind;
  EncodeFixed16(rec.data() + kNodeOffset, static_cast<uint16_t>(node));
  EncodeFixed32(rec.data() + kPathCrcOffset, mark.path_crc);
  EncodeFixed32(rec.data() + kResumeOffset, mark.resume);
  EncodeFixed32(rec.data() + kHandledOffset, mark.handled);
  EncodeFixed32(rec.data() + kCountedOffset, mark.counted);
  EncodeFixed32(rec.data() + kWindowCrcOffset, mark.window_crc);
  EncodeFixed16(rec.data() + kWindowOffset, mark.window);
  rec[kHandledKindsOffset] = mark.handled_kinds;
  rec[kCountedKindOffset] = mark.counted_kind;
  if (!Put(SlotOf(mark_slots_, node), rec)) return false;
  marks_[node] = mark;
  return true;
}

bool RunState::SetIntent(unsigned node, const EventIntent& intent) {
  if (!recordable()) return false;
  Record rec{};
  rec[kKindOffset] = kIntentKind;
  EncodeFixed16(rec.data() + kNodeOffset, static_cast<uint16_t>(node));
  EncodeFixed32(rec.data() + kLineOffset, intent.line);
  rec[kEventKindOffset] = intent.kind;
  rec[kActionOffset] = intent.action;
  rec[kCountOffset] = intent.count;
  EncodeFixed16(rec.data() + kTotalOffset, intent.total);
  EncodeFixed32(rec.data() + kKeyOffset, intent.key);
  EncodeFixed32(rec.data() + kHighOffset, static_cast<uint32_t>(intent.high));
  EncodeFixed32(rec.data() + kRecipientOffset, intent.recipient);
  if (!Put(SlotOf(intent_slots_, node), rec)) return false;
  intents_[node] = intent;
  return true;
}

// A day's greetings are asked for by name for every user with a birthday and every
// upgrade, so they are found through an index of the day's records (the first record of
// each name, as a search in file order finds it), made when a day is first asked about
// and kept in step by Put.
std::optional<uint32_t> RunState::GreetingSlot(const LocalTime& day, uint32_t crc) const {
  const int key = DayKey(day.year, day.month, day.day);
  if (index_day_ != key) {
    day_greetings_.clear();
    for (uint32_t k = 0; k < records_.size(); ++k) {
      if (SameDay(records_[k].data(), day)) {
        day_greetings_.emplace(DecodeFixed32(records_[k].data() + kNameCrcOffset), k);
      }
    }
    index_day_ = key;
    used_below_ = 0;
  }
  auto it = day_greetings_.find(crc);
  if (it == day_greetings_.end()) return std::nullopt;
  return it->second;
}

// Keeps the day's index in step with a record about to be put in the slot.
void RunState::Index(uint32_t slot, const Record& rec) {
  if (index_day_ < 0) return;
  auto greeting_key = [this](const Record& r) {
    return r[kKindOffset] == kGreetingKind && DayKey(DecodeFixed16(r.data() + kYearOffset),
                                                     r[kMonthOffset], r[kDayOffset]) == index_day_;
  };
  const uint32_t crc = DecodeFixed32(rec.data() + kNameCrcOffset);
  const bool indexed = greeting_key(rec);
  if (slot < records_.size() && greeting_key(records_[slot]) &&
      (!indexed || DecodeFixed32(records_[slot].data() + kNameCrcOffset) != crc)) {
    index_day_ = -1;  // a greeting of the day overwritten by another: made again when asked
    return;
  }
  if (indexed) {
    auto [it, added] = day_greetings_.emplace(crc, slot);
    if (!added && slot < it->second) it->second = slot;
  }
}

std::optional<int32_t> RunState::Greeting(const LocalTime& day, const std::string& name) const {
  const std::optional<uint32_t> slot = GreetingSlot(day, NameCrc(name));
  if (!slot) return std::nullopt;
  return static_cast<int32_t>(DecodeFixed32(records_[*slot].data() + kGreetingHighOffset));
}

// Asked for every user of the scan: the answer is kept until a record changes.
bool RunState::AnyOpenGreeting() const {
  if (open_greeting_any_ < 0) {
    open_greeting_any_ = std::any_of(records_.begin(), records_.end(), [](const Record& rec) {
      return rec[kKindOffset] == kGreetingKind &&
             static_cast<int32_t>(DecodeFixed32(rec.data() + kGreetingHighOffset)) != kGreetingDone;
    });
  }
  return open_greeting_any_ == 1;
}

bool RunState::AnyOpenGreeting(const LocalTime& day) const {
  const int key = DayKey(day.year, day.month, day.day);
  if (open_greeting_day_ == key) return open_greeting_;
  open_greeting_ = false;
  for (const Record& rec : records_) {
    if (SameDay(rec.data(), day) &&
        static_cast<int32_t>(DecodeFixed32(rec.data() + kGreetingHighOffset)) != kGreetingDone) {
      open_greeting_ = true;
      break;
    }
  }
  open_greeting_day_ = key;
  return open_greeting_;
}

uint32_t RecipientCrc(const std::string& name) {
  return TextCrc32(UpperCaseText(name.substr(0, 35)));
}

uint16_t RunState::GreetingLevel(const LocalTime& day, const std::string& name) const {
  const std::optional<uint32_t> slot = GreetingSlot(day, NameCrc(name));
  return slot ? DecodeFixed16(records_[*slot].data() + kGreetingLevelOffset) : 0;
}

bool RunState::Greet(const LocalTime& day, const std::string& name, int32_t high,
                     const std::string& recipient, uint16_t level) {
  if (!recordable()) return false;
  const uint32_t crc = NameCrc(name);
  // The user's greeting of the day is changed in its place; otherwise a free record, or
  // a greeting of a day long past, is taken before the file grows. A record in use for
  // the day stays in use, so the search for a free one goes on where the last one ended.
  uint32_t slot = static_cast<uint32_t>(records_.size());
  if (const std::optional<uint32_t> found = GreetingSlot(day, crc)) {
    const uint8_t* r = records_[*found].data();
    if (static_cast<int32_t>(DecodeFixed32(r + kGreetingHighOffset)) == high &&
        DecodeFixed16(r + kGreetingLevelOffset) == level) {
      return true;
    }
    slot = *found;
  } else {
    for (; used_below_ < records_.size(); ++used_below_) {
      const uint8_t* r = records_[used_below_].data();
      if (r[kKindOffset] == 0 || (r[kKindOffset] == kGreetingKind && Outdated(r, day))) {
        slot = used_below_;
        break;
      }
    }
  }
  Record rec{};
  rec[kKindOffset] = kGreetingKind;
  EncodeFixed16(rec.data() + kYearOffset, static_cast<uint16_t>(day.year));
  rec[kMonthOffset] = static_cast<uint8_t>(day.month);
  rec[kDayOffset] = static_cast<uint8_t>(day.day);
  EncodeFixed32(rec.data() + kNameCrcOffset, crc);
  EncodeFixed32(rec.data() + kGreetingHighOffset, static_cast<uint32_t>(high));
  EncodeFixed32(rec.data() + kGreetingRecipientOffset,
                RecipientCrc(recipient.empty() ? name : recipient));
  EncodeFixed16(rec.data() + kGreetingLevelOffset, level);
  return Put(slot, rec);
}

void RunState::ResolveStored(const std::function<void(int32_t lowest)>& lowest,
                             const std::function<bool(uint32_t recipient, int32_t high)>& stored) {
  auto open_intent = [this](unsigned node, const EventIntent& i) {
    const LogMark* m = Mark(node);
    const bool handled = m != nullptr && (i.line < m->handled ||
                                          (i.line == m->handled && (m->handled_kinds & i.kind)));
    return !handled && i.high >= 0 && i.high != kNotStored;
  };
  auto open_greeting = [](const Record& r) {
    const int32_t high = static_cast<int32_t>(DecodeFixed32(r.data() + kGreetingHighOffset));
    return r[kKindOffset] == kGreetingKind && high != kGreetingDone && high >= 0 &&
           high != kNotStored;
  };
  std::optional<int32_t> low;
  for (const auto& [node, i] : intents_) {
    if (open_intent(node, i)) low = std::min(low.value_or(i.high), i.high);
  }
  for (const Record& r : records_) {
    const int32_t high = static_cast<int32_t>(DecodeFixed32(r.data() + kGreetingHighOffset));
    if (open_greeting(r)) low = std::min(low.value_or(high), high);
  }
  if (!low) return;
  lowest(*low);
  for (auto& [node, i] : intents_) {
    if (open_intent(node, i)) i.stored = stored(i.recipient, i.high);
  }
  for (uint32_t k = 0; k < records_.size(); ++k) {
    Record rec = records_[k];
    if (!open_greeting(rec)) continue;
    const int32_t high = static_cast<int32_t>(DecodeFixed32(rec.data() + kGreetingHighOffset));
    if (!stored(DecodeFixed32(rec.data() + kGreetingRecipientOffset), high)) continue;
    EncodeFixed32(rec.data() + kGreetingHighOffset, static_cast<uint32_t>(kGreetingDone));
    if (recordable()) (void)Put(k, rec);  // a failure makes the state unrecordable
  }
}

bool RunState::Put(uint32_t slot, Record& rec) {
  EncodeFixed32(rec.data() + kCheckOffset, CheckValue(rec.data()));
  if (slot > records_.size()) slot = static_cast<uint32_t>(records_.size());
  // The file may hold fewer records than this run counts (a partial one cut off): the
  // record goes into its place, and any gap before it is filled with free records.
  Status s;
  for (uint32_t k = file_.Count(); s.ok() && k < slot; ++k) s = file_.Write(k, records_[k].data());
  if (s.ok()) s = file_.Write(slot, rec.data());
  if (!s.ok()) {
    Refuse(s);
    return false;
  }
  open_greeting_day_ = open_greeting_any_ = -1;
  Index(slot, rec);
  if (slot == records_.size()) {
    records_.push_back(rec);
  } else {
    records_[slot] = rec;
  }
  return true;
}

void RunState::Close() {
  if (file_.is_open()) (void)file_.Close();
  loaded_ = false;
}

}  // namespace orv
