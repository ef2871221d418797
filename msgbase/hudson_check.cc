/*
 * Reads the five files of a Hudson base into memory one after another and judges them against each
 * other, collecting findings as text lines in a BaseCheckReport. File-level faults come first:
 * missing, unreadable or wrongly sized files. If the counter record can be used, a Checker then
 * walks the headers and tallies messages per board, and afterwards compares those tallies with the
 * counters. The header walk has to run before the counter comparison, which has no other source
 * for its totals. No lock is taken here.
 */
#include "msgbase/hudson_check.h"

#include <map>

#include "common/text_routines.h"
#include "msgbase/file_layer.h"
#include "msgbase/hudson_append_check.h"
#include "msgbase/hudson_message_base.h"

namespace orv {

using namespace hudson;

namespace {

// The whole content of a base file, read-only shared.
Status ReadWhole(Platform& platform, const std::string& path, std::string* bytes) {
  // Cleared first because the loop below appends; a read that fails part-way leaves the bytes read
  // so far in the string.
  bytes->clear();
  DosFile file(platform);
  file.AssignFile(path);
  file.SetOpenMode(OpenMode::kReadOnly);
  // A record size of 1 makes the count that ReadBlock returns a count of bytes.
  Status st = file.OpenShared(1);
  if (!st.ok()) return st;
  char chunk[8192];
  uint32_t got = 0;
  while ((st = file.ReadBlock(chunk, sizeof chunk, &got)).ok() && got > 0) {
    bytes->append(chunk, got);
  }
  // The file is closed even after a failed read, and the read error takes precedence over one from
  // the close.
  return FirstError(std::move(st), file.Close());
}

// Raw bytes of each file. A missing file and an empty one look the same here, as an empty string.
struct Files {
  std::string info, hdr, idx, to_idx, txt;
};

// Does no bounds check, so the caller must know that the record lies within the string. The
// pointer is good only while the string is left unchanged.
const uint8_t* At(const std::string& s, size_t off) {
  return reinterpret_cast<const uint8_t*>(s.data()) + off;
}

class Checker {
 public:
  explicit Checker(BaseCheckReport* report) : r_(report) {}
  void Damage(const std::string& line) {
    r_->damage.push_back(line);
    // Only a sound result is lowered to damaged, so an earlier kUnreadable is kept.
    if (r_->result == BaseCheckReport::kSound) r_->result = BaseCheckReport::kDamaged;
  }
  void Headers(const Files& f);
  void Counters(const Files& f);

 private:
  BaseCheckReport* r_;
  // Keyed by the raw board byte of the header, so a value beyond the last board is still tallied
  // without running off an array.
  std::map<int, int> active_, all_;  // per board: not deleted, every entry
  int active_total_ = 0;
  int highest_ = 0;
};

void Checker::Headers(const Files& f) {
  const size_t n = f.hdr.size() / kHeaderSize;
  const uint32_t text_records = static_cast<uint32_t>(f.txt.size() / kTextRecordSize);
  // Maps each message number to the latest record that carried it: if live records 2, 5 and 9
  // share a number, the finding for 9 names 5.
  std::map<int, size_t> seen;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* h = At(f.hdr, i * kHeaderSize);
    const uint16_t num = DecodeFixed16(h + kMsgNumOffset);
    const uint16_t start = DecodeFixed16(h + kStartBlockOffset);
    const uint16_t blocks = DecodeFixed16(h + kNumBlocksOffset);
    const bool deleted = (h[kMsgAttrOffset] & kAttrDeleted) != 0;
    const std::string where =
        "MSGHDR.BBS record " + std::to_string(i) + " (message " + std::to_string(num) + ")";
    // The index may be shorter than the headers; records without an index entry are passed over
    // here, as the caller reports the differing record counts.
    if (i * kIdxSize + kIdxSize <= f.idx.size()) {
      const uint16_t idx_num = DecodeFixed16(At(f.idx, i * kIdxSize));
      const uint8_t idx_board = f.idx[i * kIdxSize + 2];
      // A deleted message may have its index number replaced by kDeletedMsgNum while the header
      // keeps the real one, so that pair is accepted.
      if (idx_num != num && !(idx_num == kDeletedMsgNum && deleted)) {
        Damage(where + ": MSGIDX.BBS gives number " + std::to_string(idx_num));
      }
      if (idx_board != h[kBoardOffset])
        Damage(where + ": MSGIDX.BBS gives board " + std::to_string(idx_board));
    }
    // Added in 32 bits so the end cannot wrap: start 65000 with 1000 blocks gives 66000. A range
    // that ends exactly at the last record passes.
    if (uint32_t{start} + blocks > text_records) {
      Damage(where + ": text records " + std::to_string(start) + "+" + std::to_string(blocks) +
             " lie beyond the end of MSGTXT.BBS (" + std::to_string(text_records) + " records)");
    }
    if (!deleted && seen.count(num)) {
      Damage(where + ": number also used by record " + std::to_string(seen[num]));
    }
    seen[num] = i;
    ++all_[h[kBoardOffset]];
    if (!deleted) {
      ++active_[h[kBoardOffset]];
      ++active_total_;
      highest_ = std::max<int>(highest_, num);
    }
  }
  // Counters takes its total, deleted messages included, from this field.
  r_->messages = static_cast<int>(n);
}

// " and N with the deleted" when the deleted messages make a difference.
std::string WithDeleted(int active, int all) {
  return all == active ? "" : ", " + std::to_string(all) + " with the deleted";
}

// Counters may count deleted messages (a deletion here leaves them alone) or not (other
// programs lower them): either agreement is sound, but a counter that counts deleted
// messages is named beside the count of those that are not.
void Checker::Counters(const Files& f) {
  MsgInfo info;
  // Copies a full record unchecked; CheckHudsonBase returns before this point when MSGINFO.BBS is
  // shorter than that.
  std::copy_n(f.info.data(), kInfoSize, info.data());
  const int total = r_->messages;
  if (HudsonNumbersUsedUp(info)) Damage(HudsonNumbersUsedUpText(info));
  if (info.HighMsg() < highest_) {
    Damage("MSGINFO.BBS: HighMsg " + std::to_string(info.HighMsg()) + " is below message " +
           std::to_string(highest_) + " in MSGIDX.BBS");
  }
  // With 10 headers of which 3 are deleted, a counter of 7 passes silently, 10 gives a note and 8
  // is damage.
  if (info.TotalMsgs() != total && info.TotalMsgs() != active_total_) {
    Damage("MSGINFO.BBS: TotalMsgs " + std::to_string(info.TotalMsgs()) + " but MSGIDX.BBS holds " +
           std::to_string(active_total_) + " messages" + WithDeleted(active_total_, total));
  } else if (info.TotalMsgs() != active_total_) {
    r_->notes.push_back("MSGINFO.BBS: TotalMsgs " + std::to_string(info.TotalMsgs()) +
                        " counts deleted messages; not deleted: " + std::to_string(active_total_));
  }
  for (int board = 1; board <= kMaxBoards; ++board) {
    const int counted = info.ActiveMsgs(board);
    const std::string named = "MSGINFO.BBS: ActiveMsgs of board " + std::to_string(board) + " is " +
                              std::to_string(counted);
    // Looking up a board that has no messages yields 0, so a nonzero counter for an empty board is
    // reported as damage.
    if (counted != active_[board] && counted != all_[board]) {
      Damage(named + " but MSGIDX.BBS holds " + std::to_string(active_[board]) +
             WithDeleted(active_[board], all_[board]));
    } else if (counted != active_[board]) {
      r_->notes.push_back(
          named + ", counting deleted messages; not deleted: " + std::to_string(active_[board]));
    }
    r_->board_messages[board] = active_[board];
    r_->board_deleted[board] = all_[board] - active_[board];
  }
  r_->deleted = total - active_total_;
}

}  // namespace

BaseCheckReport CheckHudsonBase(Platform& platform, const std::string& base_dir) {
  BaseCheckReport report;
  Checker check(&report);
  const std::string dir = WithBackslash(base_dir);
  // Pairs each file name with the Files member that receives its bytes and with its record size,
  // so one loop can load and measure all five.
  const struct {
    const char* name;
    std::string Files::*bytes;
    uint32_t record;
  } files[] = {{"MSGINFO.BBS", &Files::info, kInfoSize},
               {"MSGHDR.BBS", &Files::hdr, kHeaderSize},
               {"MSGIDX.BBS", &Files::idx, kIdxSize},
               {"MSGTOIDX.BBS", &Files::to_idx, kToIdxSize},
               {"MSGTXT.BBS", &Files::txt, kTextRecordSize}};
  Files f;
  int missing = 0;
  for (const auto& file : files) {
    Status read;
    if (!FileExists(platform, dir + file.name)) {
      ++missing;
      check.Damage(dir + file.name + ": missing");
    } else if (!(read = ReadWhole(platform, dir + file.name, &(f.*file.bytes))).ok()) {
      // Set directly because Damage would record no more than kDamaged; the loop still goes on, so
      // the remaining files are reported too.
      report.result = BaseCheckReport::kUnreadable;
      report.damage.push_back(dir + file.name + ": cannot be read (error " +
                              std::to_string(read.code()) + ")");
    } else if (file.bytes == &Files::info && f.info.size() != kInfoSize) {
      check.Damage(dir + file.name + ": " + std::to_string(f.info.size()) + " bytes, not the one " +
                   std::to_string(kInfoSize) + "-byte counter record");
    } else if ((f.*file.bytes).size() % file.record != 0) {
      check.Damage(dir + file.name + ": " + std::to_string((f.*file.bytes).size()) +
                   " bytes is not a whole number of " + std::to_string(file.record) +
                   "-byte records");
    }
  }
  // Files that hold nothing are a creation stopped part-way: no base yet, as for the
  // writers, which make it anew.
  const bool blank = report.result != BaseCheckReport::kUnreadable && f.info.empty() &&
                     f.hdr.empty() && f.idx.empty() && f.to_idx.empty() && f.txt.empty();
  if (missing == 5 || blank) {
    // Replaces the findings gathered per file, so the operator sees one line instead of up to
    // five.
    report.damage = {dir + ": no Hudson message base here"};
    report.result = BaseCheckReport::kUnreadable;
  }
  // Without a full counter record the deeper checks are skipped and the message counts in the
  // report stay zero. An oversized MSGINFO.BBS goes on, judged by its first record.
  if (report.result == BaseCheckReport::kUnreadable || f.info.size() < kInfoSize) return report;
  const size_t n = f.hdr.size() / kHeaderSize;
  // The division drops a partial record at the end, which the loop above has already reported.
  if (f.idx.size() / kIdxSize != n) {
    check.Damage(dir + "MSGIDX.BBS: " + std::to_string(f.idx.size() / kIdxSize) + " records for " +
                 std::to_string(n) + " headers");
  }
  if (f.to_idx.size() / kToIdxSize != n) {
    check.Damage(dir + "MSGTOIDX.BBS: " + std::to_string(f.to_idx.size() / kToIdxSize) +
                 " records for " + std::to_string(n) + " headers");
  }
  check.Headers(f);
  check.Counters(f);
  return report;
}

}  // namespace orv
