// The read side of JamMessageBase: seeking by number and by recipient, headers with
// their subfields, text, header rewrites, deletion and last-read records.
#include <algorithm>

#include "common/text_routines.h"
#include "msgbase/date_time.h"
#include "msgbase/jam_message_base.h"
#include "msgbase/jam_name_crc.h"
#include "msgbase/jam_subfields.h"

namespace orv {

namespace {
constexpr uint32_t kIndexLead = 30;  // index records loaded before the wanted one
constexpr uint32_t kTextLead = 80;   // text bytes loaded before the wanted one
constexpr uint32_t kLastReadBatch = 100;
constexpr size_t kSearchNameLen = 35;

// JAM stamps are unsigned: dates from 2038 on (two-digit years below 80 reach 2079)
// lie beyond the signed range of UnixTime.
DateTime StampToDateTime(uint32_t stamp) {
  if (stamp <= 0x7FFFFFFF) return UnixToDateTime(static_cast<UnixTime>(stamp));
  DateTime dt;
  DaysToDate(static_cast<int32_t>(stamp / 86400 + kUnixEpochDays), &dt.Year, &dt.Month, &dt.Day);
  uint32_t r = stamp % 86400;
  dt.Hour = static_cast<uint16_t>(r / 3600);
  dt.Min = static_cast<uint16_t>(r % 3600 / 60);
  dt.Sec = static_cast<uint16_t>(r % 60);
  return dt;
}
}  // namespace

void JamMessageBase::SeekFirst(int32_t number) {
  current_ = static_cast<int32_t>(std::max<int64_t>(int64_t{number} - 1, INT32_MIN));
  SeekNext();
}

void JamMessageBase::SeekNext() {
  if (current_ <= GetHighMsgNumber()) ++current_;
}

void JamMessageBase::SeekPrior() {
  if (int64_t{current_} >= base_.BaseMsgNum()) --current_;
}

bool JamMessageBase::SeekFound() {
  return int64_t{current_} >= base_.BaseMsgNum() && current_ <= GetHighMsgNumber();
}

Status JamMessageBase::LoadIndexRecord(int32_t number, JamIndexRecord* out) {
  int64_t pos = int64_t{number} - base_.BaseMsgNum();
  if (pos < 0) return Failure(dos::kReadPastEnd, ".JDX", "read");
  if (pos < index_buf_start_ || pos >= index_buf_start_ + index_buf_count_) {
    index_buf_.resize(kIndexWindow);
    index_buf_start_ = std::max<int64_t>(0, pos - kIndexLead);
    index_buf_count_ = 0;
    std::vector<uint8_t> raw(kIndexWindow * jam_idx::kSize);
    Status status = jdx_.Seek(static_cast<uint32_t>(index_buf_start_));
    if (status.ok()) status = jdx_.ReadBlock(raw.data(), kIndexWindow, &index_buf_count_);
    if (!status.ok()) return status;
    for (uint32_t i = 0; i < index_buf_count_; ++i) {
      std::copy_n(raw.data() + i * jam_idx::kSize, jam_idx::kSize, index_buf_[i].data());
    }
    if (pos >= index_buf_start_ + index_buf_count_) {
      return Failure(dos::kReadPastEnd, ".JDX", "read");
    }
  }
  *out = index_buf_[static_cast<size_t>(pos - index_buf_start_)];
  return Status::Ok();
}

void JamMessageBase::ClearReadFields() {
  header_.Clear();
  header_loaded_ = false;
  from_.clear();
  to_.clear();
  subject_.clear();
  orig_ = NetAddress{};
  dest_ = NetAddress{};
  date_text_.clear();
  time_text_.clear();
  subfields_read_ = 0;
}

void JamMessageBase::ReadHeader() {
  line_open_ = false;
  if (!SeekFound()) return;
  ClearReadFields();
  JamIndexRecord index;
  error_ = LoadIndexRecord(current_, &index);
  if (!error_.ok()) return;
  if (index.IsEmptySlot()) {  // removed by a packer: no message under this number
    header_.SetAttribute(jam_attr::kDeleted);
    return;
  }
  error_ = ReadHeaderAt(index.HdrOffset());
  if (!header_loaded_) {
    header_.Clear();
    return;
  }
  DateTime written = StampToDateTime(header_.DateWritten());
  date_text_ = FormatDateTime(written, "MM-DD-YY");
  time_text_ = FormatDateTime(written, "HH:II");
}

Status JamMessageBase::JhrSize(uint32_t* size) { return jhr_.FileSize(size); }

// Reads the fixed header and its subfields at `offset`, checking every length against
// the .JHR file before anything is read.
Status JamMessageBase::ReadHeaderAt(uint32_t offset) {
  uint32_t size = 0;
  Status status = JhrSize(&size);
  if (!status.ok()) return status;
  if (offset > size || size - offset < jam_hdr::kSize) {
    return Failure(dos::kReadPastEnd, ".JHR", "read");
  }
  status = jhr_.Seek(offset);
  if (status.ok()) status = jhr_.ReadBlock(header_.data(), jam_hdr::kSize);
  if (!status.ok()) return status;
  if (!header_.HasSignature()) return Failure(kJamBadSignature, ".JHR", "read");
  uint32_t sub_len = header_.SubfieldLen();
  if (sub_len > size - offset - jam_hdr::kSize) return Failure(dos::kReadPastEnd, ".JHR", "read");
  uint32_t available = std::min(sub_len, jam_sub::kAreaSize);
  if (available > 0) {
    if (status = jhr_.ReadBlock(subfields_.data(), available); !status.ok()) return status;
  }
  subfields_read_ = available;
  header_loaded_ = true;
  hdr_offset_ = offset;
  return TakeSubfields(available);
}

// Takes the subfields of the first `available` bytes. Only what was read is parsed: a
// header whose subfields exceed the area keeps the ones that fit without complaint; a
// subfield running past SubfieldLen is damage (100), the ones before it are kept.
Status JamMessageBase::TakeSubfields(uint32_t available) {
  JamSubfieldReader reader(subfields_.data(), available);
  JamSubfield sub;
  while (!reader.AtEnd()) {
    if (Status st = reader.Next(&sub); !st.ok()) {
      return available == header_.SubfieldLen() ? Failure(st.code(), ".JHR", "read") : Status::Ok();
    }
    std::string value(sub.data);
    switch (sub.lo_id) {
      // The parts of an odd address that read are kept: the header is shown, not refused.
      case jam_sub::kOrigAddress:
        (void)TextToAddress(value, NetAddress{}, &orig_);
        break;
      case jam_sub::kDestAddress:
        (void)TextToAddress(value, NetAddress{}, &dest_);
        break;
      case jam_sub::kSenderName:
        from_ = value.substr(0, kNameLen);
        break;
      case jam_sub::kReceiverName:
        to_ = value.substr(0, kNameLen);
        break;
      case jam_sub::kSubject:
        subject_ = value;
        break;
      case jam_sub::kEnclosedFile:
        if (IsFileAttach()) subject_ = value;
        break;
      case jam_sub::kFileRequest:
        if (IsFileRequest()) subject_ = value;
        break;
      default:
        break;
    }
  }
  return Status::Ok();
}

void JamMessageBase::StartText() {
  line_open_ = false;
  text_pos_ = header_.TxtOffset();
  text_end_pos_ = int64_t{header_.TxtOffset()} + header_.TxtLen() - 1;
  text_buf_start_ = -10;  // the buffer may hold text being written: reload
  text_buf_count_ = 0;
  uint32_t size = 0;
  if (jdt_.FileSize(&size).ok() && text_end_pos_ >= int64_t{size}) {
    // read what exists of a text cut short
    error_ = Failure(dos::kReadPastEnd, ".JDT", "read");
    text_end_pos_ = int64_t{size} - 1;
  }
}

char JamMessageBase::ReadChar() {
  if (text_pos_ < text_buf_start_ || text_pos_ >= text_buf_start_ + text_buf_count_) {
    text_buf_start_ = std::max<int64_t>(0, text_pos_ - kTextLead);
    text_buf_count_ = 0;
    text_buf_.resize(kTextBufferSize);  // made at the first text read
    if (!jdt_.Seek(static_cast<uint32_t>(text_buf_start_)).ok() ||
        !jdt_.ReadBlock(text_buf_.data(), kTextBufferSize, &text_buf_count_).ok()) {
      text_buf_count_ = 0;
    }
  }
  char c = 0;
  if (text_pos_ >= text_buf_start_ && text_pos_ < text_buf_start_ + text_buf_count_) {
    c = static_cast<char>(text_buf_[static_cast<size_t>(text_pos_ - text_buf_start_)]);
  }
  ++text_pos_;
  return c;
}

bool JamMessageBase::EndOfText() {
  return text_pos_ < int64_t{header_.TxtOffset()} || text_pos_ > text_end_pos_;
}

void JamMessageBase::ReadWrapped(std::string* text, size_t max_length) {
  text->clear();
  bool after_wrap = line_open_;
  int64_t resume_after_space = -1;  // text position just past the last space taken
  while (!EndOfText()) {
    int64_t at = text_pos_;
    char c = ReadChar();
    if (c == '\n' || c == '\x8D') continue;
    if (c == '\r') {
      // The line feed of a CR LF pair belongs to this line end, not to an empty line.
      int64_t next = text_pos_;
      if (!EndOfText() && ReadChar() != '\n') text_pos_ = next;
      line_open_ = false;
      return;
    }
    if (c == ' ' && after_wrap && text->empty()) {  // the blank at the break
      after_wrap = false;
      continue;
    }
    after_wrap = false;
    if (text->size() >= max_length) {
      size_t space = text->rfind(' ');
      if (space != std::string::npos && resume_after_space >= 0) {
        text->resize(space + 1);
        text_pos_ = resume_after_space;
      } else {
        text_pos_ = at;
      }
      line_open_ = true;
      return;
    }
    text->push_back(c);
    if (c == ' ') resume_after_space = text_pos_;
  }
  line_open_ = false;
}

void JamMessageBase::SeekFirstTo(const std::string& name, const std::string& second_name) {
  search_name1_ = name.substr(0, kSearchNameLen);
  search_name2_ = second_name.substr(0, kSearchNameLen);
  search_crc1_ = JamNameCrc(search_name1_);
  search_crc2_ = JamNameCrc(search_name2_);
  current_ =
      static_cast<int32_t>(std::min<int64_t>(int64_t{base_.BaseMsgNum()} - 1, GetHighMsgNumber()));
  SeekNextTo();
}

void JamMessageBase::SeekNextTo() {
  int32_t high = GetHighMsgNumber();
  std::string want1 = UpperCaseText(search_name1_), want2 = UpperCaseText(search_name2_);
  // An empty search name matches nothing (its CRC is that of "no recipient").
  auto matches_crc = [&](uint32_t crc) {
    return (!want1.empty() && crc == search_crc1_) || (!want2.empty() && crc == search_crc2_);
  };
  for (++current_; current_ <= high; ++current_) {
    JamIndexRecord index;
    if (!LoadIndexRecord(current_, &index).ok()) break;
    if (index.IsEmptySlot() || !matches_crc(index.ToCrc())) continue;
    ReadHeader();
    if (!header_loaded_ || IsReceived() || IsDeleted()) continue;
    std::string to = UpperCaseText(to_);
    if ((!want1.empty() && to == want1) || (!want2.empty() && to == want2)) return;
  }
  current_ = high + 1;
}

Status JamMessageBase::RewriteHeader() {
  if (!header_loaded_) return Failure(kJamNoMessage, ".JHR", "write");
  if (!Lock().ok()) {
    error_ = Failure(dos::kAccessDenied, ".JHR", "lock");
    return error_;
  }
  Status status = jhr_.Seek(hdr_offset_);
  if (status.ok()) status = jhr_.WriteBlock(header_.data(), jam_hdr::kSize);
  return FirstError(std::move(status), UnlockStatus());
}

// A deleted message keeps its index record and HdrOffset, and BaseMsgNum stays, even
// when the first message goes: message numbers are index positions, so raising
// BaseMsgNum without dropping the leading index record would renumber every message.
// The header gets the deleted bit, ActiveMsgs falls, ModCounter rises: what crashmaint
// MAINT does, and what jamnntpd and crashmaint read as a deleted message. A packer may
// drop the records later.
Status JamMessageBase::DeleteMessage() {
  if (!header_loaded_) return Failure(kJamNoMessage, ".JHR", "write");
  if (IsDeleted()) return Status::Ok();
  if (!Lock().ok()) return Failure(dos::kAccessDenied, ".JHR", "lock");
  // The header as it stands now: another writer may have deleted it meanwhile.
  JamMsgHeader fixed;
  Status status = jhr_.Seek(hdr_offset_);
  if (status.ok()) status = jhr_.ReadBlock(fixed.data(), jam_hdr::kSize);
  if (status.ok() && !fixed.HasAttribute(jam_attr::kDeleted)) {
    fixed.SetAttributeBit(jam_attr::kDeleted, true);
    status = jhr_.Seek(hdr_offset_);
    if (status.ok()) status = jhr_.WriteBlock(fixed.data(), jam_hdr::kSize);
    if (status.ok()) {
      if (base_.ActiveMsgs() > 0) base_.SetActiveMsgs(base_.ActiveMsgs() - 1);
      base_.SetModCounter(base_.ModCounter() + 1);
    }
  }
  if (status.ok()) header_ = fixed;
  return FirstError(std::move(status), UnlockStatus());
}

int32_t JamMessageBase::GetLastRead(int32_t user) {
  DosFile jlr(*platform_);
  jlr.AssignFile(FileName(".JLR"));
  jlr.SetOpenMode(OpenMode::kReadOnly);
  if (!jlr.OpenShared(jam_lr::kSize).ok()) return 0;
  std::vector<JamLastReadRecord> batch(kLastReadBatch);
  std::vector<uint8_t> raw(kLastReadBatch * jam_lr::kSize);
  uint32_t got = 0;
  while (jlr.ReadBlock(raw.data(), kLastReadBatch, &got).ok() && got > 0) {
    for (uint32_t i = 0; i < got; ++i) {
      JamLastReadRecord rec;
      std::copy_n(raw.data() + i * jam_lr::kSize, jam_lr::kSize, rec.data());
      if (rec.UserId() == static_cast<uint32_t>(user)) {
        return static_cast<int32_t>(rec.HighReadMsg());
      }
    }
  }
  return 0;
}

void JamMessageBase::SetLastRead(int32_t user, int32_t number) {
  DosFile jlr(*platform_);
  jlr.AssignFile(FileName(".JLR"));
  jlr.SetOpenMode(OpenMode::kReadWrite);
  Status status = jlr.OpenShared(jam_lr::kSize);
  if (status.Is(dos::kFileNotFound)) status = jlr.CreateFile(jam_lr::kSize);
  if (!status.ok()) {
    error_ = status;
    return;
  }
  std::vector<uint8_t> raw(kLastReadBatch * jam_lr::kSize);
  uint32_t got = 0, record = 0;
  JamLastReadRecord rec;
  while (jlr.ReadBlock(raw.data(), kLastReadBatch, &got).ok() && got > 0) {
    for (uint32_t i = 0; i < got; ++i, ++record) {
      std::copy_n(raw.data() + i * jam_lr::kSize, jam_lr::kSize, rec.data());
      if (rec.UserId() != static_cast<uint32_t>(user)) continue;
      rec.SetHighReadMsg(static_cast<uint32_t>(number));
      status = jlr.Seek(record);
      if (status.ok()) status = jlr.WriteBlock(rec.data(), 1);
      if (!status.ok()) error_ = status;
      return;
    }
  }
  rec.Clear();
  rec.SetUserId(static_cast<uint32_t>(user));
  rec.SetLastReadMsg(static_cast<uint32_t>(number));
  rec.SetHighReadMsg(static_cast<uint32_t>(number));
  status = jlr.SeekEnd();
  if (status.ok()) status = jlr.WriteBlock(rec.data(), 1);
  if (!status.ok()) error_ = status;
}

}  // namespace orv
