#include "tools/zktool/zktool.h"

#include "platform/fs/FileSystem.h"

#include <cstdio>
#include <filesystem>

namespace zktool {

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  return std::filesystem::equivalent(a, b, ec) && !ec;
}

bool OutputIsNoInput(const std::string& output, const std::vector<std::string>& inputs) {
  for (const std::string& input : inputs) {
    if (SameFile(output, input)) {
      std::fprintf(stderr, "Output %s is also an input; nothing written\n", output.c_str());
      return false;
    }
  }
  return true;
}

bool WriteOutputFile(const std::string& path, const void* data, size_t size) {
  if (std::filesystem::is_directory(path)) {
    std::fprintf(stderr, "Cannot create file %s: it is a folder\n", path.c_str());
    return false;
  }
  const std::string temporary = path + ".zktool-part";
  if (!zk::fs::WriteWholeFile(temporary, data, size)) {
    zk::fs::RemoveFile(temporary);
    std::fprintf(stderr, "Cannot create file %s\n", path.c_str());
    return false;
  }
  if (!zk::fs::RenameReplace(temporary, path)) {
    zk::fs::RemoveFile(temporary);
    std::fprintf(stderr, "Cannot create file %s\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace zktool
