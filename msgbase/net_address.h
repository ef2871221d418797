// FidoNet-style network addresses: zone:net/node.point.
#pragma once

#include <cstdint>
#include <string>

namespace orv {

struct NetAddress {
  int16_t Zone = 0;
  int16_t Net = 0;
  int16_t Node = 0;
  int16_t Point = 0;  // 0: the node itself
  bool operator==(const NetAddress&) const = default;
};

// "1:234/56", plus ".7" when the point is not 0; numbers read as unsigned.
std::string AddressToText(const NetAddress& address);
// Parses "zone:net/node.point"; missing zone, net or node come from the default, a
// missing point is 0. True when every part present was numeric (a non-numeric point
// gives 0 and no error).
bool TextToAddress(const std::string& text, const NetAddress& default_address, NetAddress* address);

}  // namespace orv
