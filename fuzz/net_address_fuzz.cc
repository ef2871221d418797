// TextToAddress over arbitrary text and default addresses (the first eight bytes of
// the input): it never fails to give an address, a missing point is 0, and every
// address written by AddressToText reads back as itself.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/fuzz_support.h"
#include "msgbase/net_address.h"
#include "platform/coding.h"

using namespace orv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint8_t head[8] = {};
  std::memcpy(head, data, size < 8 ? size : 8);
  NetAddress def{
      static_cast<int16_t>(DecodeFixed16(head)), static_cast<int16_t>(DecodeFixed16(head + 2)),
      static_cast<int16_t>(DecodeFixed16(head + 4)), static_cast<int16_t>(DecodeFixed16(head + 6))};
  std::string text = size > 8 ? std::string(reinterpret_cast<const char*>(data) + 8, size - 8) : "";

  NetAddress a{1, 2, 3, 4};
  (void)TextToAddress(text, def, &a);
  if (text.find('.') == std::string::npos) FUZZ_CHECK(a.Point == 0);
  if (text.find(':') == std::string::npos) FUZZ_CHECK(a.Zone == def.Zone);
  if (text.find('/') == std::string::npos) FUZZ_CHECK(a.Net == def.Net);

  for (const NetAddress& x : {a, def}) {
    NetAddress back{9, 9, 9, 9};
    FUZZ_CHECK(TextToAddress(AddressToText(x), NetAddress{}, &back));
    FUZZ_CHECK(back == x);
  }
  return 0;
}
