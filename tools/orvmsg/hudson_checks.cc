// The Hudson base's checks and mending. The headers of MSGHDR.BBS and the texts of
// MSGTXT.BBS are the record; MSGIDX.BBS, MSGTOIDX.BBS and the counts of MSGINFO.BBS
// follow from the headers and are rebuilt from them. A header that cannot stand (a text
// beyond MSGTXT.BBS, a number given twice, a board no node shows) is damage that nothing
// explains.
#include <map>
#include <set>

#include "common/text_routines.h"
#include "msgbase/hudson_append_check.h"
#include "msgbase/hudson_records.h"
#include "platform/coding.h"
#include "tools/orvmsg/format_checks.h"

namespace orv::orvmsg {

const char* const kHudsonFiles[5] = {"MSGINFO.BBS", "MSGHDR.BBS", "MSGIDX.BBS", "MSGTOIDX.BBS",
                                     "MSGTXT.BBS"};

namespace {

using namespace hudson;

// The text records readers show of one message.
constexpr uint32_t kShownRecords = 64;

const std::string* FileOf(const AreaFiles& files, const char* name) {
  auto it = files.find(name);
  return it == files.end() ? nullptr : &it->second;
}

MsgHeader HeaderAt(const std::string& hdr, size_t i) {
  MsgHeader h;
  std::copy_n(hdr.data() + i * kHeaderSize, kHeaderSize, h.data());
  return h;
}

bool Deleted(const MsgHeader& h) { return (h.MsgAttr() & kAttrDeleted) != 0; }

std::string Where(size_t i, const MsgHeader& h) {
  return "MSGHDR.BBS record " + NumberText(i) + " (message " + NumberText(h.MsgNum()) + ")";
}

// What no rebuild explains in header `i`: empty when it can stand. `seen` gathers the
// numbers of the messages that are not deleted, `last` the highest number before.
std::string HeaderDamage(size_t i, const MsgHeader& h, uint32_t text_records,
                         std::map<uint16_t, size_t>* seen, uint16_t* last) {
  const std::string where = Where(i, h);
  if (uint32_t{h.StartBlock()} + h.NumBlocks() > text_records) {
    return where + ": text records " + NumberText(h.StartBlock()) + "+" +
           NumberText(h.NumBlocks()) + " lie beyond the end of MSGTXT.BBS (" +
           NumberText(text_records) + " records)";
  }
  if (!MsgInfo::ValidBoard(h.Board()))
    return where + ": board " + NumberText(h.Board()) + " is outside 1 to 200";
  if (Deleted(h)) return "";
  if (h.MsgNum() == 0 || h.MsgNum() == kDeletedMsgNum) {
    return where + ": " + NumberText(h.MsgNum()) + " is no message number";
  }
  if (auto [it, fresh] = seen->emplace(h.MsgNum(), i); !fresh) {
    return where + ": number also used by record " + NumberText(it->second);
  }
  // Readers walk MSGIDX.BBS in storage order for ever higher numbers.
  if (h.MsgNum() < *last)
    return where + ": numbered below message " + NumberText(*last) + " before it";
  *last = h.MsgNum();
  return "";
}

// The MSGIDX.BBS record of a header.
std::string IndexRecord(const MsgHeader& h) {
  uint8_t rec[kIdxSize];
  EncodeFixed16(rec, Deleted(h) ? kDeletedMsgNum : h.MsgNum());
  rec[2] = h.Board();
  return std::string(reinterpret_cast<const char*>(rec), kIdxSize);
}

// The recipient of a MSGTOIDX.BBS record or a header's WhoTo, as far as it counts.
std::string Recipient(const uint8_t* text) { return GetPascal(text, kNameLength); }

// A MSGIDX.BBS record agrees with its header: its number (0xFFFF once deleted) and board.
bool IndexAgrees(const std::string& record, const MsgHeader& h) {
  const uint16_t number = DecodeFixed16(reinterpret_cast<const uint8_t*>(record.data()));
  return (number == h.MsgNum() || (number == kDeletedMsgNum && Deleted(h))) &&
         uint8_t(record[2]) == h.Board();
}

// A MSGTOIDX.BBS record agrees with its header: the recipient, or the mark a reader or
// a deletion left.
bool ToIndexAgrees(const std::string& record, const MsgHeader& h) {
  const std::string to = Recipient(reinterpret_cast<const uint8_t*>(record.data()));
  return to == h.WhoTo() || to == "* Received *" || to == "* Deleted *";
}

// " and N with the deleted" when the deleted messages make a difference.
std::string WithDeleted(int active, int all) {
  return all == active ? "" : ", " + std::to_string(all) + " with the deleted";
}

std::string Messages(int n) { return std::to_string(n) + (n == 1 ? " message" : " messages"); }
std::string DeletedCount(int n) { return n == 0 ? "" : " (" + std::to_string(n) + " deleted)"; }

struct Counted {
  std::map<int, int> active, all;  // per board
  int active_total = 0, all_total = 0;
  uint16_t highest = 0;
};

Counted Count(const std::string& hdr) {
  Counted c;
  for (size_t i = 0; i < hdr.size() / kHeaderSize; ++i) {
    const MsgHeader h = HeaderAt(hdr, i);
    ++c.all[h.Board()];
    ++c.all_total;
    if (Deleted(h)) continue;
    ++c.active[h.Board()];
    ++c.active_total;
    c.highest = std::max(c.highest, h.MsgNum());
  }
  return c;
}

}  // namespace

void FindHudson(const AreaFiles& files, int board, std::vector<Finding>* out, FoundCounts* counts) {
  auto damage = [&](const std::string& what) { out->push_back({Finding::kDamage, what}); };
  const size_t before = out->size();
  for (const char* name : kHudsonFiles) {
    if (!FileOf(files, name)) damage(std::string(name) + ": missing");
  }
  const std::string empty;
  const std::string* info_file = FileOf(files, "MSGINFO.BBS");
  const std::string& hdr = FileOf(files, "MSGHDR.BBS") ? *FileOf(files, "MSGHDR.BBS") : empty;
  const std::string& txt = FileOf(files, "MSGTXT.BBS") ? *FileOf(files, "MSGTXT.BBS") : empty;
  const std::string* idx = FileOf(files, "MSGIDX.BBS");
  const std::string* to_idx = FileOf(files, "MSGTOIDX.BBS");
  if (info_file && info_file->size() != kInfoSize) {
    damage("MSGINFO.BBS: " + NumberText(info_file->size()) + " bytes, not the one " +
           NumberText(kInfoSize) + "-byte counter record");
  }
  for (auto [name, bytes, record] :
       {std::tuple{"MSGHDR.BBS", &hdr, kHeaderSize}, {"MSGTXT.BBS", &txt, kTextRecordSize}}) {
    if (bytes->size() % record != 0) {
      damage(std::string(name) + ": " + NumberText(bytes->size()) +
             " bytes is not a whole number of " + NumberText(record) + "-byte records");
    }
  }
  const size_t n = hdr.size() / kHeaderSize;
  for (auto [name, bytes, record] :
       {std::tuple{"MSGIDX.BBS", idx, kIdxSize}, {"MSGTOIDX.BBS", to_idx, kToIdxSize}}) {
    if (bytes && bytes->size() != n * record) {
      damage(std::string(name) + ": " + NumberText(bytes->size() / record) +
             (bytes->size() % record ? " records and part of one" : " records") + " for " +
             NumberText(n) + " headers");
    }
  }
  const uint32_t text_records = static_cast<uint32_t>(txt.size() / kTextRecordSize);
  std::map<uint16_t, size_t> seen;
  uint16_t last = 0;
  for (size_t i = 0; i < n; ++i) {
    const MsgHeader h = HeaderAt(hdr, i);
    if (std::string what = HeaderDamage(i, h, text_records, &seen, &last); !what.empty()) {
      damage(what);
    }
    if (h.NumBlocks() > kShownRecords) {
      out->push_back(
          {Finding::kWarning, Where(i, h) + ": its text has " + NumberText(h.NumBlocks()) +
                                  " records; readers show the first " + NumberText(kShownRecords)});
    }
    if (idx && (i + 1) * kIdxSize <= idx->size()) {
      const std::string rec = idx->substr(i * kIdxSize, kIdxSize);
      if (!IndexAgrees(rec, h)) {
        damage(Where(i, h) + ": MSGIDX.BBS gives number " +
               NumberText(DecodeFixed16(reinterpret_cast<const uint8_t*>(rec.data()))) +
               ", board " + NumberText(uint8_t(rec[2])));
      }
    }
    if (to_idx && (i + 1) * kToIdxSize <= to_idx->size()) {
      const std::string rec = to_idx->substr(i * kToIdxSize, kToIdxSize);
      if (!ToIndexAgrees(rec, h)) {
        damage(Where(i, h) + ": MSGTOIDX.BBS gives the recipient \"" +
               Recipient(reinterpret_cast<const uint8_t*>(rec.data())) + "\", the header \"" +
               h.WhoTo() + "\"");
      }
    }
  }
  const Counted c = Count(hdr);
  if (info_file && info_file->size() == kInfoSize) {
    MsgInfo info;
    std::copy_n(info_file->data(), kInfoSize, info.data());
    if (HudsonNumbersUsedUp(info)) damage(HudsonNumbersUsedUpText(info));
    if (info.HighMsg() < c.highest) {
      damage("MSGINFO.BBS: HighMsg " + NumberText(info.HighMsg()) + " is below message " +
             NumberText(c.highest) + " of MSGHDR.BBS");
    }
    if (info.TotalMsgs() != c.all_total && info.TotalMsgs() != c.active_total) {
      damage("MSGINFO.BBS: TotalMsgs " + NumberText(info.TotalMsgs()) + " but MSGIDX.BBS holds " +
             NumberText(c.active_total) + " messages" + WithDeleted(c.active_total, c.all_total));
    } else if (info.TotalMsgs() != c.active_total) {
      out->push_back({Finding::kNote,
                      "MSGINFO.BBS: TotalMsgs " + NumberText(info.TotalMsgs()) +
                          " counts deleted messages; not deleted: " + NumberText(c.active_total)});
    }
    for (int b = 1; b <= kMaxBoards; ++b) {
      const int counted = info.ActiveMsgs(b);
      const int active = c.active.count(b) ? c.active.at(b) : 0;
      const int all = c.all.count(b) ? c.all.at(b) : 0;
      const std::string named =
          "MSGINFO.BBS: ActiveMsgs of board " + NumberText(b) + " is " + NumberText(counted);
      if (counted != active && counted != all) {
        damage(named + " but MSGIDX.BBS holds " + NumberText(active) + WithDeleted(active, all));
      } else if (counted != active) {
        out->push_back({Finding::kNote,
                        named + ", counting deleted messages; not deleted: " + NumberText(active)});
      }
    }
    // What the files hold must also be what the next store takes as it is.
    if (out->size() == before ||
        std::none_of(out->begin() + static_cast<long>(before), out->end(),
                     [](const Finding& f) { return f.kind == Finding::kDamage; })) {
      HudsonFileBytes bytes{*info_file, hdr, idx ? *idx : empty, to_idx ? *to_idx : empty,
                            static_cast<uint32_t>(txt.size())};
      const HudsonAppendFinding next = InspectHudsonAppends(ViewOf(bytes));
      if (next.kind != HudsonAppendFinding::kSound) damage(next.what);
    }
  }
  const int board_active = c.active.count(board) ? c.active.at(board) : 0;
  const int board_all = c.all.count(board) ? c.all.at(board) : 0;
  counts->text = Messages(board_active) + " on board " + NumberText(board) +
                 DeletedCount(board_all - board_active) + ", " + NumberText(c.active_total) +
                 " in the base" + DeletedCount(c.all_total - c.active_total);
}

std::string MendHudson(AreaFiles* files) {
  const std::string* info_file = FileOf(*files, "MSGINFO.BBS");
  if (!info_file) return "MSGINFO.BBS: missing; it holds the counters and the base's lock";
  if (info_file->size() != kInfoSize) {
    return "MSGINFO.BBS: " + NumberText(info_file->size()) + " bytes, not one counter record";
  }
  if (!FileOf(*files, "MSGHDR.BBS")) {
    return "MSGHDR.BBS: missing; the headers are what the other files are rebuilt from";
  }
  if (!FileOf(*files, "MSGTXT.BBS")) return "MSGTXT.BBS: missing; the texts are lost";
  const std::string hdr = (*files)["MSGHDR.BBS"];
  const std::string& txt = (*files)["MSGTXT.BBS"];
  MsgInfo info;
  std::copy_n(info_file->data(), kInfoSize, info.data());
  if (hdr.size() % kHeaderSize != 0) {
    return "MSGHDR.BBS: " + NumberText(hdr.size()) + " bytes is not a whole number of headers";
  }
  if (txt.size() % kTextRecordSize != 0) {
    return "MSGTXT.BBS: " + NumberText(txt.size()) + " bytes is not a whole number of text records";
  }
  if (hdr.empty() && (info.TotalMsgs() > 0 || !txt.empty())) {
    // The base had messages (a packer that died): the indexes are not rebuilt to nothing.
    return "MSGHDR.BBS holds no header, but " +
           std::string(txt.empty() ? "MSGINFO.BBS counts messages" : "MSGTXT.BBS holds text");
  }
  const size_t n = hdr.size() / kHeaderSize;
  const uint32_t text_records = static_cast<uint32_t>(txt.size() / kTextRecordSize);
  const std::string old_idx = FileOf(*files, "MSGIDX.BBS") ? (*files)["MSGIDX.BBS"] : "";
  const std::string old_to_idx = FileOf(*files, "MSGTOIDX.BBS") ? (*files)["MSGTOIDX.BBS"] : "";
  std::string idx, to_idx;
  std::map<uint16_t, size_t> seen;
  uint16_t last = 0;
  for (size_t i = 0; i < n; ++i) {
    const MsgHeader h = HeaderAt(hdr, i);
    if (std::string what = HeaderDamage(i, h, text_records, &seen, &last); !what.empty()) {
      return what;
    }
    // A record that agrees with its header stays as it is (a received or deleted mark).
    const std::string old_rec = (i + 1) * kIdxSize <= old_idx.size()
                                    ? old_idx.substr(i * kIdxSize, kIdxSize)
                                    : std::string();
    idx += !old_rec.empty() && IndexAgrees(old_rec, h) ? old_rec : IndexRecord(h);
    const std::string old = (i + 1) * kToIdxSize <= old_to_idx.size()
                                ? old_to_idx.substr(i * kToIdxSize, kToIdxSize)
                                : std::string();
    to_idx += !old.empty() && ToIndexAgrees(old, h)
                  ? old
                  : std::string(reinterpret_cast<const char*>(h.data()) + kWhoToOffset, kToIdxSize);
  }
  // Counters that count deleted messages or not are both sound; others are set to what
  // the headers hold. HighMsg never goes down.
  const Counted c = Count(hdr);
  if (c.highest > info.HighMsg()) info.SetHighMsg(c.highest);
  if (info.TotalMsgs() != c.active_total && info.TotalMsgs() != c.all_total) {
    info.SetTotalMsgs(static_cast<uint16_t>(c.active_total));
  }
  for (int b = 1; b <= kMaxBoards; ++b) {
    const int active = c.active.count(b) ? c.active.at(b) : 0;
    const int all = c.all.count(b) ? c.all.at(b) : 0;
    if (info.ActiveMsgs(b) != active && info.ActiveMsgs(b) != all) {
      info.SetActiveMsgs(b, static_cast<uint16_t>(active));
    }
  }
  // A base that takes no more message is no base mended.
  if (HudsonNumbersUsedUp(info)) return HudsonNumbersUsedUpText(info);
  (*files)["MSGIDX.BBS"] = idx;
  (*files)["MSGTOIDX.BBS"] = to_idx;
  (*files)["MSGINFO.BBS"] = std::string(reinterpret_cast<const char*>(info.data()), kInfoSize);
  return "";
}

}  // namespace orv::orvmsg
