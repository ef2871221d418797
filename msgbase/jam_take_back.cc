// What the take-back decides, and why:
//
// - A store writes its text, its header with the subfields, its index record, and the
//   base header's counters last. InspectJamAppends tells the leftovers of one such store
//   from damage; only those are taken back.
// - Leftovers that no index record points at (text, a header, part of an index record)
//   were never a message to anyone: the files are cut back to the messages.
// - A whole message whose index record is written but which ActiveMsgs does not count
//   was already a message to readers that do not lock (jamnntpd, orvmsg list): its
//   number may be someone's last-read. It is marked deleted in place, so its number
//   stays used and the next store takes the next one; nothing is cut.
// - The base header is written last, ActiveMsgs set to the messages not deleted and
//   ModCounter raised, so that readers that cache the area see that it changed. A
//   take-back stopped before that write leaves files that the next one still
//   recognises (a deleted last message is then simply counted right).
#include "msgbase/jam_take_back.h"

namespace orv {

JamTakeBack TakeBackJamStore(const std::string& jhr, const std::string& jdx, uint32_t jdt_size,
                             StoreFiles& files) {
  JamTakeBack result;
  if (jhr.size() >= jam_base::kSize) std::copy_n(jhr.data(), jam_base::kSize, result.base.data());
  const JamAppendFinding found = InspectJamAppends(jhr, jdx, jdt_size);
  result.what = found.what;
  if (found.kind == JamAppendFinding::kSound) return result;
  if (found.kind == JamAppendFinding::kDamaged) {
    result.kind = JamTakeBack::kRefused;
    return result;
  }
  Status st;
  if (found.uncounted) {
    JamMsgHeader h;
    std::copy_n(jhr.data() + found.uncounted_header, jam_hdr::kSize, h.data());
    h.SetAttributeBit(jam_attr::kDeleted, true);
    st = files.WriteAt(".JHR", found.uncounted_header,
                       std::string(reinterpret_cast<const char*>(h.data()), jam_hdr::kSize));
  } else {
    st = files.Cut(".JDX", found.jdx_records * jam_idx::kSize);
    if (st.ok()) st = files.Cut(".JHR", found.jhr_size);
    if (st.ok()) st = files.Cut(".JDT", found.jdt_size);
  }
  JamBaseHeader base = result.base;
  base.SetActiveMsgs(found.active);
  base.SetModCounter(base.ModCounter() + 1);
  if (st.ok()) {
    st = files.WriteAt(".JHR", 0,
                       std::string(reinterpret_cast<const char*>(base.data()), jam_base::kSize));
  }
  if (!st.ok()) {
    result.kind = JamTakeBack::kFailed;
    result.status = std::move(st);
    return result;
  }
  result.kind = JamTakeBack::kTakenBack;
  result.base = base;
  return result;
}

}  // namespace orv
