// orvmkinst DIR: writes the sample installation under DIR (drive C is DIR/c), dated by
// the platform clock (ORVN_CLOCK fixes it), and prints the environment to use it.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/platform.h"
#include "tools/fixture/sample_installation.h"
#include "tools/fixture/temp_dir.h"

int main(int argc, char** argv) {
  if (argc != 2 || std::strcmp(argv[1], "--help") == 0 || argv[1][0] == '\0') {
    std::fprintf(stderr, "usage: orvmkinst DIR\n"
                         "Writes a sample RemoteAccess installation under DIR (drive C = DIR/c).\n");
    return argc == 2 && std::strcmp(argv[1], "--help") == 0 ? 0 : 2;
  }
  std::error_code ec;
  std::filesystem::create_directories(argv[1], ec);
  std::string dir = std::filesystem::absolute(argv[1], ec).lexically_normal().string();
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  try {
    std::unique_ptr<orv::Platform> platform = orv::NewPosixPlatform();
    orv::fixture::MakeSampleInstallation(dir, platform->Now());
    orv::fixture::WriteSampleTemplates(dir);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orvmkinst: %s\n", e.what());
    return 1;
  }
  std::printf("ORVN_DRIVES=%s\nORVN=%s\n", orv::fixture::SampleDrives(dir).c_str(),
              orv::fixture::kSampleHome);
  return 0;
}
