/*
 * Decides whether the files of a Hudson message base end cleanly, end in one half-finished store,
 * or disagree in a way that a single interrupted store does not explain. InspectHudsonAppends sees
 * only sizes, the info record and two record readers through a HudsonAppendView, and changes
 * nothing; ReadHudsonFiles and then ViewOf supply such a view from files held in memory. A default
 * finding means there is nothing to do, kDamaged carries a text, and kIncomplete also gives the
 * record counts to keep and the highest message number.
 */
#include "msgbase/hudson_append_check.h"

#include <algorithm>
#include <cstddef>

#include "msgbase/file_layer.h"
#include "platform/coding.h"

namespace orv {

using namespace hudson;

namespace {

HudsonAppendFinding Damaged(std::string what) {
  HudsonAppendFinding f;
  f.kind = HudsonAppendFinding::kDamaged;
  f.what = std::move(what);
  return f;
}

std::string N(uint32_t n) { return std::to_string(n); }

// The index record of a deleted message may hold kDeletedMsgNum in place of its number, but only
// if the header's deleted flag confirms it. The board has to agree in either case.
bool IndexMatches(const uint8_t index[kIdxSize], const MsgHeader& h) {
  const uint16_t number = DecodeFixed16(index);
  const bool deleted = (h.MsgAttr() & kAttrDeleted) != 0;
  return (number == h.MsgNum() || (number == kDeletedMsgNum && deleted)) && index[2] == h.Board();
}

struct Files {
  const char* name;
  uint32_t bytes;
  uint32_t record;
};

}  // namespace

HudsonAppendFinding InspectHudsonAppends(const HudsonAppendView& v) {
  const Files files[] = {{"MSGHDR.BBS", v.hdr_bytes, kHeaderSize},
                         {"MSGIDX.BBS", v.idx_bytes, kIdxSize},
                         {"MSGTOIDX.BBS", v.to_idx_bytes, kToIdxSize}};
  // Becomes the number of whole records that all three files have. MSGTXT.BBS is left out because
  // its length does not follow from the number of messages.
  uint32_t m = UINT32_MAX;
  for (const Files& f : files) m = std::min(m, f.bytes / f.record);
  const uint32_t high = v.info.HighMsg();
  bool uneven = false;
  for (const Files& f : files) {
    const uint32_t whole = f.bytes / f.record;
    const bool partial = f.bytes % f.record != 0;
    // One store adds one record to each file, so a file may be ahead by at most one whole record.
    // With m = 10, 11 header records are accepted, while 12, or 11 and a fragment, are damage.
    if (whole > m + 1 || (whole == m + 1 && partial)) {
      return Damaged(std::string(f.name) + ": " + N(whole) + " records for " + N(m) +
                     " complete messages, more than one store left unfinished");
    }
    if (whole != m || partial) uneven = true;
  }
  uint32_t complete = m;
  uint16_t handed_out = static_cast<uint16_t>(high);
  MsgHeader h;
  uint8_t index[kIdxSize];
  if (uneven) {
    // Record m is what an unfinished store wrote: its number, where written, is the next.
    if (v.hdr_bytes / kHeaderSize > m) {
      if (!v.header(m, &h)) return Damaged("MSGHDR.BBS: record " + N(m) + " cannot be read");
      // With HighMsg 100 the extra header has to be message 101. Its number is remembered in
      // handed_out, although the record itself is not counted in complete.
      if (h.MsgNum() != high + 1) {
        return Damaged("MSGHDR.BBS: record " + N(m) + " (message " + N(h.MsgNum()) +
                       ") has not the next number, " + N(high + 1));
      }
      handed_out = h.MsgNum();
    }
    if (v.idx_bytes / kIdxSize > m) {
      if (!v.index(m, index)) return Damaged("MSGIDX.BBS: record " + N(m) + " cannot be read");
      if (DecodeFixed16(index) != high + 1) {
        return Damaged("MSGIDX.BBS: record " + N(m) + " (message " + N(DecodeFixed16(index)) +
                       ") has not the next number, " + N(high + 1));
      }
      handed_out = static_cast<uint16_t>(high + 1);
    }
  } else if (m > 0) {
    // Every record there: the last message is complete once MSGINFO.BBS counts it.
    if (!v.header(m - 1, &h)) return Damaged("MSGHDR.BBS: record " + N(m - 1) + " cannot be read");
    // The three files have equal counts here, but a last number above HighMsg shows that
    // MSGINFO.BBS was not yet updated, so that message still counts as unfinished. kDeletedMsgNum
    // is a marker and is not compared.
    if (h.MsgNum() > high && h.MsgNum() != kDeletedMsgNum) {
      if (h.MsgNum() != high + 1) {
        return Damaged("MSGINFO.BBS: HighMsg " + N(high) + " is below message " + N(h.MsgNum()) +
                       " of MSGHDR.BBS record " + N(m - 1));
      }
      complete = m - 1;
      handed_out = h.MsgNum();
    }
  }
  // The last complete message: its index record, its number counted, its text there.
  uint32_t last_end = 0;
  const uint32_t text_records = v.txt_bytes / kTextRecordSize;
  if (complete > 0) {
    const uint32_t k = complete - 1;
    if (!v.header(k, &h)) return Damaged("MSGHDR.BBS: record " + N(k) + " cannot be read");
    if (!v.index(k, index)) return Damaged("MSGIDX.BBS: record " + N(k) + " cannot be read");
    const std::string where = "MSGHDR.BBS record " + N(k) + " (message " + N(h.MsgNum()) + ")";
    if (!IndexMatches(index, h)) {
      return Damaged(where + ": MSGIDX.BBS gives number " + N(DecodeFixed16(index)) + ", board " +
                     N(index[2]));
    }
    if (h.MsgNum() > high && (h.MsgAttr() & kAttrDeleted) == 0) {
      return Damaged("MSGINFO.BBS: HighMsg " + N(high) + " is below " + where);
    }
    last_end = uint32_t{h.StartBlock()} + h.NumBlocks();
    if (last_end > text_records) {
      return Damaged(where + ": text records " + N(h.StartBlock()) + "+" + N(h.NumBlocks()) +
                     " lie beyond the end of MSGTXT.BBS (" + N(text_records) + " records)");
    }
  }
  // Bytes are compared, so a fragment of a text record is a tail too. Without a complete message
  // last_end is 0 and any text is a tail.
  const bool text_tail = v.txt_bytes != last_end * kTextRecordSize;
  if (complete == m && !uneven && !text_tail) return {};
  // Text beyond the last message's: an unfinished store's, unless an earlier message's
  // text lies there (a message edited in place gets its new text at the end).
  uint32_t keep = last_end;
  // Earlier headers are read only when there is a tail. If the last message's text ends at record
  // 40 and an earlier one's at 55, keep becomes 55, because cutting at 40 would lose that text.
  for (uint32_t k = 0; k + 1 < complete && text_tail; ++k) {
    if (!v.header(k, &h)) return Damaged("MSGHDR.BBS: record " + N(k) + " cannot be read");
    const uint32_t end = uint32_t{h.StartBlock()} + h.NumBlocks();
    if (end > text_records) {
      return Damaged("MSGHDR.BBS record " + N(k) + " (message " + N(h.MsgNum()) +
                     "): text records " + N(h.StartBlock()) + "+" + N(h.NumBlocks()) +
                     " lie beyond the end of MSGTXT.BBS (" + N(text_records) + " records)");
    }
    keep = std::max(keep, end);
  }
  // Text that ends exactly at keep belongs to existing messages, so nothing is unfinished.
  if (complete == m && !uneven && v.txt_bytes == keep * kTextRecordSize) return {};
  HudsonAppendFinding f;
  f.kind = HudsonAppendFinding::kIncomplete;
  f.headers = complete;
  f.text_records = keep;
  // One above HighMsg when the unfinished store had already written its number, otherwise HighMsg
  // itself.
  f.high_msg = handed_out;
  // The count is 1 for an unfinished record and 0 when only surplus text was found.
  f.what = "incomplete last message: " + N(m + (uneven ? 1 : 0) - complete) +
           " unfinished store after message " + N(complete) + " of MSGHDR.BBS (MSGHDR.BBS " +
           N(v.hdr_bytes) + ", MSGIDX.BBS " + N(v.idx_bytes) + ", MSGTOIDX.BBS " +
           N(v.to_idx_bytes) + ", MSGTXT.BBS " + N(v.txt_bytes) + " bytes)";
  return f;
}

// The readers hold a reference to files, so it has to outlive the view and keep its contents.
HudsonAppendView ViewOf(const HudsonFileBytes& files) {
  HudsonAppendView v;
  v.hdr_bytes = static_cast<uint32_t>(files.hdr.size());
  v.idx_bytes = static_cast<uint32_t>(files.idx.size());
  v.to_idx_bytes = static_cast<uint32_t>(files.to_idx.size());
  v.txt_bytes = files.txt_bytes;
  // A short MSGINFO.BBS fills only the first bytes of info.
  std::copy_n(files.info.data(), std::min<size_t>(files.info.size(), kInfoSize), v.info.data());
  v.header = [&files](uint32_t n, MsgHeader* h) {
    // A record that does not lie wholly within the file gives false, which the inspection reports
    // as damage.
    if ((n + 1) * size_t{kHeaderSize} > files.hdr.size()) return false;
    std::copy_n(files.hdr.data() + n * size_t{kHeaderSize}, kHeaderSize, h->data());
    return true;
  };
  v.index = [&files](uint32_t n, uint8_t index[kIdxSize]) {
    if ((n + 1) * size_t{kIdxSize} > files.idx.size()) return false;
    std::copy_n(files.idx.data() + n * size_t{kIdxSize}, kIdxSize, index);
    return true;
  };
  return v;
}

// The names are appended directly to dir, so it has to end with a backslash. The text file's
// contents are not read, only its size is taken, and a missing one is reported unless an earlier
// read failed.
Status ReadHudsonFiles(Platform& platform, const std::string& dir, HudsonFileBytes* files) {
  Status st = ReadWholeFile(platform, dir + "MSGINFO.BBS", &files->info);
  if (st.ok()) st = ReadWholeFile(platform, dir + "MSGHDR.BBS", &files->hdr);
  if (st.ok()) st = ReadWholeFile(platform, dir + "MSGIDX.BBS", &files->idx);
  if (st.ok()) st = ReadWholeFile(platform, dir + "MSGTOIDX.BBS", &files->to_idx);
  const int32_t txt = FileSizeByName(platform, dir + "MSGTXT.BBS");
  if (st.ok() && txt < 0) st = Status::Error(dos::kFileNotFound, dir + "MSGTXT.BBS", "open");
  files->txt_bytes = txt < 0 ? 0 : static_cast<uint32_t>(txt);
  return st;
}

}  // namespace orv
