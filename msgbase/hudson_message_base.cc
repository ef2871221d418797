// The Hudson base: area, lock and the write side.
#include "msgbase/hudson_message_base.h"

#include "common/text_routines.h"

namespace orv {

using namespace hudson;

namespace {

constexpr char kInfoName[] = "MSGINFO.BBS";
constexpr char kHdrName[] = "MSGHDR.BBS";
constexpr char kTxtName[] = "MSGTXT.BBS";
constexpr char kIdxName[] = "MSGIDX.BBS";
constexpr char kToIdxName[] = "MSGTOIDX.BBS";
constexpr char kBlank[] = "* Blank *";
constexpr uint8_t kCr = 13;
constexpr uint8_t kLf = 10;
constexpr uint8_t kSoftCr = 0x8D;
// Run-time error of an operation on a base that is not open.
constexpr uint16_t kNotOpen = 103;

uint16_t FirstError(uint16_t current, uint16_t next) { return current != 0 ? current : next; }

}  // namespace

HudsonMessageBase::HudsonMessageBase(Platform& platform)
    : platform_(&platform),
      idx_(platform),
      to_idx_(platform),
      txt_(platform),
      hdr_(platform),
      info_file_(platform) {}

HudsonMessageBase::~HudsonMessageBase() = default;

std::unique_ptr<MessageBase> NewHudsonMessageBase(Platform& platform) {
  return std::make_unique<HudsonMessageBase>(platform);
}

void HudsonMessageBase::SetPath(const std::string& path) {
  board_num_ = static_cast<uint16_t>(TextToNumber(path.substr(0, 3)));
  std::string dir = path.size() > 3 ? path.substr(3) : std::string();
  AddBackslash(&dir);
  // A directory that does not fit is refused at Open rather than cut to a path that
  // names some other directory.
  dir_too_long_ = dir.size() > kMaxBaseDir;
  base_dir_ = dir_too_long_ ? std::string() : dir;
  path_set_ = true;
  (void)idx_.AssignFile(FilePath(kIdxName));
  (void)to_idx_.AssignFile(FilePath(kToIdxName));
  (void)hdr_.AssignFile(FilePath(kHdrName));
  (void)txt_.AssignFile(FilePath(kTxtName));
  (void)info_file_.AssignFile(FilePath(kInfoName));
}

namespace {

// One directory search per file gives both what FileExists (a file, read-only, hidden
// or archive entry) and what FileSizeByName (the first entry of any kind) would say.
struct FileLook {
  bool exists = false;
  int32_t size = -1;
};

FileLook LookUp(Platform& platform, const std::string& name) {
  std::vector<DirEntry> found;
  FileLook look;
  if (!platform.Find(name, 0x3F, &found).ok() || found.empty()) return look;
  look.size = static_cast<int32_t>(found.front().size);
  for (const DirEntry& e : found) {
    if ((e.attributes & (attr::kDirectory | attr::kSystem | attr::kVolume)) == 0)
      look.exists = true;
  }
  return look;
}

}  // namespace

int HudsonMessageBase::CheckFiles() {
  const FileLook info = LookUp(*platform_, FilePath(kInfoName));
  const FileLook hdr = LookUp(*platform_, FilePath(kHdrName));
  const FileLook txt = LookUp(*platform_, FilePath(kTxtName));
  const FileLook idx = LookUp(*platform_, FilePath(kIdxName));
  const FileLook to_idx = LookUp(*platform_, FilePath(kToIdxName));
  int result = info.exists ? 0 : 1;
  for (const FileLook* f : {&hdr, &txt, &idx, &to_idx}) {
    if (f->exists != info.exists) result = 2;
  }
  if (result != 0) return result;
  if (info.size != static_cast<int32_t>(kInfoSize)) return 2;
  const int32_t headers = hdr.size / kHeaderSize;
  if (idx.size / static_cast<int32_t>(kIdxSize) != headers ||
      to_idx.size / static_cast<int32_t>(kToIdxSize) != headers) {
    return 2;
  }
  return 0;
}

// Writers append to the four files one after the other under the base lock, so a
// check without the lock may see them in the middle of a store. A base that looks
// inconsistent is checked again while holding the lock.
int HudsonMessageBase::CheckFilesUnderLock() {
  DosFile info(*platform_);
  (void)info.AssignFile(FilePath(kInfoName));
  info.SetOpenMode(OpenMode::kReadWrite);
  if (!info.OpenShared(kInfoSize)) return 2;
  if (info.LockRegion(kLockOffset, kLockLength) != 0) return 2;
  const int check = CheckFiles();
  (void)info.UnlockRegion(kLockOffset, kLockLength);
  return check;
}

bool HudsonMessageBase::Exists() { return !dir_too_long_ && CheckFiles() != 1; }

uint16_t HudsonMessageBase::Open() {
  uint16_t status = 0;
  if (!is_open_) {
    if (dir_too_long_) return kDirTooLong;
    int check = CheckFiles();
    if (check == 2) check = CheckFilesUnderLock();
    if (check == 1) status = Create(0, 0);
    if (check == 2) status = kInconsistent;
    if (status == 0) {
      const std::pair<DosFile*, uint32_t> files[] = {{&idx_, kIdxSize},
                                                     {&to_idx_, kToIdxSize},
                                                     {&txt_, kTextRecordSize},
                                                     {&hdr_, kHeaderSize},
                                                     {&info_file_, kInfoSize}};
      for (auto [file, size] : files) {
        file->SetOpenMode(OpenMode::kReadWrite);
        if (!file->OpenShared(size)) status = FirstError(status, LastFileError());
      }
    }
  }
  if (status == 0) {
    if (info_file_.Seek(0) != 0 || !info_file_.ReadBlock(info_.data(), 1)) status = kReadFailed;
  }
  is_open_ = status == 0;
  if (!is_open_) CloseAll();
  return status;
}

void HudsonMessageBase::CloseAll() {
  for (DosFile* f : {&idx_, &to_idx_, &txt_, &hdr_, &info_file_}) (void)f->Close();
}

uint16_t HudsonMessageBase::Close() {
  if (!is_open_) return 0;
  uint16_t status = 0;
  for (DosFile* f : {&idx_, &to_idx_, &txt_, &hdr_, &info_file_})
    status = FirstError(status, f->Close());
  is_open_ = false;
  is_locked_ = false;  // closing the handle released the lock
  return status;
}

uint16_t HudsonMessageBase::Create(uint16_t, uint16_t) {
  if (dir_too_long_) return kDirTooLong;
  uint16_t status = 0;
  const std::pair<DosFile*, uint32_t> files[] = {{&idx_, kIdxSize},
                                                 {&to_idx_, kToIdxSize},
                                                 {&hdr_, kHeaderSize},
                                                 {&txt_, kTextRecordSize},
                                                 {&info_file_, kInfoSize}};
  for (auto [file, size] : files) status = FirstError(status, file->CreateFile(size));
  MsgInfo fresh;
  fresh.SetLowMsg(1);
  if (info_file_.IsOpen() && !info_file_.WriteBlock(fresh.data(), 1)) {
    status = FirstError(status, LastFileError());
  }
  for (auto [file, size] : files) status = FirstError(status, file->Close());
  // A base left half made (a full disk cuts MSGINFO.BBS short) would fail every later
  // open as inconsistent; without its files the next open makes it anew.
  if (status != 0) {
    for (auto [file, size] : files) (void)DeleteFileByName(*platform_, file->Name());
  }
  is_open_ = false;
  return status;
}

bool HudsonMessageBase::Lock() {
  if (is_locked_) return true;
  if (!is_open_) return false;
  if (info_file_.LockRegion(kLockOffset, kLockLength) != 0) return false;
  if (info_file_.Seek(0) != 0 || !info_file_.ReadBlock(info_.data(), 1)) {
    (void)info_file_.UnlockRegion(kLockOffset, kLockLength);
    return false;
  }
  is_locked_ = true;
  return true;
}

bool HudsonMessageBase::Unlock() {
  if (!is_locked_) return true;
  bool written = info_file_.Seek(0) == 0 && info_file_.WriteBlock(info_.data(), 1);
  bool unlocked = info_file_.UnlockRegion(kLockOffset, kLockLength) == 0;
  is_locked_ = false;
  return written && unlocked;
}

void HudsonMessageBase::ReleaseLockUnchanged(const MsgInfo& before) {
  info_ = before;
  (void)info_file_.UnlockRegion(kLockOffset, kLockLength);
  is_locked_ = false;
}

void HudsonMessageBase::StartMessage() {
  block_ = 1;
  block_pos_ = 0;
  header_.Clear();
  unsent_ = false;
  header_.SetText(kPostTimeOffset, 5, "00:00");
  header_.SetText(kPostDateOffset, 8, "00-00-00");
  header_.SetText(kWhoToOffset, kNameLength, kBlank);
  header_.SetText(kWhoFromOffset, kNameLength, kBlank);
  header_.SetText(kSubjectOffset, kSubjectLength, kBlank);
  last_was_cr_ = true;
  line_open_ = false;
  orig_point_ = dest_point_ = 0;
  // Cleared so that no byte of an earlier message rides along in the unused part of
  // the new message's last text record.
  text_.fill(0);
}

void HudsonMessageBase::SetFrom(const std::string& name) {
  header_.SetText(kWhoFromOffset, kNameLength, name);
}
void HudsonMessageBase::SetTo(const std::string& name) {
  header_.SetText(kWhoToOffset, kNameLength, name);
}
void HudsonMessageBase::SetSubject(const std::string& s) {
  header_.SetText(kSubjectOffset, kSubjectLength, s);
}
void HudsonMessageBase::SetCost(uint16_t cost) { header_.SetU16(kCostOffset, cost); }
void HudsonMessageBase::SetReplyTo(int32_t n) {
  header_.SetU16(kPrevReplyOffset, static_cast<uint16_t>(n));
}
void HudsonMessageBase::SetNextReply(int32_t n) {
  header_.SetU16(kNextReplyOffset, static_cast<uint16_t>(n));
}

void HudsonMessageBase::SetDate(const std::string& date) {
  std::string d = PadLeft(date, '0', 8);
  d[2] = '-';
  d[5] = '-';
  header_.SetText(kPostDateOffset, 8, d);
}

void HudsonMessageBase::SetTime(const std::string& time) {
  std::string t = PadLeft(time, '0', 5);
  t[2] = ':';
  header_.SetText(kPostTimeOffset, 5, t);
}

void HudsonMessageBase::WritePointLine(const char* kludge, int16_t point) {
  if (point != 0) WriteLine(std::string("\x01") + kludge + std::to_string(point));
}

void HudsonMessageBase::SetDest(const NetAddress& a) {
  header_.SetU8(kDestZoneOffset, static_cast<uint8_t>(a.Zone));
  header_.SetU16(kDestNetOffset, static_cast<uint16_t>(a.Net));
  header_.SetU16(kDestNodeOffset, static_cast<uint16_t>(a.Node));
  dest_point_ = a.Point;
  WritePointLine("TOPT ", a.Point);
}

void HudsonMessageBase::SetOrig(const NetAddress& a) {
  header_.SetU8(kOrigZoneOffset, static_cast<uint8_t>(a.Zone));
  header_.SetU16(kOrigNetOffset, static_cast<uint16_t>(a.Net));
  header_.SetU16(kOrigNodeOffset, static_cast<uint16_t>(a.Node));
  orig_point_ = a.Point;
  WritePointLine("FMPT ", a.Point);
}

NetAddress HudsonMessageBase::GetOrig() {
  return {header_.U8(kOrigZoneOffset), static_cast<int16_t>(header_.U16(kOrigNetOffset)),
          static_cast<int16_t>(header_.U16(kOrigNodeOffset)), orig_point_};
}

NetAddress HudsonMessageBase::GetDest() {
  return {header_.U8(kDestZoneOffset), static_cast<int16_t>(header_.U16(kDestNetOffset)),
          static_cast<int16_t>(header_.U16(kDestNodeOffset)), dest_point_};
}

void HudsonMessageBase::WriteChar(char ch) {
  const uint8_t c = static_cast<uint8_t>(ch);
  if (block_pos_ >= kTextBytesPerRecord) {
    if (block_ >= kTextBufferRecords) return;  // beyond the 64th record: dropped
    TextByte(block_, 0) = kTextBytesPerRecord;
    ++block_;
    block_pos_ = 0;
  }
  if (c == kCr) {
    last_was_cr_ = true;
  } else if (c != kLf && c != kSoftCr) {
    last_was_cr_ = false;
  }
  line_open_ = !last_was_cr_;
  ++block_pos_;
  TextByte(block_, block_pos_) = c;
}

void HudsonMessageBase::ApplyMailType() {
  auto attr = [&](uint8_t bit, bool on) { header_.SetFlag(kMsgAttrOffset, bit, on); };
  switch (mail_type_) {
    case 0:
      attr(kAttrNetUnsent | kAttrNetMail | kAttrEchoUnsent, false);
      break;
    case 1:
      attr(kAttrNetUnsent | kAttrNetMail, false);
      if (unsent_) attr(kAttrEchoUnsent, true);
      break;
    case 2:
      attr(kAttrEchoUnsent, false);
      attr(kAttrNetMail, true);
      if (unsent_) attr(kAttrNetUnsent, true);
      break;
    default:
      break;
  }
}

uint16_t HudsonMessageBase::WriteMessage() {
  if (!is_open_) return kNotOpen;
  uint32_t text_records = 0;
  uint16_t status = txt_.FileSize(&text_records);
  if (status == 0 && text_records > kMaxTextRecords) status = kBaseFull;
  if (!last_was_cr_) WriteChar('\r');
  header_.SetU16(kNumBlocksOffset, block_);
  TextByte(block_, 0) = static_cast<uint8_t>(block_pos_);
  ApplyMailType();
  header_.SetU8(kBoardOffset, static_cast<uint8_t>(board_num_));
  if (status != 0) return status;

  const bool took_lock = !is_locked_;
  if (took_lock && !Lock()) return kLockFailed;
  const MsgInfo before = info_;
  status = StoreLocked();
  if (took_lock) {
    // On a failure after locking the counters are not written back: MSGINFO.BBS stays
    // as it was, matching the files, which StoreLocked has cut back. The lock is
    // released in every case.
    if (status == 0) {
      if (!Unlock()) status = kLockFailed;
    } else {
      ReleaseLockUnchanged(before);
    }
  } else if (status != 0) {
    info_ = before;
  }
  if (kFlushAfterWrite && status == 0) {
    for (DosFile* f : {&idx_, &to_idx_, &txt_, &hdr_, &info_file_}) f->FlushFile();
  }
  return status;
}

uint16_t HudsonMessageBase::Append(DosFile& file, const void* data, uint32_t count) {
  return file.WriteBlock(data, count) ? 0 : LastFileError();
}

// Steps of storing that run under the lock; the first failure stops them. When an
// append fails, the four base files are cut back to their sizes before the message,
// so a full disk never leaves a half-stored message (a header without its index
// entry would make the base inconsistent for every later open).
uint16_t HudsonMessageBase::StoreLocked() {
  uint16_t status = SeekEndAll();
  if (status != 0) return status;
  uint32_t start_block = 0, h = 0, to_count = 0, idx_count = 0;
  status = FirstError(FirstError(txt_.FileSize(&start_block), hdr_.FileSize(&h)),
                      FirstError(to_idx_.FileSize(&to_count), idx_.FileSize(&idx_count)));
  if (status != 0) return status;
  // Checked again under the lock: another writer may have grown the base meanwhile.
  if (start_block > kMaxTextRecords || h >= 0xFFFF) return kBaseFull;
  if (info_.HighMsg() >= kDeletedMsgNum - 1) return kBaseFull;  // 0xFFFF marks deletion
  header_.SetU16(kStartBlockOffset, static_cast<uint16_t>(start_block));
  info_.SetHighMsg(static_cast<uint16_t>(info_.HighMsg() + 1));
  header_.SetU16(kMsgNumOffset, info_.HighMsg());
  info_.SetTotalMsgs(static_cast<uint16_t>(info_.TotalMsgs() + 1));
  const int board = header_.Board();
  info_.SetActiveMsgs(board, static_cast<uint16_t>(info_.ActiveMsgs(board) + 1));

  uint8_t idx[kIdxSize];
  EncodeFixed16(idx, header_.MsgNum());
  idx[2] = header_.Board();
  if ((status = Append(hdr_, header_.data(), 1)) == 0 &&
      (status = Append(to_idx_, header_.data() + kWhoToOffset, 1)) == 0 &&
      (status = Append(idx_, idx, 1)) == 0 && (status = Append(txt_, text_.data(), block_)) == 0) {
    if (mail_type_ == 1 && unsent_)
      status = AppendExportList("ECHOMAIL.BBS", static_cast<uint16_t>(h));
    if (mail_type_ == 2 && unsent_)
      status = AppendExportList("NETMAIL.BBS", static_cast<uint16_t>(h));
  }
  if (status != 0) {
    (void)hdr_.TruncateAt(h);
    (void)to_idx_.TruncateAt(to_count);
    (void)idx_.TruncateAt(idx_count);
    (void)txt_.TruncateAt(start_block);
    return status;
  }
  index_pos_ = static_cast<uint16_t>(h);
  return 0;
}

uint16_t HudsonMessageBase::AppendExportList(const std::string& list_name, uint16_t record) {
  DosFile list(*platform_);
  const std::string path = base_dir_ + list_name;
  (void)list.AssignFile(path);
  list.SetOpenMode(OpenMode::kReadWrite);
  uint16_t status = FileExists(*platform_, path) ? (list.OpenShared(2) ? 0 : LastFileError())
                                                 : list.CreateFile(2);
  if (status == 0) status = list.SeekEnd();
  uint8_t bytes[2];
  EncodeFixed16(bytes, record);
  if (status == 0 && !list.WriteBlock(bytes, 1)) status = LastFileError();
  return FirstError(status, list.Close());
}

uint16_t HudsonMessageBase::SeekEndAll() {
  uint16_t status = 0;
  for (DosFile* f : {&idx_, &to_idx_, &txt_, &hdr_}) status = FirstError(status, f->SeekEnd());
  return status;
}

uint16_t HudsonMessageBase::SeekIndex(uint32_t record) {
  uint16_t status = 0;
  for (DosFile* f : {&idx_, &to_idx_, &hdr_}) status = FirstError(status, f->Seek(record));
  return status;
}

uint16_t HudsonMessageBase::IndexCount() {
  if (!path_set_ || dir_too_long_) return 0;
  if (idx_.IsOpen()) {
    uint32_t n = 0;
    (void)idx_.FileSize(&n);
    return static_cast<uint16_t>(n);
  }
  int32_t size = FileSizeByName(*platform_, FilePath(kIdxName));
  return size < 0 ? 0 : static_cast<uint16_t>(size / kIdxSize);
}

}  // namespace orv
