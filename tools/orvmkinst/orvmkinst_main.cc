// orvmkinst [--jam] DIR: writes the sample installation under DIR (drive C is DIR/c),
// dated by the platform clock (ORVN_CLOCK fixes it), and prints the environment to use
// it. With --jam the messages go to the JAM area C:\RA\JAM\AUTO instead of the Hudson
// base; the area itself is not made (orvmsg create makes it, as a sysop would).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "common/config_record.h"
#include "platform/platform.h"
#include "tools/fixture/installation.h"
#include "tools/fixture/sample_installation.h"
#include "tools/fixture/temp_dir.h"

namespace {

constexpr char kJamArea[] = "C:\\RA\\JAM\\AUTO";

void UseJamArea(const std::string& dir) {
  const std::string cfg = dir + "/c/BBS/ORVANE.CFG";
  const std::string bytes = orv::fixture::ReadHostFile(cfg);
  orv::ConfigRecord config;
  if (bytes.size() != config.bytes().size()) throw std::runtime_error("cannot read " + cfg);
  std::copy(bytes.begin(), bytes.end(), config.bytes().begin());
  config.SetMsgBasePath(kJamArea);
  config.SetUseJamBase(1);
  orv::fixture::WriteConfig(cfg, config);
  std::filesystem::create_directories(dir + "/c/RA/JAM");
}

}  // namespace

int main(int argc, char** argv) {
  const bool jam = argc == 3 && std::strcmp(argv[1], "--jam") == 0;
  if (jam) --argc, ++argv;
  if (argc != 2 || std::strcmp(argv[1], "--help") == 0 || argv[1][0] == '\0') {
    std::fprintf(stderr,
                 "usage: orvmkinst [--jam] DIR\n"
                 "Writes a sample RemoteAccess installation under DIR (drive C = DIR/c).\n"
                 "--jam: messages go to the JAM area %s (make it with orvmsg create).\n",
                 kJamArea);
    return argc == 2 && std::strcmp(argv[1], "--help") == 0 ? 0 : 2;
  }
  std::error_code ec;
  std::filesystem::create_directories(argv[1], ec);
  std::string dir = std::filesystem::absolute(argv[1], ec).lexically_normal().string();
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  try {
    std::unique_ptr<orv::Platform> platform =
        orv::NewPosixPlatform(orv::PlatformOptionsFromEnvironment());
    orv::fixture::MakeSampleInstallation(dir, platform->Now());
    orv::fixture::WriteSampleTemplates(dir);
    if (jam) UseJamArea(dir);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orvmkinst: %s\n", e.what());
    return 1;
  }
  std::printf("ORVN_DRIVES=%s\nORVN=%s\n", orv::fixture::SampleDrives(dir).c_str(),
              orv::fixture::kSampleHome);
  return 0;
}
