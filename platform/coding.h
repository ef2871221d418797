// Little-endian integers and length-prefixed texts inside fixed-size byte records.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orv {

inline uint16_t DecodeFixed16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t DecodeFixed32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline void EncodeFixed16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void EncodeFixed32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

// A text field of `capacity` characters occupies capacity + 1 bytes: a length byte and
// the characters. The length byte is limited to the field, so a damaged field never
// reads past its end.
inline std::string_view PascalText(const uint8_t* field, size_t capacity) {
  size_t len = std::min<size_t>(field[0], capacity);
  return std::string_view(reinterpret_cast<const char*>(field + 1), len);
}
inline std::string GetPascal(const uint8_t* field, size_t capacity) {
  return std::string(PascalText(field, capacity));
}

// Writes the text (cut to the capacity) and its length; the bytes after the text are
// left as they were.
inline void PutPascal(uint8_t* field, size_t capacity, std::string_view text) {
  size_t len = std::min(text.size(), capacity);
  field[0] = static_cast<uint8_t>(len);
  std::copy_n(text.data(), len, field + 1);
}

}  // namespace orv
