// Small text and number routines shared by both programs and the message bases. Every
// text is a string of CP437 bytes holding at most 255 characters; a routine that builds
// a longer text keeps the first 255. Letters are the ASCII letters of platform/ascii.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ascii.h"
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
int16_t TextToInteger(std::string_view text);

// The same reading, keeping the full (signed 32-bit range) value. False, with *value 0,
// when the text is not a number by those rules.
bool TextToLong(std::string_view text, int64_t* value);

std::string WordToText(uint16_t value);  // "65535"
std::string LongToText(int32_t value);   // "-1"
// A count, size, offset or record number as decimal digits, for messages.
std::string NumberText(uint64_t value);  // "4294967296"

// "MM-DD-YYYY" and "HH:MM:SS" (24-hour clock) of a clock reading.
std::string TodayText(const LocalTime& now);
std::string ClockText(const LocalTime& now);

// One step of the reflected CRC-32 (polynomial EDB88320).
uint32_t Crc32Update(uint8_t byte, uint32_t crc);

// CRC-32 (start FFFFFFFF) of the bytes without the final inversion: "" gives FFFFFFFF,
// "abc" gives CADBBE3D.
uint32_t TextCrc32(std::string_view text);

// First letter of each word upper case, the other letters lower case; any byte that is
// not an ASCII letter starts a new word.
std::string ProperName(const std::string& text);

// A shorter text gets the fill character in front up to the width; a longer one keeps
// its first `width` characters.
std::string PadLeft(const std::string& text, char fill, size_t width);

std::string StripLeading(const std::string& text, char c);
std::string StripTrailing(const std::string& text, char c);
std::string TrimChar(const std::string& text, char c);

// Trims spaces and converts decimal text (an optional sign); 0 when not a valid number.
int32_t TextToNumber(const std::string& text);
// True when the trimmed text is a valid decimal number; *value receives it.
bool ParseNumber(const std::string& text, int32_t* value);

// Appends "\" unless the text is empty (no directory must not become the root) or
// already ends with one.
void AddBackslash(std::string* text);
std::string WithBackslash(const std::string& text);

// A command-line argument as it may be shown on a terminal: control bytes become "?".
std::string ShownArgument(const std::string& arg);

}  // namespace orv
