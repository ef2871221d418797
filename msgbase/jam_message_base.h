// One area of a JAM message base: AREA.JHR (base header and message headers), .JDT
// (texts), .JDX (index) and .JLR (last-read records). Opening never creates a missing
// area; Create makes a fresh one. New messages are appended at the ends of the files
// under a one-byte range lock at offset 0 of the .JHR file, counted per object, with
// the base header re-read after locking and written back before the final unlock.
//
// A store, under the lock (WriteMessage): what one unfinished store left is taken back
// first (TakeBackJamStore); then the text goes to the .JDT, the header with its
// subfields to the .JHR, the index record to the .JDX (from here readers that take no
// lock see the message, whole), and last, in Unlock, the base header with ActiveMsgs and
// ModCounter raised: the message is complete once ActiveMsgs counts it.
//
// Message numbers are index positions: BaseMsgNum is the number of the first index
// record. Nothing here ever moves an index record, so a message keeps its number for
// good (a take-back marks a whole message it finds uncounted deleted, in place).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "msgbase/file_layer.h"
#include "msgbase/jam_area_marks.h"
#include "msgbase/jam_layout.h"
#include "msgbase/message_base.h"

namespace orv {

// Statuses of this format besides the DOS and run-time codes. A length or offset that
// runs past its file is run-time error 100 (read past end).
inline constexpr uint16_t kJamNoMemory = 500;      // Create: no room for the base header
inline constexpr uint16_t kJamBadSignature = 501;  // a base or message header lacks "JAM\0"
inline constexpr uint16_t kJamNoMessage = 502;     // no message header is loaded
inline constexpr uint16_t kJamInconsistent = 503;  // the area's files disagree: nothing stored

class JamMessageBase : public MessageBase {
 public:
  // `marks`, when given, is kept by the caller across area objects and outlives this
  // one; without it the object keeps its own.
  explicit JamMessageBase(Platform& platform, JamAreaMarks* marks = nullptr);
  ~JamMessageBase() override;

  void SetPath(const std::string& path) override;
  // 2 when one of .JHR, .JDT, .JDX is missing (nothing is created), 100 when the .JHR
  // is shorter than a base header, 501 when its signature is not "JAM\0". On failure
  // every file is closed again.
  Status Open() override;
  Status Close() override;
  Status Create(uint16_t max_msgs, uint16_t max_days) override;
  bool Exists() override;
  Status Lock() override;
  Status Unlock() override;

  void SetDest(const NetAddress& address) override { dest_ = address; }
  void SetOrig(const NetAddress& address) override { orig_ = address; }
  void SetFrom(const std::string& name) override { from_ = name.substr(0, kNameLen); }
  void SetTo(const std::string& name) override { to_ = name.substr(0, kNameLen); }
  void SetSubject(const std::string& s) override { subject_ = s.substr(0, kSubjectLen); }
  void SetCost(uint16_t cost) override { header_.SetCost(cost); }
  void SetReplyTo(int32_t number) override { header_.SetReplyTo(static_cast<uint32_t>(number)); }
  void SetNextReply(int32_t number) override { header_.SetReply1st(static_cast<uint32_t>(number)); }
  void SetDate(const std::string& date) override { date_text_ = date.substr(0, 8); }
  void SetTime(const std::string& time) override { time_text_ = time.substr(0, 5); }
  void SetLocal(bool on) override { header_.SetAttributeBit(jam_attr::kLocal, on); }
  void SetReceived(bool on) override { header_.SetAttributeBit(jam_attr::kRead, on); }
  void SetPrivate(bool on) override { header_.SetAttributeBit(jam_attr::kPrivate, on); }
  void SetCrash(bool on) override { header_.SetAttributeBit(jam_attr::kCrash, on); }
  void SetKillSent(bool on) override { header_.SetAttributeBit(jam_attr::kKillSent, on); }
  void SetSent(bool on) override { header_.SetAttributeBit(jam_attr::kSent, on); }
  void SetFileAttach(bool on) override { header_.SetAttributeBit(jam_attr::kFileAttach, on); }
  void SetReceiptRequest(bool on) override {
    header_.SetAttributeBit(jam_attr::kReceiptRequest, on);
  }
  void SetAuditRequest(bool on) override { header_.SetAttributeBit(jam_attr::kConfirmRequest, on); }
  void SetIsReceipt(bool) override {}
  void SetFileRequest(bool on) override { header_.SetAttributeBit(jam_attr::kFileRequest, on); }

  // The text is kept in memory, however long, until WriteMessage: no file is made
  // outside the area (a temporary file in the current directory would fail where that
  // lies off the mapped drives, and outlive a killed program).
  void WriteChar(char c) override;
  // Turns a control line into a header subfield; nothing goes into the text.
  void WriteKludge(const std::string& line) override;
  // Appends text, header and index record under the lock. 5 when the lock cannot be
  // taken (nothing written); otherwise the first failing step's status, after which
  // the counters are not raised. The lock is released on every path.
  Status WriteMessage() override;

  char ReadChar() override;
  bool EndOfText() override;
  void ReadWrapped(std::string* text, size_t max_length) override;
  std::string GetFrom() override { return from_; }
  std::string GetTo() override { return to_; }
  std::string GetSubject() override { return subject_; }
  uint16_t GetCost() override { return static_cast<uint16_t>(header_.Cost()); }
  std::string GetDate() override { return date_text_; }
  std::string GetTime() override { return time_text_; }
  int32_t GetReplyTo() override { return static_cast<int32_t>(header_.ReplyTo()); }
  int32_t GetNextReply() override { return static_cast<int32_t>(header_.Reply1st()); }
  int32_t GetMsgNumber() override { return current_; }
  NetAddress GetOrig() override { return orig_; }
  NetAddress GetDest() override { return dest_; }
  bool IsLocal() override { return header_.HasAttribute(jam_attr::kLocal); }
  bool IsCrash() override { return header_.HasAttribute(jam_attr::kCrash); }
  bool IsKillSent() override { return header_.HasAttribute(jam_attr::kKillSent); }
  bool IsSent() override { return header_.HasAttribute(jam_attr::kSent); }
  bool IsFileAttach() override { return header_.HasAttribute(jam_attr::kFileAttach); }
  bool IsReceiptRequest() override { return header_.HasAttribute(jam_attr::kReceiptRequest); }
  bool IsAuditRequest() override { return header_.HasAttribute(jam_attr::kConfirmRequest); }
  bool IsReceipt() override { return false; }
  bool IsFileRequest() override { return header_.HasAttribute(jam_attr::kFileRequest); }
  bool IsReceived() override { return header_.HasAttribute(jam_attr::kRead); }
  bool IsPrivate() override { return header_.HasAttribute(jam_attr::kPrivate); }
  bool IsDeleted() override { return header_.HasAttribute(jam_attr::kDeleted); }
  bool IsUnsent() override { return true; }

  int32_t GetPosition() override { return GetMsgNumber(); }
  void SetPosition(int32_t position) override { current_ = position; }
  // Reads the header of the current message. A damaged one leaves no header loaded and
  // its status in Error(); an index slot emptied by a packer reads as a deleted message.
  void ReadHeader() override;
  // A text that runs past the .JDT file is read as far as it exists (100 in Error()).
  void StartText() override;
  void StartMessage() override;
  void SeekFirst(int32_t number) override;
  void SeekNext() override;
  void SeekPrior() override;
  bool SeekFound() override;
  void SeekFirstTo(const std::string& name, const std::string& second_name) override;
  void SeekNextTo() override;
  bool SeekToFound() override { return SeekFound(); }
  int32_t GetHighMsgNumber() override;
  void SetMailType(uint8_t type) override { mail_type_ = type; }
  uint16_t GetBoard() override { return 0; }
  // Writes the fixed header of the current message back in place, under the lock.
  Status RewriteHeader() override;
  // Marks the current message deleted (its index record stays: see the .cc).
  Status DeleteMessage() override;
  void SetUnsent(bool) override {}
  int32_t GetMessageCount() override { return static_cast<int32_t>(base_.ActiveMsgs()); }
  int32_t GetLastRead(int32_t user) override;
  void SetLastRead(int32_t user, int32_t number) override;
  int32_t GetTextPosition() override { return static_cast<int32_t>(text_pos_); }
  void SetTextPosition(int32_t position) override { text_pos_ = position; }

  // The status of the last secondary step that failed (header read, last-read record).
  const Status& Error() const { return error_; }
  const JamBaseHeader& BaseHeader() const { return base_; }
  // The fixed header and the subfields (as far as read) of the message read last.
  const JamMsgHeader& Header() const { return header_; }
  std::string_view Subfields() const {
    return {reinterpret_cast<const char*>(subfields_.data()), subfields_read_};
  }

  static constexpr size_t kNameLen = 65;
  static constexpr size_t kSubjectLen = 100;
  static constexpr uint32_t kTextBufferSize = 4001;
  static constexpr uint32_t kIndexWindow = 500;

 private:
  std::string FileName(const char* ext) const { return area_path_ + ext; }
  // Writes the base header back at the last unlock; *written_back, when given, receives
  // that write's own result.
  Status UnlockStatus(Status* written_back = nullptr);
  void AddSubfield(uint16_t id, const std::string& text);
  void AddHeaderSubfields();
  uint32_t DateWrittenStamp() const;
  Status StoreText(uint32_t offset);
  using AreaMark = JamAreaMark;
  JamAreaMarks& AreaMarks() { return *marks_; }
  Status CheckBeforeAppend(AreaMark* ends);
  bool OnlyWholeStoresSince(const AreaMark& mark, const AreaMark& now);
  // Notes the area as `ends` gives its file sizes, with the counters of base_.
  void MarkArea(const AreaMark& ends);
  // The byte sizes of the three files, one fstat each.
  Status TakeEnds(AreaMark* ends);
  Status AppendHeaderAndIndex(uint32_t hdr_offset, uint32_t index_record);
  int32_t HighMsgNumber(uint32_t index_records) const;
  Status LoadIndexRecord(int32_t number, JamIndexRecord* out);
  Status ReadHeaderAt(uint32_t offset);
  Status TakeSubfields(uint32_t available);
  void ClearReadFields();
  Status JhrSize(uint32_t* size);
  Status Failure(uint16_t code, const char* ext, const char* op) const {
    return Status::Error(code, FileName(ext), op);
  }

  Platform* platform_;
  JamAreaMarks own_marks_;
  JamAreaMarks* marks_;
  DosFile jhr_, jdt_, jdx_;

  std::string area_path_;
  JamBaseHeader base_;
  NetAddress dest_, orig_;
  std::string from_, to_, subject_, date_text_, time_text_;
  int32_t current_ = 0;
  std::string search_name1_, search_name2_;
  uint32_t search_crc1_ = 0, search_crc2_ = 0;
  int64_t text_pos_ = 0;
  int64_t text_end_pos_ = 0;
  int64_t text_buf_start_ = 0;
  uint32_t text_buf_count_ = 0;
  uint8_t mail_type_ = 0;
  uint32_t lock_count_ = 0;
  int64_t index_buf_start_ = -10;
  uint32_t index_buf_count_ = 0;
  Status error_;
  bool header_loaded_ = false;  // header_ holds a header read from hdr_offset_
  uint32_t hdr_offset_ = 0;

  JamMsgHeader header_;
  std::array<uint8_t, jam_sub::kAreaSize> subfields_{};
  uint32_t subfields_read_ = 0;
  std::vector<uint8_t> text_buf_;    // reading: a window of the .JDT file, made when first read
  std::vector<uint8_t> write_text_;  // writing: the whole text of the new message
  std::vector<JamIndexRecord> index_buf_;
};

}  // namespace orv
