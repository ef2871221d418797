#include "common/config_record.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "common/file_routines.h"
#include "common/ra_config.h"
#include "common/text_routines.h"
#include "platform/coding.h"

namespace orv {

std::string ConfigBannerText() {
  return std::string("\xFA Orvane v") + kVersionText + " - Configuration File";
}

// The message base path has a capacity of its own; a new text field of another size needs its own
// case here, since all text access relies on this limit.
size_t ConfigRecord::CapacityAt(size_t offset) {
  return offset == kMsgBasePathOffset ? kMsgBasePathCapacity : kTextCapacity;
}

std::string ConfigRecord::TextAt(size_t offset) const {
  return GetPascal(bytes_.data() + offset, CapacityAt(offset));
}

void ConfigRecord::SetTextAt(size_t offset, std::string_view text) {
  PutPascal(bytes_.data() + offset, CapacityAt(offset), text);
}

// Clears the length byte as well as the full capacity, hence the + 1, before storing the text.
void ConfigRecord::SetFreshTextAt(size_t offset, std::string_view text) {
  std::fill_n(bytes_.begin() + offset, CapacityAt(offset) + 1, 0);
  SetTextAt(offset, text);
}

uint16_t ConfigRecord::WordAt(size_t offset) const { return DecodeFixed16(bytes_.data() + offset); }

void ConfigRecord::SetWordAt(size_t offset, uint16_t v) {
  EncodeFixed16(bytes_.data() + offset, v);
}

void ConfigRecord::Toggle(size_t offset) { ToggleFlag(&bytes_[offset]); }

// Any non-zero byte counts as on: 7 becomes 0, and the next toggle gives 1, not 7.
void ToggleFlag(uint8_t* byte) { *byte = *byte != 0 ? 0 : 1; }

std::string ConfigRecord::FileHeader() const {
  return std::string(reinterpret_cast<const char*>(bytes_.data()), kFileHeaderSize);
}

// Cuts a long banner and pads a short one with spaces, so the full header width is overwritten.
void ConfigRecord::SetFileHeader(std::string_view banner) {
  std::string text(banner.substr(0, kFileHeaderSize));
  text.resize(kFileHeaderSize, ' ');
  std::copy(text.begin(), text.end(), bytes_.begin() + kFileHeaderOffset);
}

ConfigRecord ConfigRecord::Defaults(const std::string& current_dir_dos) {
  ConfigRecord c;
  c.SetFileHeader(ConfigBannerText());
  // The DOS end-of-file character: TYPE shows the banner and stops before the binary fields.
  c.bytes_[kHeaderEndOffset] = 0x1A;
  c.SetSysOpName("System Operator");
  c.SetBbsName("RemoteAccess BBS");
  c.SetSenderName("System Operator");
  c.SetSystemLogPath("C:\\RA\\RA.LOG");
  c.SetMsgBasePath("C:\\RA\\MSGBASE");
  c.SetBirthdayBulletin("BDAY!.ANS");
  c.SetHangupBulletin("TOPHANG.ANS");
  std::string backup = current_dir_dos.substr(0, kTextCapacity);
  if (backup.empty() || backup.back() != '\\') backup += '\\';
  c.SetBackupDir(backup);
  c.SetCompressor("PKZIP.EXE");
  c.SetCallerAnsiFile("OVCALL.ANS");
  c.SetCallerAsciiFile("OVCALL.ASC");
  c.SetMailAnsiFile("FDCALL.ANS");
  c.SetMailAsciiFile("FDCALL.ASC");
  c.SetMailerPath("C:\\BBS\\FD");
  c.SetUserAsciiFile("O_USER.ASC");
  c.SetUserAnsiFile("O_USER.ANS");
  c.SetCreateCallerAnsi(1);
  c.SetCreateCallerAscii(0);
  c.SetHideSysOp(1);
  c.SetHideLocalLogin(0);
  c.SetHonourHidden(1);
  c.SetMaskBaudrate(1);
  c.SetCreateMailAnsi(1);
  c.SetCreateMailAscii(0);
  c.SetBaudMask(14400);
  // Switches on a whole run of bytes, both ends included, so the offsets between these two must
  // hold only one-byte flags.
  for (size_t off = kWelcomeMessagesOffset; off <= kMaintenanceReportOffset; ++off) {
    c.bytes_[off] = 1;
  }
  c.SetBirthdayList(0);
  c.SetReservedFlagA(0);
  c.SetReservedFlagB(1);
  c.SetEnableBackups(1);
  c.SetUseJamBase(0);
  c.SetNewUserSecurity(0);
  c.SetBoardNumber(1);
  c.SetSystemNodes(1);
  c.SetHangupLimit(5);
  c.SetHangupSecurity(0);
  return c;
}

// Every early return comes before the first change to the config, so a missing, wrong-sized or
// unreadable file leaves it as it was.
void SeedFromRemoteAccess(Platform& platform, ConfigRecord* config) {
  std::string ra_dir = GetEnvVar(platform, "RA");
  if (ra_dir.empty()) return;
  ra_dir = WithBackslash(ra_dir);
  std::string path = ra_dir + "Config.Ra";
  std::unique_ptr<File> file;
  if (!platform.Open(path, OpenMode::kReadOnly, &file).ok()) return;
  uint32_t size = 0;
  if (!file->Size(&size).ok() || size != RaConfigRecord::kSize) return;
  RaConfigRecord ra;
  uint32_t got = 0;
  if (!file->Read(ra.bytes().data(), RaConfigRecord::kSize, &got).ok() ||
      got != RaConfigRecord::kSize) {
    return;
  }
  (void)file->Close();

  // The defaults are replaced whole: no tail of a longer default text stays behind.
  using C = ConfigRecord;
  const std::string d = WithBackslash(UpperCaseText(ra.BulletinDir()));
  const std::pair<size_t, std::string> texts[] = {
      {C::kBbsNameOffset, ra.BbsName()},
      {C::kSysOpNameOffset, ra.SysOpName()},
      {C::kSenderNameOffset, ra.SysOpName()},
      {C::kRaPathOffset, ra_dir},
      {C::kMsgBasePathOffset, WithBackslash(ra.MsgBaseDir())},
      {C::kBirthdayBulletinOffset, d + "BDAY!.ANS"},
      {C::kHangupBulletinOffset, d + "TOPHANG.ANS"},
      {C::kCallerAnsiFileOffset, d + "OVCALL.ANS"},
      {C::kCallerAsciiFileOffset, d + "OVCALL.ASC"},
  };
  for (const auto& [offset, text] : texts) config->SetFreshTextAt(offset, text);
  config->SetNewUserSecurity(ra.NewUserSecurity());
}

bool IsHudsonBoard(uint16_t board) { return board >= 1 && board <= kHudsonBoards; }

bool BoardTakesMessages(const ConfigRecord& config, uint16_t board) {
  return config.UseJamBase() || IsHudsonBoard(board);
}

// Reads straight into the config, so after an error its bytes may already be replaced and must not
// be relied on. Errors are rebuilt to carry the path.
Status LoadConfigRecord(Platform& platform, const std::string& dos_path, ConfigRecord* config) {
  std::unique_ptr<File> file;
  // Read-only: ORVANE never writes the record, and a home on a read-only share or a
  // write-protected ORVANE.CFG must still do.
  Status s = platform.Open(dos_path, OpenMode::kReadOnly, &file);
  if (!s.ok()) return Status::Error(s.code(), dos_path);
  uint32_t got = 0;
  s = file->Read(config->bytes().data(), ConfigRecord::kSize, &got);
  if (!s.ok()) return Status::Error(s.code(), dos_path);
  // The count catches a file that is too short; a longer one passes, with only its first kSize
  // bytes taken.
  if (got != ConfigRecord::kSize) return Status::Error(dos::kReadPastEnd, dos_path);
  s = file->Close();
  if (!s.ok()) return Status::Error(s.code(), dos_path);
  return Status::Ok();
}

}  // namespace orv
