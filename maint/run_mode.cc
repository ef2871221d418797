/*
 * Picks the kind of run: the first parameter decides, and later ones can only add bulletin
 * options.
 */
#include "maint/run_mode.h"

#include "common/text_routines.h"

namespace orv {

bool CarriesOption(const std::string& parameter, char letter) {
  // "/CC" passes for C at index 1; "CC" finds it at 0 and fails.
  return UpperCaseText(parameter).find(letter) == 1;
}

RunModeChoice ChooseRunMode(const std::vector<std::string>& params) {
  RunModeChoice choice;
  if (params.empty()) return choice;
  if (!CarriesOption(params[0], 'C') && !CarriesOption(params[0], 'I')) return choice;
  choice.bulletin = true;
  for (const std::string& p : params) {
    if (CarriesOption(p, 'C')) choice.callers = true;
    if (CarriesOption(p, 'I')) choice.inbound = true;
  }
  return choice;
}

}  // namespace orv
