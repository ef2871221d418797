// ORVANE.CFG: exactly one 1222-byte configuration record, shared by both programs. The
// layout is binding byte for byte; its size is its only version mark. Text fields are
// length-prefixed (a string of N occupies N+1 bytes); writing a text leaves the bytes
// after it as they were. Booleans are one byte, 0 off and 1 on, returned raw.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace orv {

class ConfigRecord {
 public:
  static constexpr size_t kSize = 1222;

  static constexpr size_t kFileHeaderOffset = 0;  // 80 bytes of text, no length byte
  static constexpr size_t kFileHeaderSize = 80;
  static constexpr size_t kHeaderEndOffset = 80;
  static constexpr size_t kSysOpNameOffset = 81;
  static constexpr size_t kBbsNameOffset = 142;
  static constexpr size_t kSenderNameOffset = 203;
  static constexpr size_t kRaPathOffset = 264;
  static constexpr size_t kSystemLogPathOffset = 325;
  static constexpr size_t kMsgBasePathOffset = 386;  // string of 70
  static constexpr size_t kBirthdayBulletinOffset = 457;
  static constexpr size_t kHangupBulletinOffset = 518;
  static constexpr size_t kBackupDirOffset = 579;
  static constexpr size_t kCompressorOffset = 640;
  static constexpr size_t kReservedTextOffset = 701;
  static constexpr size_t kCallerAnsiFileOffset = 762;
  static constexpr size_t kCallerAsciiFileOffset = 823;
  static constexpr size_t kMailAnsiFileOffset = 884;
  static constexpr size_t kMailAsciiFileOffset = 945;
  static constexpr size_t kMailerPathOffset = 1006;
  static constexpr size_t kUserAsciiFileOffset = 1067;
  static constexpr size_t kUserAnsiFileOffset = 1128;
  static constexpr size_t kCreateCallerAnsiOffset = 1189;
  static constexpr size_t kCreateCallerAsciiOffset = 1190;
  static constexpr size_t kHideSysOpOffset = 1191;
  static constexpr size_t kHideLocalLoginOffset = 1192;
  static constexpr size_t kHonourHiddenOffset = 1193;
  static constexpr size_t kMaskBaudrateOffset = 1194;
  static constexpr size_t kCreateMailAnsiOffset = 1195;
  static constexpr size_t kCreateMailAsciiOffset = 1196;
  static constexpr size_t kBaudMaskOffset = 1197;  // word
  static constexpr size_t kWelcomeMessagesOffset = 1199;
  static constexpr size_t kUploadUpgradesOffset = 1200;
  static constexpr size_t kBirthdayMessagesOffset = 1201;
  static constexpr size_t kPostUpgradesOffset = 1202;
  static constexpr size_t kBirthdayListOffset = 1203;
  static constexpr size_t kPasswordWatchdogOffset = 1204;
  static constexpr size_t kHangupTrackingOffset = 1205;
  static constexpr size_t kTopHangupListOffset = 1206;
  static constexpr size_t kMsgTearlineOffset = 1207;
  static constexpr size_t kMaintenanceReportOffset = 1208;
  static constexpr size_t kReservedFlagAOffset = 1209;
  static constexpr size_t kReservedFlagBOffset = 1210;
  static constexpr size_t kEnableBackupsOffset = 1211;
  static constexpr size_t kUseJamBaseOffset = 1212;
  static constexpr size_t kNewUserSecurityOffset = 1213;  // word
  static constexpr size_t kBoardNumberOffset = 1215;      // word
  static constexpr size_t kSystemNodesOffset = 1217;      // word
  static constexpr size_t kHangupLimitOffset = 1219;      // byte
  static constexpr size_t kHangupSecurityOffset = 1220;   // word
  static_assert(kHangupSecurityOffset + 2 == kSize);

  // Capacities of the text fields: every text is a string of 60 but MsgBasePath (70).
  static constexpr size_t kTextCapacity = 60;
  static constexpr size_t kMsgBasePathCapacity = 70;

  ConfigRecord() { bytes_.fill(0); }

  // The record of a newly created file: the defaults of every field, the banner and
  // its Ctrl-Z, BackupDir = current_dir_dos cut to 60 with "\" appended when missing.
  static ConfigRecord Defaults(const std::string& current_dir_dos);

  std::array<uint8_t, kSize>& bytes() { return bytes_; }
  const std::array<uint8_t, kSize>& bytes() const { return bytes_; }

  // Generic access by offset (for the editor's field tables). The capacity of a text
  // at an offset is 70 for MsgBasePath and 60 otherwise.
  static size_t CapacityAt(size_t offset);
  std::string TextAt(size_t offset) const;
  void SetTextAt(size_t offset, std::string_view text);  // cut to the capacity
  // SetTextAt with every byte after the text zero, as in a record built from scratch.
  void SetFreshTextAt(size_t offset, std::string_view text);
  uint8_t ByteAt(size_t offset) const { return bytes_[offset]; }
  void SetByteAt(size_t offset, uint8_t v) { bytes_[offset] = v; }
  uint16_t WordAt(size_t offset) const;
  void SetWordAt(size_t offset, uint16_t v);
  // The editor's toggle: any non-zero byte becomes 0, 0 becomes 1.
  void Toggle(size_t offset);

  std::string FileHeader() const;               // the 80 bytes as they stand
  void SetFileHeader(std::string_view banner);  // padded with blanks to 80
  uint8_t HeaderEnd() const { return bytes_[kHeaderEndOffset]; }

#define ORV_CONFIG_TEXT(Name)                                  \
  std::string Name() const { return TextAt(k##Name##Offset); } \
  void Set##Name(std::string_view t) { SetTextAt(k##Name##Offset, t); }
#define ORV_CONFIG_BYTE(Name)                              \
  uint8_t Name() const { return bytes_[k##Name##Offset]; } \
  void Set##Name(uint8_t v) { bytes_[k##Name##Offset] = v; }
#define ORV_CONFIG_WORD(Name)                               \
  uint16_t Name() const { return WordAt(k##Name##Offset); } \
  void Set##Name(uint16_t v) { SetWordAt(k##Name##Offset, v); }

  ORV_CONFIG_TEXT(SysOpName)
  ORV_CONFIG_TEXT(BbsName)
  ORV_CONFIG_TEXT(SenderName)
  ORV_CONFIG_TEXT(RaPath)
  ORV_CONFIG_TEXT(SystemLogPath)
  ORV_CONFIG_TEXT(MsgBasePath)
  ORV_CONFIG_TEXT(BirthdayBulletin)
  ORV_CONFIG_TEXT(HangupBulletin)
  ORV_CONFIG_TEXT(BackupDir)
  ORV_CONFIG_TEXT(Compressor)
  ORV_CONFIG_TEXT(ReservedText)
  ORV_CONFIG_TEXT(CallerAnsiFile)
  ORV_CONFIG_TEXT(CallerAsciiFile)
  ORV_CONFIG_TEXT(MailAnsiFile)
  ORV_CONFIG_TEXT(MailAsciiFile)
  ORV_CONFIG_TEXT(MailerPath)
  ORV_CONFIG_TEXT(UserAsciiFile)
  ORV_CONFIG_TEXT(UserAnsiFile)
  ORV_CONFIG_BYTE(CreateCallerAnsi)
  ORV_CONFIG_BYTE(CreateCallerAscii)
  ORV_CONFIG_BYTE(HideSysOp)
  ORV_CONFIG_BYTE(HideLocalLogin)
  ORV_CONFIG_BYTE(HonourHidden)
  ORV_CONFIG_BYTE(MaskBaudrate)
  ORV_CONFIG_BYTE(CreateMailAnsi)
  ORV_CONFIG_BYTE(CreateMailAscii)
  ORV_CONFIG_WORD(BaudMask)
  ORV_CONFIG_BYTE(WelcomeMessages)
  ORV_CONFIG_BYTE(UploadUpgrades)
  ORV_CONFIG_BYTE(BirthdayMessages)
  ORV_CONFIG_BYTE(PostUpgrades)
  ORV_CONFIG_BYTE(BirthdayList)
  ORV_CONFIG_BYTE(PasswordWatchdog)
  ORV_CONFIG_BYTE(HangupTracking)
  ORV_CONFIG_BYTE(TopHangupList)
  ORV_CONFIG_BYTE(MsgTearline)
  ORV_CONFIG_BYTE(MaintenanceReport)
  ORV_CONFIG_BYTE(ReservedFlagA)
  ORV_CONFIG_BYTE(ReservedFlagB)
  ORV_CONFIG_BYTE(EnableBackups)
  ORV_CONFIG_BYTE(UseJamBase)
  ORV_CONFIG_WORD(NewUserSecurity)
  ORV_CONFIG_WORD(BoardNumber)
  ORV_CONFIG_WORD(SystemNodes)
  ORV_CONFIG_BYTE(HangupLimit)
  ORV_CONFIG_WORD(HangupSecurity)

#undef ORV_CONFIG_TEXT
#undef ORV_CONFIG_BYTE
#undef ORV_CONFIG_WORD

 private:
  std::array<uint8_t, kSize> bytes_;
};

// The boards of a Hudson base: 1 to 200.
inline constexpr uint16_t kHudsonBoards = 200;
bool IsHudsonBoard(uint16_t board);

// True when messages to the board can be stored: a JAM area takes any number, a Hudson
// base only its boards 1 to 200 (another number would go under its low byte, to a board
// no node shows).
bool BoardTakesMessages(const ConfigRecord& config, uint16_t board);

// The banner of a new file: "\xFA Orvane v1.00 - Configuration File".
std::string ConfigBannerText();

// The toggle on a raw boolean byte: non-zero becomes 0, 0 becomes 1.
void ToggleFlag(uint8_t* byte);

// Seeds names and paths of a new record from RemoteAccess's CONFIG.RA: only when the
// RA variable is set and "Config.Ra" in that directory is exactly 6331 bytes; otherwise
// (and on any failure to read it) the record is left as it is, silently.
void SeedFromRemoteAccess(Platform& platform, ConfigRecord* config);

// Reads the record at offset 0 of the file (no size check beyond it holding the whole
// record: a shorter file is 100, read past end, naming the file).
Status LoadConfigRecord(Platform& platform, const std::string& dos_path, ConfigRecord* config);

}  // namespace orv
