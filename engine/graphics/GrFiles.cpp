/*
 * Loads and lists data files for the graphics code and passes on its log lines and fatal errors. A
 * filled slot in GraphicsHooks takes the request first; otherwise files come from GameArchive when
 * it is set, and else from the folder GraphicsDataRoot. Log lines without a hook go to LogWrite.
 * The disk helpers take their path as given and use neither hooks nor archive.
 */
#include "engine/graphics/GrFiles.h"

#include "engine/foundation/Global.h"
#include "engine/foundation/ULog.h"
#include "platform/fs/FileSystem.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace zk {

TGraphicsHooks GraphicsHooks;
std::string GraphicsDataRoot;

namespace sfs = std::filesystem;

std::string DiskPath(const std::string& p) {
  std::string s = p;
  std::replace(s.begin(), s.end(), '\\', '/');
  return s;
}

// An empty file gives an empty vector, which differs from the nullopt of a file that cannot be
// opened.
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
  // fclose writes out what is still buffered, so its result counts too: a full disk may show up
  // only there. A file written in part is removed.
  bool ok = std::fclose(f) == 0 && n == size;
  if (!ok) std::remove(path.c_str());
  return ok;
}

bool WriteDiskFileReplacing(const std::string& path, const uint8_t* data, size_t size) {
  const std::string fresh = path + ".new";
  // The rename runs only after the whole write has succeeded; if either step fails, the ".new"
  // file is removed.
  if (fs::WriteWholeFile(fresh, data, size) && fs::RenameReplace(fresh, path)) return true;
  fs::RemoveFile(fresh);
  return false;
}

namespace {
sfs::path RootPath() { return GraphicsDataRoot.empty() ? sfs::path(".") : sfs::path(GraphicsDataRoot); }

// Names from game data never leave the data folder.
bool SafeRelative(const std::string& name) {
  // Backslashes are converted first, since where they do not separate folders "..\x" would be a
  // single part and pass the test below.
  sfs::path p(DiskPath(name));
  if (p.is_absolute()) return false;
  for (const auto& part : p)
    if (part == "..") return false;
  return true;
}
}  // namespace

std::optional<TFileBytes> GrLoadFile(const std::string& name) {
  // The hook's answer is final: when it finds nothing, neither the archive nor the disk is tried.
  // The same holds for the archive against the disk.
  if (GraphicsHooks.loadFile) return GraphicsHooks.loadFile(name);
  if (GameArchive) {
    TFileBytes bytes;
    if (!GameReadFile(name, bytes)) return std::nullopt;
    return bytes;
  }
  if (!SafeRelative(name)) return std::nullopt;
  return ReadDiskFile((RootPath() / DiskPath(name)).string());
}

std::vector<std::string> GrListFiles(const std::string& folder, const std::string& mask) {
  if (GraphicsHooks.listFiles) return GraphicsHooks.listFiles(folder, mask);
  std::vector<std::string> out;
  if (GameArchive) {
    const auto list = GameListFiles(folder, mask, "", nullptr, nullptr);
    for (int i = 0; i < list->Count(); ++i) out.push_back(list->Name(i));
    // Sorted, as the disk list is, so that callers do not depend on the order in which a source
    // lists its files.
    std::sort(out.begin(), out.end());
    return out;
  }
  if (!SafeRelative(folder)) return out;
  // With an error code, a folder that cannot be opened gives an empty list instead of an
  // exception.
  std::error_code ec;
  for (const auto& e : sfs::directory_iterator(RootPath() / DiskPath(folder), ec))
    if (e.is_regular_file()) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

void GraphicsLog(int channel, const std::string& text) {
  if (GraphicsHooks.log) GraphicsHooks.log(channel, text);
  else LogWrite(channel, text);
}

}  // namespace zk

namespace zk {
void GraphicsFatalExit(const std::string& text) {
  // Logged before the hook runs, because the hook may end the program.
  GraphicsLog(2, text);
  if (GraphicsHooks.fatalExit) {
    GraphicsHooks.fatalExit(text);
    // Returning from here would break the [[noreturn]] promise, so a hook that comes back ends in
    // an exception.
    throw std::runtime_error(text);
  }
  std::fprintf(stderr, "%s\n", text.c_str());
  std::exit(1);
}
}  // namespace zk

namespace zk {

// Every slot of the table and whether it is filled.
THookSlots GraphicsHookSlots() {
  const auto& h = GraphicsHooks;
  return {
      {"loadFile", HookSet(h.loadFile)},
      {"listFiles", HookSet(h.listFiles)},
      {"log", HookSet(h.log)},
      {"fatalExit", HookSet(h.fatalExit)},
  };
}

}  // namespace zk
