#include "common/shown_path.h"

#include "platform/ascii.h"

namespace orv {

namespace {

bool FullDosPath(const std::string& text) {
  return text.size() >= 3 && IsLetter(text[0]) && text[1] == ':' &&
         (text[2] == '\\' || text[2] == '/');
}

}  // namespace

std::string ShownHostPath(Platform& platform, const std::string& dos_path) {
  std::string head;
  if (!FullDosPath(dos_path) || !platform.FullPath(dos_path, &head).ok()) return {};
  // Up from the whole path to the first directory that exists; the rest added as named.
  std::string rest;
  for (;;) {
    std::string host;
    if (platform.HostPath(head, &host).ok()) {
      return (host == "/" && !rest.empty() ? std::string() : host) + rest;
    }
    const size_t cut = head.find_last_of('\\');
    if (cut == std::string::npos || head.size() <= 3) return {};
    rest = "/" + head.substr(cut + 1) + rest;
    head.erase(cut == 2 ? 3 : cut);
  }
}

std::string ShownPath(Platform& platform, const std::string& dos_path) {
  const std::string host = ShownHostPath(platform, dos_path);
  return host.empty() ? dos_path : dos_path + " (" + host + ")";
}

}  // namespace orv
