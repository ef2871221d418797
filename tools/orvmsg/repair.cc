#include "tools/orvmsg/repair.h"

#include <cstdio>
#include <map>
#include <set>
#include <vector>

#include "common/text_routines.h"
#include "msgbase/file_layer.h"
#include "msgbase/hudson_append_check.h"
#include "msgbase/hudson_take_back.h"
#include "msgbase/jam_append_check.h"
#include "msgbase/jam_layout.h"
#include "msgbase/jam_name_crc.h"
#include "msgbase/jam_subfields.h"
#include "msgbase/jam_take_back.h"
#include "msgbase/store_files.h"
#include "platform/coding.h"
#include "tools/orvmsg/message_text.h"

namespace orv::orvmsg {
namespace {

constexpr int kRepaired = 0, kRefused = 1, kFailed = 2;

std::string N(uint64_t n) { return std::to_string(n); }

// A file of the area and what it is to hold after the repair.
struct Change {
  std::string path;  // DOS path
  std::string bytes;
};

// A free name for the copy of `path` beside it: the extension's last letter and two
// digits (MSGIDX.BBS -> MSGIDX.S01, AREA.JDX -> AREA.X01).
std::string CopyName(Platform& platform, const std::string& path) {
  const size_t dot = path.rfind('.');
  const std::string stem = path.substr(0, dot);
  const char letter = dot + 1 < path.size() ? path.back() : 'R';
  for (int n = 1; n <= 99; ++n) {
    const std::string name = stem + "." + letter + (n < 10 ? "0" : "") + N(n);
    if (!FileExists(platform, name)) return name;
  }
  return {};
}

// Written in place (a file that readers may have open is never emptied first), or
// created.
Status WriteWhole(Platform& platform, const std::string& path, const std::string& bytes) {
  std::unique_ptr<File> file;
  Status st = FileExists(platform, path) ? platform.Open(path, OpenMode::kReadWrite, &file)
                                         : platform.Create(path, &file);
  if (st.ok() && !bytes.empty())
    st = file->Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
  if (st.ok()) st = file->Truncate();
  if (st.ok()) st = file->Flush();
  const Status closed = file ? file->Close() : Status::Ok();
  return st.ok() ? closed : st;
}

// Copies each file that changes, then writes the changes; says what it did.
int Apply(Platform& platform, const std::vector<Change>& changes) {
  for (const Change& c : changes) {
    std::string old;
    Status st = ReadWholeFile(platform, c.path, &old);
    const std::string copy = st.ok() ? CopyName(platform, c.path) : std::string();
    if (st.ok() && copy.empty()) st = Status::Error(dos::kAccessDenied, c.path, "copy");
    if (st.ok()) st = WriteWhole(platform, copy, old);
    if (!st.ok()) {
      fprintf(stderr, "orvmsg: %s: cannot keep a copy (%s); nothing changed\n",
              FieldText(c.path).c_str(), FieldText(st.ToString()).c_str());
      return kFailed;
    }
    printf("%s: copy kept as %s\n", FieldText(c.path).c_str(), FieldText(copy).c_str());
  }
  for (const Change& c : changes) {
    if (Status st = WriteWhole(platform, c.path, c.bytes); !st.ok()) {
      fprintf(stderr, "orvmsg: %s: %s\n", FieldText(c.path).c_str(),
              FieldText(st.ToString()).c_str());
      return kFailed;
    }
    printf("%s: rewritten, %zu bytes\n", FieldText(c.path).c_str(), c.bytes.size());
  }
  if (changes.empty()) printf("nothing to repair\n");
  return kRepaired;
}

int Refuse(const std::string& what) {
  printf("%s\nrefused: nothing changed\n", FieldText(what).c_str());
  return kRefused;
}

// --- Hudson ---

int RepairHudson(Platform& platform, const std::string& dir) {
  HudsonFileBytes files;
  if (Status st = ReadHudsonFiles(platform, dir, &files); !st.ok()) {
    fprintf(stderr, "orvmsg: %s\n", FieldText(st.ToString()).c_str());
    return kFailed;
  }
  if (files.info.size() != hudson::kInfoSize) {
    return Refuse(dir + "MSGINFO.BBS: " + N(files.info.size()) + " bytes, not one counter record");
  }
  std::string txt;
  if (Status st = ReadWholeFile(platform, dir + "MSGTXT.BBS", &txt); !st.ok()) {
    fprintf(stderr, "orvmsg: %s\n", FieldText(st.ToString()).c_str());
    return kFailed;
  }
  hudson::MsgInfo info;
  std::copy_n(files.info.data(), hudson::kInfoSize, info.data());
  // What an unfinished store left goes first, through the writers' own take-back.
  std::string hdr = files.hdr;
  StoreFilesInMemory taken(platform, dir);
  const HudsonTakeBack back = TakeBackHudsonStore(ViewOf(files), taken);
  if (back.kind == HudsonTakeBack::kFailed) {
    fprintf(stderr, "orvmsg: %s\n", FieldText(back.status.ToString()).c_str());
    return kFailed;
  }
  if (back.kind != HudsonTakeBack::kTakenBack && hdr.size() < hudson::kHeaderSize &&
      (info.TotalMsgs() > 0 || files.txt_bytes > 0)) {
    // The headers are what everything else is rebuilt from: none, and the base had
    // messages (a packer that died). The indexes are not rebuilt to nothing.
    return Refuse(dir + (back.kind == HudsonTakeBack::kRefused
                             ? back.what
                             : "MSGHDR.BBS holds no header, but MSGTXT.BBS holds text"));
  }
  std::map<std::string, std::string> lists;  // export lists the take-back changed
  if (back.kind == HudsonTakeBack::kTakenBack) {
    printf("%s\n", FieldText(back.what).c_str());
    for (const auto& [name, bytes] : taken.changed) {
      if (name == "MSGHDR.BBS") hdr = bytes;
      if (name == "MSGTXT.BBS") txt = bytes;
      if (name == "ECHOMAIL.BBS" || name == "NETMAIL.BBS") lists[name] = bytes;
    }
    info = back.info;
  } else {
    // The headers are the record; a partial one at the end is a store's that did not
    // finish only when the inspection says so.
    if (hdr.size() % hudson::kHeaderSize != 0) {
      return Refuse(dir + "MSGHDR.BBS: " + N(hdr.size()) +
                    " bytes is not a whole number of headers");
    }
  }
  // MSGHDR.BBS must stand on its own: texts inside MSGTXT.BBS, numbers not given twice.
  const size_t n = hdr.size() / hudson::kHeaderSize;
  const uint32_t text_records = static_cast<uint32_t>(txt.size() / hudson::kTextRecordSize);
  std::string idx, to_idx;
  std::map<int, uint16_t> active;
  std::set<uint16_t> numbers;
  uint16_t total = 0, highest = 0;
  for (size_t i = 0; i < n; ++i) {
    hudson::MsgHeader h;
    std::copy_n(hdr.data() + i * hudson::kHeaderSize, hudson::kHeaderSize, h.data());
    const bool deleted = (h.MsgAttr() & hudson::kAttrDeleted) != 0;
    const std::string where = "MSGHDR.BBS record " + N(i) + " (message " + N(h.MsgNum()) + ")";
    if (uint32_t{h.StartBlock()} + h.NumBlocks() > text_records) {
      return Refuse(dir + where + ": its text lies beyond the end of MSGTXT.BBS");
    }
    if (!deleted && !numbers.insert(h.MsgNum()).second) {
      return Refuse(dir + where + ": number given twice");
    }
    uint8_t rec[hudson::kIdxSize];
    EncodeFixed16(rec, deleted ? hudson::kDeletedMsgNum : h.MsgNum());
    rec[2] = h.Board();
    idx.append(reinterpret_cast<const char*>(rec), hudson::kIdxSize);
    // The recipient as the index had it where it still fits this header (a received or
    // deleted mark), else from the header.
    const size_t at = i * hudson::kToIdxSize;
    std::string to(reinterpret_cast<const char*>(h.data()) + hudson::kWhoToOffset,
                   hudson::kToIdxSize);
    if (at + hudson::kToIdxSize <= files.to_idx.size()) {
      const std::string old = files.to_idx.substr(at, hudson::kToIdxSize);
      const std::string text = old.substr(1, std::min<size_t>(uint8_t(old[0]), 35));
      if (text == "* Received *" || text == "* Deleted *" || old == to) to = old;
    }
    to_idx += to;
    if (!deleted) {
      ++total;
      ++active[h.Board()];
      highest = std::max(highest, h.MsgNum());
    }
  }
  // Counters that count deleted messages or not are both sound (as the check has it);
  // others are set to what the headers hold. HighMsg never goes down.
  hudson::MsgInfo fixed = info;
  if (highest > fixed.HighMsg()) fixed.SetHighMsg(highest);
  if (fixed.TotalMsgs() != total && fixed.TotalMsgs() != n) fixed.SetTotalMsgs(total);
  for (int board = 1; board <= hudson::kMaxBoards; ++board) {
    int all = 0;
    for (size_t i = 0; i < n; ++i)
      all += uint8_t(hdr[i * hudson::kHeaderSize + hudson::kBoardOffset]) == board;
    if (fixed.ActiveMsgs(board) != active[board] && fixed.ActiveMsgs(board) != all) {
      fixed.SetActiveMsgs(board, active[board]);
    }
  }
  std::vector<Change> changes;
  const std::string new_info(reinterpret_cast<const char*>(fixed.data()), hudson::kInfoSize);
  const std::pair<std::string, std::pair<const std::string*, const std::string*>> all[] = {
      {"MSGHDR.BBS", {&files.hdr, &hdr}},
      {"MSGIDX.BBS", {&files.idx, &idx}},
      {"MSGTOIDX.BBS", {&files.to_idx, &to_idx}},
      {"MSGINFO.BBS", {&files.info, &new_info}},
  };
  for (const auto& [name, pair] : all) {
    if (*pair.first != *pair.second) changes.push_back({dir + name, *pair.second});
  }
  if (txt.size() != files.txt_bytes) changes.push_back({dir + "MSGTXT.BBS", txt});
  for (const auto& [name, bytes] : lists) changes.push_back({dir + name, bytes});
  // Never a base that the next store would cut or refuse, nor one that takes no message.
  if (HudsonNumbersUsedUp(fixed)) return Refuse(dir + HudsonNumbersUsedUpText(fixed));
  HudsonFileBytes result{new_info, hdr, idx, to_idx, static_cast<uint32_t>(txt.size())};
  if (const HudsonAppendFinding left = InspectHudsonAppends(ViewOf(result));
      left.kind != HudsonAppendFinding::kSound) {
    return Refuse(dir + left.what);
  }
  return Apply(platform, changes);
}

// --- JAM ---

// The .JDX as the .JHR headers give it: one record per number from BaseMsgNum on, an
// empty slot for a number no header has. Empty text when the headers cannot say.
std::string IndexFromHeaders(const std::string& jhr, uint32_t base_num, uint32_t* active,
                             std::string* why) {
  std::map<uint32_t, std::pair<uint32_t, uint32_t>> by_number;  // number -> (offset, crc)
  *active = 0;
  uint64_t at = jam_base::kSize;
  while (at < jhr.size()) {
    JamMsgHeader h;
    if (at + jam_hdr::kSize > jhr.size()) {
      *why = ".JHR: a header cut short at offset " + N(at);
      return {};
    }
    std::copy_n(jhr.data() + at, jam_hdr::kSize, h.data());
    const uint64_t end = at + jam_hdr::kSize + h.SubfieldLen();
    if (!h.HasSignature() || end > jhr.size()) {
      *why = ".JHR: no whole message header at offset " + N(at);
      return {};
    }
    if (h.MessageNumber() < base_num) {
      *why = ".JHR: message " + N(h.MessageNumber()) + " at offset " + N(at) +
             " lies below BaseMsgNum " + N(base_num);
      return {};
    }
    std::string to;
    JamSubfieldReader sub(reinterpret_cast<const uint8_t*>(jhr.data()) + at + jam_hdr::kSize,
                          h.SubfieldLen());
    JamSubfield field;
    while (!sub.AtEnd() && sub.Next(&field).ok()) {
      if (field.lo_id == jam_sub::kReceiverName) to = std::string(field.data);
    }
    // A number given again (a header rewritten at the end) keeps the later header.
    by_number[h.MessageNumber()] = {static_cast<uint32_t>(at), JamNameCrc(to)};
    at = end;
  }
  std::string jdx;
  if (by_number.empty()) return jdx;
  const uint32_t last = by_number.rbegin()->first;
  for (uint64_t num = base_num; num <= last; ++num) {
    JamIndexRecord rec;
    auto it = by_number.find(static_cast<uint32_t>(num));
    if (it == by_number.end()) {
      rec.SetToCrc(kJamNoCrc);
      rec.SetHdrOffset(kJamNoCrc);
    } else {
      rec.SetToCrc(it->second.second);
      rec.SetHdrOffset(it->second.first);
      JamMsgHeader h;
      std::copy_n(jhr.data() + it->second.first, jam_hdr::kSize, h.data());
      if (!h.HasAttribute(jam_attr::kDeleted)) ++*active;
    }
    jdx.append(reinterpret_cast<const char*>(rec.data()), jam_idx::kSize);
  }
  return jdx;
}

int RepairJam(Platform& platform, const std::string& path) {
  std::string jhr, jdx, jdt;
  Status st = ReadWholeFile(platform, path + ".JHR", &jhr);
  if (st.ok()) st = ReadWholeFile(platform, path + ".JDX", &jdx);
  if (st.ok()) st = ReadWholeFile(platform, path + ".JDT", &jdt);
  if (!st.ok()) {
    fprintf(stderr, "orvmsg: %s\n", FieldText(st.ToString()).c_str());
    return kFailed;
  }
  if (jhr.size() < jam_base::kSize) return Refuse(path + ".JHR: shorter than its base header");
  JamBaseHeader base;
  std::copy_n(jhr.data(), jam_base::kSize, base.data());
  if (!base.HasSignature()) return Refuse(path + ".JHR: not a JAM base header");
  std::string new_jhr = jhr, new_jdx = jdx, new_jdt = jdt;
  // What an unfinished store left goes first, through the writers' own take-back.
  StoreFilesInMemory taken(platform, path);
  const JamTakeBack back = TakeBackJamStore(jhr, jdx, static_cast<uint32_t>(jdt.size()), taken);
  if (back.kind == JamTakeBack::kFailed) {
    fprintf(stderr, "orvmsg: %s\n", FieldText(back.status.ToString()).c_str());
    return kFailed;
  }
  if (back.kind == JamTakeBack::kTakenBack) {
    printf("%s\n", FieldText(back.what).c_str());
    for (const auto& [name, bytes] : taken.changed) {
      if (name == ".JHR") new_jhr = bytes;
      if (name == ".JDT") new_jdt = bytes;
      if (name == ".JDX") new_jdx = bytes;
    }
    base = back.base;
  }
  const JamAppendFinding found =
      InspectJamAppends(new_jhr, new_jdx, static_cast<uint32_t>(new_jdt.size()));
  if (found.kind != JamAppendFinding::kSound) {
    // The index or the count disagrees with the headers: both are rebuilt from them.
    std::string why;
    uint32_t active = 0;
    std::string rebuilt = IndexFromHeaders(new_jhr, base.BaseMsgNum(), &active, &why);
    if (!why.empty()) return Refuse(path + why);
    std::string trial = new_jhr;
    JamBaseHeader counted = base;
    counted.SetActiveMsgs(active);
    std::copy_n(counted.data(), jam_base::kSize, trial.data());
    const JamAppendFinding again =
        InspectJamAppends(trial, rebuilt, static_cast<uint32_t>(new_jdt.size()));
    if (again.kind != JamAppendFinding::kSound) return Refuse(path + again.what);
    printf("%s%s\n", FieldText(path).c_str(),
           rebuilt != new_jdx ? ".JDX rebuilt from the .JHR headers"
                              : ": ActiveMsgs counted from the .JHR headers");
    new_jdx = rebuilt;
    base = counted;
  }
  if (new_jhr.size() >= jam_base::kSize) {
    JamBaseHeader old;
    std::copy_n(jhr.data(), jam_base::kSize, old.data());
    if (std::string(reinterpret_cast<const char*>(base.data()), jam_base::kSize) !=
        jhr.substr(0, jam_base::kSize)) {
      base.SetModCounter(old.ModCounter() + 1);
    }
    std::copy_n(base.data(), jam_base::kSize, new_jhr.data());
  }
  std::vector<Change> changes;
  if (new_jhr != jhr) changes.push_back({path + ".JHR", new_jhr});
  if (new_jdt != jdt) changes.push_back({path + ".JDT", new_jdt});
  if (new_jdx != jdx) changes.push_back({path + ".JDX", new_jdx});
  return Apply(platform, changes);
}

// The base's lock held for the whole repair, so that no writer stores meanwhile.
class BaseLock {
 public:
  BaseLock(Platform& platform, const std::string& path, uint32_t offset, uint32_t length)
      : file_(platform), offset_(offset), length_(length) {
    (void)file_.AssignFile(path);
    file_.SetOpenMode(OpenMode::kReadWrite);
    status_ = file_.OpenShared(1);
    if (status_.ok()) status_ = file_.LockRegion(offset, length);
  }
  ~BaseLock() {
    if (status_.ok()) (void)file_.UnlockRegion(offset_, length_);
    (void)file_.Close();
  }
  const Status& status() const { return status_; }

 private:
  DosFile file_;
  uint32_t offset_, length_;
  Status status_;
};

}  // namespace

int Repair(Platform& platform, const std::string& area_id) {
  const bool hudson = area_id[0] == 'H' || area_id[0] == 'h';
  if (!hudson && area_id[0] != 'J' && area_id[0] != 'j') {
    fprintf(stderr, "orvmsg: %s: not an area identifier (H or J)\n", FieldText(area_id).c_str());
    return kFailed;
  }
  const std::string where = hudson ? WithBackslash(area_id.size() > 4 ? area_id.substr(4, 128) : "")
                                   : area_id.substr(1, 124);
  const std::string lock_file = hudson ? where + "MSGINFO.BBS" : where + ".JHR";
  if (!FileExists(platform, lock_file)) {
    fprintf(stderr, "orvmsg: %s: no such area\n", FieldText(area_id).c_str());
    return kFailed;
  }
  BaseLock lock(platform, lock_file, hudson ? hudson::kLockOffset : 0,
                hudson ? hudson::kLockLength : 1);
  if (!lock.status().ok()) {
    fprintf(stderr, "orvmsg: %s: base lock not had (%s); nothing changed\n",
            FieldText(area_id).c_str(), FieldText(lock.status().ToString()).c_str());
    return kFailed;
  }
  return hudson ? RepairHudson(platform, where) : RepairJam(platform, where);
}

}  // namespace orv::orvmsg
