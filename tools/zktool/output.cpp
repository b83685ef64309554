/*
 * Resolves the paths a subcommand writes to, refuses forbidden places and replaces the target in
 * one rename. WriteOutputFile asks OutputPlaceProblem before it touches the disk, and that check
 * knows only the program's folder and the folders given to ProtectGameFolder, so a game folder
 * must be registered before the write. OutputIsNoInput is a separate check that the caller makes,
 * because WriteOutputFile is told nothing of the inputs.
 */
#include "tools/zktool/zktool.h"

#include "platform/fs/FileSystem.h"

#include <cstdio>
#include <filesystem>
#include <vector>

namespace zktool {

namespace {

namespace stdfs = std::filesystem;

std::vector<stdfs::path>& GameFolders() {
  static std::vector<stdfs::path> folders;
  return folders;
}

// Resolves links in the part of the path that exists and keeps the rest, so an output not yet
// created can still be compared. If that fails, the path is only tidied as text.
stdfs::path Canonical(const stdfs::path& path) {
  std::error_code ec;
  const stdfs::path p = stdfs::weakly_canonical(stdfs::absolute(path, ec), ec);
  return ec ? stdfs::absolute(path).lexically_normal() : p;
}

// The part of path below folder, or an empty path when path does not lie in folder.
stdfs::path Below(const stdfs::path& path, const stdfs::path& folder) {
  // Compares whole components, so /a/game2 is not below /a/game, while /a/game/UserProfiles/x
  // gives UserProfiles/x.
  const stdfs::path p = Canonical(path), f = Canonical(folder);
  auto pi = p.begin();
  for (auto fi = f.begin(); fi != f.end(); ++fi, ++pi) {
    if (fi->empty()) continue;  // a trailing separator
    if (pi == p.end() || *pi != *fi) return {};
  }
  stdfs::path rest;
  for (; pi != p.end(); ++pi) rest /= *pi;
  // The folder itself gives ".", since an empty result already means outside.
  return rest.empty() ? stdfs::path(".") : rest;
}

}  // namespace

std::string UserPath(const std::string& path) {
  std::error_code ec;
  const stdfs::path abs = stdfs::absolute(path, ec);
  return ec || path.empty() ? path : abs.lexically_normal().string();
}

void ProtectGameFolder(const std::string& folder) {
  if (!folder.empty()) GameFolders().push_back(Canonical(folder));
}

std::string OutputPlaceProblem(const std::string& path) {
  std::error_code ec;
  const stdfs::path exe = stdfs::read_symlink("/proc/self/exe", ec);
  if (!ec && !Below(path, exe.parent_path()).empty())
    return "it lies in the program's folder " + exe.parent_path().string();
  for (const stdfs::path& game : GameFolders()) {
    const stdfs::path inside = Below(path, game);
    if (inside.empty()) continue;
    if (inside == "." || !zk::fs::SameFileName(inside.begin()->string(), "UserProfiles"))
      return "it lies among the game's own files in " + game.string() + " (of the game folder only UserProfiles takes outputs)";
  }
  return {};
}

// A path that does not exist makes the comparison fail and counts as different, so a new output
// passes.
bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  return std::filesystem::equivalent(UserPath(a), UserPath(b), ec) && !ec;
}

bool OutputIsNoInput(const std::string& output, const std::vector<std::string>& inputs) {
  for (const std::string& input : inputs) {
    if (SameFile(UserPath(output), UserPath(input))) {
      std::fprintf(stderr, "Output %s is also an input; nothing written\n", output.c_str());
      return false;
    }
  }
  return true;
}

bool WriteOutputFile(const std::string& typed, const void* data, size_t size) {
  const std::string path = UserPath(typed);
  if (const std::string why = OutputPlaceProblem(path); !why.empty()) {
    std::fprintf(stderr, "Cannot create file %s: %s\n", path.c_str(), why.c_str());
    return false;
  }
  if (std::filesystem::is_directory(path)) {
    std::fprintf(stderr, "Cannot create file %s: it is a folder\n", path.c_str());
    return false;
  }
  // The temporary file lies in the target's folder, so the rename stays within one directory.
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
