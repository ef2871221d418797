// Small text routines of the message base layer. Texts are CP437 bytes; "letters" are
// the ASCII letters only. UpperCaseText and LongToText live in common/text_routines.h.
#pragma once

#include <cstdint>
#include <string>

namespace orv {

// One step of the reflected CRC-32 (polynomial 0xEDB88320).
uint32_t Crc32Update(uint8_t byte, uint32_t crc);
// CRC-32 of the text with A-Z lowered, starting at 0xFFFFFFFF, without the final
// inversion (the JAM name hash). Empty text gives 0xFFFFFFFF.
uint32_t JamNameCrc(const std::string& text);
// "A".."Z" to "a".."z"; everything else unchanged.
char LowerCaseChar(char c);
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
// Appends "\" unless the text is empty or already ends with one.
void AddBackslash(std::string* text);
std::string WithBackslash(const std::string& text);

}  // namespace orv
