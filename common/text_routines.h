// Small text and number routines shared by both programs. Every text is a string of
// CP437 bytes holding at most 255 characters; a routine that builds a longer text keeps
// the first 255.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace orv {

// The program version, shown in banners, kludges, tear lines and bulletin footers.
inline constexpr char kVersionText[] = "1.00";

// The longest text a routine builds or keeps.
inline constexpr size_t kMaxText = 255;

// The first 255 characters of the text.
std::string CutText(std::string_view text);

// 40 - (length div 2) blanks in front of the text when that count is at least 1.
std::string CentreText(const std::string& text);

// "a".."z" become "A".."Z"; every other byte, CP437 letters included, is unchanged.
std::string UpperCaseText(std::string_view text);

// Leading blanks, an optional sign, then decimal digits or "$" and hexadecimal digits.
// The low 16 bits of the value; 0 for an empty text, any other character (trailing
// blanks included) or a value beyond the signed 32-bit range.
int16_t TextToInteger(const std::string& text);

// The same reading, keeping the full (signed 32-bit range) value. False, with *value 0,
// when the text is not a number by those rules.
bool TextToLong(const std::string& text, int64_t* value);

std::string WordToText(uint16_t value);  // "65535"
std::string LongToText(int32_t value);   // "-1"

// "MM-DD-YYYY" and "HH:MM:SS" (24-hour clock) of a clock reading.
std::string TodayText(const LocalTime& now);
std::string ClockText(const LocalTime& now);

// CRC-32 (polynomial EDB88320, start FFFFFFFF) of the bytes without the final
// inversion: "" gives FFFFFFFF, "abc" gives CADBBE3D.
uint32_t TextCrc32(std::string_view text);

}  // namespace orv
