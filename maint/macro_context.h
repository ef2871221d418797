// What the macros of one automatic message expand to, apart from the configuration's
// names and the date: the user's name from the record being handled and the values
// the steps of the run have left so far. The poster fills it in; the composer only
// reads it.
//
// Outside the step that computes them the numbers are the ones computed last, whoever
// they were for: a thank-you shows the age of the user the birthday step saw last, a
// carrier warning the target of the last upgrade rule read. Each step that changes one
// of them hands the new value on to the steps after it.
#pragma once

#include <cstdint>
#include <string>

namespace orv {

struct MacroContext {
  std::string user_name{};      // %USERNAME%, %FIRSTNAME%
  uint16_t age = 0;             // %AGE%
  uint16_t target = 0;          // %MSGS%, %KBYTES%: Target of an upgrade rule
  uint8_t drops = 0;            // %CD%: Times of an offender record
  std::string password_list{};  // %PWDLIST%: passwords of a call, each followed by ";"

  // The same values for a message to the named user.
  MacroContext For(const std::string& name) const {
    MacroContext c = *this;
    c.user_name = name;
    return c;
  }
};

}  // namespace orv
