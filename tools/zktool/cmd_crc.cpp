// zktool crc FILE...: prints the CRC-32 of each file as eight hex digits and its name.
#include "engine/foundation/SCrc32.h"
#include "tools/zktool/zktool.h"

#include <cstdio>
#include <filesystem>

namespace {

int Run(const zktool::Args& args) {
  if (args.empty()) {
    std::fprintf(stderr, "usage: zktool crc FILE...\n");
    return 1;
  }
  int rc = 0;
  for (const auto& name : args) {
    uint32_t value = 0;
    if (std::filesystem::is_directory(name)) {
      std::fprintf(stderr, "Cannot read file %s: it is a folder\n", name.c_str());
      rc = 1;
      continue;
    }
    if (!zk::FileCrc32(name, value)) {
      std::fprintf(stderr, "Cannot read file %s\n", name.c_str());
      rc = 1;
      continue;
    }
    std::printf("%08X %s\n", value, name.c_str());
  }
  return rc;
}

zktool::ZkToolCommand reg("crc", "crc FILE...", Run);

}  // namespace
