#include "common/node_log.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "common/text_routines.h"

namespace orv {

std::string NodeLogPath(const std::string& system_log_path, unsigned node) {
  std::string path = CutText(system_log_path);
  const std::string number = std::to_string(node);
  for (size_t at = UpperCaseText(path).find("*N"); at != std::string::npos;
       at = UpperCaseText(path).find("*N")) {
    path = CutText(path.substr(0, at) + number + path.substr(at + 2));
  }
  return path;
}

namespace {

constexpr bool kLittleEndian = std::endian::native == std::endian::little;
constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;

// The high bit of every byte of the word that is zero, and of no other byte.
inline uint64_t ZeroBytes(uint64_t v) { return ~(((v & kLow7) + kLow7) | v | kLow7); }

inline uint64_t Load8(const char* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

inline char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// A phrase sought anywhere in a line, with or without regard to case. The search looks
// for one byte of it (the anchor, a rare one) eight bytes at a time and compares the
// whole phrase only where the anchor stands.
class Phrase {
 public:
  constexpr Phrase(std::string_view text, size_t anchor, bool any_case)
      : text_(text), anchor_(anchor), any_case_(any_case) {}

  bool In(std::string_view line) const {
    const size_t m = text_.size();
    if (line.size() < m) return false;
    // Anchor positions run from anchor_ to line.size() - m + anchor_.
    const char* base = line.data();
    const size_t first = anchor_, last = line.size() - m + anchor_;
    const char a = text_[anchor_];
    const bool fold = any_case_ && a >= 'A' && a <= 'Z';
    const uint64_t fold_mask = fold ? kOnes * 0x20 : 0;
    const uint64_t pattern = kOnes * static_cast<uint8_t>(fold ? a | 0x20 : a);
    size_t i = first;
    for (; kLittleEndian && i + 8 <= last + 1; i += 8) {
      uint64_t hits = ZeroBytes((Load8(base + i) | fold_mask) ^ pattern);
      while (hits != 0) {
        const size_t at = i + static_cast<size_t>(std::countr_zero(hits)) / 8;
        if (At(base + at - anchor_)) return true;
        hits &= hits - 1;
      }
    }
    for (; i <= last; ++i) {
      const char c = base[i];
      if ((fold ? Upper(c) : c) == a && At(base + i - anchor_)) return true;
    }
    return false;
  }

 private:
  bool At(const char* p) const {
    for (size_t j = 0; j < text_.size(); ++j) {
      if ((any_case_ ? Upper(p[j]) : p[j]) != text_[j]) return false;
    }
    return true;
  }

  std::string_view text_;
  size_t anchor_;
  bool any_case_;
};

constexpr std::string_view kIncorrectPassword = "INCORRECT PASSWORD :";

constexpr Phrase kCallStart("on-line", 2, false);
constexpr Phrase kIncorrect(kIncorrectPassword, 14, true);            // the W
constexpr Phrase kExceeded("EXCEEDED MAXIMUM", 1, true);              // the X
constexpr Phrase kSecurity("SECURITY LEVEL", 7, true);                // the Y
constexpr Phrase kLostCarrier("LOST CARRIER", 5, true);               // the C
constexpr Phrase kNewUser("COMPLETED NEW-USER PROCEDURE", 13, true);  // the -

}  // namespace

bool IsCallStart(std::string_view line) { return kCallStart.In(line); }
bool IsIncorrectPassword(std::string_view line) { return kIncorrect.In(line); }
bool IsExceededMaximum(std::string_view line) { return kExceeded.In(line); }
bool IsSecurityLevel(std::string_view line) { return kSecurity.In(line); }
bool IsLostCarrier(std::string_view line) { return kLostCarrier.In(line); }
bool IsNewUserCompleted(std::string_view line) { return kNewUser.In(line); }

std::string CallerName(std::string_view line) {
  size_t p = line.find("on-line");
  // The blank in front of "on-line" and everything after it go.
  if (p == std::string_view::npos || p < 1) return {};
  std::string_view head = line.substr(0, p - 1);
  size_t r = head.find("RA");
  if (r == std::string_view::npos || r + 5 > head.size()) return {};
  return CutText(head.substr(r + 5));
}

std::string PasswordText(std::string_view line) {
  size_t q = UpperCaseText(line).find(kIncorrectPassword);
  // The phrase (20 characters) and the character after it are skipped; without the
  // phrase the text starts at the 21st character.
  size_t start = q == std::string::npos ? 20 : q + kIncorrectPassword.size() + 1;
  if (start >= line.size()) return {};
  return CutText(line.substr(start));
}

Status LogReader::Open(Platform& platform, const std::string& dos_path) {
  file_.reset();
  pos_ = count_ = 0;
  lf_ = kNoLf;
  eof_ = false;
  pending_lf_ = false;
  status_ = Status::Ok();
  Status s = platform.Open(dos_path, OpenMode::kReadOnly, &file_);
  if (!s.ok()) {
    file_.reset();
    return Status::Error(s.code(), dos_path);
  }
  return Status::Ok();
}

bool LogReader::Fill() {
  pos_ = count_ = 0;
  lf_ = kNoLf;
  if (eof_ || !file_) return false;
  buf_.resize(kBufferSize);
  uint32_t got = 0;
  Status s = file_->Read(buf_.data(), static_cast<uint32_t>(buf_.size()), &got);
  if (!s.ok()) {
    status_ = Status::Error(s.code(), file_->Name());
    got = 0;
  }
  count_ = got;
  if (got == 0) eof_ = true;
  return got > 0;
}

bool LogReader::ReadLine(std::string* line) {
  line->clear();
  bool begun = false;  // a byte of this line has been taken
  for (;;) {
    if (pos_ >= count_ && !Fill()) return begun;
    if (pending_lf_) {
      pending_lf_ = false;
      if (buf_[pos_] == '\n') {
        ++pos_;
        continue;
      }
    }
    // The next LF is looked for once per LF, so that a log ending its lines with CR
    // alone is not searched to the end of the buffer for every line.
    if (lf_ < pos_ || lf_ > count_) {
      const void* lf = std::memchr(&buf_[pos_], '\n', count_ - pos_);
      lf_ =
          lf == nullptr ? count_ : static_cast<size_t>(static_cast<const char*>(lf) - buf_.data());
    }
    const char* start = &buf_[pos_];
    const char* cr = static_cast<const char*>(std::memchr(start, '\r', lf_ - pos_));
    const size_t end = cr != nullptr ? static_cast<size_t>(cr - buf_.data()) : lf_;
    const size_t take = end - pos_;
    if (line->size() < kMaxText) line->append(start, std::min(take, kMaxText - line->size()));
    begun = true;
    if (end >= count_) {  // the line goes on in the next block
      pos_ = count_;
      continue;
    }
    pending_lf_ = buf_[end] == '\r';
    pos_ = end + 1;
    return true;
  }
}

Status LogReader::Close() {
  if (!file_) return Status::Ok();
  Status s = file_->Close();
  std::string name = file_->Name();
  file_.reset();
  if (!s.ok()) return Status::Error(s.code(), name);
  return Status::Ok();
}

}  // namespace orv
