// The JAM area's checks and mending. The message headers of the .JHR and the texts of the
// .JDT are the record; the .JDX and the base header's ActiveMsgs follow from the headers
// and are rebuilt from them, and so is a BaseMsgNum that gives no message numbers. A
// header whose text lies beyond the .JDT or whose subfields run past their length is
// damage that nothing explains. A missing .JLR is no damage: the area works without it,
// though some readers (jamnntpd) need one.
#include <map>

#include "common/text_routines.h"
#include "msgbase/jam_append_check.h"
#include "msgbase/jam_layout.h"
#include "msgbase/jam_name_crc.h"
#include "msgbase/jam_subfields.h"
#include "tools/orvmsg/format_checks.h"

namespace orv::orvmsg {

const char* const kJamFiles[4] = {".JHR", ".JDT", ".JDX", ".JLR"};

namespace {

constexpr uint64_t kHighestNumber = 0x7FFFFFFF;

// What is wrong with the header that index record `rec` points at, in a .JHR of
// `jhr`; empty when it is a whole message header with its subfields.
std::string HeaderProblem(const std::string& jhr, uint32_t at) {
  if (at < jam_base::kSize || uint64_t{at} + jam_hdr::kSize > jhr.size()) {
    return "header offset " + NumberText(at) + " outside .JHR (" + NumberText(jhr.size()) +
           " bytes)";
  }
  JamMsgHeader h;
  std::copy_n(jhr.data() + at, jam_hdr::kSize, h.data());
  if (!h.HasSignature()) return "no message header at .JHR offset " + NumberText(at);
  if (uint64_t{at} + jam_hdr::kSize + h.SubfieldLen() > jhr.size()) {
    return "its subfields run past the end of .JHR";
  }
  return "";
}

JamMsgHeader HeaderAt(const std::string& jhr, uint32_t at) {
  JamMsgHeader h;
  std::copy_n(jhr.data() + at, jam_hdr::kSize, h.data());
  return h;
}

// The recipient of a whole header; *whole false when a subfield runs past SubfieldLen.
std::string Receiver(const std::string& jhr, uint32_t at, bool* whole) {
  const JamMsgHeader h = HeaderAt(jhr, at);
  JamSubfieldReader sub(reinterpret_cast<const uint8_t*>(jhr.data()) + at + jam_hdr::kSize,
                        h.SubfieldLen());
  JamSubfield field;
  std::string to;
  *whole = true;
  while (!sub.AtEnd()) {
    if (!sub.Next(&field).ok()) {
      *whole = false;
      break;
    }
    if (field.lo_id == jam_sub::kReceiverName) to = std::string(field.data);
  }
  return to;
}

JamIndexRecord IndexAt(const std::string& jdx, size_t i) {
  JamIndexRecord rec;
  std::copy_n(jdx.data() + i * jam_idx::kSize, jam_idx::kSize, rec.data());
  return rec;
}

bool ValidBase(uint64_t base, uint64_t records) {
  return base >= 1 && base + (records > 0 ? records - 1 : 0) <= kHighestNumber;
}

// The .JDX as the .JHR headers give it: one record per number from BaseMsgNum on, an
// empty slot for a number no header has. Empty text with *why set when the headers
// cannot say.
std::string IndexFromHeaders(const std::string& jhr, uint32_t base_num, std::string* why) {
  std::map<uint32_t, std::pair<uint32_t, uint32_t>> by_number;  // number -> (offset, crc)
  uint64_t at = jam_base::kSize;
  while (at < jhr.size()) {
    if (std::string problem = HeaderProblem(jhr, static_cast<uint32_t>(at)); !problem.empty()) {
      *why = ".JHR: no whole message header at offset " + NumberText(at) + " (" + problem + ")";
      return {};
    }
    const JamMsgHeader h = HeaderAt(jhr, static_cast<uint32_t>(at));
    if (h.MessageNumber() < base_num || h.MessageNumber() > kHighestNumber) {
      *why = ".JHR: message " + NumberText(h.MessageNumber()) + " at offset " + NumberText(at) +
             " lies outside BaseMsgNum " + NumberText(base_num) + " to " +
             NumberText(kHighestNumber);
      return {};
    }
    bool whole = true;
    const std::string to = Receiver(jhr, static_cast<uint32_t>(at), &whole);
    // A number given again (a header rewritten at the end) keeps the later header.
    by_number[h.MessageNumber()] = {static_cast<uint32_t>(at), JamNameCrc(to)};
    at += jam_hdr::kSize + h.SubfieldLen();
  }
  std::string jdx;
  if (by_number.empty()) return jdx;
  const uint32_t last = by_number.rbegin()->first;
  for (uint64_t num = base_num; num <= last; ++num) {
    JamIndexRecord rec;
    auto it = by_number.find(static_cast<uint32_t>(num));
    rec.SetToCrc(it == by_number.end() ? kJamNoCrc : it->second.second);
    rec.SetHdrOffset(it == by_number.end() ? kJamNoCrc : it->second.first);
    jdx.append(reinterpret_cast<const char*>(rec.data()), jam_idx::kSize);
  }
  return jdx;
}

// What the message of index record `i` cannot explain: a text beyond the .JDT, a subfield
// running past SubfieldLen. Its header is whole.
std::string MessageDamage(const std::string& jhr, uint32_t at, uint64_t number, uint32_t jdt_size,
                          const std::string& path) {
  const JamMsgHeader h = HeaderAt(jhr, at);
  bool whole = true;
  (void)Receiver(jhr, at, &whole);
  if (!whole) {
    return "message " + NumberText(number) + ": a subfield runs past SubfieldLen (" +
           NumberText(h.SubfieldLen()) + " bytes)";
  }
  if (uint64_t{h.TxtOffset()} + h.TxtLen() > jdt_size) {
    return "message " + NumberText(number) + ": text of " + NumberText(h.TxtLen()) +
           " bytes at offset " + NumberText(h.TxtOffset()) + " lies beyond the end of " + path +
           ".JDT (" + NumberText(jdt_size) + " bytes)";
  }
  return "";
}

// The number the headers give BaseMsgNum: the first whole header's number less its
// index position; 0 when none tells.
uint64_t BaseFromHeaders(const std::string& jhr, const std::string& jdx) {
  for (size_t i = 0; i < jdx.size() / jam_idx::kSize; ++i) {
    const JamIndexRecord rec = IndexAt(jdx, i);
    if (rec.IsEmptySlot() || !HeaderProblem(jhr, rec.HdrOffset()).empty()) continue;
    const uint64_t number = HeaderAt(jhr, rec.HdrOffset()).MessageNumber();
    return number > i ? number - i : 0;
  }
  return 0;
}

}  // namespace

void FindJam(const AreaFiles& files, const std::string& path, std::vector<Finding>* out,
             FoundCounts* counts) {
  auto damage = [&](const std::string& what) { out->push_back({Finding::kDamage, what}); };
  const std::string& jhr = files.at(".JHR");
  if (!files.count(".JDT")) damage(path + ".JDT: missing; the texts are lost");
  if (!files.count(".JDX")) damage(path + ".JDX: missing");
  if (!files.count(".JLR")) {
    out->push_back({Finding::kWarning,
                    path + ".JLR: missing (the last-read records); some readers, jamnntpd among "
                           "them, cannot open the area without it"});
  }
  if (jhr.size() < jam_base::kSize) return damage(path + ".JHR: shorter than its base header");
  JamBaseHeader base;
  std::copy_n(jhr.data(), jam_base::kSize, base.data());
  if (!base.HasSignature()) return damage(path + ".JHR: not a JAM base header");
  const std::string empty;
  const std::string& jdx = files.count(".JDX") ? files.at(".JDX") : empty;
  const uint32_t jdt_size =
      files.count(".JDT") ? static_cast<uint32_t>(files.at(".JDT").size()) : 0;
  const size_t records = jdx.size() / jam_idx::kSize;
  if (jdx.size() % jam_idx::kSize != 0) {
    damage(path + ".JDX: " + NumberText(jdx.size()) +
           " bytes is not a whole number of 8-byte records");
  }
  if (!ValidBase(base.BaseMsgNum(), records)) {
    damage(path + ".JHR: BaseMsgNum " + NumberText(base.BaseMsgNum()) + " gives " +
           NumberText(records) + " messages no numbers from 1 to " + NumberText(kHighestNumber));
  }
  uint32_t active = 0, deleted = 0;
  for (size_t i = 0; i < records; ++i) {
    const JamIndexRecord rec = IndexAt(jdx, i);
    const uint64_t number = uint64_t{base.BaseMsgNum()} + i;
    if (rec.IsEmptySlot()) {
      ++deleted;
      continue;
    }
    const std::string where =
        path + ".JDX record " + NumberText(i) + " (message " + NumberText(number) + "): ";
    if (std::string problem = HeaderProblem(jhr, rec.HdrOffset()); !problem.empty()) {
      damage(where + problem);
      continue;
    }
    const JamMsgHeader h = HeaderAt(jhr, rec.HdrOffset());
    if (std::string what = MessageDamage(jhr, rec.HdrOffset(), number, jdt_size, path);
        !what.empty()) {
      damage(what);
    }
    if (h.MessageNumber() != number) {
      damage(where + "its header gives number " + NumberText(h.MessageNumber()));
    }
    bool whole = true;
    const uint32_t crc = JamNameCrc(Receiver(jhr, rec.HdrOffset(), &whole));
    if (whole && rec.ToCrc() != crc) {
      damage(where + "ToCrc " + NumberText(rec.ToCrc()) + " is not the recipient's, " +
             NumberText(crc));
    }
    ++(h.HasAttribute(jam_attr::kDeleted) ? deleted : active);
  }
  if (base.ActiveMsgs() != active) {
    damage(path + ".JHR: ActiveMsgs " + NumberText(base.ActiveMsgs()) + " but " +
           NumberText(active) + " messages are not deleted");
  }
  // What the files hold must also be what the next store takes as it is.
  if (std::none_of(out->begin(), out->end(),
                   [](const Finding& f) { return f.kind == Finding::kDamage; })) {
    const JamAppendFinding next = InspectJamAppends(jhr, jdx, jdt_size);
    if (next.kind != JamAppendFinding::kSound) damage(path + next.what);
  }
  counts->text = std::to_string(active) + (active == 1 ? " message" : " messages") +
                 (deleted ? " (" + NumberText(deleted) + " deleted)" : "");
}

std::string MendJam(AreaFiles* files, const std::string& path) {
  std::string& jhr = (*files)[".JHR"];
  if (jhr.size() < jam_base::kSize) return path + ".JHR: shorter than its base header";
  JamBaseHeader base;
  std::copy_n(jhr.data(), jam_base::kSize, base.data());
  if (!base.HasSignature()) return path + ".JHR: not a JAM base header";
  if (!files->count(".JDT")) return path + ".JDT: missing; the texts are lost";
  const uint32_t jdt_size = static_cast<uint32_t>(files->at(".JDT").size());
  std::string jdx = files->count(".JDX") ? files->at(".JDX") : "";
  const JamBaseHeader old = base;
  // BaseMsgNum as the headers give it, when every header the index leads to agrees.
  const uint64_t headers_base = BaseFromHeaders(jhr, jdx);
  bool agreed = ValidBase(headers_base, jdx.size() / jam_idx::kSize);
  for (size_t i = 0; i < jdx.size() / jam_idx::kSize && agreed; ++i) {
    const JamIndexRecord rec = IndexAt(jdx, i);
    if (rec.IsEmptySlot() || !HeaderProblem(jhr, rec.HdrOffset()).empty()) continue;
    agreed = HeaderAt(jhr, rec.HdrOffset()).MessageNumber() == headers_base + i;
  }
  if (agreed) {
    base.SetBaseMsgNum(static_cast<uint32_t>(headers_base));
  } else if (!ValidBase(base.BaseMsgNum(), jdx.size() / jam_idx::kSize)) {
    return path + ".JHR: BaseMsgNum " + NumberText(base.BaseMsgNum()) +
           " gives no message numbers, and the headers do not say what it is";
  }
  // The index is rebuilt when a record does not lead to its message; a wrong name hash
  // alone is mended in place.
  bool rebuild = !files->count(".JDX") || jdx.size() % jam_idx::kSize != 0;
  for (size_t i = 0; i < jdx.size() / jam_idx::kSize && !rebuild; ++i) {
    const JamIndexRecord rec = IndexAt(jdx, i);
    if (rec.IsEmptySlot()) continue;
    rebuild = !HeaderProblem(jhr, rec.HdrOffset()).empty() ||
              HeaderAt(jhr, rec.HdrOffset()).MessageNumber() != uint64_t{base.BaseMsgNum()} + i;
  }
  std::string why;
  const std::string from_headers = IndexFromHeaders(jhr, base.BaseMsgNum(), &why);
  if (rebuild && !why.empty()) return path + why;
  // Headers numbered past the index's end are messages whose index records were lost.
  if (rebuild || (why.empty() && from_headers.size() > jdx.size())) jdx = from_headers;
  uint32_t active = 0;
  for (size_t i = 0; i < jdx.size() / jam_idx::kSize; ++i) {
    JamIndexRecord rec = IndexAt(jdx, i);
    if (rec.IsEmptySlot()) continue;
    if (std::string what =
            MessageDamage(jhr, rec.HdrOffset(), uint64_t{base.BaseMsgNum()} + i, jdt_size, path);
        !what.empty()) {
      return what;
    }
    bool whole = true;
    rec.SetToCrc(JamNameCrc(Receiver(jhr, rec.HdrOffset(), &whole)));
    std::copy_n(rec.data(), jam_idx::kSize, jdx.data() + i * jam_idx::kSize);
    if (!HeaderAt(jhr, rec.HdrOffset()).HasAttribute(jam_attr::kDeleted)) ++active;
  }
  base.SetActiveMsgs(active);
  if (!std::equal(base.data(), base.data() + jam_base::kSize, old.data())) {
    base.SetModCounter(old.ModCounter() + 1);
    std::copy_n(base.data(), jam_base::kSize, jhr.data());
  }
  (*files)[".JDX"] = jdx;
  return "";
}

}  // namespace orv::orvmsg
