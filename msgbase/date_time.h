// Dates and times in the three forms the message bases stamp: DOS packed date and time,
// the texts "MM-DD-YY" and hh:mm(:ss), and seconds since 1970 in local time (JAM).
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace orv {

// DOS packed date (high 16 bits: year - 1980, month, day) and time (low 16 bits: hours,
// minutes, seconds / 2).
using PackedDateTime = uint32_t;
// Seconds since 1 January 1970 00:00:00 local time (no time zone applied).
using UnixTime = int32_t;

struct DateTime {
  uint16_t Year = 0;  // four digits
  uint16_t Month = 0;
  uint16_t Day = 0;
  uint16_t Hour = 0;
  uint16_t Min = 0;
  uint16_t Sec = 0;
  bool operator==(const DateTime&) const = default;
};

// Day number (Julian day) of 1 January 1970.
inline constexpr int32_t kUnixEpochDays = 2440588;

PackedDateTime PackDateTime(const DateTime& dt);
DateTime UnpackDateTime(PackedDateTime packed);

// Today's date and the current time from the platform clock, packed.
PackedDateTime NowPacked(Platform& platform);
// "MM-DD-YY".
std::string DateText(PackedDateTime packed);
// "hh:mm:ss" (8 characters).
std::string TimeText(PackedDateTime packed);

// Julian day number of the date (time fields ignored).
int32_t DateToDays(const DateTime& dt);
void DaysToDate(int32_t days, uint16_t* year, uint16_t* month, uint16_t* day);

UnixTime DateTimeToUnix(const DateTime& dt);
DateTime UnixToDateTime(UnixTime t);
UnixTime PackedToUnix(PackedDateTime packed);

// Fills the template's letter groups (either case): DD day, YY or YYYY year, MM month,
// HH hour (space-padded), SS seconds, II minutes, NNN month name; each at its first
// occurrence only. The result is at most 15 characters.
std::string FormatDateTime(const DateTime& dt, const std::string& templ);
// "Jan" .. "Dec"; "???" for any other number.
std::string MonthName(int month);

}  // namespace orv
