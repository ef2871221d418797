#include "common/node_log.h"

#include <algorithm>
#include <bit>
#include <cstring>

// The SSE2 searches, unless the build asks for the plain loops that every other
// processor runs (ORV_SCALAR_NODE_LOG), so that those are built and tested here too.
#if defined(__SSE2__) && !defined(ORV_SCALAR_NODE_LOG)
#define ORV_NODE_LOG_SSE2
#include <emmintrin.h>
#endif

#include "common/text_routines.h"
#include "platform/ascii.h"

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

// A byte with bit 0x20 set: a letter in small form, "-" and blanks unchanged.
constexpr char Folded(char c) { return static_cast<char>(c | 0x20); }

// Two neighbouring bytes sought in a line.
struct BytePair {
  char first, second;
};

// Calls found(p) for every position p < line.size() - 1 whose byte and the byte after it
// hold one of the pairs (both bytes folded first when fold), until found returns true.
// A position may come twice, and a later one before an earlier one: the callers only
// collect what they find.
template <size_t N, class Found>
void ForEachPair(std::string_view line, bool fold, const BytePair (&pairs)[N], Found found);

// Whether any position of the line holds one of the pairs, as ForEachPair would find.
template <size_t N>
bool AnyPair(std::string_view line, bool fold, const BytePair (&pairs)[N]);

#if defined(ORV_NODE_LOG_SSE2)
// Fifteen positions at a time, from one block of sixteen bytes: the bytes that equal a
// pair's first, and beside each the flag of the byte after it equalling its second. A
// block reads no byte past the line: the last one ends at the line's last byte.
constexpr size_t kBlock = 16;

// The flags of the positions of the block at p that hold a pair (the sixteenth clear).
template <size_t N>
__m128i PairFlags(const char* p, __m128i fold_bits, const BytePair (&pairs)[N]) {
  const __m128i a = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), fold_bits);
  __m128i hit = _mm_setzero_si128();
  for (const BytePair& pair : pairs) {
    const __m128i next = _mm_srli_si128(_mm_cmpeq_epi8(a, _mm_set1_epi8(pair.second)), 1);
    hit = _mm_or_si128(hit, _mm_and_si128(_mm_cmpeq_epi8(a, _mm_set1_epi8(pair.first)), next));
  }
  return hit;
}

template <size_t N, class Found>
void ForEachPair(std::string_view line, bool fold, const BytePair (&pairs)[N], Found found) {
  const char* base = line.data();
  const size_t n = line.size();
  if (n < 2) return;
  const __m128i fold_bits = _mm_set1_epi8(fold ? 0x20 : 0);
  // The positions of the block at p (relative to it, below 15) that hold a pair.
  auto matches = [&](const char* p) {
    return static_cast<unsigned>(_mm_movemask_epi8(PairFlags(p, fold_bits, pairs)));
  };
  auto report = [&](unsigned m, size_t at) {
    for (; m != 0; m &= m - 1) {
      const size_t p = at + static_cast<size_t>(std::countr_zero(m));
      if (p + 1 < n && found(p)) return true;
    }
    return false;
  };
  if (n >= kBlock) {
    size_t i = 0;
    for (; i + kBlock <= n; i += kBlock - 1) {
      if (report(matches(base + i), i)) return;
    }
    // The last positions: a block ending at the last byte, overlapping the one before.
    if (i + 1 < n) report(matches(base + n - kBlock), n - kBlock);
    return;
  }
  // A short line: from a copy padded with zeros, whose positions past the line are dropped.
  char copy[kBlock] = {};
  std::memcpy(copy, base, n);
  report(matches(copy), 0);
}

// The blocks of ForEachPair, their flags gathered without a look at each.
template <size_t N>
bool AnyPair(std::string_view line, bool fold, const BytePair (&pairs)[N]) {
  const char* base = line.data();
  const size_t n = line.size();
  if (n < 2) return false;
  const __m128i fold_bits = _mm_set1_epi8(fold ? 0x20 : 0);
  if (n < kBlock) {
    char copy[kBlock] = {};
    std::memcpy(copy, base, n);
    const unsigned m = static_cast<unsigned>(_mm_movemask_epi8(PairFlags(copy, fold_bits, pairs)));
    return (m & ((1u << (n - 1)) - 1)) != 0;
  }
  __m128i hits = PairFlags(base + n - kBlock, fold_bits, pairs);
  for (size_t i = 0; i + kBlock <= n; i += kBlock - 1) {
    hits = _mm_or_si128(hits, PairFlags(base + i, fold_bits, pairs));
  }
  return _mm_movemask_epi8(hits) != 0;
}
#else
template <size_t N, class Found>
void ForEachPair(std::string_view line, bool fold, const BytePair (&pairs)[N], Found found) {
  for (size_t p = 0; p + 1 < line.size(); ++p) {
    const char a = fold ? Folded(line[p]) : line[p];
    const char b = fold ? Folded(line[p + 1]) : line[p + 1];
    for (const BytePair& pair : pairs) {
      if (a == pair.first && b == pair.second) {
        if (found(p)) return;
        break;
      }
    }
  }
}

template <size_t N>
bool AnyPair(std::string_view line, bool fold, const BytePair (&pairs)[N]) {
  bool any = false;
  ForEachPair(line, fold, pairs, [&any](size_t) { return any = true; });
  return any;
}
#endif

// A phrase sought anywhere in a line, with or without regard to case. The search looks
// for a pair of neighbouring bytes of it that rarely stand together in a log (the
// anchor) and compares the whole phrase only where the anchor stands. Without regard to
// case the anchor is compared folded (bit 0x20 set on both sides), which lets a few
// other bytes through to the comparison, never keeps a match out.
class Phrase {
 public:
  constexpr Phrase(std::string_view text, size_t anchor, bool any_case)
      : text_(text),
        anchor_(anchor),
        any_case_(any_case),
        pair_{any_case ? Folded(text[anchor]) : text[anchor],
              any_case ? Folded(text[anchor + 1]) : text[anchor + 1]} {}

  bool In(std::string_view line) const {
    bool found = false;
    const BytePair pairs[] = {pair_};
    ForEachPair(line, any_case_, pairs, [&](size_t p) { return found = At(line, p); });
    return found;
  }

  // Whether the phrase stands in the line with its anchor at position p.
  bool At(std::string_view line, size_t p) const {
    if (p < anchor_ || p - anchor_ + text_.size() > line.size()) return false;
    const char* q = line.data() + p - anchor_;
    for (size_t j = 0; j < text_.size(); ++j) {
      if ((any_case_ ? UpperCaseChar(q[j]) : q[j]) != text_[j]) return false;
    }
    return true;
  }

  constexpr BytePair anchor() const { return pair_; }

 private:
  std::string_view text_;
  size_t anchor_;
  bool any_case_;
  BytePair pair_;
};

constexpr std::string_view kIncorrectPassword = "INCORRECT PASSWORD :";

constexpr Phrase kIncorrect(kIncorrectPassword, 4, true);             // "RR"
constexpr Phrase kExceeded("EXCEEDED MAXIMUM", 1, true);              // "XC"
constexpr Phrase kSecurity("SECURITY LEVEL", 6, true);                // "TY"
constexpr Phrase kLostCarrier("LOST CARRIER", 7, true);               // "RR"
constexpr Phrase kNewUser("COMPLETED NEW-USER PROCEDURE", 12, true);  // "W-"

}  // namespace

// The anchors of the call-line forms: two of the three phrases share theirs.
static_assert(kIncorrect.anchor().first == kLostCarrier.anchor().first &&
              kIncorrect.anchor().second == kLostCarrier.anchor().second);
bool HoldsCallLineAnchor(std::string_view line) {
  static constexpr BytePair kAnchors[] = {kIncorrect.anchor(), kNewUser.anchor()};
  return AnyPair(line, true, kAnchors);
}

unsigned AnchoredCallLineForms(std::string_view line) {
  return (kIncorrect.In(line) ? kIncorrectPasswordForm : 0) |
         (kLostCarrier.In(line) ? kLostCarrierForm : 0) | (kNewUser.In(line) ? kNewUserForm : 0);
}

size_t CallStartAt(std::string_view line) { return line.find("on-line"); }
bool IsCallStart(std::string_view line) { return CallStartAt(line) != std::string_view::npos; }
bool IsIncorrectPassword(std::string_view line) { return kIncorrect.In(line); }
bool IsExceededMaximum(std::string_view line) { return kExceeded.In(line); }
bool IsSecurityLevel(std::string_view line) { return kSecurity.In(line); }
bool IsLostCarrier(std::string_view line) { return kLostCarrier.In(line); }
bool IsNewUserCompleted(std::string_view line) { return kNewUser.In(line); }

std::string CallerName(std::string_view line) {
  return std::string(CallerNameIn(line, CallStartAt(line)));
}

std::string_view CallerNameIn(std::string_view line, size_t on_line_at) {
  // The blank in front of "on-line" and everything after it go.
  if (on_line_at == std::string_view::npos || on_line_at < 1) return {};
  std::string_view head = line.substr(0, on_line_at - 1);
  size_t r = head.find("RA");
  if (r == std::string_view::npos || r + 5 > head.size()) return {};
  return head.substr(r + 5, kMaxText);
}

std::string PasswordText(std::string_view line) {
  size_t q = UpperCaseText(line).find(kIncorrectPassword);
  // The phrase (20 characters) and the character after it are skipped; without the
  // phrase the text starts at the 21st character.
  size_t start = q == std::string::npos ? 20 : q + kIncorrectPassword.size() + 1;
  if (start >= line.size()) return {};
  return CutText(line.substr(start));
}

namespace {

// A block: what one read takes, the longest line carried in front of it, and room for
// the sixteen-byte look for a line end up to the last byte read.
constexpr size_t kBlockBytes = kMaxText + LogReader::kBufferSize + 16;

}  // namespace

Status LogReader::Open(Platform& platform, const std::string& dos_path) {
  file_.reset();
  pos_ = count_ = 0;
  eof_ = false;
  pending_lf_ = false;
  buf_at_ = 0;
  line_start_ = 0;
  at_end_ = false;
  line_ended_ = true;
  status_ = Status::Ok();
  Status s = platform.Open(dos_path, OpenMode::kReadOnly, &file_);
  if (!s.ok()) {
    file_.reset();
    return Status::Error(s.code(), dos_path);
  }
  return Status::Ok();
}

Status LogReader::StartAt(uint32_t offset) {
  if (!file_) return Status::Error(dos::kInvalidHandle, "");
  Status s = file_->Seek(offset);
  if (!s.ok()) return Status::Error(s.code(), file_->Name());
  pos_ = count_ = 0;
  eof_ = at_end_ = pending_lf_ = false;
  line_ended_ = true;
  buf_at_ = offset;
  line_start_ = offset;
  return Status::Ok();
}

bool LogReader::Fill(size_t begin, size_t carry, bool same_block) {
  const uint64_t next_at = buf_at_ + count_;
  const char* from = carry > 0 ? buf_ + begin : nullptr;
  if (!same_block) block_ ^= 1;
  if (!blocks_[block_]) blocks_[block_] = std::make_unique_for_overwrite<char[]>(kBlockBytes);
  buf_ = blocks_[block_].get();
  if (from != nullptr) std::memmove(buf_, from, carry);
  buf_at_ = next_at - carry;
  pos_ = count_ = carry;
  if (eof_ || !file_) return false;
  uint32_t got = 0;
  Status s = file_->Read(buf_ + carry, static_cast<uint32_t>(kBufferSize), &got);
  if (!s.ok()) {
    status_ = Status::Error(s.code(), file_->Name());
    got = 0;
  }
  count_ += got;
  // The look for a line end reads up to fifteen bytes past the last one read.
  std::memset(buf_ + count_, 0, 16);
  if (got == 0) eof_ = true;
  return got > 0;
}

inline size_t LogReader::LineEnd() const {
  const char* b = buf_;
  size_t i = pos_;
#if defined(ORV_NODE_LOG_SSE2)
  const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
  for (; i < count_; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    const unsigned m = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf))));
    if (m != 0) return std::min(count_, i + static_cast<size_t>(std::countr_zero(m)));
  }
  return count_;
#else
  while (i < count_ && b[i] != '\r' && b[i] != '\n') ++i;
  return i;
#endif
}

bool LogReader::ReadLine(std::string_view* line) {
  if (pending_lf_ && pos_ < count_) {
    pending_lf_ = false;
    if (buf_[pos_] == '\n') ++pos_;
  }
  // Most lines begin and end inside the block.
  if (pos_ < count_) {
    const size_t end = LineEnd();
    if (end < count_) {
      line_start_ = Offset();
      *line = std::string_view(buf_ + pos_, std::min(end - pos_, kMaxText));
      pending_lf_ = buf_[end] == '\r';
      pos_ = end + 1;
      line_ended_ = true;
      return true;
    }
  }
  return ReadLineAcross(line);
}

bool LogReader::ReadLineAcross(std::string_view* line) {
  bool begun = false;   // a byte of this line has been taken
  bool filled = false;  // a block has been read for this line
  size_t begin = 0;     // where the line begins in buf_
  for (;;) {
    if (pos_ >= count_) {
      // What the line keeps of the block goes on to the front of the next one.
      const size_t carry = begun ? std::min(count_ - begin, kMaxText) : 0;
      const bool more = Fill(begin, carry, filled);
      filled = true;
      begin = 0;
      if (!more) {
        at_end_ = !begun;
        if (begun) line_ended_ = false;
        *line = std::string_view(buf_, count_);
        return begun;
      }
    }
    if (pending_lf_) {
      pending_lf_ = false;
      if (buf_[pos_] == '\n') {
        ++pos_;
        continue;
      }
    }
    if (!begun) {
      line_start_ = Offset();
      begin = pos_;
      begun = true;
    }
    const size_t end = LineEnd();
    if (end >= count_) {  // the line goes on in the next block
      pos_ = count_;
      continue;
    }
    *line = std::string_view(buf_ + begin, std::min(end - begin, kMaxText));
    pending_lf_ = buf_[end] == '\r';
    pos_ = end + 1;
    line_ended_ = true;
    return true;
  }
}

bool LogReader::ReadLine(std::string* line) {
  std::string_view view;
  const bool got = ReadLine(&view);
  line->assign(view);
  return got;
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
