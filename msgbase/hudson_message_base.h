// The Hudson message base: one directory with MSGINFO.BBS, MSGIDX.BBS, MSGTOIDX.BBS,
// MSGHDR.BBS and MSGTXT.BBS shared by up to 200 boards, plus ECHOMAIL.BBS,
// NETMAIL.BBS and LASTREAD.BBS. Updates of the counters and appends to the files
// happen under the base's range lock in MSGINFO.BBS, so BBS nodes and mail programs
// can share the base.
//
// A store, under the lock (WriteMessage): what one unfinished store left is taken back
// first (TakeBackHudsonStore); then the text records go to MSGTXT.BBS, the header to
// MSGHDR.BBS, the recipient to MSGTOIDX.BBS, the number and board to MSGIDX.BBS (from
// here readers that take no lock see the message, whole), the export list entry to
// ECHOMAIL.BBS or NETMAIL.BBS, and last, in Unlock, the counters to MSGINFO.BBS: the
// message is complete once HighMsg counts it. A store stopped anywhere before that
// leaves what the next one takes back. While another program holds the lock,
// MBUNLOCK.NOW asks it to let go.
//
// Status codes of its own: 1 MSGINFO.BBS unreadable on open, 3 base directory too long
// (more than 50 characters with its backslash), 5 lock or unlock failed while storing,
// 99 MSGTXT.BBS full, 1111/2222 text read short / text seek failed (ReadError), 5000
// incomplete or inconsistent base.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "msgbase/file_layer.h"
#include "msgbase/hudson_append_check.h"
#include "msgbase/hudson_records.h"
#include "msgbase/message_base.h"

namespace orv {

class HudsonMessageBase : public MessageBase {
 public:
  static constexpr uint16_t kReadFailed = 1;
  static constexpr uint16_t kDirTooLong = 3;
  static constexpr uint16_t kLockFailed = 5;
  static constexpr uint16_t kBaseFull = 99;
  static constexpr uint16_t kTextShort = 1111;
  static constexpr uint16_t kTextSeekFailed = 2222;
  static constexpr uint16_t kInconsistent = 5000;
  static constexpr size_t kMaxBaseDir = 50;
  static constexpr uint16_t kTextBufferRecords = hudson::kStoreTextRecords;
  // The most text one message holds: 64 records of 255 bytes, line ends included.
  static constexpr uint32_t kTextCapacity = kTextBufferRecords * hudson::kTextBytesPerRecord;
  static constexpr bool kFlushAfterWrite = true;

  explicit HudsonMessageBase(Platform& platform);
  ~HudsonMessageBase() override;

  // "001C:\RA\MSGBASE\": board number (three characters), then the base directory.
  void SetPath(const std::string& path) override;
  Status Open() override;
  Status Close() override;
  Status Create(uint16_t max_msgs, uint16_t max_days) override;
  // True when any of the five base files exists (the format has no test of its own).
  bool Exists() override;
  Status Lock() override;
  Status Unlock() override;

  void SetDest(const NetAddress& address) override;
  void SetOrig(const NetAddress& address) override;
  void SetFrom(const std::string& name) override;
  void SetTo(const std::string& name) override;
  void SetSubject(const std::string& subject) override;
  void SetCost(uint16_t cost) override;
  void SetReplyTo(int32_t number) override;
  void SetNextReply(int32_t number) override;
  void SetDate(const std::string& date) override;
  void SetTime(const std::string& time) override;
  void SetLocal(bool on) override { header_.SetMsgAttr(hudson::kAttrLocal, on); }
  void SetReceived(bool on) override { header_.SetMsgAttr(hudson::kAttrReceived, on); }
  void SetPrivate(bool on) override { header_.SetMsgAttr(hudson::kAttrPrivate, on); }
  void SetCrash(bool on) override { SetNet(hudson::kNetCrash, on); }
  void SetKillSent(bool on) override { SetNet(hudson::kNetKillSent, on); }
  void SetSent(bool on) override { SetNet(hudson::kNetSent, on); }
  void SetFileAttach(bool on) override { SetNet(hudson::kNetFileAttach, on); }
  void SetReceiptRequest(bool on) override { SetNet(hudson::kNetReceiptRequest, on); }
  void SetAuditRequest(bool on) override { SetNet(hudson::kNetAuditRequest, on); }
  void SetIsReceipt(bool on) override { SetNet(hudson::kNetIsReceipt, on); }
  void SetFileRequest(bool on) override { SetNet(hudson::kNetFileRequest, on); }

  void WriteChar(char c) override;
  Status WriteMessage() override;

  char ReadChar() override;
  bool EndOfText() override;
  void ReadWrapped(std::string* text, size_t max_length) override;
  std::string GetFrom() override { return header_.WhoFrom(); }
  std::string GetTo() override { return header_.WhoTo(); }
  std::string GetSubject() override { return header_.Subject(); }
  uint16_t GetCost() override { return header_.Cost(); }
  std::string GetDate() override { return header_.PostDate(); }
  std::string GetTime() override { return header_.PostTime(); }
  int32_t GetReplyTo() override { return header_.PrevReply(); }
  int32_t GetNextReply() override { return header_.NextReply(); }
  int32_t GetMsgNumber() override { return header_.MsgNum(); }
  NetAddress GetOrig() override;
  NetAddress GetDest() override;
  bool IsLocal() override { return Attr(hudson::kAttrLocal); }
  bool IsCrash() override { return Net(hudson::kNetCrash); }
  bool IsKillSent() override { return Net(hudson::kNetKillSent); }
  bool IsSent() override { return Net(hudson::kNetSent); }
  bool IsFileAttach() override { return Net(hudson::kNetFileAttach); }
  bool IsReceiptRequest() override { return Net(hudson::kNetReceiptRequest); }
  bool IsAuditRequest() override { return Net(hudson::kNetAuditRequest); }
  bool IsReceipt() override { return Net(hudson::kNetIsReceipt); }
  bool IsFileRequest() override { return Net(hudson::kNetFileRequest); }
  bool IsReceived() override { return Attr(hudson::kAttrReceived); }
  bool IsPrivate() override { return Attr(hudson::kAttrPrivate); }
  bool IsDeleted() override { return Attr(hudson::kAttrDeleted); }
  bool IsUnsent() override { return unsent_; }

  int32_t GetPosition() override { return index_pos_; }
  void SetPosition(int32_t position) override { index_pos_ = static_cast<uint16_t>(position); }
  void ReadHeader() override;
  void StartText() override;
  void StartMessage() override;
  void SeekFirst(int32_t number) override;
  void SeekNext() override;
  void SeekPrior() override;
  bool SeekFound() override { return seek_found_; }
  void SeekFirstTo(const std::string& name, const std::string& second_name) override;
  void SeekNextTo() override;
  bool SeekToFound() override { return to_found_; }
  int32_t GetHighMsgNumber() override { return info_.HighMsg(); }
  void SetMailType(uint8_t type) override { mail_type_ = type; }
  uint16_t GetBoard() override { return header_.Board(); }
  Status RewriteHeader() override;
  Status DeleteMessage() override;
  void SetUnsent(bool on) override { unsent_ = on; }
  int32_t GetMessageCount() override;
  int32_t GetLastRead(int32_t user) override;
  void SetLastRead(int32_t user, int32_t number) override;
  int32_t GetTextPosition() override { return (int32_t{block_} << 16) | block_pos_; }
  void SetTextPosition(int32_t position) override;

  // --- operations of this format ---
  Status SeekEndAll();
  Status SeekIndex(uint32_t record);
  // What the five base files look like from their directory entries.
  enum class FileState {
    kComplete,      // all there, sizes agree
    kNone,          // none of them
    kInconsistent,  // some missing, or sizes that do not agree
  };
  FileState CheckFiles();
  // CheckFiles while holding the base lock, so that a store in progress elsewhere is
  // not taken for damage; kInconsistent when the lock cannot be had.
  FileState CheckFilesUnderLock();
  Status AppendExportList(const std::string& list_name, uint16_t header_record);
  uint16_t IndexCount();
  uint16_t GetTotalMsgs() const { return info_.TotalMsgs(); }
  uint16_t GetLowMsg() const { return info_.LowMsg(); }
  // The user's LASTREAD.BBS record; all zeros on failure. A user number whose record
  // would lie beyond a 32-bit file offset is refused (100) without touching the file.
  Status ReadLastReadRecord(int32_t user, std::array<uint8_t, hudson::kLastReadSize>* record);
  void ScanHighest(std::array<uint16_t, hudson::kMaxBoards>* highest);

  // For inspection (tests, the checker).
  const Status& ReadError() const { return read_error_; }
  const hudson::MsgInfo& Info() const { return info_; }
  const hudson::MsgHeader& Header() const { return header_; }
  const std::string& BaseDir() const { return base_dir_; }
  uint16_t BoardNum() const { return board_num_; }

 private:
  static constexpr uint32_t kBufferBytes = kTextBufferRecords * hudson::kTextRecordSize;
  static constexpr uint16_t kIndexChunk = 250;
  static constexpr uint16_t kNameChunk = 100;

  bool Attr(uint8_t bit) const { return header_.HasMsgAttr(bit); }
  bool Net(uint8_t bit) const { return header_.HasNetAttr(bit); }
  void SetNet(uint8_t bit, bool on) { header_.SetNetAttr(bit, on); }
  void CloseAll();
  void ApplyMailType();
  // The byte sizes of MSGHDR.BBS, MSGIDX.BBS, MSGTOIDX.BBS and MSGTXT.BBS.
  struct BaseEnds {
    uint32_t hdr = 0, idx = 0, to_idx = 0, txt = 0;
  };
  Status TakeEnds(BaseEnds* ends);
  Status StoreLocked(const BaseEnds& ends);
  Status CheckBeforeAppend(BaseEnds* ends);
  bool OpenComplete();
  std::array<std::pair<DosFile*, uint32_t>, 5> FilesInOpenOrder();
  Status Failure(uint16_t code, const char* file, const char* op) const {
    return Status::Error(code, base_dir_ + file, op);
  }
  void ReleaseLockUnchanged(const hudson::MsgInfo& before);
  // The base lock on MSGINFO.BBS through `info`, waiting as told (SetLockAttempts).
  Status LockBase(DosFile& info);
  void WritePointLine(const char* kludge, int16_t point);
  // The text records of the message being written or read, made at first use: a base
  // opened only for its counters never needs them.
  uint8_t* Text() {
    if (text_.empty()) text_.assign(kBufferBytes, 0);
    return text_.data();
  }
  uint8_t& TextByte(uint32_t block, uint32_t pos) {
    return Text()[(block - 1) * hudson::kTextRecordSize + pos];
  }
  bool LoadIndexChunk(uint32_t first);
  bool IndexAt(uint32_t record, uint16_t* msg_num, uint8_t* board);
  bool OnThisBoard(uint16_t msg_num, uint8_t board) const {
    return msg_num != hudson::kDeletedMsgNum && board == board_num_;
  }
  // The next character without consuming it (0 at the end of the text).
  char PeekChar();
  std::string FilePath(const char* name) const { return base_dir_ + name; }
  // The LASTREAD.BBS offset of a user's record; false when it lies out of reach.
  static bool LastReadOffset(int32_t user, uint32_t* offset);

  Platform* platform_;
  std::string base_dir_;
  bool path_set_ = false;
  bool dir_too_long_ = false;
  std::string given_dir_;  // as SetPath had it, to name a refused directory
  DosFile idx_, to_idx_, txt_, hdr_, info_file_;
  bool is_open_ = false;
  bool is_locked_ = false;
  Status read_error_;
  hudson::MsgHeader header_;
  hudson::MsgInfo info_;
  uint16_t index_pos_ = 0;
  uint16_t cur_msg_num_ = 0;
  uint16_t block_ = 1;
  uint16_t block_pos_ = 0;
  uint16_t loaded_blocks_ = 0;  // reading: records actually in the text buffer
  bool text_end_ = true;
  bool wrapped_ = false;  // reading: the last ReadWrapped broke a line
  int16_t orig_point_ = 0;
  int16_t dest_point_ = 0;
  bool unsent_ = false;
  bool last_was_cr_ = true;
  uint16_t board_num_ = 0;
  uint8_t mail_type_ = 0;
  bool seek_found_ = false;
  bool to_found_ = false;
  uint32_t next_scan_ = 0;  // next MSGIDX.BBS record SeekNext looks at
  uint32_t to_next_ = 0;    // next MSGTOIDX.BBS record of the name search
  std::string search_name1_, search_name2_;
  std::vector<uint8_t> text_;
  std::array<uint8_t, kIndexChunk * hudson::kIdxSize> index_buf_{};
  uint32_t index_buf_start_ = 0;
  uint32_t index_buf_count_ = 0;
};

// MBUNLOCK.NOW, which asks a tosser to let go of the base while this system waits for
// its lock, is removed after each wait; a kill during one leaves it. At the start of a
// run, when no wait of this system's is going on, one that this system made is removed.
void RemoveStaleUnlockRequest(Platform& platform, const std::string& base_dir);

}  // namespace orv
