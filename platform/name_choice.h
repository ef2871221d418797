// Which host file a DOS name stands for when several host names answer to it without
// regard to case (WELCOME.2 and welcome.2 unpacked side by side): the one spelled
// exactly as asked, otherwise the first in byte order. Every open and every directory
// search chooses by this rule, so a name a search hands back opens the very file it
// found.
#pragma once

#include <string_view>

namespace orv {

// True when `candidate` is chosen over `chosen`, both answering to dos_name.
bool ChosenBefore(std::string_view dos_name, std::string_view candidate, std::string_view chosen);

}  // namespace orv
