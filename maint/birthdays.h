// Birthdays: the age and birthday message of each active user during the user scan,
// and the birthday list bulletin written from the operator's BDAY.TXT after it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "maint/macro_context.h"
#include "maint/run.h"
#include "platform/platform.h"

namespace orv {

// The age shown for %AGE%: the two-digit current year minus the two-digit birth year,
// plus 100 when the birth year is not below it (so a user born in the current
// two-digit year counts as 100).
uint16_t UserAge(int year, std::string_view birth_date);

// The number with its English ordinal ending: "1st", "2nd", "3rd", "4th", "11th",
// "12th", "13th", "21st", "111th".
std::string OrdinalText(uint16_t value);

// For the user in the record buffer: computes the age and, when the birthday is today,
// shows and logs it and posts BDAY.<language> (%AGE% that age, the other macros from
// `left`). Returns the age, which later messages show. The caller checks
// BirthdayMessages; the record is never written here. A user the run state has as
// greeted today is passed over; one greeted now is noted there once the message is
// stored (or when there is no template for the user's language).
uint16_t BirthdayStep(Run& run, const MacroContext& left);

// Copies HomeDir BDAY.TXT to the BirthdayBulletin with its codes replaced (today's and
// tomorrow's lists among them) and the footer added. Nothing happens without BDAY.TXT;
// the caller checks BirthdayList.
void WriteBirthdayList(Run& run);

}  // namespace orv
