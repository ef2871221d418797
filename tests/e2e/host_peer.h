// Host programs that end-to-end tests drive as peers (binkd, Chromium): found in the
// usual program directories, or the test is skipped, and fails instead where
// ORV_REQUIRE_PEERS=1 (CI installs them).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace orv::e2e {

// The full path of the program, or empty.
inline std::string FindPeerProgram(const std::string& name) {
  for (const char* dir : {"/usr/bin/", "/usr/sbin/", "/usr/local/bin/", "/usr/local/sbin/"}) {
    const std::string path = dir + name;
    if (access(path.c_str(), X_OK) == 0) return path;
  }
  return {};
}

inline bool PeersRequired() {
  const char* req = std::getenv("ORV_REQUIRE_PEERS");
  return req != nullptr && std::string(req) == "1";
}

}  // namespace orv::e2e

// Sets `path` to the program's full path, or skips the test (fails it when peers are
// required) naming the Debian package that brings it.
#define REQUIRE_PEER_PROGRAM(path, name, package)                                          \
  do {                                                                                     \
    path = ::orv::e2e::FindPeerProgram(name);                                              \
    if (path.empty()) {                                                                    \
      const std::string missing =                                                          \
          std::string("no ") + (name) + "; install it with: apt-get install " + (package); \
      if (::orv::e2e::PeersRequired()) FAIL() << missing;                                  \
      GTEST_SKIP() << missing;                                                             \
    }                                                                                      \
  } while (0)
