/*
 * Matches a file name against a mask by cutting both at the last dot and requiring the two halves
 * to match separately.
 */
#include "platform/wildcard.h"

#include <utility>

#include "platform/ascii.h"

namespace orv {

namespace {

std::pair<std::string_view, std::string_view> SplitAtLastDot(std::string_view s) {
  size_t dot = s.rfind('.');
  // Without a dot the second half is empty, so "READ" and "READ." split alike.
  if (dot == std::string_view::npos) return {s, {}};
  return {s.substr(0, dot), s.substr(dot + 1)};
}

bool MatchPart(std::string_view mask, std::string_view part) {
  size_t i = 0;
  for (; i < mask.size(); ++i) {
    char m = mask[i];
    if (m == '*') return true;
    if (m == '?') continue;  // one character, or the blank padding past the end
    if (i >= part.size() || UpperCaseChar(m) != UpperCaseChar(part[i])) return false;
  }
  // A trailing `?` can carry i past the part: mask "A?" against "A" ends with i = 2 and size 1,
  // hence >=.
  return i >= part.size();
}

}  // namespace

bool WildcardMatch(std::string_view mask, std::string_view name) {
  auto [mask_name, mask_ext] = SplitAtLastDot(mask);
  auto [name_name, name_ext] = SplitAtLastDot(name);
  return MatchPart(mask_name, name_name) && MatchPart(mask_ext, name_ext);
}

bool HasWildcards(std::string_view mask) {
  return mask.find_first_of("*?") != std::string_view::npos;
}

}  // namespace orv
