// ASCII letters and case in byte texts. Texts are CP437 bytes: only "A".."Z" and
// "a".."z" are letters here; every other byte, CP437 letters included, stays as it is.
#pragma once

#include <string_view>
#include <vector>

namespace orv {

constexpr bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

constexpr char UpperCaseChar(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr char LowerCaseChar(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Equal texts when ASCII letters are taken in either case.
bool SameIgnoringCase(std::string_view a, std::string_view b);

// The non-empty runs of the text between any of the separator bytes.
std::vector<std::string_view> SplitAt(std::string_view text, std::string_view separators);

}  // namespace orv
