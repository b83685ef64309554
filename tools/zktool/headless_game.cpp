// The game's modules started headless on a game folder, for the subcommands that run the game.
#include "engine/foundation/PZerkInit.h"
#include "engine/foundation/tsoubor.h"
#include "engine/script/SScriptDriver.h"
#include "platform/audio/Audio.h"
#include "platform/display/Display.h"
#include "platform/fs/FileSystem.h"
#include "platform/settings/settings.h"
#include "programs/game/GameStartup.h"
#include "tools/zktool/zktool.h"

#include <cstdio>
#include <filesystem>
#include <memory>

namespace zktool {

Args TakeGameOption(const Args& all, std::string& game) {
  Args args;
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i] == "--game" && i + 1 < all.size())
      game = all[++i];
    else
      args.push_back(all[i]);
  }
  return args;
}

std::string DefaultGameFolder() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : (exe.parent_path().parent_path() / "game").string();
}

bool StartHeadlessGame(const std::string& gameFolder, bool recordSounds) {
  std::string folder = std::filesystem::absolute(gameFolder).string();
  if (folder.empty() || folder.back() != '/') folder += '/';
  if (!zk::fs::FileExists(folder + "Data1.zkp")) {
    std::fprintf(stderr, "No game archive in %s\n", folder.c_str());
    return false;
  }
  zk::settings::SetStore(std::make_unique<zk::settings::MemoryStore>());
  zk::fs::SetGameFolder(folder);
  ProtectGameFolder(folder);
  zk::TAudioDeviceFactory audio;
  if (recordSounds) audio = [] { return std::make_unique<zk::audio::TNullAudioDevice>(false); };
  zk::InstallGameHooks([] { return std::make_unique<zk::display::HeadlessDevice>(); }, audio, recordSounds);
  zk::StartGameModules({});
  return true;
}

std::string MissionArgFromHere(const std::string& arg) {
  std::error_code ec;
  // A folder is a mission only when it holds one; else the name is the game's mission.
  if (arg.empty() || !std::filesystem::is_regular_file(std::filesystem::path(arg) / "description.txt", ec)) return arg;
  return std::filesystem::absolute(arg, ec).lexically_normal().string();
}

std::string OverlayMissionFolder(const std::string& arg, std::filesystem::path& folderOnDisk) {
  const std::filesystem::path folder(arg);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(folder / "description.txt", ec)) return arg;
  folderOnDisk = folder;
  const std::string name = folder.filename().empty() ? folder.parent_path().filename().string() : folder.filename().string();
  const std::string prefix = "Missions\\" + name + "\\";
  auto& hooks = zk::GetDataFileHooks();
  auto archives = hooks.LoadGameFile;
  hooks.LoadGameFile = [folder, prefix, archives](const std::string& path, std::string& bytes) {
    if (path.size() > prefix.size() && zk::fs::FileNameStartsWith(path, prefix)) {
      std::error_code ec;
      std::string rest = path.substr(prefix.size());
      for (char& c : rest)
        if (c == '\\') c = '/';
      // The folder's own file comes first; and a file the folder holds in another form (its map as
      // map.txt where the archives have map.bin) is the folder's, not the archives'.
      const std::filesystem::path own(zk::fs::NativePath((folder / rest).string()));
      if (std::filesystem::is_regular_file(own, ec)) return zk::LoadPlainFile(own.string(), bytes);
      for (std::filesystem::directory_iterator it(own.parent_path(), ec), end; !ec && it != end; it.increment(ec))
        if (zk::fs::SameFileName(it->path().stem().string(), own.stem().string())) return false;
    }
    return archives && archives(path, bytes);
  };
  // The folder's files have their own dates, which decide whether its compiled script is current.
  auto& dates = zk::ScriptDriverHooks().fileDate;
  dates = [folder, prefix, archiveDate = dates](const std::string& path) -> int64_t {
    if (path.size() > prefix.size() && zk::fs::FileNameStartsWith(path, prefix)) {
      std::string rest = path.substr(prefix.size());
      for (char& c : rest)
        if (c == '\\') c = '/';
      zk::fs::FileInfo info;
      if (zk::fs::GetInfo(zk::fs::NativePath((folder / rest).string()), info) && !info.isDir) return info.dosDate ? info.dosDate : 1;
    }
    return archiveDate ? archiveDate(path) : 0;
  };
  return name;
}

}  // namespace zktool
