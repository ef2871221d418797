// The Hudson base: the read side (headers, text, seeks, name search, last-read).
// Everything read from the files is bounded: a header whose text range points past
// MSGTXT.BBS, a damaged count byte or a short index file gives what could be read.
#include <algorithm>
#include <cstdint>

#include "common/text_routines.h"
#include "msgbase/hudson_message_base.h"

namespace orv {

using namespace hudson;

namespace {

constexpr uint8_t kCr = 13;
constexpr uint8_t kLf = 10;
// ReadWrapped drops this byte just as it drops line feeds, so only a real carriage return ends a
// paragraph and the text wraps to the caller's width.
constexpr uint8_t kSoftCr = 0x8D;
constexpr uint16_t kNotOpen = 103;
constexpr char kReceivedMark[] = "* Received *";
constexpr char kDeletedMark[] = "* Deleted *";

// Wanted and stored names both pass through here, so letter case and padding spaces do not decide
// a match.
std::string SearchKey(const std::string& name) { return UpperCaseText(TrimChar(name, ' ')); }

}  // namespace

// Loads the header at record index_pos_, which the seeks set. The outcome stays in read_error_.
void HudsonMessageBase::ReadHeader() {
  // The header record has no field for point numbers, so those of the previous message must not
  // survive into this one.
  orig_point_ = dest_point_ = 0;
  read_error_ = is_open_ ? SeekIndex(index_pos_) : Status::Error(kNotOpen, base_dir_, "read");
  if (read_error_.ok()) read_error_ = hdr_.ReadBlock(header_.data(), 1);
  // A cleared header makes the getters return zeros and empty texts instead of the previous
  // message's data, and its block count of 0 gives StartText nothing to read.
  if (!read_error_.ok()) header_.Clear();
}

void HudsonMessageBase::StartText() {
  line_open_ = false;
  wrapped_ = false;
  block_ = 1;
  // Byte 0 of each text record is its count, so the text starts at position 1.
  block_pos_ = 1;
  loaded_blocks_ = 0;
  // The buffer holds 64 records; a header that claims 500 gets the first 64.
  const uint16_t wanted = std::min<uint16_t>(header_.NumBlocks(), kTextBufferRecords);
  if (!is_open_ || !txt_.Seek(header_.StartBlock()).ok()) {
    read_error_ = Status::Error(kTextSeekFailed, FilePath("MSGTXT.BBS"), "seek");
  } else {
    uint32_t got = 0;
    // Records that did arrive stay readable: if the header names 10 and the file ends after 7, the
    // error is kTextShort and loaded_blocks_ becomes 7.
    if (!txt_.ReadBlock(Text(), wanted, &got).ok() || got < wanted) {
      read_error_ = Status::Error(kTextShort, FilePath("MSGTXT.BBS"), "read");
    }
    loaded_blocks_ = static_cast<uint16_t>(std::min<uint32_t>(got, wanted));
  }
  text_end_ = loaded_blocks_ == 0;
}

// More than a query: it steps over used-up records, so that ReadChar finds block_ and block_pos_
// on a readable byte. With a count byte of 200, position 201 moves on to position 1 of the next
// record.
bool HudsonMessageBase::EndOfText() {
  while (!text_end_) {
    if (block_ < 1 || block_ > loaded_blocks_) {
      text_end_ = true;
    } else if (block_pos_ > TextByte(block_, 0)) {  // a count byte of 0 is an empty record
      ++block_;
      block_pos_ = 1;
    } else {
      break;
    }
  }
  return text_end_;
}

char HudsonMessageBase::ReadChar() {
  if (EndOfText()) return 0;
  // SetTextPosition can leave position 0, the count byte; it is read as position 1 so that the
  // count never comes out as text.
  const uint8_t c = TextByte(block_, std::max<uint16_t>(block_pos_, 1));
  block_pos_ = static_cast<uint16_t>(std::max<uint16_t>(block_pos_, 1) + 1);
  return static_cast<char>(c);
}

// The reading position is saved and restored as it stands rather than through
// SetTextPosition, which caps the position within a record at 255: after the last
// character of a full record the position is 256.
char HudsonMessageBase::PeekChar() {
  // ReadChar may step into the next record or set text_end_, so all three values are saved.
  const uint16_t block = block_, pos = block_pos_;
  const bool end = text_end_;
  const char c = ReadChar();
  block_ = block;
  block_pos_ = pos;
  text_end_ = end;
  return c;
}

// Takes the packing of GetTextPosition: 0x0002000A is record 2, position 10. A record beyond those
// loaded is accepted here and becomes the end of the text in EndOfText.
void HudsonMessageBase::SetTextPosition(int32_t position) {
  block_ = std::clamp<uint16_t>(static_cast<uint16_t>(position >> 16), 1, kTextBufferRecords);
  block_pos_ = std::min<uint16_t>(static_cast<uint16_t>(position & 0xFFFF), kTextBytesPerRecord);
  text_end_ = false;
}

// Returns one line of at most max_length characters. line_open_ tells whether the paragraph goes
// on in the next call. With a width of 8, "hello big world" gives "hello", and the position goes
// back to the "b" of "big".
void HudsonMessageBase::ReadWrapped(std::string* text, size_t max_length) {
  text->clear();
  if (max_length == 0) return;
  // After a hard cut of "hello world" at width 5, the space would otherwise open the next line.
  if (wrapped_ && PeekChar() == ' ') (void)ReadChar();
  wrapped_ = false;
  size_t last_space = std::string::npos;
  uint16_t space_block = 0, space_pos = 0;  // the position after the last space
  while (!EndOfText()) {
    const uint8_t c = static_cast<uint8_t>(ReadChar());
    if (c == kCr) break;
    if (c == kLf || c == kSoftCr) continue;
    text->push_back(static_cast<char>(c));
    if (c == ' ') {
      last_space = text->size() - 1;
      space_block = block_;
      space_pos = block_pos_;
    }
    if (text->size() < max_length) continue;
    // A line that fills the width exactly takes its carriage return along; left there, it would
    // come back as an extra empty line.
    if (static_cast<uint8_t>(PeekChar()) == kCr) {
      (void)ReadChar();
      break;
    }
    if (last_space != std::string::npos) {
      text->resize(last_space);
      block_ = space_block;
      block_pos_ = space_pos;
      text_end_ = false;
    } else {
      wrapped_ = true;  // a hard cut: one space after it is dropped
    }
    line_open_ = true;
    return;
  }
  line_open_ = false;
}

bool HudsonMessageBase::LoadIndexChunk(uint32_t first) {
  index_buf_start_ = first;
  // Emptied before the read, so a failed load leaves no old records that IndexAt could take for
  // the new range.
  index_buf_count_ = 0;
  uint32_t got = 0;
  if (!is_open_ || !idx_.Seek(first).ok()) return false;
  if (!idx_.ReadBlock(index_buf_.data(), kIndexChunk, &got).ok()) return false;
  index_buf_count_ = got;
  return got > 0;
}

// Serves index records from a window of 250. A miss ahead loads from the wanted record on; a miss
// behind loads a window that ends with it, so walking back from 600 loads 351 to 600 and not one
// chunk per step. False means end of file or a failed read.
bool HudsonMessageBase::IndexAt(uint32_t record, uint16_t* msg_num, uint8_t* board) {
  if (record < index_buf_start_ || record >= index_buf_start_ + index_buf_count_) {
    uint32_t first = record;
    if (record < index_buf_start_)
      first = record >= kIndexChunk - 1 ? record - (kIndexChunk - 1) : 0;
    if (!LoadIndexChunk(first)) return false;
    if (record < index_buf_start_ || record >= index_buf_start_ + index_buf_count_) return false;
  }
  const uint8_t* rec = index_buf_.data() + (record - index_buf_start_) * kIdxSize;
  *msg_num = DecodeFixed16(rec);
  *board = rec[2];
  return true;
}

void HudsonMessageBase::SeekFirst(int32_t number) {
  (void)LoadIndexChunk(0);  // a preload: SeekNext reads again what this could not
  // SeekNext wants a number strictly above cur_msg_num_, so starting at 10 stores 9 and message 10
  // itself can match.
  cur_msg_num_ = static_cast<uint16_t>(std::clamp<int32_t>(number - 1, 0, 0xFFFE));
  next_scan_ = 0;
  SeekNext();
}

void HudsonMessageBase::SeekNext() {
  uint16_t num = 0;
  uint8_t board = 0;
  for (uint32_t r = next_scan_; IndexAt(r, &num, &board); ++r) {
    if (OnThisBoard(num, board) && num > cur_msg_num_) {
      index_pos_ = static_cast<uint16_t>(r);
      cur_msg_num_ = num;
      next_scan_ = r + 1;
      seek_found_ = true;
      return;
    }
  }
  // The position, number and next_scan_ stay as they were, so a later call looks again from the
  // same record and can find messages appended since.
  seek_found_ = false;
}

void HudsonMessageBase::SeekPrior() {
  // Without a current hit the walk starts behind the last record; the loop decrements before it
  // looks.
  uint32_t r = seek_found_ ? index_pos_ : IndexCount();
  uint16_t num = 0;
  uint8_t board = 0;
  while (r > 0) {
    --r;
    if (!IndexAt(r, &num, &board)) break;
    if (OnThisBoard(num, board) && num < cur_msg_num_) {
      index_pos_ = static_cast<uint16_t>(r);
      cur_msg_num_ = num;
      // Lets a following SeekNext go forward from this message instead of from where the last
      // forward scan stopped.
      next_scan_ = r + 1;
      seek_found_ = true;
      return;
    }
  }
  seek_found_ = false;
}

void HudsonMessageBase::SeekFirstTo(const std::string& name, const std::string& second_name) {
  search_name1_ = SearchKey(name);
  search_name2_ = SearchKey(second_name);
  to_next_ = 0;
  SeekNextTo();
}

// Searches all boards, since the name index holds only names. Record numbers are shared with
// MSGHDR.BBS, so each name match loads its header to skip received messages; a hit leaves that
// header loaded.
void HudsonMessageBase::SeekNextTo() {
  to_found_ = false;
  std::array<uint8_t, kNameChunk * kToIdxSize> chunk{};
  while (is_open_ && to_idx_.Seek(to_next_).ok()) {
    uint32_t got = 0;
    if (!to_idx_.ReadBlock(chunk.data(), kNameChunk, &got).ok() || got == 0) return;
    for (uint32_t i = 0; i < got; ++i) {
      const uint32_t r = to_next_ + i;
      const std::string key = SearchKey(GetPascal(chunk.data() + i * kToIdxSize, kNameLength));
      // An empty key is skipped, so an empty second name does not match records with a blank
      // recipient.
      if (key.empty() || (key != search_name1_ && key != search_name2_)) continue;
      index_pos_ = static_cast<uint16_t>(r);
      ReadHeader();
      if (read_error_.ok() && !IsReceived()) {
        to_next_ = r + 1;
        to_found_ = true;
        return;
      }
    }
    to_next_ += got;
  }
}

Status HudsonMessageBase::RewriteHeader() {
  if (!is_open_) return Status::Error(kNotOpen, base_dir_, "write");
  Status status = SeekIndex(index_pos_);
  if (!status.ok()) return status;
  uint8_t to[kToIdxSize] = {};
  std::copy_n(header_.data() + kWhoToOffset, kToIdxSize, to);
  // Only the name index gets the mark, which takes the message out of the name search; the header
  // keeps the real recipient.
  if (IsDeleted()) {
    PutPascal(to, kNameLength, kDeletedMark);
  } else if (IsReceived()) {
    PutPascal(to, kNameLength, kReceivedMark);
  }
  uint8_t idx[kIdxSize];
  EncodeFixed16(idx, IsDeleted() ? kDeletedMsgNum : header_.MsgNum());
  idx[2] = header_.Board();
  // SeekIndex has put all three files at the same record. The number index goes last, so a deleted
  // message leaves the board seeks only after the other two writes succeeded.
  if (!(status = hdr_.WriteBlock(header_.data(), 1)).ok() ||
      !(status = to_idx_.WriteBlock(to, 1)).ok() || !(status = idx_.WriteBlock(idx, 1)).ok()) {
    return status;
  }
  index_buf_count_ = 0;  // the cached index chunk may be stale now
  return status;
}

Status HudsonMessageBase::DeleteMessage() {
  // A lock the caller already holds is left in place for the caller to release.
  const bool took_lock = !is_locked_;
  if (!Lock().ok()) return Status::Error(kLockFailed, FilePath("MSGINFO.BBS"), "lock");
  // The whole header is written back, so it is read again under the lock to keep changes other
  // programs made meanwhile.
  ReadHeader();
  Status status = read_error_;
  if (status.ok()) {
    header_.SetMsgAttr(kAttrDeleted, true);
    status = RewriteHeader();
  }
  if (took_lock && !Unlock().ok() && status.ok()) {
    status = Status::Error(kLockFailed, FilePath("MSGINFO.BBS"), "unlock");
  }
  return status;
}

int32_t HudsonMessageBase::GetMessageCount() {
  // Read from disk, not from info_, so that messages stored by other programs count too.
  MsgInfo fresh;
  if (!ReadRecord(*platform_, FilePath("MSGINFO.BBS"), fresh.data(), kInfoSize).ok()) return 0;
  return fresh.TotalMsgs();
}

// LASTREAD.BBS offsets are 32-bit, as DOS file positions and FileSizeByName are: a user
// number whose record would end beyond them has no record rather than one that wraps
// onto another user's.
bool HudsonMessageBase::LastReadOffset(int32_t user, uint32_t* offset) {
  if (user < 0) return false;
  // Computed in 64 bits so the product cannot wrap. User 3 has bytes 1200 to 1599; the highest
  // user that fits is 5368708.
  const int64_t end = (int64_t{user} + 1) * kLastReadSize;
  if (end > INT32_MAX) return false;
  *offset = static_cast<uint32_t>(end - kLastReadSize);
  return true;
}

Status HudsonMessageBase::ReadLastReadRecord(int32_t user,
                                             std::array<uint8_t, kLastReadSize>* record) {
  record->fill(0);
  const std::string path = FilePath("LASTREAD.BBS");
  uint32_t at = 0;
  if (!LastReadOffset(user, &at)) return Status::Error(dos::kReadPastEnd, path, "read");
  Status status = ReadRecordAt(*platform_, path, record->data(), kLastReadSize, at);
  if (!status.ok()) record->fill(0);
  return status;
}

int32_t HudsonMessageBase::GetLastRead(int32_t user) {
  if (!MsgInfo::ValidBoard(board_num_)) return 0;
  std::array<uint8_t, kLastReadSize> record;
  if (!ReadLastReadRecord(user, &record).ok()) return 0;
  // Two bytes per board: board 5 is at offset 8.
  return DecodeFixed16(record.data() + 2 * (board_num_ - 1));
}

void HudsonMessageBase::SetLastRead(int32_t user, int32_t number) {
  uint32_t at = 0;
  if (!MsgInfo::ValidBoard(board_num_) || !LastReadOffset(user, &at)) return;
  const std::string path = FilePath("LASTREAD.BBS");
  // A user new to the file has no record yet; the file is extended first so that the read below
  // succeeds.
  if (FileSizeByName(*platform_, path) < static_cast<int64_t>(at) + kLastReadSize &&
      !ExtendFile(*platform_, path, at + kLastReadSize).ok()) {
    return;
  }
  std::array<uint8_t, kLastReadSize> record{};
  // The record holds the user's numbers for all 200 boards, so it is read first and only this
  // board's two bytes change.
  if (!ReadRecordAt(*platform_, path, record.data(), kLastReadSize, at).ok()) return;
  EncodeFixed16(record.data() + 2 * (board_num_ - 1), static_cast<uint16_t>(number));
  // A reader's pointer only: not kept, the messages are shown again next time.
  (void)WriteRecordAt(*platform_, path, record.data(), kLastReadSize, at);
}

// Finds the highest number of every board in one pass, through a file handle of its own, so the
// base need not be open. Board n is at element n - 1; an unreadable index leaves zeros.
void HudsonMessageBase::ScanHighest(std::array<uint16_t, kMaxBoards>* highest) {
  highest->fill(0);
  DosFile file(*platform_);
  file.AssignFile(FilePath("MSGIDX.BBS"));
  file.SetOpenMode(OpenMode::kReadOnly);
  if (!file.OpenShared(kIdxSize).ok()) return;
  std::array<uint8_t, kIndexChunk * kIdxSize> chunk{};
  uint32_t got = 0;
  while (file.ReadBlock(chunk.data(), kIndexChunk, &got).ok() && got > 0) {
    for (uint32_t i = 0; i < got; ++i) {
      const uint16_t num = DecodeFixed16(chunk.data() + i * kIdxSize);
      const int board = chunk[i * kIdxSize + 2];
      // The deleted mark 0xFFFF would otherwise win every comparison, and a damaged board byte
      // would index outside the array.
      if (num != kDeletedMsgNum && MsgInfo::ValidBoard(board)) {
        (*highest)[board - 1] = std::max((*highest)[board - 1], num);
      }
    }
  }
  (void)file.Close();
}

}  // namespace orv
