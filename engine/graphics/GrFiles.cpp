#include "engine/graphics/GrFiles.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace zk {

TGraphicsHooks GraphicsHooks;
std::string GraphicsDataRoot;

namespace fs = std::filesystem;

std::string DiskPath(const std::string& p) {
  std::string s = p;
  std::replace(s.begin(), s.end(), '\\', '/');
  return s;
}

std::optional<TFileBytes> ReadDiskFile(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return std::nullopt;
  TFileBytes data;
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.insert(data.end(), buf, buf + n);
  std::fclose(f);
  return data;
}

bool WriteDiskFile(const std::string& path, const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  size_t n = size ? std::fwrite(data, 1, size, f) : 0;
  bool ok = std::fclose(f) == 0 && n == size;
  if (!ok) std::remove(path.c_str());
  return ok;
}

namespace {
fs::path RootPath() { return GraphicsDataRoot.empty() ? fs::path(".") : fs::path(GraphicsDataRoot); }

// Names from game data never leave the data folder.
bool SafeRelative(const std::string& name) {
  fs::path p(DiskPath(name));
  if (p.is_absolute()) return false;
  for (const auto& part : p)
    if (part == "..") return false;
  return true;
}
}  // namespace

std::optional<TFileBytes> GameLoadFile(const std::string& name) {
  if (GraphicsHooks.loadFile) return GraphicsHooks.loadFile(name);
  if (!SafeRelative(name)) return std::nullopt;
  return ReadDiskFile((RootPath() / DiskPath(name)).string());
}

std::vector<std::string> GameListFiles(const std::string& folder, const std::string& mask) {
  if (GraphicsHooks.listFiles) return GraphicsHooks.listFiles(folder, mask);
  std::vector<std::string> out;
  if (!SafeRelative(folder)) return out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(RootPath() / DiskPath(folder), ec))
    if (e.is_regular_file()) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

void GraphicsLog(int channel, const std::string& text) {
  if (GraphicsHooks.log) GraphicsHooks.log(channel, text);
}

}  // namespace zk

namespace zk {
void GraphicsFatalExit(const std::string& text) {
  GraphicsLog(2, text);
  if (GraphicsHooks.fatalExit) {
    GraphicsHooks.fatalExit(text);
    throw std::runtime_error(text);
  }
  std::fprintf(stderr, "%s\n", text.c_str());
  std::exit(1);
}
}  // namespace zk
