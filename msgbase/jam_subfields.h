// Bounds-checked cursors over the subfield area that follows a JAM message header:
// the writer appends subfields into the fixed 4000-byte area of a header under
// construction, dropping one that does not fit; the reader walks subfields read from a
// file, and a subfield whose head or data runs past the area is a status, never a read
// outside the buffer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "msgbase/jam_layout.h"
#include "platform/status.h"

namespace orv {

struct JamSubfield {
  uint16_t lo_id = 0;
  uint16_t hi_id = 0;
  std::string_view data;  // points into the reader's area
};

class JamSubfieldWriter {
 public:
  // area: room for `capacity` bytes; *len: bytes already used (the header's SubfieldLen).
  JamSubfieldWriter(uint8_t* area, uint32_t capacity, uint32_t* len)
      : area_(area), capacity_(capacity), len_(len) {}

  // Appends one subfield (HiID 0). A subfield with which the used length would reach the
  // capacity is dropped: false, nothing changed.
  bool Add(uint16_t id, std::string_view text);

 private:
  uint8_t* area_;
  uint32_t capacity_;
  uint32_t* len_;
};

class JamSubfieldReader {
 public:
  JamSubfieldReader(const uint8_t* area, uint32_t size) : area_(area), size_(size) {}

  bool AtEnd() const { return pos_ >= size_; }
  // Reads the subfield at the position and advances past it. A head or data that runs
  // past the area gives run-time error 100 and leaves the position unchanged.
  Status Next(JamSubfield* out);
  uint32_t position() const { return pos_; }

 private:
  const uint8_t* area_;
  uint32_t size_;
  uint32_t pos_ = 0;
};

}  // namespace orv
