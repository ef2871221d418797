#include "maint/log_progress.h"

#include <algorithm>
#include <memory>

#include "common/fatal_error.h"
#include "common/text_routines.h"

namespace orv {
namespace {

// The check value of `n` bytes before `end`; false when the log no longer has them.
bool WindowCrc(Platform& platform, const std::string& path, uint32_t end, uint32_t n,
               uint32_t* crc) {
  std::unique_ptr<File> f;
  if (!platform.Open(path, OpenMode::kReadOnly, &f).ok()) return false;
  uint32_t size = 0;
  std::string bytes(n, '\0');
  uint32_t got = 0;
  const bool ok = f->Size(&size).ok() && size >= end && f->Seek(end - n).ok() &&
                  f->Read(bytes.data(), n, &got).ok() && got == n;
  (void)f->Close();
  if (ok) *crc = TextCrc32(bytes);
  return ok;
}

}  // namespace

LogProgress::LogProgress(RunState* state, unsigned node, const std::string& path)
    : state_(state), node_(node), path_(path) {
  mark_.path_crc = TextCrc32(UpperCaseText(path));
}

void LogProgress::Start(Platform& platform, LogReader& log) {
  platform_ = &platform;
  if (!keeping()) return;
  const LogMark* kept = state_->Mark(node_);
  if (kept == nullptr || kept->path_crc != mark_.path_crc) return;
  uint32_t crc = 0;
  if (kept->resume > kept->handled || kept->window > kept->handled ||
      !WindowCrc(platform, path_, kept->handled, kept->window, &crc) || crc != kept->window_crc) {
    return;  // rotated, cut or replaced: read from the start
  }
  if (!log.StartAt(kept->resume).ok()) return;
  mark_ = *kept;
}

void LogProgress::CallEnds(uint32_t next, bool complete) {
  cut_off_ = !complete;
  if (stopped_) return;
  mark_.resume = complete ? next : call_start_;
}

void LogProgress::Finish(uint32_t end) {
  if (stopped_ || !keeping()) return;
  // Lines after the last whole call (none of them starts a call) need no second reading.
  if (!cut_off_) mark_.resume = std::max(mark_.resume, end);
  Keep();
}

bool LogProgress::Due(uint32_t line_start, uint8_t kind) const {
  if (stopped_) return false;
  return line_start > mark_.handled ||
         (line_start == mark_.handled && (mark_.handled_kinds & kind) == 0);
}

const EventIntent* LogProgress::Begun(uint32_t line_start, uint8_t kind) const {
  if (!keeping() || !Due(line_start, kind)) return nullptr;
  const EventIntent* intent = state_->Intent(node_);
  if (intent == nullptr || intent->line != line_start || intent->kind != kind) return nullptr;
  return intent;
}

bool LogProgress::SetBegun(EventIntent intent) {
  if (stopped_) return false;
  if (!keeping()) return true;
  if (!state_->SetIntent(node_, intent)) {
    stopped_ = true;
    return false;
  }
  return true;
}

void LogProgress::SetHandled(uint32_t line_start, uint8_t kind, bool stored) {
  if (stopped_) return;
  if (!stored) {
    // The message is known not to be in the area: the next run sends it without looking.
    const EventIntent* begun = Begun(line_start, kind);
    if (begun != nullptr && begun->high != kNotStored) {
      EventIntent failed = *begun;
      failed.high = kNotStored;
      (void)state_->SetIntent(node_, failed);  // a failure makes the state unrecordable
    }
    stopped_ = keeping();  // without a state the next run reads the whole log again anyway
    return;
  }
  if (line_start > mark_.handled) {
    mark_.handled = line_start;
    mark_.handled_kinds = 0;
  }
  mark_.handled_kinds |= kind;
  mark_.resume = call_start_;
  Keep();
}

void LogProgress::Keep() {
  if (!keeping() || platform_ == nullptr) return;
  if (mark_.resume > mark_.handled) {  // every line before the resume point is done
    mark_.handled = mark_.resume;
    mark_.handled_kinds = 0;
  }
  mark_.window = static_cast<uint16_t>(std::min(mark_.handled, kWindow));
  if (!WindowCrc(*platform_, path_, mark_.handled, mark_.window, &mark_.window_crc)) {
    mark_.window = 0;
    mark_.window_crc = TextCrc32("");
  }
  if (!state_->SetMark(node_, mark_)) stopped_ = true;
}

}  // namespace orv
