/*
 * Keeps the log marks and birthday greetings of earlier runs in memory and in a file of fixed-size
 * records. Load must come first: it reads the file, blanks damaged records and builds the per-node
 * maps. Mark and Greeted then answer from memory alone, while SetMark and Greet choose a slot,
 * build a record and hand it to Put, which seals it, updates memory and writes it straight away.
 * After Close nothing more is recorded.
 */
#include "maint/run_state.h"

#include "common/fatal_error.h"
#include "common/file_routines.h"
#include "common/text_routines.h"
#include "platform/coding.h"

namespace orv {
namespace {

constexpr uint8_t kMarkKind = 'L';
constexpr uint8_t kGreetingKind = 'B';

// Record layout. Common: kind, then the record's fields, then the check value.
constexpr size_t kKindOffset = 0;
constexpr size_t kCheckOffset = 28;
// A log mark.
constexpr size_t kNodeOffset = 2;  // u16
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

// Covers bytes 0 to 27, the unused ones included, so every field must be in place before the
// record is sealed.
uint32_t CheckValue(const uint8_t* rec) {
  return TextCrc32(std::string_view(reinterpret_cast<const char*>(rec), kCheckOffset));
}

// A zeroed record fails too, as kind 0 is neither letter; free and damaged records are thus
// treated alike.
bool Sound(const uint8_t* rec) {
  return (rec[kKindOffset] == kMarkKind || rec[kKindOffset] == kGreetingKind) &&
         DecodeFixed32(rec + kCheckOffset) == CheckValue(rec);
}

// The kind is tested first because bytes 2 and 3 hold a node number in a log mark and a year only
// in a greeting.
bool SameDay(const uint8_t* rec, const LocalTime& day) {
  return rec[kKindOffset] == kGreetingKind && DecodeFixed16(rec + kYearOffset) == day.year &&
         rec[kMonthOffset] == day.month && rec[kDayOffset] == day.day;
}

uint32_t NameCrc(const std::string& name) { return TextCrc32(UpperCaseText(name)); }

}  // namespace

void RunState::Load(Platform& platform, const std::string& home_dir, std::string* note) {
  platform_ = &platform;
  path_ = home_dir + kFileName;
  loaded_ = true;
  // Stays true when the file is missing, so that the first Put can create it.
  writable_ = true;
  records_.clear();
  mark_slots_.clear();
  marks_.clear();
  if (!FilePresent(platform, path_)) return;
  Status s = file_.Open(platform, path_, kRecordSize);
  if (!s.ok()) {
    writable_ = false;
    *note = path_ + " cannot be opened (error " + std::to_string(s.code()) +
            "): nothing is remembered for the next run.";
    return;
  }
  RecordReader reader(file_);
  while (reader.Next()) {
    Record rec;
    std::copy_n(reader.record(), kRecordSize, rec.begin());
    // Blanked rather than skipped, so later records keep their index and this slot can be taken
    // again.
    if (!Sound(rec.data())) rec.fill(0);
    records_.push_back(rec);
    if (rec[kKindOffset] != kMarkKind) continue;
    const unsigned node = DecodeFixed16(rec.data() + kNodeOffset);
    LogMark m;
    m.path_crc = DecodeFixed32(rec.data() + kPathCrcOffset);
    m.resume = DecodeFixed32(rec.data() + kResumeOffset);
    m.handled = DecodeFixed32(rec.data() + kHandledOffset);
    m.counted = DecodeFixed32(rec.data() + kCountedOffset);
    m.window_crc = DecodeFixed32(rec.data() + kWindowCrcOffset);
    m.window = DecodeFixed16(rec.data() + kWindowOffset);
    m.handled_kinds = rec[kHandledKindsOffset];
    m.counted_kind = rec[kCountedKindOffset];
    // If two records name the same node, the later one wins in both maps.
    marks_[node] = m;
    mark_slots_[node] = reader.number();
  }
  if (!reader.status().ok()) {  // what could not be read is not remembered
    records_.clear();
    mark_slots_.clear();
    marks_.clear();
  }
}

const LogMark* RunState::Mark(unsigned node) const {
  auto it = marks_.find(node);
  return it == marks_.end() ? nullptr : &it->second;
}

void RunState::SetMark(unsigned node, const LogMark& mark) {
  if (!loaded_) return;
  marks_[node] = mark;
  auto it = mark_slots_.find(node);
  // The node's own slot is reused if it has one, otherwise the first free one, otherwise the end.
  // With kinds L, 0, B a new node takes slot 1; greetings are not displaced here.
  uint32_t slot = static_cast<uint32_t>(records_.size());
  if (it != mark_slots_.end()) {
    slot = it->second;
  } else {
    for (uint32_t k = 0; k < records_.size(); ++k) {
      if (records_[k][kKindOffset] == 0) {
        slot = k;
        break;
      }
    }
    mark_slots_[node] = slot;
  }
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
  Put(slot, rec);
}

// Names are stored only as a checksum of their upper-cased text, so the comparison is made on
// that.
bool RunState::Greeted(const LocalTime& day, const std::string& name) const {
  const uint32_t crc = NameCrc(name);
  for (const Record& rec : records_) {
    if (SameDay(rec.data(), day) && DecodeFixed32(rec.data() + kNameCrcOffset) == crc) return true;
  }
  return false;
}

void RunState::Greet(const LocalTime& day, const std::string& name) {
  if (!loaded_ || Greeted(day, name)) return;
  // A free record, or one of another day's greetings, is taken before the file grows.
  uint32_t slot = static_cast<uint32_t>(records_.size());
  for (uint32_t k = 0; k < records_.size(); ++k) {
    const uint8_t kind = records_[k][kKindOffset];
    // Log marks are passed over, since losing one would have that log read from its start again.
    if (kind == 0 || (kind == kGreetingKind && !SameDay(records_[k].data(), day))) {
      slot = k;
      break;
    }
  }
  Record rec{};
  rec[kKindOffset] = kGreetingKind;
  EncodeFixed16(rec.data() + kYearOffset, static_cast<uint16_t>(day.year));
  rec[kMonthOffset] = static_cast<uint8_t>(day.month);
  rec[kDayOffset] = static_cast<uint8_t>(day.day);
  EncodeFixed32(rec.data() + kNameCrcOffset, NameCrc(name));
  Put(slot, rec);
}

void RunState::Put(uint32_t slot, Record& rec) {
  EncodeFixed32(rec.data() + kCheckOffset, CheckValue(rec.data()));
  if (slot >= records_.size()) {
    slot = static_cast<uint32_t>(records_.size());
    records_.push_back(rec);
  } else {
    records_[slot] = rec;
  }
  // Memory is already updated, so Mark and Greeted hold for this run even when nothing can be
  // written.
  if (!writable_) return;
  if (!file_.is_open()) {
    // Nothing is open yet if Load found no file; one that has appeared since is opened, not
    // created.
    if (FilePresent(*platform_, path_)) {
      Check(file_.Open(*platform_, path_, kRecordSize));
    } else {
      Check(file_.Create(*platform_, path_, kRecordSize));
    }
  }
  // The file may hold fewer records than this run counts (a partial one cut off): the
  // record goes into its place, and any gap before it is filled with free records.
  for (uint32_t k = file_.Count(); k < slot; ++k) Check(file_.Write(k, records_[k].data()));
  Check(file_.Write(slot, rec.data()));
}

void RunState::Close() {
  if (file_.is_open()) Check(file_.Close());
  // From here SetMark and Greet return at once, so no write can reopen the file.
  loaded_ = false;
}

}  // namespace orv
