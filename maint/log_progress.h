// How far one node log has been handled, as the node log pass reads it: where the pass
// starts (on from where the runs before left off, or at the log's start when the log
// is new, shorter, or holds other bytes there), which events are still to be handled,
// and the marks remembered in the run state as each event is handled.
//
// An event is a line a check acts on. It is handled once its message is stored (or
// there was none to store). A check that counts before it posts (a carrier drop in
// HANGMGR.DAT, a new user in NEWUSER.DAT) has its count remembered on its own, so
// that a run stopped between the two posts the message without counting again. An
// event whose message could not be stored stops the pass over that log: it and the
// rest of the log are left for the next run.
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
  bool Counted(uint32_t line_start, uint8_t kind) const;
  void SetCounted(uint32_t line_start, uint8_t kind);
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

// One event of a log for a check: due or not, its count made or not. A default event
// belongs to no log: due, nothing kept.
class LogEvent {
 public:
  LogEvent() = default;
  LogEvent(LogProgress* progress, uint32_t line_start, uint8_t kind)
      : progress_(progress), line_start_(line_start), kind_(kind) {}
  bool due() const { return progress_ == nullptr || progress_->Due(line_start_, kind_); }
  bool counted() const { return progress_ != nullptr && progress_->Counted(line_start_, kind_); }
  void Counted() {
    if (progress_) progress_->SetCounted(line_start_, kind_);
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
