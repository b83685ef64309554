// How the graphics core reaches game files and logs. Start-up connects these to the archive
// layer and the log channels; until then files are read from a plain folder on disk.
#pragma once
#include "engine/foundation/UHookSlots.h"
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zk {

using TFileBytes = std::vector<uint8_t>;

struct TGraphicsHooks {
  // The whole file found as the archives find it (a Windows-style name), or none.
  std::function<std::optional<TFileBytes>(const std::string& name)> loadFile;
  // The names of the files in a folder of the archives matching a mask such as "*".
  std::function<std::vector<std::string>(const std::string& folder, const std::string& mask)> listFiles;
  // One log line on a numbered channel (2 DirectX, 13 graphics warnings, 16 errors).
  std::function<void(int channel, const std::string& text)> log;
  // Ends the program with a message (without a hook: stderr and exit code 1).
  std::function<void(const std::string& text)> fatalExit;
};
extern TGraphicsHooks GraphicsHooks;

// Without hooks, files come from the game's archive set once it is open, else from this folder
// (default: the current folder).
extern std::string GraphicsDataRoot;

std::optional<TFileBytes> GrLoadFile(const std::string& name);
std::vector<std::string> GrListFiles(const std::string& folder, const std::string& mask);
void GraphicsLog(int channel, const std::string& text);
// Ends the program; when a fatalExit hook is set and returns, the text is thrown instead.
[[noreturn]] void GraphicsFatalExit(const std::string& text);

// Plain disk helpers: a Windows-style path made usable on this system, and whole-file access.
std::string DiskPath(const std::string& windowsPath);
std::optional<TFileBytes> ReadDiskFile(const std::string& path);
bool WriteDiskFile(const std::string& path, const uint8_t* data, size_t size);
// Writes the whole file beside the old one ("<path>.new") and only then puts it in its place, so
// that a write that fails leaves the old file as it was.
bool WriteDiskFileReplacing(const std::string& path, const uint8_t* data, size_t size);

}  // namespace zk

namespace zk {
// The slots of the table for the hook listing.
THookSlots GraphicsHookSlots();
}  // namespace zk
