// The run mode from the command line. A parameter carries the callers option when,
// upper-cased, its first "C" stands at position 2 ("/C", "-c"), and the inbound option
// when its first "I" does. Only a first parameter that carries one of them selects the
// bulletin run; all parameters are then examined. Anything else is a maintenance run.
#pragma once

#include <string>
#include <vector>

namespace orv {

struct RunModeChoice {
  bool bulletin = false;  // BulletinMode; otherwise MaintenanceMode
  bool callers = false;   // "C" given (bulletin mode only)
  bool inbound = false;   // "I" given (bulletin mode only)
  bool operator==(const RunModeChoice&) const = default;
};

// True when the first occurrence of the letter in the upper-cased parameter is its
// second character.
bool CarriesOption(const std::string& parameter, char letter);

// params are the command-line parameters without the program name.
RunModeChoice ChooseRunMode(const std::vector<std::string>& params);

}  // namespace orv
