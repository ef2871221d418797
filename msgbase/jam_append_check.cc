/*
 * Walks the index in order and checks the header and text behind each used record against the file
 * lengths, returning at the first one that cannot be right. On the way it gathers how far the
 * messages reach and how many are not deleted. The last record's figures are kept apart, since
 * only the final count tells whether that message belongs to the area or to an unfinished store.
 * Nothing is written here; the caller does the cutting.
 */
#include "msgbase/jam_append_check.h"

#include <algorithm>

namespace orv {

namespace {

std::string N(uint64_t n) { return std::to_string(n); }

// The lengths and `active` stay 0 here, so a caller must test `kind` before cutting files to them.
JamAppendFinding Damaged(std::string what) {
  JamAppendFinding f;
  f.kind = JamAppendFinding::kDamaged;
  f.what = std::move(what);
  return f;
}

}  // namespace

JamAppendFinding InspectJamAppends(const std::string& jhr, const std::string& jdx,
                                   uint32_t jdt_size) {
  if (jhr.size() < jam_base::kSize) return Damaged(".JHR: shorter than its base header");
  JamBaseHeader base;
  std::copy_n(jhr.data(), jam_base::kSize, base.data());
  // Rounds down: 20 bytes of index give 2 records, and the odd 4 bytes show up later as
  // partial_index.
  const uint32_t records = static_cast<uint32_t>(jdx.size() / jam_idx::kSize);
  // Per message: where its header and text end; the highest of the others'.
  uint64_t hdr_end = jam_base::kSize, txt_end = 0, last_hdr_end = 0, last_txt_end = 0;
  uint64_t last_hdr = 0, last_txt = 0;
  uint32_t active = 0;
  bool last_active = false, last_empty = true;
  for (uint32_t i = 0; i < records; ++i) {
    JamIndexRecord index;
    std::copy_n(jdx.data() + i * jam_idx::kSize, jam_idx::kSize, index.data());
    const bool last = i + 1 == records;
    if (index.IsEmptySlot()) continue;
    const uint64_t at = index.HdrOffset();
    const std::string where =
        ".JDX record " + N(i) + " (message " + N(uint64_t{base.BaseMsgNum()} + i) + ")";
    // Summed in 64 bits, so an offset near 0xFFFFFFFF cannot wrap round and pass.
    if (at < jam_base::kSize || at + jam_hdr::kSize > jhr.size()) {
      return Damaged(where + ": header offset " + N(at) + " outside .JHR (" + N(jhr.size()) +
                     " bytes)");
    }
    JamMsgHeader h;
    std::copy_n(jhr.data() + at, jam_hdr::kSize, h.data());
    if (!h.HasSignature()) return Damaged(where + ": no message header at .JHR offset " + N(at));
    const uint64_t end = at + jam_hdr::kSize + h.SubfieldLen();
    const uint64_t text_end = uint64_t{h.TxtOffset()} + h.TxtLen();
    if (end > jhr.size()) return Damaged(where + ": header runs past the end of .JHR");
    if (text_end > jdt_size) {
      return Damaged(where + ": text " + N(h.TxtOffset()) + "+" + N(h.TxtLen()) +
                     " runs past the end of .JDT (" + N(jdt_size) + " bytes)");
    }
    // A deleted message is not counted, but its header and text still push the ends out below.
    const bool deleted = h.HasAttribute(jam_attr::kDeleted);
    if (!deleted) ++active;
    if (last) {
      last_empty = false;
      last_active = !deleted;
      last_hdr = at;
      last_txt = h.TxtOffset();
      last_hdr_end = end;
      last_txt_end = text_end;
    } else {
      hdr_end = std::max(hdr_end, end);
      txt_end = std::max(txt_end, text_end);
    }
  }
  JamAppendFinding f;
  f.active = active;
  const bool partial_index = jdx.size() % jam_idx::kSize != 0;
  // A whole last message that ActiveMsgs does not count: the store stopped before the
  // counters. Only a message appended after all others can be such a store's.
  const bool uncounted = !last_empty && last_active && active == base.ActiveMsgs() + 1 &&
                         last_hdr >= hdr_end && last_txt >= txt_end;
  // With ActiveMsgs 5, six undeleted messages pass only if the last record is one of them and lies
  // behind the others; any other difference is damage.
  if (!uncounted && active != base.ActiveMsgs()) {
    return Damaged(".JHR: ActiveMsgs " + N(base.ActiveMsgs()) + " but " + N(active) +
                   " messages are not deleted");
  }
  // A counted last message is part of the area, so its bytes must survive the cut.
  if (!uncounted && !last_empty) {
    hdr_end = std::max(hdr_end, last_hdr_end);
    txt_end = std::max(txt_end, last_txt_end);
  }
  const bool tails = jhr.size() > hdr_end || jdt_size > txt_end || partial_index;
  if (!uncounted && !tails) return f;
  f.kind = JamAppendFinding::kIncomplete;
  // Bytes behind the whole uncounted message cannot be its own, so another store left them.
  f.several = uncounted && (jhr.size() > last_hdr_end || jdt_size > last_txt_end || partial_index);
  f.jhr_size = static_cast<uint32_t>(hdr_end);
  f.jdt_size = static_cast<uint32_t>(txt_end);
  f.jdx_records = uncounted ? records - 1 : records;
  // Without the dropped message the count equals ActiveMsgs again.
  if (uncounted) --f.active;
  f.what = uncounted
               ? "incomplete last message: message " +
                     N(uint64_t{base.BaseMsgNum()} + records - 1) +
                     " is whole but ActiveMsgs does not count it"
               : "incomplete last message: .JHR " + N(jhr.size()) + " bytes, .JDT " + N(jdt_size) +
                     " bytes" + (partial_index ? ", part of a .JDX record" : "") +
                     " beyond the last message";
  return f;
}

}  // namespace orv
