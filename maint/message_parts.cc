/*
 * Fills message parts greedily by byte count and builds the numbered subject that goes with each
 * part.
 */
#include "maint/message_parts.h"

namespace orv {

std::vector<std::vector<std::string>> SplitAtLineEnds(const std::vector<std::string>& body,
                                                      uint32_t capacity) {
  std::vector<std::vector<std::string>> parts(1);
  uint64_t used = 0;
  for (const std::string& line : body) {
    const uint64_t size = line.size() + 1;
    // A line longer than the capacity still gets a part of its own: with capacity 10, lines of 4,
    // 4 and 20 characters give two parts.
    if (capacity != 0 && used + size > capacity && !parts.back().empty()) {
      parts.emplace_back();
      used = 0;
    }
    parts.back().push_back(line);
    used += size;
  }
  return parts;
}

std::string PartSubject(const std::string& subject, size_t k, size_t n, size_t length) {
  if (n <= 1) return subject;
  const std::string suffix = " (" + std::to_string(k) + "/" + std::to_string(n) + ")";
  const size_t room = length > suffix.size() ? length - suffix.size() : 0;
  return subject.substr(0, room) + suffix;
}

}  // namespace orv
