#include "maint/birthdays.h"

namespace orv {

uint16_t UserAge(int year, const std::string& birth_date) { return 0; }
void BirthdayStep(Run& run) {}
void WriteBirthdayList(Run& run) {}

}  // namespace orv
