/*
 * Converts FidoNet addresses to text and back. Parsing peels parts off the front at the colon and
 * slash, then cuts the point off the end, so what remains is the node.
 */
#include "msgbase/net_address.h"

#include "common/text_routines.h"

namespace orv {
namespace {

// A numeric part; false leaves *out alone.
bool TakePart(const std::string& text, int16_t* out) {
  int32_t v = 0;
  if (!ParseNumber(text, &v)) return false;
  *out = static_cast<int16_t>(v);
  return true;
}

}  // namespace

std::string AddressToText(const NetAddress& a) {
  // Parts above 32767 are held as negative int16_t values; the cast prints 40000 as 40000, not
  // -25536.
  auto u = [](int16_t v) { return std::to_string(static_cast<uint16_t>(v)); };
  std::string text = u(a.Zone) + ":" + u(a.Net) + "/" + u(a.Node);
  if (a.Point != 0) text += "." + u(a.Point);
  return text;
}

bool TextToAddress(const std::string& text, const NetAddress& def, NetAddress* address) {
  // Letters play no part in a valid address, so no case folding is needed.
  std::string rest = TrimChar(text, ' ');
  NetAddress out = def;
  // The default's point is never inherited: "234/56" with default 1:2/3.4 gives 1:234/56.
  out.Point = 0;
  bool ok = true;
  size_t colon = rest.find(':');
  if (colon != std::string::npos) {
    // A bad part keeps its default and parsing goes on, so *address is filled even when the result
    // is false.
    ok &= TakePart(rest.substr(0, colon), &out.Zone);
    rest = rest.substr(colon + 1);
  }
  size_t slash = rest.find('/');
  if (slash != std::string::npos) {
    ok &= TakePart(rest.substr(0, slash), &out.Net);
    rest = rest.substr(slash + 1);
  }
  size_t dot = rest.find('.');
  if (dot != std::string::npos) {
    if (!TakePart(rest.substr(dot + 1), &out.Point)) out.Point = 0;
    rest = rest.substr(0, dot);
  }
  rest = TrimChar(rest, ' ');
  if (!rest.empty()) ok &= TakePart(rest, &out.Node);
  *address = out;
  return ok;
}

}  // namespace orv
