#include "tools/orvmsg/command_line.h"

#include <map>

#include "common/text_routines.h"
#include "tools/orvmsg/message_text.h"

namespace orv::orvmsg {
namespace {

using Action = CommandLine::Action;

const std::map<std::string, Action> kCommands = {
    {"list", Action::kList},     {"read", Action::kRead},     {"check", Action::kCheck},
    {"repair", Action::kRepair}, {"create", Action::kCreate}, {"locks", Action::kLocks},
};

bool Reads(Action a) { return a == Action::kList || a == Action::kRead; }

// The option's value: after "=", else the next argument.
bool TakeValue(const std::vector<std::string>& args, size_t* i, const std::string& arg,
               std::string* value) {
  if (const size_t eq = arg.find('='); eq != std::string::npos) {
    *value = arg.substr(eq + 1);
    return true;
  }
  if (*i + 1 >= args.size()) return false;
  *value = args[++*i];
  return true;
}

std::string Option(const std::string& arg) { return arg.substr(0, arg.find('=')); }

}  // namespace

bool ParseDay(const std::string& text, int32_t* day) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  int32_t y = 0, m = 0, d = 0;
  if (!ParseNumber(text.substr(0, 4), &y) || !ParseNumber(text.substr(5, 2), &m) ||
      !ParseNumber(text.substr(8, 2), &d)) {
    return false;
  }
  if (y < 1900 || m < 1 || m > 12 || d < 1 || d > 31) return false;
  *day = y * 10000 + m * 100 + d;
  return true;
}

std::string ParseCommandLine(const std::vector<std::string>& args, CommandLine* line) {
  *line = CommandLine{};
  if (args.empty()) return "no command given";
  const std::string& cmd = args[0];
  if (cmd == "--help" || cmd == "-h" || cmd == "-?" || cmd == "/?") return "";
  if (cmd == "--version") {
    line->action = Action::kVersion;
    return args.size() == 1 ? "" : "--version takes nothing after it";
  }
  const auto known = kCommands.find(cmd);
  if (known == kCommands.end()) return "unknown command " + ShownArgument(cmd);
  line->action = known->second;
  std::vector<std::string> positional;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      line->action = Action::kHelp;
      return "";
    }
    if (arg.rfind("--", 0) != 0 || arg == "--") {
      positional.push_back(arg);
      continue;
    }
    const std::string option = Option(arg);
    if (!Reads(line->action)) return cmd + " takes no option " + ShownArgument(option);
    if (option == "--deleted" || option == "--json") {
      if (option != arg) return option + " takes no value";
      (option == "--json" ? line->json : line->filter.with_deleted) = true;
      continue;
    }
    std::string value;
    const bool filter = option == "--from" || option == "--to" || option == "--subject" ||
                        option == "--since" || option == "--board";
    if (!filter) return "unknown option " + ShownArgument(option);
    if (!TakeValue(args, &i, arg, &value)) return option + " needs a value";
    if (option == "--from") line->filter.from = ArgumentText(value);
    if (option == "--to") line->filter.to = ArgumentText(value);
    if (option == "--subject") line->filter.subject = ArgumentText(value);
    if (option == "--since" && !ParseDay(value, &line->filter.since)) {
      return "--since " + ShownArgument(value) + " is no day (YYYY-MM-DD)";
    }
    if (option == "--board") {
      int32_t board = 0;
      if (value == "all") {
        line->all_boards = true;
      } else if (!ParseNumber(value, &board) || board < 1 || board > 200) {
        return "--board " + ShownArgument(value) + " is no board (1 to 200, or all)";
      } else {
        line->board = board;
        line->all_boards = false;
      }
    }
  }
  const size_t wanted = line->action == Action::kRead ? 2 : 1;
  if (positional.empty()) return cmd + " needs an area identifier";
  if (positional.size() > wanted) return "too many arguments: " + ShownArgument(positional.back());
  line->area = positional[0];
  if (line->area.empty()) return "the area identifier is empty";
  if (positional.size() == 2) {
    int32_t number = 0;
    if (!ParseNumber(positional[1], &number) || number < 1) {
      return ShownArgument(positional[1]) + " is not a message number";
    }
    line->number = number;
  }
  return "";
}

}  // namespace orv::orvmsg
