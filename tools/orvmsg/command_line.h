// The command line of orvmsg: one command, its options and the area identifier, or the
// reason the line cannot be used, so that a usage error names what was wrong.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orv::orvmsg {

struct MessageFilter {
  // Parts of the fields, CP437, compared without regard to case; empty matches all.
  std::string from, to, subject;
  // Messages written on or after this day (year * 10000 + month * 100 + day); 0 all.
  int32_t since = 0;
  bool with_deleted = false;
};

struct CommandLine {
  enum class Action { kHelp, kVersion, kList, kRead, kCheck, kRepair, kCreate, kLocks };
  Action action = Action::kHelp;
  std::string area;
  int32_t number = 0;  // read: the message, 0 every message that the filter lets through
  MessageFilter filter;
  // Hudson: the board to read in place of the identifier's (0 the identifier's), or
  // every board of the base.
  int board = 0;
  bool all_boards = false;
  bool json = false;
};

// Empty when `args` (without the program name) make a command line, else what is wrong
// with them, in words.
std::string ParseCommandLine(const std::vector<std::string>& args, CommandLine* line);

// "YYYY-MM-DD" to year * 10000 + month * 100 + day; false when it is no such day.
bool ParseDay(const std::string& text, int32_t* day);

}  // namespace orv::orvmsg
