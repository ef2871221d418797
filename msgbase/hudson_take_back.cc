// What the take-back decides, and why:
//
// - A store writes its text, then its header, MSGTOIDX.BBS and MSGIDX.BBS records, then
//   its export list entry, and the counters last (at the unlock). InspectHudsonAppends
//   tells the leftovers of one such store from damage; only those are taken back.
// - The export lists are read before anything is cut. An entry at their end that names
//   the unfinished store's header record goes with it: left there, it would name the
//   next message stored in that record, and a tosser would export that message as the
//   stopped one. More than that one entry naming records from there on is no store's
//   doing: refused, before any file changes.
// - The files are cut back to the complete messages in the store's order reversed:
//   MSGIDX.BBS first, so that a reader that takes no lock never finds a message whose
//   header or text is gone, then the export lists, MSGTOIDX.BBS, MSGTXT.BBS and
//   MSGHDR.BBS, whose header carries the number to the end. MSGINFO.BBS is written
//   last, HighMsg raised to the highest number the stopped store had handed out: a
//   reader may have seen that number (MSGIDX.BBS is written before the counters), so it
//   is never given again. A take-back stopped before that write leaves files the next
//   one recognises; only one stopped between the last cut and that write leaves a sound
//   base that no longer knows the number. Raising HighMsg earlier would leave a header
//   numbered HighMsg beyond the index, which is also what an index that lost its last
//   record looks like.
// - TotalMsgs and the board's ActiveMsgs stay: a store raises them only in the counters
//   it writes at the end, which the stopped one never did.
#include "msgbase/hudson_take_back.h"

#include "platform/coding.h"

namespace orv {

using namespace hudson;

namespace {

constexpr const char* kExportLists[] = {"ECHOMAIL.BBS", "NETMAIL.BBS"};
constexpr uint32_t kEntrySize = 2;

// The bytes of an export list to keep: entries naming header records before `record`,
// and a last entry naming `record` (or part of one) dropped. Damage named in *what when
// more names the records from `record` on.
bool ExportListKeep(const std::string& list, const char* name, uint32_t record, uint32_t* keep,
                    std::string* what) {
  uint32_t size = static_cast<uint32_t>(list.size());
  // A part of an entry at the end is the start of the stopped store's entry.
  uint32_t end = size - size % kEntrySize;
  *keep = end;
  uint32_t beyond = 0;
  for (uint32_t at = end; at >= kEntrySize; at -= kEntrySize) {
    if (DecodeFixed16(reinterpret_cast<const uint8_t*>(list.data()) + at - kEntrySize) < record)
      break;
    ++beyond;
    *keep = at - kEntrySize;
  }
  const bool own =
      beyond == 1 && DecodeFixed16(reinterpret_cast<const uint8_t*>(list.data()) + *keep) == record;
  if (beyond == 0 || own) return true;
  *what = std::string(name) + ": " + std::to_string(beyond) + " entries at its end name header " +
          "records from " + std::to_string(record) + " on, more than one store adds";
  return false;
}

}  // namespace

HudsonTakeBack TakeBackHudsonStore(const HudsonAppendView& view, StoreFiles& files) {
  HudsonTakeBack result;
  result.info = view.info;
  const HudsonAppendFinding found = InspectHudsonAppends(view);
  result.what = found.what;
  if (found.kind == HudsonAppendFinding::kSound) return result;
  if (found.kind == HudsonAppendFinding::kDamaged) {
    result.kind = HudsonTakeBack::kRefused;
    return result;
  }
  auto failed = [&result](Status st) {
    result.kind = HudsonTakeBack::kFailed;
    result.status = std::move(st);
    return result;
  };
  // Every export list planned before anything changes.
  std::pair<const char*, uint32_t> cuts[2];
  int lists = 0;
  for (const char* name : kExportLists) {
    std::string list;
    bool exists = false;
    if (Status st = files.Read(name, &list, &exists); !st.ok()) return failed(std::move(st));
    uint32_t keep = 0;
    std::string why;
    if (!exists) continue;
    if (!ExportListKeep(list, name, found.headers, &keep, &why)) {
      result.kind = HudsonTakeBack::kRefused;
      result.what = why;
      return result;
    }
    if (keep < list.size()) cuts[lists++] = {name, keep};
  }
  // MSGIDX.BBS first, so that readers no longer find the message; the header, which
  // holds its number, last but the counters.
  MsgInfo info = view.info;
  if (found.high_msg > info.HighMsg()) info.SetHighMsg(found.high_msg);
  const std::string counters(reinterpret_cast<const char*>(info.data()), kInfoSize);
  Status st = files.Cut("MSGIDX.BBS", found.headers * kIdxSize);
  for (int i = 0; i < lists && st.ok(); ++i) st = files.Cut(cuts[i].first, cuts[i].second);
  if (st.ok()) st = files.Cut("MSGTOIDX.BBS", found.headers * kToIdxSize);
  if (st.ok()) st = files.Cut("MSGTXT.BBS", found.text_records * kTextRecordSize);
  if (st.ok()) st = files.Cut("MSGHDR.BBS", found.headers * kHeaderSize);
  if (st.ok()) st = files.WriteAt("MSGINFO.BBS", 0, counters);
  if (!st.ok()) return failed(std::move(st));
  result.kind = HudsonTakeBack::kTakenBack;
  result.info = info;
  return result;
}

}  // namespace orv
