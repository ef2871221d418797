/*
 * Converts between broken-down dates, DOS packed stamps, day numbers and seconds since 1970, and
 * renders them as text. DateTime is the meeting point: a packed stamp is unpacked into it before
 * it becomes text or seconds, and the clock's fields pass through it before packing. Seconds are
 * built from a day number plus the time of day, so DateToDays and DaysToDate have to remain
 * inverses of each other.
 */
#include "msgbase/date_time.h"

#include <algorithm>

#include "common/text_routines.h"

namespace orv {
namespace {

constexpr size_t kFormatWidth = 15;

std::string TwoDigits(unsigned v) { return PadLeft(std::to_string(v % 100), '0', 2); }

// Floor division, so that times before 1970 still map to the right day.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

PackedDateTime PackDateTime(const DateTime& dt) {
  // Years before 1980 become 1980, the earliest the format holds. The field has seven bits, so
  // 2107 is the last year that survives; 2108 would come back as 1980.
  uint32_t year = dt.Year >= 1980 ? dt.Year - 1980u : 0u;
  uint32_t date = ((year & 0x7F) << 9) | ((dt.Month & 0x0F) << 5) | (dt.Day & 0x1F);
  // Seconds are stored halved, so an odd second is lost: 59 is stored as 29 and unpacks as 58.
  uint32_t time = ((dt.Hour & 0x1F) << 11) | ((dt.Min & 0x3F) << 5) | ((dt.Sec / 2) & 0x1F);
  return (date << 16) | time;
}

DateTime UnpackDateTime(PackedDateTime packed) {
  DateTime dt;
  uint32_t date = packed >> 16, time = packed & 0xFFFF;
  dt.Year = static_cast<uint16_t>(1980 + (date >> 9));
  dt.Month = static_cast<uint16_t>((date >> 5) & 0x0F);
  dt.Day = static_cast<uint16_t>(date & 0x1F);
  dt.Hour = static_cast<uint16_t>(time >> 11);
  dt.Min = static_cast<uint16_t>((time >> 5) & 0x3F);
  dt.Sec = static_cast<uint16_t>((time & 0x1F) * 2);
  return dt;
}

PackedDateTime NowPacked(Platform& platform) {
  LocalTime now = platform.Now();
  DateTime dt;
  dt.Year = static_cast<uint16_t>(now.year);
  dt.Month = static_cast<uint16_t>(now.month);
  dt.Day = static_cast<uint16_t>(now.day);
  dt.Hour = static_cast<uint16_t>(now.hour);
  dt.Min = static_cast<uint16_t>(now.minute);
  dt.Sec = static_cast<uint16_t>(now.second);
  return PackDateTime(dt);
}

std::string DateText(PackedDateTime packed) {
  DateTime dt = UnpackDateTime(packed);
  return TwoDigits(dt.Month) + "-" + TwoDigits(dt.Day) + "-" + TwoDigits(dt.Year);
}

std::string TimeText(PackedDateTime packed) {
  DateTime dt = UnpackDateTime(packed);
  return TwoDigits(dt.Hour) + ":" + TwoDigits(dt.Min) + ":" + TwoDigits(dt.Sec);
}

int32_t DateToDays(const DateTime& dt) {
  int32_t year = dt.Year, month = dt.Month;
  // The year is counted from March, so that the leap day comes last and the month lengths follow
  // one formula. 1 January 1970 becomes month 10 of 1969: 693960 + 25202 + 306 + 1 + 1721119 =
  // 2440588, which is kUnixEpochDays.
  if (month <= 2) {
    year -= 1;
    month += 12;
  }
  month -= 3;
  int32_t century = year / 100, rest = year % 100;
  return (century * 146097) / 4 + (rest * 1461) / 4 + (month * 153 + 2) / 5 + dt.Day + 1721119;
}

void DaysToDate(int32_t days, uint16_t* year, uint16_t* month, uint16_t* day) {
  int32_t j = (days - 1721119) * 4 - 1;
  int32_t century = j / 146097;
  int32_t t = (j % 146097) | 3;
  int32_t y = t / 1461;
  int32_t m5 = (((t % 1461) + 4) / 4) * 5 - 3;
  int32_t m = m5 / 153;
  int32_t d = ((m5 % 153) + 5) / 5;
  // Months 10 and 11 of the March-based year are January and February of the next calendar year:
  // day 2440588 gives y 69 and m 10, which become year 70 and month 1.
  if (m >= 10) {
    y += 1;
    m -= 12;
  }
  m += 3;
  *year = static_cast<uint16_t>(century * 100 + y);
  *month = static_cast<uint16_t>(m);
  *day = static_cast<uint16_t>(d);
}

UnixTime DateTimeToUnix(const DateTime& dt) {
  int64_t days = DateToDays(dt) - kUnixEpochDays;
  return static_cast<UnixTime>(days * 86400 + dt.Hour * 3600 + dt.Min * 60 + dt.Sec);
}

DateTime UnixToDateTime(UnixTime t) {
  DateTime dt;
  // Rounding down keeps r within 0 to 86399. For t = -1 the day is -1 and r is 86399, giving 31
  // December 1969 23:59:59.
  int64_t day = FloorDiv(t, 86400);
  int64_t r = static_cast<int64_t>(t) - day * 86400;
  DaysToDate(static_cast<int32_t>(day + kUnixEpochDays), &dt.Year, &dt.Month, &dt.Day);
  dt.Hour = static_cast<uint16_t>(r / 3600);
  dt.Min = static_cast<uint16_t>((r % 3600) / 60);
  dt.Sec = static_cast<uint16_t>(r % 60);
  return dt;
}

UnixTime PackedToUnix(PackedDateTime packed) { return DateTimeToUnix(UnpackDateTime(packed)); }

std::string FormatDateTime(const DateTime& dt, const std::string& templ) {
  std::string result = templ.substr(0, kFormatWidth);
  const std::string upper = UpperCaseText(result);
  const bool long_year = upper.find("YYYY") != std::string::npos;
  std::string year = PadLeft(std::to_string(dt.Year), '0', 4);
  if (!long_year) year = year.substr(year.size() - 2);
  std::string hour = std::to_string(dt.Hour % 100);
  if (dt.Hour < 10) hour = " " + hour;
  const std::pair<const char*, std::string> groups[] = {
      {"DD", TwoDigits(dt.Day)},    {"YY", year},
      {"MM", TwoDigits(dt.Month)},  {"HH", hour},
      {"SS", TwoDigits(dt.Sec)},    {"II", TwoDigits(dt.Min)},
      {"NNN", MonthName(dt.Month)},
  };
  for (const auto& [group, piece] : groups) {
    // The search runs on the untouched upper-case copy, so letters already filled in, such as a
    // month name, are never taken for a group. For 5 March 1996, "DD NNN YY" becomes "05 Mar 96".
    size_t at = upper.find(group);
    if (at == std::string::npos) continue;
    for (size_t i = 0; i < piece.size() && at + i < kFormatWidth; ++i) {
      if (at + i < result.size()) {
        result[at + i] = piece[i];
      } else {
        result.push_back(piece[i]);
      }
    }
  }
  return result;
}

std::string MonthName(int month) {
  static const char* const kNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  return month >= 1 && month <= 12 ? kNames[month - 1] : "???";
}

}  // namespace orv
