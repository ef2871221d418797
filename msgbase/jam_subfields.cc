/*
 * Packs and unpacks id, length and data records laid end to end: the writer appends at a length it
 * shares with its owner, the reader steps on by each stored length.
 */
#include "msgbase/jam_subfields.h"

#include <algorithm>

#include "platform/status.h"

namespace orv {

bool JamSubfieldWriter::Add(uint16_t id, std::string_view text) {
  // Summed in 64 bits so that a huge text cannot wrap round and pass the capacity test.
  uint64_t need = uint64_t{*len_} + text.size() + jam_sub::kHeadSize;
  if (need >= capacity_) return false;
  uint8_t* p = area_ + *len_;
  EncodeFixed16(p + jam_sub::kLoIdOffset, id);
  EncodeFixed16(p + jam_sub::kHiIdOffset, 0);
  EncodeFixed32(p + jam_sub::kDatLenOffset, static_cast<uint32_t>(text.size()));
  std::copy(text.begin(), text.end(), p + jam_sub::kHeadSize);
  *len_ = static_cast<uint32_t>(need);
  return true;
}

Status JamSubfieldReader::Next(JamSubfield* out) {
  if (pos_ > size_ || size_ - pos_ < jam_sub::kHeadSize) return Status::Error(dos::kReadPastEnd);
  const uint8_t* p = area_ + pos_;
  uint32_t dat_len = DecodeFixed32(p + jam_sub::kDatLenOffset);
  // Comparing with the bytes left, not adding to pos_, keeps a huge stored length from wrapping.
  if (dat_len > size_ - pos_ - jam_sub::kHeadSize) return Status::Error(dos::kReadPastEnd);
  out->lo_id = DecodeFixed16(p + jam_sub::kLoIdOffset);
  out->hi_id = DecodeFixed16(p + jam_sub::kHiIdOffset);
  out->data = std::string_view(reinterpret_cast<const char*>(p + jam_sub::kHeadSize), dat_len);
  pos_ += jam_sub::kHeadSize + dat_len;
  return Status::Ok();
}

}  // namespace orv
