// How far one node log has been handled, as the node log pass reads it: where the pass
// starts (on from where the runs before left off, or at the log's start when the log
// is new, shorter, or holds other bytes there), which events are still to be handled,
// and the marks remembered in the run state as each event is handled.
//
// An event is a line a check acts on. Before anything of it is done, the event is
// recorded as begun (EventIntent: the message it sends, what its count leaves, the
// area's high mark); it is handled once its message is stored (or there was none to
// store). A run that comes to an event begun by an earlier run finishes it as it was
// begun. An event whose message could not be stored for a reason that may pass stops
// the pass over that log: it and the rest of the log are left for the next run. When
// nothing can be recorded, nothing more of the log is done.
#pragma once

#include <cstdint>
#include <string>

#include "common/node_log.h"
#include "maint/run_state.h"

namespace orv {

class LogProgress {
 public:
  // Bytes before the handled mark whose check value is kept.
  static constexpr uint32_t kWindow = 64;

  // Without a loaded state (null or not loaded) every event is due and nothing is kept.
  LogProgress(RunState* state, unsigned node, const std::string& path);

  // Moves the opened reader to where the earlier runs left off, when the log still
  // holds what they read; otherwise leaves it at the start and forgets the mark.
  void Start(Platform& platform, LogReader& log);

  // A call begins with the line starting at `at`.
  void CallStarts(uint32_t at) { call_start_ = at; }
  // The call ended: complete (with its empty line, at `next`) or cut off by the end
  // of the log, so that the next run reads it again from its start.
  void CallEnds(uint32_t next, bool complete);
  // The log read up to `end` (its end, or the start of an unfinished last line): the
  // mark is kept.
  void Finish(uint32_t end);

  // For the event of the kind (one bit) on the line starting at `line_start`:
  bool Due(uint32_t line_start, uint8_t kind) const;
  // The event as an earlier run began it; null when none began it.
  const EventIntent* Begun(uint32_t line_start, uint8_t kind) const;
  // Records the event as begun; false, with the pass stopped, when it cannot be.
  bool SetBegun(EventIntent intent);
  void SetHandled(uint32_t line_start, uint8_t kind, bool stored);

  bool stopped() const { return stopped_; }
  // Whether the marks are kept for the next run.
  bool keeping() const { return state_ != nullptr && state_->loaded(); }

 private:
  void Keep();

  RunState* state_;
  unsigned node_;
  std::string path_;
  LogMark mark_;
  Platform* platform_ = nullptr;
  uint32_t call_start_ = 0;
  bool cut_off_ = false;  // the last call read ran to the end of the log
  bool stopped_ = false;
};

// One event of a log for a check: due or not, begun by an earlier run or not. A default
// event belongs to no log: due, nothing kept.
class LogEvent {
 public:
  LogEvent() = default;
  LogEvent(LogProgress* progress, uint32_t line_start, uint8_t kind)
      : progress_(progress), line_start_(line_start), kind_(kind) {}
  bool due() const { return progress_ == nullptr || progress_->Due(line_start_, kind_); }
  const EventIntent* begun() const {
    return progress_ == nullptr ? nullptr : progress_->Begun(line_start_, kind_);
  }
  // Records the event as begun with the intent's message; false when nothing can be
  // recorded (then nothing of the event may be done).
  bool Begin(EventIntent intent) {
    intent.line = line_start_;
    intent.kind = kind_;
    return progress_ == nullptr || progress_->SetBegun(intent);
  }
  void Handled(bool stored) {
    if (progress_) progress_->SetHandled(line_start_, kind_, stored);
  }
  // Whether the next run knows how far this run got.
  bool kept() const { return progress_ != nullptr && progress_->keeping(); }

 private:
  LogProgress* progress_ = nullptr;
  uint32_t line_start_ = 0;
  uint8_t kind_ = 0;
};

}  // namespace orv
