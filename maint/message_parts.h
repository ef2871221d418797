// A message too long for its base, split at line ends into numbered parts: a Hudson
// message holds 64 text records, a JAM message any length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orv {

// The body lines in parts, each line in whole, whose text (every line with its carriage
// return) is at most `capacity` bytes; capacity 0 takes any length, so one part. An empty
// body is one empty part.
std::vector<std::vector<std::string>> SplitAtLineEnds(const std::vector<std::string>& body,
                                                      uint32_t capacity);

// The subject of part k (from 1) of n: the subject itself when n is 1, otherwise cut so
// that " (k/n)" after it fits in `length` characters.
std::string PartSubject(const std::string& subject, size_t k, size_t n, size_t length);

}  // namespace orv
