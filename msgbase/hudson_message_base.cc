// The Hudson base: area, lock and the write side.
#include "msgbase/hudson_message_base.h"

#include <vector>

#include "common/text_routines.h"
#include "msgbase/hudson_append_check.h"
#include "msgbase/hudson_take_back.h"
#include "platform/coding.h"

namespace orv {

using namespace hudson;

namespace {

constexpr char kInfoName[] = "MSGINFO.BBS";
constexpr char kHdrName[] = "MSGHDR.BBS";
constexpr char kTxtName[] = "MSGTXT.BBS";
constexpr char kIdxName[] = "MSGIDX.BBS";
constexpr char kToIdxName[] = "MSGTOIDX.BBS";
constexpr char kUnlockRequest[] = "MBUNLOCK.NOW";
// What this system writes into its MBUNLOCK.NOW, so that one left by a killed run can
// be told from another program's request.
constexpr char kUnlockMark[] = "ORVANE\r\n";
constexpr char kBlank[] = "* Blank *";
constexpr uint8_t kCr = 13;
constexpr uint8_t kLf = 10;
constexpr uint8_t kSoftCr = 0x8D;
// Run-time error of an operation on a base that is not open.
constexpr uint16_t kNotOpen = 103;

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
  given_dir_ = dir;
  base_dir_ = dir_too_long_ ? std::string() : dir;
  path_set_ = true;
  idx_.AssignFile(FilePath(kIdxName));
  to_idx_.AssignFile(FilePath(kToIdxName));
  hdr_.AssignFile(FilePath(kHdrName));
  txt_.AssignFile(FilePath(kTxtName));
  info_file_.AssignFile(FilePath(kInfoName));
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

// What the five files' presence and sizes say, given in the order MSGINFO.BBS,
// MSGHDR.BBS, MSGTXT.BBS, MSGIDX.BBS, MSGTOIDX.BBS.
HudsonMessageBase::FileState JudgeFiles(const FileLook (&look)[5]) {
  using FileState = HudsonMessageBase::FileState;
  const FileLook &info = look[0], &hdr = look[1], &idx = look[3], &to_idx = look[4];
  // Files that hold nothing are what a creation stopped part-way leaves (they are made
  // empty, the counter record written last): no base yet.
  bool blank = true;
  for (const FileLook& f : look) {
    if (f.exists && f.size != 0) blank = false;
  }
  if (blank) return FileState::kNone;
  FileState result = info.exists ? FileState::kComplete : FileState::kNone;
  for (int k = 1; k < 5; ++k) {
    if (look[k].exists != info.exists) result = FileState::kInconsistent;
  }
  if (result != FileState::kComplete) return result;
  if (info.size != static_cast<int32_t>(kInfoSize)) return FileState::kInconsistent;
  const int32_t headers = hdr.size / kHeaderSize;
  if (idx.size / static_cast<int32_t>(kIdxSize) != headers ||
      to_idx.size / static_cast<int32_t>(kToIdxSize) != headers) {
    return FileState::kInconsistent;
  }
  return FileState::kComplete;
}

constexpr const char* kBaseFiles[] = {kInfoName, kHdrName, kTxtName, kIdxName, kToIdxName};

}  // namespace

HudsonMessageBase::FileState HudsonMessageBase::CheckFiles() {
  FileLook look[5];
  for (int k = 0; k < 5; ++k) look[k] = LookUp(*platform_, FilePath(kBaseFiles[k]));
  return JudgeFiles(look);
}

// Writers append to the four files one after the other under the base lock, so a
// check without the lock may see them in the middle of a store. A base that looks
// inconsistent is checked again while holding the lock.
// A base whose files disagree only by what one unfinished store left opens: its next
// store takes that back first.
HudsonMessageBase::FileState HudsonMessageBase::CheckFilesUnderLock() {
  DosFile info(*platform_);
  info.AssignFile(FilePath(kInfoName));
  info.SetOpenMode(OpenMode::kReadWrite);
  if (!info.OpenShared(kInfoSize).ok()) return FileState::kInconsistent;
  if (Status st = LockBase(info); !st.ok()) {
    LockFailed(info.Name(), st.code());
    return FileState::kInconsistent;
  }
  FileState check = CheckFiles();
  if (check == FileState::kInconsistent) {
    HudsonFileBytes bytes;
    if (ReadHudsonFiles(*platform_, base_dir_, &bytes).ok() && bytes.info.size() == kInfoSize &&
        InspectHudsonAppends(ViewOf(bytes)).kind == HudsonAppendFinding::kIncomplete) {
      check = FileState::kComplete;
    }
  }
  (void)info.UnlockRegion(kLockOffset, kLockLength);  // the close releases it at the latest
  return check;
}

// A base is there as soon as one of its files holds anything (what CheckFiles calls
// anything but kNone), so the search stops at the first such file.
bool HudsonMessageBase::Exists() {
  if (dir_too_long_) return false;
  for (const char* name : kBaseFiles) {
    const FileLook look = LookUp(*platform_, FilePath(name));
    if (look.exists && look.size != 0) return true;
  }
  return false;
}

// The usual open in one pass: the five files open, and the sizes their opens found
// agree (what the directory searches of CheckFiles would say, a moment earlier).
// Anything else (a file missing, a base still to be made, sizes that disagree) closes
// them again for the long way, which tells those cases apart.
bool HudsonMessageBase::OpenComplete() {
  bool opened = true;
  for (auto [file, size] : FilesInOpenOrder()) {
    file->SetOpenMode(OpenMode::kReadWrite);
    if (!file->OpenShared(size).ok()) {
      opened = false;
      break;
    }
  }
  DosFile* const judged[] = {&info_file_, &hdr_, &txt_, &idx_, &to_idx_};
  FileLook look[5];
  for (int k = 0; opened && k < 5; ++k) {
    uint32_t bytes = 0;
    opened = judged[k]->ByteSizeAtOpen(&bytes).ok() && bytes <= INT32_MAX;
    look[k] = {true, static_cast<int32_t>(bytes)};
  }
  if (opened && JudgeFiles(look) == FileState::kComplete) return true;
  CloseAll();
  return false;
}

std::array<std::pair<DosFile*, uint32_t>, 5> HudsonMessageBase::FilesInOpenOrder() {
  return {{{&idx_, kIdxSize},
           {&to_idx_, kToIdxSize},
           {&txt_, kTextRecordSize},
           {&hdr_, kHeaderSize},
           {&info_file_, kInfoSize}}};
}

Status HudsonMessageBase::Open() {
  Status status;
  if (!is_open_) {
    failure_cause_.clear();
    lock_held_ = false;
    if (dir_too_long_) return Status::Error(kDirTooLong, given_dir_, "open");
    if (!OpenComplete()) {
      FileState check = CheckFiles();
      if (check == FileState::kInconsistent) check = CheckFilesUnderLock();
      if (check == FileState::kNone) status = Create(0, 0);
      if (check == FileState::kInconsistent) {
        status = Status::Error(kInconsistent, base_dir_, "open");
      }
      if (status.ok()) {
        for (auto [file, size] : FilesInOpenOrder()) {
          file->SetOpenMode(OpenMode::kReadWrite);
          status = FirstError(std::move(status), file->OpenShared(size));
        }
      }
    }
  }
  if (status.ok()) {
    if (!info_file_.Seek(0).ok() || !info_file_.ReadBlock(info_.data(), 1).ok()) {
      status = Failure(kReadFailed, kInfoName, "read");
    }
  }
  is_open_ = status.ok();
  if (!is_open_) CloseAll();
  return status;
}

void HudsonMessageBase::CloseAll() {
  for (DosFile* f : {&idx_, &to_idx_, &txt_, &hdr_, &info_file_}) (void)f->Close();
}

Status HudsonMessageBase::Close() {
  if (!is_open_) return Status::Ok();
  Status status;
  for (DosFile* f : {&idx_, &to_idx_, &txt_, &hdr_, &info_file_})
    status = FirstError(std::move(status), f->Close());
  is_open_ = false;
  is_locked_ = false;  // closing the handle released the lock
  return status;
}

// Creation is exclusive, so that of two programs making a missing base at once the
// second finds it made: MSGINFO.BBS is made new or opened, never emptied, and the rest
// happens under its lock. Under the lock a base found complete is left as it is, one
// found in disagreement is refused; files that hold nothing (a creation stopped part-
// way) are completed. A creation that fails removes the files it made.
Status HudsonMessageBase::Create(uint16_t, uint16_t) {
  if (dir_too_long_) return Status::Error(kDirTooLong, given_dir_, "create");
  is_open_ = false;
  DosFile& info = info_file_;
  Status status = info.CreateNewFile(kInfoSize);
  const bool made_info = status.ok();
  if (status.Is(dos::kFileExists)) {
    info.SetOpenMode(OpenMode::kReadWrite);
    status = info.OpenShared(kInfoSize);
  }
  if (status.ok()) {
    status = LockBase(info);
    if (!status.ok()) LockFailed(info.Name(), status.code());
  }
  if (!status.ok()) {
    (void)info.Close();
    if (made_info) (void)DeleteFileByName(*platform_, info.Name());
    return status;
  }
  std::vector<std::string> made;
  const FileState found = CheckFiles();
  if (found == FileState::kInconsistent) {
    status = Status::Error(kInconsistent, base_dir_, "create");
  } else if (found == FileState::kNone) {
    const std::pair<DosFile*, uint32_t> files[] = {
        {&idx_, kIdxSize}, {&to_idx_, kToIdxSize}, {&hdr_, kHeaderSize}, {&txt_, kTextRecordSize}};
    for (auto [file, size] : files) {
      Status st = file->CreateNewFile(size);
      if (st.ok()) made.push_back(file->Name());
      if (st.Is(dos::kFileExists)) st = Status::Ok();  // there, and empty
      status = FirstError(std::move(status), std::move(st));
      (void)file->Close();
    }
    MsgInfo fresh;
    fresh.SetLowMsg(1);
    if (status.ok()) status = info.Seek(0);
    if (status.ok()) status = info.WriteBlock(fresh.data(), 1);
    if (status.ok()) info.FlushFile();
  }
  if (!status.ok() && found == FileState::kNone) {
    // A base left half made (a full disk cuts MSGINFO.BBS short) would fail every later
    // open; without the files this creation made the next open makes it anew.
    (void)info.TruncateAt(0);
    for (const std::string& name : made) (void)DeleteFileByName(*platform_, name);
    if (made_info) (void)DeleteFileByName(*platform_, info.Name());
  }
  (void)info.UnlockRegion(kLockOffset, kLockLength);
  status = FirstError(std::move(status), info.Close());
  return status;
}

Status HudsonMessageBase::Lock() {
  if (is_locked_) return Status::Ok();
  if (!is_open_) return Failure(kNotOpen, kInfoName, "lock");
  Status st = LockBase(info_file_);
  if (!st.ok()) {
    LockFailed(info_file_.Name(), st.code());
    return st;
  }
  st = info_file_.Seek(0);
  if (st.ok()) st = info_file_.ReadBlock(info_.data(), 1);
  if (!st.ok()) {
    (void)info_file_.UnlockRegion(kLockOffset, kLockLength);
    return st;
  }
  is_locked_ = true;
  return st;
}

// While another program holds the base, MBUNLOCK.NOW in the base directory asks it to
// let go (a tosser in a long toss checks for it, as FMail and GoldED ask); it goes again
// once the lock is had or given up. One that is there already is another program's
// request: it is left to that program.
Status HudsonMessageBase::LockBase(DosFile& info) {
  Status st = info.LockRegion(kLockOffset, kLockLength, 1);
  if (!st.Is(dos::kLockViolation) || lock_attempts_ <= 1) return st;
  DosFile request(*platform_);
  request.AssignFile(FilePath(kUnlockRequest));
  const bool asked = request.CreateNewFile(1).ok();
  if (asked) {
    (void)request.WriteBlock(kUnlockMark, sizeof kUnlockMark - 1);  // a mark only
    (void)request.Close();
  }
  st = info.LockRegion(kLockOffset, kLockLength, lock_attempts_ - 1);
  if (asked) (void)DeleteFileByName(*platform_, FilePath(kUnlockRequest));  // gone or not, done
  return st;
}

void RemoveStaleUnlockRequest(Platform& platform, const std::string& base_dir) {
  const std::string path = WithBackslash(base_dir) + kUnlockRequest;
  std::string bytes;
  if (FileExists(platform, path) && ReadWholeFile(platform, path, &bytes).ok() &&
      bytes == kUnlockMark) {
    (void)DeleteFileByName(platform, path);
  }
}

Status HudsonMessageBase::Unlock() {
  if (!is_locked_) return Status::Ok();
  Status written = info_file_.Seek(0);
  if (written.ok()) written = info_file_.WriteBlock(info_.data(), 1);
  Status unlocked = info_file_.UnlockRegion(kLockOffset, kLockLength);
  is_locked_ = false;
  return FirstError(std::move(written), std::move(unlocked));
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
  header_.SetPostTime("00:00");
  header_.SetPostDate("00-00-00");
  header_.SetWhoTo(kBlank);
  header_.SetWhoFrom(kBlank);
  header_.SetSubject(kBlank);
  last_was_cr_ = true;
  line_open_ = false;
  orig_point_ = dest_point_ = 0;
  // Cleared so that no byte of an earlier message rides along in the unused part of
  // the new message's last text record.
  text_.assign(kBufferBytes, 0);
}

void HudsonMessageBase::SetFrom(const std::string& name) { header_.SetWhoFrom(name); }
void HudsonMessageBase::SetTo(const std::string& name) { header_.SetWhoTo(name); }
void HudsonMessageBase::SetSubject(const std::string& s) { header_.SetSubject(s); }
void HudsonMessageBase::SetCost(uint16_t cost) { header_.SetCost(cost); }
void HudsonMessageBase::SetReplyTo(int32_t n) { header_.SetPrevReply(static_cast<uint16_t>(n)); }
void HudsonMessageBase::SetNextReply(int32_t n) { header_.SetNextReply(static_cast<uint16_t>(n)); }

void HudsonMessageBase::SetDate(const std::string& date) {
  std::string d = PadLeft(date, '0', 8);
  d[2] = '-';
  d[5] = '-';
  header_.SetPostDate(d);
}

void HudsonMessageBase::SetTime(const std::string& time) {
  std::string t = PadLeft(time, '0', 5);
  t[2] = ':';
  header_.SetPostTime(t);
}

void HudsonMessageBase::WritePointLine(const char* kludge, int16_t point) {
  if (point != 0) WriteLine(std::string("\x01") + kludge + std::to_string(point));
}

void HudsonMessageBase::SetDest(const NetAddress& a) {
  header_.SetDestZone(static_cast<uint8_t>(a.Zone));
  header_.SetDestNet(static_cast<uint16_t>(a.Net));
  header_.SetDestNode(static_cast<uint16_t>(a.Node));
  dest_point_ = a.Point;
  WritePointLine("TOPT ", a.Point);
}

void HudsonMessageBase::SetOrig(const NetAddress& a) {
  header_.SetOrigZone(static_cast<uint8_t>(a.Zone));
  header_.SetOrigNet(static_cast<uint16_t>(a.Net));
  header_.SetOrigNode(static_cast<uint16_t>(a.Node));
  orig_point_ = a.Point;
  WritePointLine("FMPT ", a.Point);
}

NetAddress HudsonMessageBase::GetOrig() {
  return {header_.OrigZone(), static_cast<int16_t>(header_.OrigNet()),
          static_cast<int16_t>(header_.OrigNode()), orig_point_};
}

NetAddress HudsonMessageBase::GetDest() {
  return {header_.DestZone(), static_cast<int16_t>(header_.DestNet()),
          static_cast<int16_t>(header_.DestNode()), dest_point_};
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
  auto attr = [&](uint8_t bit, bool on) { header_.SetMsgAttr(bit, on); };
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

Status HudsonMessageBase::WriteMessage() {
  failure_cause_.clear();
  lock_held_ = false;
  if (!is_open_) return Failure(kNotOpen, kInfoName, "write");
  uint32_t text_records = 0;
  Status status = txt_.FileSize(&text_records);
  if (status.ok() && text_records > kMaxTextRecords) status = Failure(kBaseFull, kTxtName, "write");
  if (!last_was_cr_) WriteChar('\r');
  header_.SetNumBlocks(block_);
  TextByte(block_, 0) = static_cast<uint8_t>(block_pos_);
  ApplyMailType();
  header_.SetBoard(static_cast<uint8_t>(board_num_));
  if (!status.ok()) return status;

  const bool took_lock = !is_locked_;
  if (took_lock && !Lock().ok()) return Failure(kLockFailed, kInfoName, "lock");
  BaseEnds ends;
  status = CheckBeforeAppend(&ends);
  if (!status.ok()) {
    if (took_lock) ReleaseLockUnchanged(info_);
    return status;
  }
  const MsgInfo before = info_;
  status = StoreLocked(ends);
  if (took_lock) {
    // On a failure after locking the counters are not written back: MSGINFO.BBS stays
    // as it was, matching the files, which StoreLocked has cut back. The lock is
    // released in every case.
    if (status.ok()) {
      if (!Unlock().ok()) status = Failure(kLockFailed, kInfoName, "unlock");
    } else {
      ReleaseLockUnchanged(before);
    }
  } else if (!status.ok()) {
    info_ = before;
  }
  if (kFlushAfterWrite && status.ok()) {
    for (DosFile* f : {&idx_, &to_idx_, &txt_, &hdr_, &info_file_}) f->FlushFile();
  }
  return status;
}

Status HudsonMessageBase::TakeEnds(BaseEnds* ends) {
  return FirstError(FirstError(hdr_.ByteSize(&ends->hdr), idx_.ByteSize(&ends->idx)),
                    FirstError(to_idx_.ByteSize(&ends->to_idx), txt_.ByteSize(&ends->txt)));
}

// Under the lock, before every append: the base as complete stores left it goes on; what
// one unfinished store left (a writer killed part-way) is taken back; anything else is
// refused and named, so that nothing is stored on top of it. *ends receives the sizes
// of the four files the append starts from, taken under the lock (again after a
// take-back, which cuts).
Status HudsonMessageBase::CheckBeforeAppend(BaseEnds* ends) {
  Status st = TakeEnds(ends);
  if (!st.ok()) return st;
  HudsonAppendView v;
  v.hdr_bytes = ends->hdr;
  v.idx_bytes = ends->idx;
  v.to_idx_bytes = ends->to_idx;
  v.txt_bytes = ends->txt;
  v.info = info_;
  // The check may read the last header twice; under the lock it cannot change between.
  uint32_t header_read = UINT32_MAX;
  MsgHeader last;
  v.header = [this, &header_read, &last](uint32_t n, MsgHeader* h) {
    if (n != header_read) {
      header_read = UINT32_MAX;
      if (!hdr_.Seek(n).ok() || !hdr_.ReadBlock(last.data(), 1).ok()) return false;
      header_read = n;
    }
    *h = last;
    return true;
  };
  v.index = [this](uint32_t n, uint8_t* index) {
    return idx_.Seek(n).ok() && idx_.ReadBlock(index, 1).ok();
  };
  StoreFilesOpen files(*platform_, base_dir_,
                       {{kHdrName, &hdr_},
                        {kIdxName, &idx_},
                        {kToIdxName, &to_idx_},
                        {kTxtName, &txt_},
                        {kInfoName, &info_file_}});
  HudsonTakeBack back = TakeBackHudsonStore(v, files);
  switch (back.kind) {
    case HudsonTakeBack::kSound:
      return Status::Ok();
    case HudsonTakeBack::kTakenBack:
      info_ = back.info;
      return TakeEnds(ends);
    case HudsonTakeBack::kRefused:
      failure_cause_ = base_dir_ + ": " + back.what + "; nothing stored";
      return Failure(kInconsistent, kHdrName, "write");
    case HudsonTakeBack::kFailed:
      break;
  }
  return std::move(back.status);
}

// Steps of storing that run under the lock; the first failure stops them. The text goes
// first, then the header and the index records that point at it, and the counters come
// last (at the unlock): a writer stopped at any point leaves the base as it was plus
// leftovers that the next store recognises and takes back. When an append fails, the
// four base files are cut back to their sizes before the message at once. Each file is
// appended to after its last whole record, over a part of a record there.
Status HudsonMessageBase::StoreLocked(const BaseEnds& ends) {
  const uint32_t start_block = ends.txt / kTextRecordSize, h = ends.hdr / kHeaderSize;
  const uint32_t to_count = ends.to_idx / kToIdxSize, idx_count = ends.idx / kIdxSize;
  Status status = FirstError(FirstError(idx_.Seek(idx_count), to_idx_.Seek(to_count)),
                             FirstError(txt_.Seek(start_block), hdr_.Seek(h)));
  if (!status.ok()) return status;
  // Checked again under the lock: another writer may have grown the base meanwhile.
  if (start_block > kMaxTextRecords) return Failure(kBaseFull, kTxtName, "write");
  if (h >= 0xFFFF) return Failure(kBaseFull, kHdrName, "write");
  if (HudsonNumbersUsedUp(info_)) {
    failure_cause_ = base_dir_ + HudsonNumbersUsedUpText(info_);
    return Failure(kBaseFull, kInfoName, "write");
  }
  header_.SetStartBlock(static_cast<uint16_t>(start_block));
  info_.SetHighMsg(static_cast<uint16_t>(info_.HighMsg() + 1));
  header_.SetMsgNum(info_.HighMsg());
  info_.SetTotalMsgs(static_cast<uint16_t>(info_.TotalMsgs() + 1));
  const int board = header_.Board();
  info_.SetActiveMsgs(board, static_cast<uint16_t>(info_.ActiveMsgs(board) + 1));

  uint8_t idx[kIdxSize];
  EncodeFixed16(idx, header_.MsgNum());
  idx[2] = header_.Board();
  if ((status = txt_.WriteBlock(Text(), block_)).ok() &&
      (status = hdr_.WriteBlock(header_.data(), 1)).ok() &&
      (status = to_idx_.WriteBlock(header_.data() + kWhoToOffset, 1)).ok() &&
      (status = idx_.WriteBlock(idx, 1)).ok()) {
    if (mail_type_ == 1 && unsent_)
      status = AppendExportList("ECHOMAIL.BBS", static_cast<uint16_t>(h));
    if (mail_type_ == 2 && unsent_)
      status = AppendExportList("NETMAIL.BBS", static_cast<uint16_t>(h));
  }
  if (!status.ok()) {
    // Best effort: what stays behind is an incomplete last message the next store takes back.
    (void)hdr_.TruncateAt(h);
    (void)to_idx_.TruncateAt(to_count);
    (void)idx_.TruncateAt(idx_count);
    (void)txt_.TruncateAt(start_block);
    return status;
  }
  index_pos_ = static_cast<uint16_t>(h);
  return Status::Ok();
}

Status HudsonMessageBase::AppendExportList(const std::string& list_name, uint16_t record) {
  DosFile list(*platform_);
  const std::string path = base_dir_ + list_name;
  list.AssignFile(path);
  list.SetOpenMode(OpenMode::kReadWrite);
  Status status = FileExists(*platform_, path) ? list.OpenShared(2) : list.CreateFile(2);
  if (status.ok()) status = list.SeekEnd();
  uint8_t bytes[2];
  EncodeFixed16(bytes, record);
  if (status.ok()) status = list.WriteBlock(bytes, 1);
  return FirstError(std::move(status), list.Close());
}

Status HudsonMessageBase::SeekEndAll() {
  Status status;
  for (DosFile* f : {&idx_, &to_idx_, &txt_, &hdr_}) {
    status = FirstError(std::move(status), f->SeekEnd());
  }
  return status;
}

Status HudsonMessageBase::SeekIndex(uint32_t record) {
  Status status;
  for (DosFile* f : {&idx_, &to_idx_, &hdr_})
    status = FirstError(std::move(status), f->Seek(record));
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
