/*
 * Decides, one pair at a time, which host name a DOS name takes.
 */
#include "platform/name_choice.h"

namespace orv {

bool ChosenBefore(std::string_view dos_name, std::string_view candidate, std::string_view chosen) {
  if (chosen == dos_name) return false;
  return candidate == dos_name || candidate < chosen;
}

}  // namespace orv
