#include "msgbase/jam_message_base.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "common/text_routines.h"
#include "msgbase/date_time.h"
#include "msgbase/jam_name_crc.h"
#include "msgbase/jam_subfields.h"
#include "msgbase/jam_take_back.h"

namespace orv {

namespace {
constexpr size_t kPathLen = 124;  // leaves room for the extension
constexpr uint32_t kLockOffset = jam_base::kLockOffset;
constexpr uint32_t kLockLength = jam_base::kLockLength;

// The value of a control line after its keyword: leading colons removed, spaces
// trimmed, cut to `max` characters (0: no limit).
std::string KludgeValue(const std::string& line, size_t keyword_len, size_t max) {
  std::string value = TrimChar(StripLeading(line.substr(keyword_len), ':'), ' ');
  return max != 0 ? value.substr(0, max) : value;
}
}  // namespace

JamMessageBase::JamMessageBase(Platform& platform, JamAreaMarks* marks)
    : platform_(&platform),
      marks_(marks != nullptr ? marks : &own_marks_),
      jhr_(platform),
      jdt_(platform),
      jdx_(platform) {}

JamMessageBase::~JamMessageBase() = default;

void JamMessageBase::SetPath(const std::string& path) { area_path_ = path.substr(0, kPathLen); }

Status JamMessageBase::Open() {
  lock_count_ = 0;
  jhr_.AssignFile(FileName(".JHR"));
  jdt_.AssignFile(FileName(".JDT"));
  jdx_.AssignFile(FileName(".JDX"));
  for (DosFile* f : {&jhr_, &jdt_, &jdx_}) f->SetOpenMode(OpenMode::kReadWrite);
  Status status = jhr_.OpenShared(1);
  if (status.ok()) status = jhr_.ReadBlock(base_.data(), jam_base::kSize);
  if (status.ok() && !base_.HasSignature()) status = Failure(kJamBadSignature, ".JHR", "open");
  if (status.ok()) status = jdt_.OpenShared(1);
  if (status.ok()) status = jdx_.OpenShared(jam_idx::kSize);
  index_buf_start_ = -10;
  index_buf_count_ = 0;
  text_buf_start_ = -10;
  text_buf_count_ = 0;
  if (!status.ok()) (void)Close();
  return status;
}

Status JamMessageBase::Close() {
  Status status;
  for (DosFile* f : {&jhr_, &jdt_, &jdx_}) status = FirstError(std::move(status), f->Close());
  return status;
}

Status JamMessageBase::Create(uint16_t, uint16_t) {
  JamBaseHeader fresh;
  fresh.SetSignature();
  fresh.SetDateCreated(static_cast<uint32_t>(PackedToUnix(NowPacked(*platform_))));
  fresh.SetPasswordCrc(kJamNoCrc);
  fresh.SetBaseMsgNum(1);
  Status status = WriteRecord(*platform_, FileName(".JHR"), fresh.data(), jam_base::kSize);
  for (const char* ext : {".JLR", ".JDT", ".JDX"}) {
    if (status.ok()) status = WriteRecord(*platform_, FileName(ext), nullptr, 0);
  }
  return status;
}

bool JamMessageBase::Exists() { return FileExists(*platform_, FileName(".JHR")); }

Status JamMessageBase::Lock() {
  if (lock_count_ > 0) {
    ++lock_count_;
    return Status::Ok();
  }
  Status st = jhr_.LockRegion(kLockOffset, kLockLength, lock_attempts_);
  if (!st.ok()) {
    LockFailed(jhr_.Name(), st.code());
    return st;
  }
  // The base header as the other writers left it. When it cannot be read (or is no
  // longer a JAM header) the range is released again rather than held for good.
  st = jhr_.Seek(0);
  if (st.ok()) st = jhr_.ReadBlock(base_.data(), jam_base::kSize);
  if (st.ok() && !base_.HasSignature()) st = Failure(kJamBadSignature, ".JHR", "lock");
  if (!st.ok()) {
    error_ = st;
    (void)jhr_.UnlockRegion(kLockOffset, kLockLength);
    return st;
  }
  lock_count_ = 1;
  return st;
}

Status JamMessageBase::UnlockStatus(Status* written_back) {
  if (lock_count_ == 0) return Status::Ok();  // nothing held: nothing to write back
  if (--lock_count_ > 0) return Status::Ok();
  Status status = jhr_.Seek(0);
  if (status.ok()) status = jhr_.WriteBlock(base_.data(), jam_base::kSize);
  if (written_back != nullptr) *written_back = status;
  return FirstError(std::move(status), jhr_.UnlockRegion(kLockOffset, kLockLength));
}

Status JamMessageBase::Unlock() { return UnlockStatus(); }

void JamMessageBase::StartMessage() {
  write_text_.clear();
  text_pos_ = 0;
  text_buf_start_ = 0;
  text_buf_count_ = 0;
  header_.Clear();
  subfields_.fill(0);
  header_.SetMsgIdCrc(kJamNoCrc);
  header_.SetReplyCrc(kJamNoCrc);
  header_.SetPasswordCrc(kJamNoCrc);
  header_loaded_ = false;
  to_.clear();
  from_.clear();
  subject_.clear();
  dest_ = NetAddress{};
  orig_ = NetAddress{};
  PackedDateTime now = NowPacked(*platform_);
  date_text_ = DateText(now);
  time_text_ = TimeText(now).substr(0, 5);
  line_open_ = false;
}

void JamMessageBase::WriteChar(char c) {
  if (c == '\r') {
    line_open_ = false;
  } else if (c != '\n') {
    line_open_ = true;
  }
  write_text_.push_back(static_cast<uint8_t>(c));
  ++text_pos_;
}

void JamMessageBase::AddSubfield(uint16_t id, const std::string& text) {
  uint32_t len = header_.SubfieldLen();
  // A subfield that does not fit is dropped without notice; the message is stored.
  if (JamSubfieldWriter(subfields_.data(), jam_sub::kAreaSize, &len).Add(id, text)) {
    header_.SetSubfieldLen(len);
  }
}

void JamMessageBase::WriteKludge(const std::string& text) {
  std::string line = (!text.empty() && text[0] == '\x01') ? text.substr(1) : text;
  auto starts = [&line](const char* keyword) { return line.rfind(keyword, 0) == 0; };
  if (starts("PID")) {
    AddSubfield(jam_sub::kPid, KludgeValue(line, 3, 40));
  } else if (starts("MSGID")) {
    std::string value = KludgeValue(line, 5, 100);
    AddSubfield(jam_sub::kMsgId, value);
    header_.SetMsgIdCrc(JamNameCrc(value));
  } else if (starts("INTL") || starts("TOPT") || starts("FMPT")) {
    // The addresses have their own subfields.
  } else if (starts("REPLY")) {
    std::string value = KludgeValue(line, 5, 100);
    AddSubfield(jam_sub::kReplyId, value);
    header_.SetReplyCrc(JamNameCrc(value));
  } else if (starts("PATH")) {
    AddSubfield(jam_sub::kPath2D, KludgeValue(line, 4, 0));
  } else {
    AddSubfield(jam_sub::kFtsKludge, TrimChar(line, ' '));
  }
}

// DateWritten from the "MM-DD-YY" and hh:mm texts; two-digit years below 80 are 20xx.
uint32_t JamMessageBase::DateWrittenStamp() const {
  auto number = [](const std::string& s, size_t pos) {
    return static_cast<uint16_t>(pos < s.size() ? TextToNumber(s.substr(pos, 2)) : 0);
  };
  DateTime dt;
  uint16_t yy = number(date_text_, 6);
  dt.Year = static_cast<uint16_t>(yy + (yy < 80 ? 2000 : 1900));
  dt.Month = number(date_text_, 0);
  dt.Day = number(date_text_, 3);
  dt.Hour = number(time_text_, 0);
  dt.Min = number(time_text_, 3);
  return static_cast<uint32_t>(DateTimeToUnix(dt));
}

void JamMessageBase::AddHeaderSubfields() {
  if (!to_.empty()) AddSubfield(jam_sub::kReceiverName, to_);
  if (!from_.empty()) AddSubfield(jam_sub::kSenderName, from_);
  if (!subject_.empty()) {
    bool freq = header_.HasAttribute(jam_attr::kFileRequest);
    AddSubfield(freq ? jam_sub::kFileRequest : jam_sub::kSubject, subject_);
  }
  auto any = [](const NetAddress& a) { return a.Zone || a.Net || a.Node || a.Point; };
  if (any(dest_)) AddSubfield(jam_sub::kDestAddress, AddressToText(dest_));
  if (any(orig_)) AddSubfield(jam_sub::kOrigAddress, AddressToText(orig_));
}

Status JamMessageBase::WriteMessage() {
  failure_cause_.clear();
  lock_held_ = false;
  if (line_open_) {
    WriteChar('\r');
    WriteChar('\n');
  }
  header_.SetSignature();
  static constexpr uint32_t kTypeBits[] = {jam_attr::kTypeLocal, jam_attr::kTypeEcho,
                                           jam_attr::kTypeNet};
  if (mail_type_ < 3) header_.SetAttributeBit(kTypeBits[mail_type_], true);
  header_.SetRevision(1);
  header_.SetDateProcessed(static_cast<uint32_t>(PackedToUnix(NowPacked(*platform_))));
  header_.SetDateWritten(DateWrittenStamp());
  if (!Lock().ok()) return Failure(dos::kAccessDenied, ".JHR", "lock");
  // The ends of the three files before the message, as found under the lock: a failed
  // step cuts every file back to them, so that nothing of the message stays behind.
  AreaMark ends;
  if (Status checked = CheckBeforeAppend(&ends); !checked.ok()) {
    (void)UnlockStatus();
    return checked;
  }
  const uint32_t txt_offset = ends.jdt, hdr_end = ends.jhr;
  const uint32_t index_records = ends.jdx / jam_idx::kSize;
  header_.SetTxtOffset(txt_offset);
  header_.SetMessageNumber(static_cast<uint32_t>(HighMsgNumber(index_records) + 1));
  header_.SetTxtLen(static_cast<uint32_t>(text_pos_));
  Status status = StoreText(txt_offset);
  if (status.ok()) status = AppendHeaderAndIndex(hdr_end, index_records);
  if (!status.ok()) {
    // Best effort: what stays behind is an incomplete last message the next store takes back.
    (void)jdx_.TruncateAt(index_records);
    (void)jhr_.TruncateAt(hdr_end);
    (void)jdt_.TruncateAt(txt_offset);
  }
  if (status.ok()) {
    base_.SetActiveMsgs(base_.ActiveMsgs() + 1);
    base_.SetModCounter(base_.ModCounter() + 1);
    // Every write above reached its end, and no other writer appends under our lock.
    ends.jdt = txt_offset + static_cast<uint32_t>(write_text_.size());
    ends.jhr = hdr_end + jam_hdr::kSize + header_.SubfieldLen();
    ends.jdx = (index_records + 1) * jam_idx::kSize;
    MarkArea(ends);
  }
  // The message counts only once the base header that counts it is on disk: one whose
  // header could not be written is whole but uncounted, which the next store takes back,
  // so it is not called stored. A lock that could not be released stores nothing less.
  Status written_back;
  (void)UnlockStatus(&written_back);
  if (status.ok() && !written_back.ok()) {
    AreaMarks().erase(area_path_);
    status = std::move(written_back);
  }
  return status;
}

void JamMessageBase::MarkArea(const AreaMark& ends) {
  AreaMark mark = ends;
  mark.mod_counter = base_.ModCounter();
  mark.active = base_.ActiveMsgs();
  mark.base_num = base_.BaseMsgNum();
  AreaMarks()[area_path_] = mark;
}

Status JamMessageBase::TakeEnds(AreaMark* ends) {
  return FirstError(FirstError(jhr_.ByteSize(&ends->jhr), jdt_.ByteSize(&ends->jdt)),
                    jdx_.ByteSize(&ends->jdx));
}

// Other writers' complete stores since the mark: each raised ModCounter and ActiveMsgs
// by one and appended an index record whose whole header and text lie past the mark, the
// last of them ending the files. Only the records added are read.
bool JamMessageBase::OnlyWholeStoresSince(const AreaMark& mark, const AreaMark& now) {
  if (now.base_num != mark.base_num || now.jdx < mark.jdx || now.jdx % jam_idx::kSize != 0 ||
      mark.jdx % jam_idx::kSize != 0) {
    return false;
  }
  const uint32_t added = (now.jdx - mark.jdx) / jam_idx::kSize;
  if (added == 0 || now.mod_counter - mark.mod_counter != added ||
      now.active - mark.active != added) {
    return false;
  }
  std::vector<JamIndexRecord> records(added);
  if (!jdx_.Seek(mark.jdx / jam_idx::kSize).ok()) return false;
  for (JamIndexRecord& r : records) {
    if (!jdx_.ReadBlock(r.data(), 1).ok()) return false;
  }
  uint64_t hdr_at = mark.jhr, txt_at = mark.jdt;
  for (const JamIndexRecord& r : records) {
    JamMsgHeader h;
    if (r.IsEmptySlot() || r.HdrOffset() < hdr_at || !jhr_.Seek(r.HdrOffset()).ok() ||
        !jhr_.ReadBlock(h.data(), jam_hdr::kSize).ok() || !h.HasSignature() ||
        h.HasAttribute(jam_attr::kDeleted) || h.TxtOffset() < txt_at) {
      return false;
    }
    hdr_at = uint64_t{r.HdrOffset()} + jam_hdr::kSize + h.SubfieldLen();
    txt_at = uint64_t{h.TxtOffset()} + h.TxtLen();
  }
  return hdr_at == now.jhr && txt_at == now.jdt;
}

// Under the lock, before every append. An area this process left as it finds it again
// has had no other writer since; otherwise the whole area is looked at: what one
// unfinished store left (a writer killed part-way) is taken back, anything else refused
// and named, so that nothing is stored on top of it. *ends receives the file sizes the
// append starts from, taken under the lock (again after a take-back, which cuts).
Status JamMessageBase::CheckBeforeAppend(AreaMark* ends) {
  AreaMark& now = *ends;
  now = AreaMark{base_.ModCounter(), base_.ActiveMsgs(), base_.BaseMsgNum()};
  Status st = TakeEnds(&now);
  if (!st.ok()) return st;
  auto known = AreaMarks().find(area_path_);
  if (known != AreaMarks().end() && known->second == now) return Status::Ok();
  if (known != AreaMarks().end() && OnlyWholeStoresSince(known->second, now)) {
    MarkArea(now);
    return Status::Ok();
  }
  std::string jhr, jdx;
  st = FirstError(ReadWholeFile(*platform_, FileName(".JHR"), &jhr),
                  ReadWholeFile(*platform_, FileName(".JDX"), &jdx));
  if (!st.ok()) return st;
  StoreFilesOpen files(*platform_, area_path_, {{".JHR", &jhr_}, {".JDT", &jdt_}, {".JDX", &jdx_}});
  JamTakeBack back = TakeBackJamStore(jhr, jdx, now.jdt, files);
  if (back.kind == JamTakeBack::kRefused) {
    failure_cause_ = area_path_ + ": " + back.what + "; nothing stored";
    return Failure(kJamInconsistent, ".JHR", "write");
  }
  if (back.kind == JamTakeBack::kFailed) return std::move(back.status);
  if (back.kind == JamTakeBack::kTakenBack) {
    base_ = back.base;
    if (st = TakeEnds(&now); !st.ok()) {
      AreaMarks().erase(area_path_);
      return st;
    }
  }
  MarkArea(now);
  return Status::Ok();
}

Status JamMessageBase::StoreText(uint32_t offset) {
  Status status = jdt_.Seek(offset);
  if (status.ok() && !write_text_.empty()) {
    status = jdt_.WriteBlock(write_text_.data(), static_cast<uint32_t>(write_text_.size()));
  }
  return status;
}

// Header first, then the index record that makes the message visible: a reader that
// does not lock never finds an index record whose header is not yet written, and a
// failed header write leaves no index record pointing at it. The header and its
// subfields go in one write.
Status JamMessageBase::AppendHeaderAndIndex(uint32_t hdr_offset, uint32_t index_record) {
  AddHeaderSubfields();
  const uint32_t sub_len = header_.SubfieldLen();
  std::array<uint8_t, jam_hdr::kSize + jam_sub::kAreaSize> bytes;
  std::copy_n(header_.data(), jam_hdr::kSize, bytes.data());
  std::copy_n(subfields_.data(), sub_len, bytes.data() + jam_hdr::kSize);
  Status status = jhr_.Seek(hdr_offset);
  if (status.ok()) status = jhr_.WriteBlock(bytes.data(), jam_hdr::kSize + sub_len);
  if (!status.ok()) return status;
  JamIndexRecord index;
  index.SetToCrc(JamNameCrc(to_));
  index.SetHdrOffset(hdr_offset);
  status = jdx_.Seek(index_record);
  if (status.ok()) status = jdx_.WriteBlock(index.data(), 1);
  return status;
}

std::unique_ptr<MessageBase> NewJamMessageBase(Platform& platform, JamAreaMarks* marks) {
  return std::make_unique<JamMessageBase>(platform, marks);
}

// Message numbers are 32-bit signed: a BaseMsgNum (or index) beyond that range, which
// only a damaged base has, is cut so that one past the highest number still fits.
int32_t JamMessageBase::HighMsgNumber(uint32_t index_records) const {
  int64_t high = int64_t{base_.BaseMsgNum()} + index_records - 1;
  return static_cast<int32_t>(std::min<int64_t>(high, INT32_MAX - 1));
}

int32_t JamMessageBase::GetHighMsgNumber() {
  uint32_t records = 0;
  (void)jdx_.FileSize(&records);
  return HighMsgNumber(records);
}

}  // namespace orv
