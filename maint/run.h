// The state of one ORVANE run, shared by every step: the platform and console, the
// configuration read at start-up, the home directory, the open run log, the run lock and
// USERS.BBS with its single record buffer. What a step hands on to the steps after it
// goes through their arguments.
#pragma once

#include <memory>
#include <set>
#include <string>

#include "common/config_record.h"
#include "common/user_file.h"
#include "maint/run_log.h"
#include "maint/run_state.h"
#include "msgbase/jam_area_marks.h"
#include "platform/platform.h"
#include "platform/screen.h"
#include "platform/terminal.h"

namespace orv {

struct Run {
  Run(Platform& p, Screen& s, ConsoleSession* c) : platform(p), screen(s), console(c) {}

  Platform& platform;
  Screen& screen;
  ConsoleSession* console;  // may be null (unit tests)

  bool dry_run = false;             // over an overlay: nothing is written, no program runs
  ConfigRecord config;              // read once at start-up, never written
  std::string home_dir;             // HomeDir: empty or ending in a backslash
  RunLog log;                       // ORVANE.LOG, open from start-up to the end of the run
  std::unique_ptr<File> lock_file;  // ORVANE.LCK, its run lock held until the run ends

  std::string user_file_dir;  // UserFileDir, from CONFIG.RA, ending in a backslash
  UserFile users;             // USERS.BBS with its single record buffer
  RunState state;             // ORVANE.STA, loaded for the user pass and the node log pass

  // Areas whose base lock another program kept through a whole wait in this run: later
  // messages to them make one short attempt, so that a lock held for good costs the run
  // one wait, not one per message.
  std::set<std::string> held_areas;
  // How this run left each JAM area it stored into: its next message there reads only
  // what other writers stored since.
  JamAreaMarks jam_marks;
  // The configured area was found at start-up to take no message (a Hudson board out of
  // range, a JAM area that does not exist): events are handled without their messages.
  bool messages_refused = false;
};

}  // namespace orv
