// ORVANE.STA in HomeDir: what maintenance runs remember from one run to the next, so that
// a run made again on the same day, or after a run that was killed, handles no event a
// second time. It holds, per node, how far the node's log has been handled, and the
// users greeted on their birthday, by day.
//
// The file is a row of 32-byte records, each with its own check value and each written
// with a single write in its place, so that a run killed at any moment leaves every
// record whole. A record that fails its check counts as absent; a missing file
// remembers nothing, and the logs are then read from their start.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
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

class RunState {
 public:
  static constexpr char kFileName[] = "ORVANE.STA";
  static constexpr uint32_t kRecordSize = 32;

  // Reads the file of the home directory. Without a readable file nothing is
  // remembered; when the file cannot even be opened (it exists, but access is denied)
  // nothing is written either, and *note tells why.
  void Load(Platform& platform, const std::string& home_dir, std::string* note);
  bool loaded() const { return loaded_; }

  // The mark of a node's log, when one is remembered.
  const LogMark* Mark(unsigned node) const;
  // Remembers the mark at once. Write failures are fatal.
  void SetMark(unsigned node, const LogMark& mark);

  // Whether the user (compared without regard to case) has been greeted on the day.
  bool Greeted(const LocalTime& day, const std::string& name) const;
  void Greet(const LocalTime& day, const std::string& name);

  void Close();

 private:
  using Record = std::array<uint8_t, kRecordSize>;
  void Put(uint32_t slot, Record& rec);  // seals and writes the record

  Platform* platform_ = nullptr;
  std::string path_;
  bool loaded_ = false;
  bool writable_ = false;
  RecordFile file_;
  std::vector<Record> records_;              // as in the file; invalid ones zero
  std::map<unsigned, uint32_t> mark_slots_;  // node -> record
  std::map<unsigned, LogMark> marks_;
};

}  // namespace orv
