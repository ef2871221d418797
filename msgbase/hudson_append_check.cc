#include "msgbase/hudson_append_check.h"

#include <algorithm>
#include <cstddef>
#include <optional>

#include "common/text_routines.h"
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

// The index record of a deleted message may hold kDeletedMsgNum in place of its number, but only
// if the header's deleted flag confirms it. The board has to agree in either case.
bool IndexMatches(const uint8_t index[kIdxSize], const MsgHeader& h) {
  const uint16_t number = DecodeFixed16(index);
  const bool deleted = (h.MsgAttr() & kAttrDeleted) != 0;
  return (number == h.MsgNum() || (number == kDeletedMsgNum && deleted)) && index[2] == h.Board();
}

std::string Where(uint32_t record, const MsgHeader& h) {
  return "MSGHDR.BBS record " + NumberText(record) + " (message " + NumberText(h.MsgNum()) + ")";
}

std::string TextBeyond(uint32_t record, const MsgHeader& h, uint32_t text_records) {
  return Where(record, h) + ": text records " + NumberText(h.StartBlock()) + "+" +
         NumberText(h.NumBlocks()) + " lie beyond the end of MSGTXT.BBS (" +
         NumberText(text_records) + " records)";
}

// The steps below share what they found so far; each either adds to it or names the
// damage it met.
struct Inspection {
  explicit Inspection(const HudsonAppendView& view) : v(view) {}
  const HudsonAppendView& v;
  uint32_t m = 0;         // whole records in all of MSGHDR, MSGIDX and MSGTOIDX
  bool uneven = false;    // one of them holds more (record m of an unfinished store)
  uint32_t complete = 0;  // messages complete (counted by MSGINFO.BBS)
  uint16_t handed_out = 0;
  uint32_t last_end = 0;  // text end of the last complete message
  uint32_t keep = 0;      // text records the complete messages use
  std::string damage;

  bool Fail(std::string what) {
    damage = std::move(what);
    return false;
  }
  bool Header(uint32_t n, MsgHeader* h) {
    return v.header(n, h) || Fail("MSGHDR.BBS: record " + NumberText(n) + " cannot be read");
  }
  uint32_t TextRecords() const { return v.txt_bytes / kTextRecordSize; }
};

struct FileRecords {
  const char* name;
  uint32_t bytes;
  uint32_t record;
};

// Step 1: the header and index files hold the same number of whole records, or one of
// them one record (or part of one) more: an unfinished store writes one record each.
bool CountRecords(Inspection& s) {
  const HudsonAppendView& v = s.v;
  const FileRecords files[] = {{"MSGHDR.BBS", v.hdr_bytes, kHeaderSize},
                               {"MSGIDX.BBS", v.idx_bytes, kIdxSize},
                               {"MSGTOIDX.BBS", v.to_idx_bytes, kToIdxSize}};
  s.m = UINT32_MAX;
  for (const FileRecords& f : files) s.m = std::min(s.m, f.bytes / f.record);
  for (const FileRecords& f : files) {
    const uint32_t whole = f.bytes / f.record;
    const bool partial = f.bytes % f.record != 0;
    if (whole > s.m + 1 || (whole == s.m + 1 && partial)) {
      return s.Fail(std::string(f.name) + ": " + NumberText(whole) + " records for " +
                    NumberText(s.m) + " complete messages, more than one store left unfinished");
    }
    if (whole != s.m || partial) s.uneven = true;
  }
  s.complete = s.m;
  s.handed_out = v.info.HighMsg();
  // Headers emptied (a packer that died) while the counters still count messages: the
  // texts and counters are all that is left of them.
  if (v.hdr_bytes / kHeaderSize == 0 && v.info.TotalMsgs() > 0) {
    return s.Fail("MSGHDR.BBS: no header, but MSGINFO.BBS counts " +
                  NumberText(v.info.TotalMsgs()) + " messages");
  }
  return true;
}

// Step 2, files uneven: record m is what the unfinished store wrote; where written, its
// number is the next one, and handed out.
bool UnfinishedRecord(Inspection& s) {
  const HudsonAppendView& v = s.v;
  const uint32_t high = v.info.HighMsg();
  MsgHeader h;
  uint8_t index[kIdxSize];
  if (v.hdr_bytes / kHeaderSize > s.m) {
    if (!s.Header(s.m, &h)) return false;
    if (h.MsgNum() != high + 1) {
      return s.Fail("MSGHDR.BBS: record " + NumberText(s.m) + " (message " +
                    NumberText(h.MsgNum()) + ") has not the next number, " + NumberText(high + 1));
    }
    s.handed_out = h.MsgNum();
  }
  if (v.idx_bytes / kIdxSize > s.m) {
    if (!v.index(s.m, index))
      return s.Fail("MSGIDX.BBS: record " + NumberText(s.m) + " cannot be read");
    if (DecodeFixed16(index) != high + 1) {
      return s.Fail("MSGIDX.BBS: record " + NumberText(s.m) + " (message " +
                    NumberText(DecodeFixed16(index)) + ") has not the next number, " +
                    NumberText(high + 1));
    }
    s.handed_out = static_cast<uint16_t>(high + 1);
  }
  return true;
}

// Step 2, files even: the last message is complete once MSGINFO.BBS counts it; one
// numbered HighMsg + 1 is a store stopped before the counters.
bool UncountedLast(Inspection& s) {
  const uint32_t high = s.v.info.HighMsg();
  MsgHeader h;
  if (s.m == 0) return true;
  if (!s.Header(s.m - 1, &h)) return false;
  if (h.MsgNum() <= high || h.MsgNum() == kDeletedMsgNum) return true;
  if (h.MsgNum() != high + 1) {
    return s.Fail("MSGINFO.BBS: HighMsg " + NumberText(high) + " is below message " +
                  NumberText(h.MsgNum()) + " of MSGHDR.BBS record " + NumberText(s.m - 1));
  }
  s.complete = s.m - 1;
  s.handed_out = h.MsgNum();
  return true;
}

// Step 3: the last complete message has its index record, its number counted and its
// text inside MSGTXT.BBS.
bool CheckLastComplete(Inspection& s) {
  if (s.complete == 0) return true;
  const uint32_t k = s.complete - 1;
  MsgHeader h;
  uint8_t index[kIdxSize];
  if (!s.Header(k, &h)) return false;
  if (!s.v.index(k, index))
    return s.Fail("MSGIDX.BBS: record " + NumberText(k) + " cannot be read");
  if (!IndexMatches(index, h)) {
    return s.Fail(Where(k, h) + ": MSGIDX.BBS gives number " + NumberText(DecodeFixed16(index)) +
                  ", board " + NumberText(index[2]));
  }
  if (h.MsgNum() > s.v.info.HighMsg() && (h.MsgAttr() & kAttrDeleted) == 0) {
    return s.Fail("MSGINFO.BBS: HighMsg " + NumberText(s.v.info.HighMsg()) + " is below " +
                  Where(k, h));
  }
  s.last_end = uint32_t{h.StartBlock()} + h.NumBlocks();
  if (s.last_end > s.TextRecords()) return s.Fail(TextBeyond(k, h, s.TextRecords()));
  s.keep = s.last_end;
  return true;
}

// Step 4: text beyond the last message's is an unfinished store's, unless an earlier
// message's text lies there (a message edited in place gets its new text at the end).
bool KeptText(Inspection& s) {
  MsgHeader h;
  for (uint32_t k = 0; k + 1 < s.complete; ++k) {
    if (!s.Header(k, &h)) return false;
    const uint32_t end = uint32_t{h.StartBlock()} + h.NumBlocks();
    if (end > s.TextRecords()) return s.Fail(TextBeyond(k, h, s.TextRecords()));
    s.keep = std::max(s.keep, end);
  }
  return true;
}

// Step 5: the text left beyond is no more than one store writes: the text its header
// names, where that header was written, otherwise one message's 64 records. More is
// text whose headers are gone (a packer that died), which is never cut.
bool BoundedText(Inspection& s) {
  const uint32_t tail_bytes = s.v.txt_bytes - s.keep * kTextRecordSize;
  const uint32_t tail = (tail_bytes + kTextRecordSize - 1) / kTextRecordSize;
  uint32_t bound = kStoreTextRecords;
  MsgHeader h;
  if (s.v.hdr_bytes / kHeaderSize > s.complete && s.v.header(s.complete, &h) &&
      h.StartBlock() == s.keep) {
    bound = std::max<uint32_t>(bound, h.NumBlocks());
  }
  if (tail <= bound) return true;
  return s.Fail("MSGTXT.BBS: " + NumberText(tail) + " text records from record " +
                NumberText(s.keep) +
                " lie beyond the last message's text, more than one store writes (" +
                NumberText(bound) + ")");
}

}  // namespace

HudsonAppendFinding InspectHudsonAppends(const HudsonAppendView& v) {
  Inspection s(v);
  const bool fine = CountRecords(s) && (s.uneven ? UnfinishedRecord(s) : UncountedLast(s)) &&
                    CheckLastComplete(s);
  if (!fine) return Damaged(s.damage);
  const bool text_tail = v.txt_bytes != s.last_end * kTextRecordSize;
  if (s.complete == s.m && !s.uneven && !text_tail) return {};
  if (text_tail && !KeptText(s)) return Damaged(s.damage);
  if (s.complete == s.m && !s.uneven && v.txt_bytes == s.keep * kTextRecordSize) return {};
  if (!BoundedText(s)) return Damaged(s.damage);
  HudsonAppendFinding f;
  f.kind = HudsonAppendFinding::kIncomplete;
  f.headers = s.complete;
  f.text_records = s.keep;
  f.high_msg = s.handed_out;
  f.what = "incomplete last message: one unfinished store after message " + NumberText(s.complete) +
           " of MSGHDR.BBS (MSGHDR.BBS " + NumberText(v.hdr_bytes) + ", MSGIDX.BBS " +
           NumberText(v.idx_bytes) + ", MSGTOIDX.BBS " + NumberText(v.to_idx_bytes) +
           ", MSGTXT.BBS " + NumberText(v.txt_bytes) + " bytes)";
  return f;
}
bool HudsonNumbersUsedUp(const MsgInfo& info) { return info.HighMsg() >= kDeletedMsgNum - 1; }

std::string HudsonNumbersUsedUpText(const MsgInfo& info) {
  return "MSGINFO.BBS: HighMsg " + NumberText(info.HighMsg()) +
         ", the message numbers are used up: renumber the base with a Hudson packer's "
         "renumber option, with the nodes and tossers stopped";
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
