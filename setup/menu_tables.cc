/*
 * Builds the eight menu tables once, on the first call to Menu, and hands out const references to
 * them from then on. Four small helpers each fill the fields that one kind of entry needs and
 * leave the others at their MenuEntry defaults. An entry holds a byte offset into the
 * configuration record, not a pointer, so the tables stay constant while the Editor reads and
 * writes the values. Order carries meaning: a table's place in the vector is its menu number, and
 * an entry's place in its table is the item number that PerformEntry receives.
 */
#include "setup/menu_tables.h"

#include <string>

#include "common/config_record.h"

namespace orv::setup {
namespace {

using C = ConfigRecord;

// The offset must be that of a single byte, which Editor::Labels reads as off when zero and on
// otherwise. The label brings its own trailing blanks, because YES or NO is appended straight
// after it.
MenuEntry Toggle(std::string_view label, std::string_view help, size_t offset) {
  return {.label = label, .help = help, .action = Action::kToggle, .offset = offset};
}

// The rule sets the field's size as well as its limits: PerformEntry reads and writes one byte for
// kClampByte and a 16-bit word for every other rule. A one-byte field left on the default rule
// would therefore have the byte after it overwritten.
MenuEntry Number(std::string_view label, std::string_view help, size_t offset,
                 std::string_view prompt, NumberRule rule = NumberRule::kClampWord) {
  return {.label = label,
          .help = help,
          .action = Action::kNumber,
          .offset = offset,
          .prompt = prompt,
          .number_rule = rule};
}

// The path rule has no default, so each text entry has to choose one; the entry passes it on to
// EditTextField with the prompt, title and width flag. As in the other helpers, the strings are
// kept as views, so they must be literals or other text that outlives the tables.
MenuEntry Text(std::string_view label, std::string_view help, size_t offset,
               std::string_view prompt, std::string_view title, PathRule rule, bool wide = false) {
  return {.label = label,
          .help = help,
          .action = Action::kText,
          .offset = offset,
          .prompt = prompt,
          .title = title,
          .path_rule = rule,
          .wide = wide};
}

// For entries that edit no configuration field themselves. `sub` is read only for
// Action::kSubMenu, where it must be the number of an existing menu; elsewhere it stays 0.
MenuEntry Plain(std::string_view label, std::string_view help, Action action, int sub = 0) {
  return {.label = label, .help = help, .action = action, .sub_menu = sub};
}

// The order of the push_back calls fixes the menu numbers. The first six are drawn in the bar, and
// the last two must stay seventh and eighth to match kDirectorySetupMenu and kListingTogglesMenu.
// A new menu put in front of them would make those constants open the wrong table.
std::vector<MenuTable> BuildMenus() {
  std::vector<MenuTable> m;
  // In every table the highlight is four columns narrower than the frame, here 19 against 23: one
  // border and one blank on each side. OpenPullDown writes the labels two columns in from the
  // frame's left edge, which fits this. The number box column is 0 where a menu has no number
  // entries.
  m.push_back({.name = "File",
               .bar_column = 1,
               .frame_row = 3,
               .frame_column = 1,
               .frame_width = 23,
               .highlight_width = 19,
               .number_box_column = 0,
               .entries = {
                   Plain("Save & Exit", "Save Current Settings And Exit", Action::kSaveAndExit),
                   Plain("Save Without Exit", "Save Current Settings And Continue Configuration",
                         Action::kSaveWithoutExit),
                   Plain("Exit Without Save", "Exit Configuration Program Without Saving",
                         Action::kExitWithoutSave),
                   Plain("Carrier Offenders", "Edit List Of Frequent Carrier Droppers",
                         Action::kCarrierOffenders),
                   Plain("Twit List", "Edit List Of Twit Users - Security Upgrade Denied",
                         Action::kTwitList),
               }});
  // "NewUser Security" is 16 characters and fills the highlight exactly, so a longer label needs a
  // wider frame and highlight. Hangup Times is the one number here kept in a single byte, hence
  // kClampByte; the two security levels are words. The first two entries open record files instead
  // of configuration fields.
  m.push_back(
      {.name = "Access",
       .bar_column = 10,
       .frame_row = 3,
       .frame_column = 10,
       .frame_width = 20,
       .highlight_width = 16,
       .number_box_column = 27,
       .entries = {
           Plain("Uploads (k)", "Access Upgrade Configuration (Uploads in Kbytes)",
                 Action::kUploadTable),
           Plain("Msgs Posted", "Access Upgrade Configuration (Messages Posted)",
                 Action::kPostTable),
           Number("NewUser Security", "Newuser Security Level", C::kNewUserSecurityOffset,
                  "Enter Newuser Security"),
           Number("Hangup Times", "Number Of Times A User May Hangup Before Security Drop",
                  C::kHangupLimitOffset,
                  "Enter number of times users can drop carrier before access drop",
                  NumberRule::kClampByte),
           Number("Hangup Security", "Lowered Security Level After Excessive Carrier Losses",
                  C::kHangupSecurityOffset,
                  "Enter new security for users who exceed carrier drop limit"),
       }});
  // Each label is padded to 19 characters, so that with the three of YES or NO it fills the
  // highlight of 22 and the answers stand in one column. A new label must be padded to the same
  // length. The JamBASE choice matters beyond this menu, as PerformEntry asks the configuration
  // about it before it limits the board number.
  m.push_back(
      {.name = "Toggles",
       .bar_column = 21,
       .frame_row = 3,
       .frame_column = 21,
       .frame_width = 26,
       .highlight_width = 22,
       .number_box_column = 0,
       .entries = {
           Toggle("Welcome Message    ", "Should Orvane Post Newuser Welcome Messages?",
                  C::kWelcomeMessagesOffset),
           Toggle("Access/Uploads (k) ",
                  "Should Orvane Upgrade Access & Post Messages For Frequent Uploaders?",
                  C::kUploadUpgradesOffset),
           Toggle("Access/Msg Posts   ",
                  "Should Orvane Upgrade Access & Post Messages For Frequent Msg Posters?",
                  C::kPostUpgradesOffset),
           Toggle("Birthday Message   ", "Should Orvane Send Birthday Messages To Users?",
                  C::kBirthdayMessagesOffset),
           Toggle("Generate Bday ANSi ", "Should Orvane Generate A Today's Birthday ANSi?",
                  C::kBirthdayListOffset),
           Toggle("Password Watchdog  ",
                  "Should Orvane Monitor Password Failures & Post Warning Messages?",
                  C::kPasswordWatchdogOffset),
           Toggle("Hangup Tracking    ", "Should Orvane Monitor Carrier Drops & Act Accordingly?",
                  C::kHangupTrackingOffset),
           Toggle("Top 10 Hangup List ", "Should Orvane Generate A TOP-10 Hangup Offenders ANSi?",
                  C::kTopHangupListOffset),
           Toggle("Enable Backups     ",
                  "Should Orvane Make Backups Of Files As Defined In BACKUP.CTL",
                  C::kEnableBackupsOffset),
           Toggle("Msg Tearline {+}   ", "Should Orvane Append A Program Tagline To Messages?",
                  C::kMsgTearlineOffset),
           Toggle("Use JamBASE        ", "Should Orvane Use JamBASE? If NO, The HMB Will Be Used.",
                  C::kUseJamBaseOffset),
           Toggle("Maintenance Report ", "Should Orvane Post A Maintenance Report To The SysOp?",
                  C::kMaintenanceReportOffset),
       }});
  // These are names, not paths, so all three use PathRule::kAsTyped. "Sender Name", at 11
  // characters, sets the highlight width.
  m.push_back(
      {.name = "Names",
       .bar_column = 33,
       .frame_row = 3,
       .frame_column = 33,
       .frame_width = 15,
       .highlight_width = 11,
       .number_box_column = 0,
       .entries = {
           Text("BBS Name", "The Name Of This BBS", C::kBbsNameOffset,
                "Enter the name of your Bulletin Board System", "BBS Name", PathRule::kAsTyped),
           Text("SysOp Name", "The Name Of The System Operator (Same As RaConfig)",
                C::kSysOpNameOffset, "Enter the SysOp's name", "SysOp Name", PathRule::kAsTyped),
           Text("Sender Name", "Name Of The Message Sender", C::kSenderNameOffset,
                "Enter the \"Sender\" Name", "Sender Name", PathRule::kAsTyped),
       }});
  // The number box opens at column 37, to the left of the frame at 43. The board number carries
  // kHudsonBoard as its strictest case; PerformEntry swaps it for kClampWord when JamBASE is in
  // use. Directory Setup has no field of its own and leads to menu 7.
  m.push_back(
      {.name = "System",
       .bar_column = 43,
       .frame_row = 3,
       .frame_column = 43,
       .frame_width = 21,
       .highlight_width = 17,
       .number_box_column = 37,
       .entries = {
           Plain("Directory Setup", "Configure System Paths & Filenames", Action::kSubMenu,
                 kDirectorySetupMenu),
           Text("Compression Setup", "Utility Used To Compress & Store Backup Files",
                C::kCompressorOffset,
                "Enter filename of compression utility [include .EXE or .COM extension]",
                "Compressor", PathRule::kCompressor),
           Number("Board Number", "Hudson Board Number For Message Storage", C::kBoardNumberOffset,
                  "Enter Message Board Number", NumberRule::kHudsonBoard),
           Number("System Nodes", "Number Of Nodes This System Has", C::kSystemNodesOffset,
                  "Enter Number Of System Nodes"),
       }});
  // The four listing entries name files, so they use kUpper and not kDirectory. The baud mask has
  // its own rule, kLow16, but is still stored as a word, because only kClampByte selects a byte.
  // "Today's Caller ASCii" fills the highlight of 20 exactly.
  m.push_back(
      {.name = "Caller Setup",
       .bar_column = 54,
       .frame_row = 3,
       .frame_column = 54,
       .frame_width = 24,
       .highlight_width = 20,
       .number_box_column = 42,
       .entries = {
           Text("Today's Caller ANSi", "Full Path & Filename Of ANSi Today's Caller Listing",
                C::kCallerAnsiFileOffset,
                "Enter Full Path & Filename Of Today's Caller ANSi Bulletin", "ANSi File",
                PathRule::kUpper),
           Text("Today's Caller ASCii", "Full Path & Filename Of ASCii Today's Caller Listing",
                C::kCallerAsciiFileOffset,
                "Enter Full Path & Filename Of Today's Caller ASCii Bulletin", "ASCii File",
                PathRule::kUpper),
           Text("Today's Mail ANSi", "Full Path & Filename Of ANSi Inbound Caller Listing",
                C::kMailAnsiFileOffset,
                "Enter Full Path & Filename Of Inbound Caller ANSi Bulletin", "ANSi File",
                PathRule::kUpper),
           Text("Today's Mail ASCii", "Full Path & Filename Of ASCii Inbound Caller Listing",
                C::kMailAsciiFileOffset,
                "Enter Full Path & Filename Of Inbound Caller ASCii Bulletin", "ASCii File",
                PathRule::kUpper),
           Number("Baud Translation",
                  "What Baudrate Should Be Used To Mask Users Who Log In Locally",
                  C::kBaudMaskOffset, "Enter Baud Rate Mask", NumberRule::kLow16),
           Plain("Listing Toggles", "Toggle Options Specific To Today's Caller Listing",
                 Action::kSubMenu, kListingTogglesMenu),
       }});
  // Menu 7. Sub-menus aren't drawn in the bar, so the bar column is 0, and the frame starts at row
  // 7, over the pull-down it was opened from. MsgBase Path takes kUpper and not kDirectory because
  // its value may end in a file name, and it is the one entry that asks for the wide text box.
  m.push_back(
      {.name = "Directory Setup",
       .bar_column = 0,
       .frame_row = 7,
       .frame_column = 33,
       .frame_width = 21,
       .highlight_width = 17,
       .number_box_column = 0,
       .entries = {
           Text("System Log(s)", "Full Path & Filename To RA Logs", C::kSystemLogPathOffset,
                "Enter full path and filename to your RA.LOG ( *N represents node number)",
                "Log Path", PathRule::kUpper),
           Text("RemoteAccess Path", "Path To Main RemoteAccess System Directory", C::kRaPathOffset,
                "Enter full path to your RA system files", "RA Path", PathRule::kDirectory),
           Text("MsgBase Path", "Full Path To Message Base", C::kMsgBasePathOffset,
                "Enter full PATH to the HMB *or* full PATH and FILENAME to JAMBase",
                "Hudson/JAMBase Path(/filename)", PathRule::kUpper, true),
           Text("Mailer Path", "Path To Mailer Directory", C::kMailerPathOffset,
                "Enter full path to your mailer system files", "Mailer Path", PathRule::kDirectory),
           Text("Birthday File", "Path & Filename of Birthday List ANSi",
                C::kBirthdayBulletinOffset, "Enter full path and filename of Birthday bulletin",
                "Birthday File", PathRule::kUpper),
           Text("Hangup List", "Path & Filename Of Hangup Offenders ANSi", C::kHangupBulletinOffset,
                "Enter full path and filename of Hangup bulletin", "Hangup File", PathRule::kUpper),
           Text("Backup Directory", "Directory Where Backup Files Will Be Stored",
                C::kBackupDirOffset, "Enter full path to backup directory", "Backup Dir",
                PathRule::kBackupDir),
       }});
  // Menu 8. Labels here are padded to 18 characters, one less than in the Toggles menu, and make
  // 21 with the answer, the highlight width of this table. The two paddings can't be mixed without
  // putting YES and NO out of line.
  m.push_back(
      {.name = "Listing Toggles",
       .bar_column = 0,
       .frame_row = 7,
       .frame_column = 33,
       .frame_width = 25,
       .highlight_width = 21,
       .number_box_column = 0,
       .entries = {
           Toggle("Create RA ANSi    ", "Should An ANSi Caller Listing Be Generated?",
                  C::kCreateCallerAnsiOffset),
           Toggle("Create RA ASCii   ", "Should An ASCii Caller Listing Be Generated?",
                  C::kCreateCallerAsciiOffset),
           Toggle("Create FD ANSi    ", "Should An ANSi Inbound Listing Be Generated?",
                  C::kCreateMailAnsiOffset),
           Toggle("Create FD ASCii   ", "Should An ASCii Inbound Listing Be Generated?",
                  C::kCreateMailAsciiOffset),
           Toggle("Hide SysOp        ", "Should The SysOp Be Listed In Today's Callers?",
                  C::kHideSysOpOffset),
           Toggle("Hide Local Login  ", "Should Local Logins Be Listed In Today's Callers?",
                  C::kHideLocalLoginOffset),
           Toggle("Mask Baudrate     ", "Should Orvane Mask Local Login Callers (If Displayed)?",
                  C::kMaskBaudrateOffset),
           Toggle("Honour Hidden     ",
                  "Should Orvane Honour Hidden Flag In Today's Caller Listing?",
                  C::kHonourHiddenOffset),
       }});
  return m;
}

}  // namespace

// Numbers start at 1, so Menu(1) is the first table. Anything outside 1 to 8 makes at() throw
// std::out_of_range; 0 does so too, since -1 turns into a huge index.
const MenuTable& Menu(int number) {
  // Built on first use and never changed afterwards, so the references handed out, and the views
  // inside the entries, stay valid until the program ends.
  static const std::vector<MenuTable> menus = BuildMenus();
  return menus.at(number - 1);
}

// Adds no padding of its own. "NO " has a trailing blank so that both answers are three characters
// wide and a new one fully covers the old one.
std::string ToggleLabel(std::string_view label, bool on) {
  return std::string(label) + (on ? "YES" : "NO ");
}

}  // namespace orv::setup
