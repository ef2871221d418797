// ORVANE.STA in HomeDir: what maintenance runs remember from one run to the next, so that
// a run made again on the same day, or after a run that was killed, handles no event a
// second time. It holds, per node, how far the node's log has been handled, and the
// users greeted on their birthday, by day, and the event each node's log was at.
//
// The file is a row of 32-byte records, each with its own check value and each written
// with a single write in its place, so that a run killed at any moment leaves every
// record whole. A record that fails its check counts as absent; a missing file
// remembers nothing, and the logs are then read from their start.
#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/record_file.h"
#include "platform/platform.h"

namespace orv {

// How far a node log has been handled. Offsets are bytes of the log.
// Offsets are bytes of the log; an event is known by the start of its line and its kind
// (one bit; a line may hold events of several kinds).
struct LogMark {
  uint32_t path_crc = 0;      // of the log's DOS path, upper-cased
  uint32_t resume = 0;        // where the next run reads on: a call's start or between calls
  uint32_t handled = 0;       // events on lines starting before this are handled,
  uint8_t handled_kinds = 0;  // and these on the line starting at it
  uint32_t counted = 0;       // 1 + start of the event line whose count is made, 0 none
  uint8_t counted_kind = 0;
  uint32_t window_crc = 0;  // of the `window` bytes before `handled`
  uint16_t window = 0;
};

// An event about to be handled, recorded before anything of it is done: the message it
// sends (which one, and the drop count it is made for), what its count will leave, and
// the area's highest message number before the message is stored. A run that finds
// it pending for the event it comes to finishes that event as it was begun: it counts
// only when the count is not yet made, and stores the message only when the area holds
// no message to the user numbered above `high`.
struct EventIntent {
  uint32_t line = 0;       // start of the event's line in the log
  uint8_t kind = 0;        // the event's kind (one bit)
  uint8_t action = 0;      // the message, as its step names it
  uint8_t count = 0;       // the drop count the message is made for
  uint16_t total = 0;      // the offender's Total once the drop is counted
  uint32_t key = 0;        // the step's own check (a new user's NEWUSER.DAT entry)
  int32_t high = 0;        // the area's highest message number before the store
  uint32_t recipient = 0;  // check value of the recipient's name (RecipientCrc)
  bool stored = false;     // found stored in the area when the run started (not kept)
};

// The check value of a recipient's name as a message header keeps it: upper-cased, and
// cut to the 35 characters a Hudson header holds.
uint32_t RecipientCrc(const std::string& name);

// The high mark of a greeting whose message was stored, or that had none to store.
inline constexpr int32_t kGreetingDone = INT32_MIN;
// The high mark of an event or greeting whose message this run knows it did not store
// (the store failed): no message is taken for it, and the next run sends it.
inline constexpr int32_t kNotStored = INT32_MAX;

class RunState {
 public:
  static constexpr char kFileName[] = "ORVANE.STA";
  static constexpr uint32_t kRecordSize = 32;
  // Days a greeting is kept after its day, so that a clock set back never greets again.
  static constexpr int kGreetingDays = 7;

  // Reads the file of the home directory, and creates it empty when it is missing, so
  // that a file that cannot be made is found before anything is done. A file that can
  // be read but not written is read and its records honoured. When nothing can be
  // recorded, *note tells why.
  void Load(Platform& platform, const std::string& home_dir, std::string* note);
  bool loaded() const { return loaded_; }
  // Records can be written: loaded, and no write has failed.
  bool recordable() const { return loaded_ && writable_; }
  // Why nothing can be recorded (a path and an error); empty while records can be.
  const std::string& trouble() const { return trouble_; }
  // True the first time it is asked after recording became impossible.
  bool TroubleToSay() {
    const bool say = !trouble_.empty() && !trouble_said_;
    trouble_said_ = trouble_said_ || say;
    return say;
  }

  // The mark of a node's log, when one is remembered.
  const LogMark* Mark(unsigned node) const;
  // Remembers the mark at once; false when it could not be written.
  bool SetMark(unsigned node, const LogMark& mark);

  // The event of a node's log that a run began and may not have finished.
  const EventIntent* Intent(unsigned node) const;
  bool SetIntent(unsigned node, const EventIntent& intent);

  // The user's greeting on the day (compared without regard to case): the area's
  // highest message number before its message was stored.
  std::optional<int32_t> Greeting(const LocalTime& day, const std::string& name) const;
  bool Greeted(const LocalTime& day, const std::string& name) const {
    return Greeting(day, name).has_value();
  }
  // Records the greeting before its message is stored; false when it could not be
  // written. Greetings of days more than kGreetingDays before the day make room.
  // A greeting under a key of a step's own (`name`) keeps its recipient and the level
  // its message is about.
  bool Greet(const LocalTime& day, const std::string& name, int32_t high = 0,
             const std::string& recipient = "", uint16_t level = 0);
  // The level recorded with the greeting; 0 when there is none.
  uint16_t GreetingLevel(const LocalTime& day, const std::string& name) const;

  // Begun events not yet handled and open greetings: each whose message `stored` finds
  // in the area (by recipient check value, above its high mark) is taken as stored: a
  // greeting is recorded done, an event's intent marked stored. Made once, before the
  // run stores anything, so that no later message is mistaken for one of them. The
  // lowest high mark among them goes first to `lowest` (not called when there are none).
  void ResolveStored(const std::function<void(int32_t lowest)>& lowest,
                     const std::function<bool(uint32_t recipient, int32_t high)>& stored);

  // Whether any greeting of the day is recorded whose message may not be stored yet.
  bool AnyOpenGreeting(const LocalTime& day) const;
  // The same for a greeting of any day.
  bool AnyOpenGreeting() const;

  void Close();

 private:
  using Record = std::array<uint8_t, kRecordSize>;
  // Seals the record and writes it; false (and nothing recordable any more) on failure.
  bool Put(uint32_t slot, Record& rec);
  std::optional<uint32_t> GreetingSlot(const LocalTime& day, uint32_t crc) const;
  void Index(uint32_t slot, const Record& rec);
  uint32_t SlotOf(std::map<unsigned, uint32_t>& slots, unsigned node);
  void Refuse(const Status& s);

  Platform* platform_ = nullptr;
  std::string path_;
  bool loaded_ = false;
  bool writable_ = false;
  std::string trouble_;
  bool trouble_said_ = false;
  RecordFile file_;
  std::vector<Record> records_;         // as in the file; invalid ones zero
  mutable int open_greeting_day_ = -1;  // the day AnyOpenGreeting last answered for
  mutable bool open_greeting_ = false;
  mutable int open_greeting_any_ = -1;  // AnyOpenGreeting() for any day: 1, 0, -1 unknown
  // The greetings of index_day_ by name check value (the first record of each), and the
  // records before used_below_, all in use that day.
  mutable int index_day_ = -1;
  mutable std::unordered_map<uint32_t, uint32_t> day_greetings_;
  mutable uint32_t used_below_ = 0;
  std::map<unsigned, uint32_t> mark_slots_;  // node -> record
  std::map<unsigned, LogMark> marks_;
  std::map<unsigned, uint32_t> intent_slots_;
  std::map<unsigned, EventIntent> intents_;
};

}  // namespace orv
