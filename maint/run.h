// The state of one ORVANE run, shared by every maintenance step: the platform and
// console, the configuration read at start-up, the home directory, the open run log,
// the single USERS.BBS record buffer and the small values that the account steps leave
// for the message composer's macros.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/config_record.h"
#include "common/data_records.h"
#include "common/history_records.h"
#include "common/user_file.h"
#include "maint/run_log.h"
#include "platform/platform.h"
#include "platform/screen.h"
#include "platform/terminal.h"

namespace orv {

struct Run {
  Run(Platform& p, Screen& s, ConsoleSession* c) : platform(p), screen(s), console(c) {}

  Platform& platform;
  Screen& screen;
  ConsoleSession* console;  // may be null (unit tests)

  ConfigRecord config;              // read once at start-up, never written
  std::string home_dir;             // HomeDir: empty or ending in a backslash
  RunLog log;                       // ORVANE.LOG, open from start-up to the end of the run
  std::unique_ptr<File> lock_file;  // ORVANE.LCK, its run lock held until the run ends

  std::string user_file_dir;  // UserFileDir, from CONFIG.RA, ending in a backslash
  UserFile users;             // USERS.BBS with its single record buffer
  uint32_t record_number = 0;

  uint16_t user_age = 0;      // UserAge: left by the birthday step for %AGE%
  UpgradeRule rule;           // the upgrade rule read last, for %MSGS% and %KBYTES%
  OffenderRecord offender;    // the offender record read or written last, for %CD%
  std::string password_list;  // PasswordList: passwords of the call, each followed by ";"
  std::string caller_name;    // CallerName of the current call in a node log
  // The NEWUSER.DAT entries the run has read, records 0 .. new_user_records - 1, as a
  // hash table of (entry, first record number + 1) with new_user_filled slots in use:
  // the file is only ever appended to, so each new user reads only what was added since.
  std::vector<std::pair<uint32_t, uint32_t>> new_user_entries;
  size_t new_user_filled = 0;
  uint32_t new_user_records = 0;

  // Bulletin mode: the history records read last (zero until read) and the list counter.
  CallRecord call;
  InboundRecord inbound;
  uint16_t list_number = 0;  // ListNumber
  bool caller_option = false;
  bool inbound_option = false;
};

}  // namespace orv
