#include "msgbase/jam_append_check.h"

#include <algorithm>
#include <cstring>

#include "common/text_routines.h"

namespace orv {

namespace {

// The lengths and `active` stay 0 here, so a caller must test `kind` before cutting files to them.
JamAppendFinding Damaged(std::string what) {
  JamAppendFinding f;
  f.kind = JamAppendFinding::kDamaged;
  f.what = std::move(what);
  return f;
}

// What the steps below found so far.
struct Inspection {
  Inspection(const std::string& header_file, const std::string& index_file, uint32_t text_size)
      : jhr(header_file), jdx(index_file), jdt_size(text_size) {}
  const std::string& jhr;
  const std::string& jdx;
  uint32_t jdt_size;
  JamBaseHeader base;
  uint32_t records = 0;
  // Where the headers and texts of all messages but the last end, and the last's.
  uint64_t hdr_end = jam_base::kSize, txt_end = 0;
  uint64_t last_hdr = 0, last_txt = 0, last_hdr_end = 0, last_txt_end = 0;
  bool last_active = false, last_empty = true;
  uint32_t active = 0;
  bool uncounted = false;
  std::string damage;

  bool Fail(std::string what) {
    damage = std::move(what);
    return false;
  }
};

// Step 1: every index record points at a whole header inside the .JHR whose text lies
// inside the .JDT; where the messages end, and how many are not deleted.
bool ReadIndex(Inspection& s) {
  s.records = static_cast<uint32_t>(s.jdx.size() / jam_idx::kSize);
  for (uint32_t i = 0; i < s.records; ++i) {
    JamIndexRecord index;
    std::copy_n(s.jdx.data() + i * jam_idx::kSize, jam_idx::kSize, index.data());
    if (index.IsEmptySlot()) continue;
    const uint64_t at = index.HdrOffset();
    const std::string where = ".JDX record " + NumberText(i) + " (message " +
                              NumberText(uint64_t{s.base.BaseMsgNum()} + i) + ")";
    if (at < jam_base::kSize || at + jam_hdr::kSize > s.jhr.size()) {
      return s.Fail(where + ": header offset " + NumberText(at) + " outside .JHR (" +
                    NumberText(s.jhr.size()) + " bytes)");
    }
    JamMsgHeader h;
    std::copy_n(s.jhr.data() + at, jam_hdr::kSize, h.data());
    if (!h.HasSignature())
      return s.Fail(where + ": no message header at .JHR offset " + NumberText(at));
    const uint64_t end = at + jam_hdr::kSize + h.SubfieldLen();
    const uint64_t text_end = uint64_t{h.TxtOffset()} + h.TxtLen();
    if (end > s.jhr.size()) return s.Fail(where + ": header runs past the end of .JHR");
    if (text_end > s.jdt_size) {
      return s.Fail(where + ": text " + NumberText(h.TxtOffset()) + "+" + NumberText(h.TxtLen()) +
                    " runs past the end of .JDT (" + NumberText(s.jdt_size) + " bytes)");
    }
    const bool deleted = h.HasAttribute(jam_attr::kDeleted);
    if (!deleted) ++s.active;
    if (i + 1 == s.records) {
      s.last_empty = false;
      s.last_active = !deleted;
      s.last_hdr = at;
      s.last_txt = h.TxtOffset();
      s.last_hdr_end = end;
      s.last_txt_end = text_end;
    } else {
      s.hdr_end = std::max(s.hdr_end, end);
      s.txt_end = std::max(s.txt_end, text_end);
    }
  }
  return true;
}

// Step 2: a whole last message that ActiveMsgs does not count is a store stopped before
// the counters; only a message appended after all others can be one. Otherwise the
// count must agree with the headers.
bool CountedMessages(Inspection& s) {
  s.uncounted = !s.last_empty && s.last_active && s.active == s.base.ActiveMsgs() + 1 &&
                s.last_hdr >= s.hdr_end && s.last_txt >= s.txt_end;
  if (!s.uncounted && s.active != s.base.ActiveMsgs()) {
    return s.Fail(".JHR: ActiveMsgs " + NumberText(s.base.ActiveMsgs()) + " but " +
                  NumberText(s.active) + " messages are not deleted");
  }
  if (s.uncounted || s.last_empty) return true;
  s.hdr_end = std::max(s.hdr_end, s.last_hdr_end);
  s.txt_end = std::max(s.txt_end, s.last_txt_end);
  return true;
}

// Step 3: what lies beyond the messages is no more than one store writes: part of one
// header or one header with its subfields, the text that header names (before the
// header is written, at most kJamUnnamedText bytes), part of one index record. Beside a
// whole uncounted message nothing may lie beyond: that would be a second store.
bool BoundedTails(Inspection& s, bool partial_index) {
  const uint64_t hdr_tail = s.jhr.size() - s.hdr_end;
  const uint64_t txt_tail = s.jdt_size > s.txt_end ? s.jdt_size - s.txt_end : 0;
  if (s.uncounted) {
    if (s.jhr.size() > s.last_hdr_end || s.jdt_size > s.last_txt_end || partial_index) {
      return s.Fail(".JHR: message " + NumberText(uint64_t{s.base.BaseMsgNum()} + s.records - 1) +
                    " is not counted and more lies beyond it, more than one store left "
                    "unfinished");
    }
    return true;
  }
  const char* const where = ".JHR: at offset ";
  if (hdr_tail < jam_hdr::kSize) {
    const size_t sig = std::min<uint64_t>(hdr_tail, 4);
    if (std::memcmp(s.jhr.data() + s.hdr_end, kJamSignature, sig) != 0) {
      return s.Fail(where + NumberText(s.hdr_end) + " " + NumberText(hdr_tail) +
                    " bytes beyond the last message that begin no header");
    }
    if (txt_tail <= kJamUnnamedText) return true;
    return s.Fail(".JDT: " + NumberText(txt_tail) +
                  " bytes beyond the last message's text that no "
                  "header names, more than one store writes (" +
                  NumberText(kJamUnnamedText) + ")");
  }
  JamMsgHeader h;
  std::copy_n(s.jhr.data() + s.hdr_end, jam_hdr::kSize, h.data());
  if (!h.HasSignature()) return s.Fail(where + NumberText(s.hdr_end) + ": no message header");
  if (hdr_tail > jam_hdr::kSize + h.SubfieldLen()) {
    return s.Fail(where + NumberText(s.hdr_end) + ": " + NumberText(hdr_tail) +
                  " bytes beyond the last " +
                  "message, more than the one header there, more than one store left unfinished");
  }
  const uint64_t named_end = uint64_t{h.TxtOffset()} + h.TxtLen();
  if (txt_tail > 0 && (h.TxtOffset() != s.txt_end || s.jdt_size > named_end)) {
    return s.Fail(".JDT: " + NumberText(txt_tail) +
                  " bytes beyond the last message's text, not the " + "text " +
                  NumberText(h.TxtOffset()) + "+" + NumberText(h.TxtLen()) +
                  " the header at .JHR " + "offset " + NumberText(s.hdr_end) + " names");
  }
  return true;
}

}  // namespace

JamAppendFinding InspectJamAppends(const std::string& jhr, const std::string& jdx,
                                   uint32_t jdt_size) {
  if (jhr.size() < jam_base::kSize) return Damaged(".JHR: shorter than its base header");
  Inspection s(jhr, jdx, jdt_size);
  std::copy_n(jhr.data(), jam_base::kSize, s.base.data());
  const bool partial_index = jdx.size() % jam_idx::kSize != 0;
  if (!ReadIndex(s) || !CountedMessages(s)) return Damaged(s.damage);
  const bool tails = jhr.size() > s.hdr_end || jdt_size > s.txt_end || partial_index;
  JamAppendFinding f;
  f.active = s.active;
  if (!s.uncounted && !tails) return f;
  if (!BoundedTails(s, partial_index)) return Damaged(s.damage);
  f.kind = JamAppendFinding::kIncomplete;
  if (s.uncounted) {
    f.uncounted = true;
    f.uncounted_header = static_cast<uint32_t>(s.last_hdr);
    f.jhr_size = static_cast<uint32_t>(jhr.size());
    f.jdt_size = jdt_size;
    f.jdx_records = s.records;
    --f.active;
    f.what = "incomplete last message: message " +
             NumberText(uint64_t{s.base.BaseMsgNum()} + s.records - 1) +
             " is whole but ActiveMsgs does not count it";
    return f;
  }
  f.jhr_size = static_cast<uint32_t>(s.hdr_end);
  f.jdt_size = static_cast<uint32_t>(s.txt_end);
  f.jdx_records = s.records;
  f.what = "incomplete last message: .JHR " + NumberText(jhr.size()) + " bytes, .JDT " +
           NumberText(jdt_size) + " bytes" + (partial_index ? ", part of a .JDX record" : "") +
           " beyond the last message";
  return f;
}

}  // namespace orv
