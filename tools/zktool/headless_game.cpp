// The game's modules started headless on a game folder, for the subcommands that run the game.
#include "engine/foundation/PZerkInit.h"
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

bool StartHeadlessGame(const std::string& gameFolder, bool recordSounds) {
  std::string folder = std::filesystem::absolute(gameFolder).string();
  if (folder.empty() || folder.back() != '/') folder += '/';
  if (!zk::fs::FileExists(folder + "Data1.zkp")) {
    std::fprintf(stderr, "No game archive in %s\n", folder.c_str());
    return false;
  }
  zk::settings::SetStore(std::make_unique<zk::settings::MemoryStore>());
  zk::fs::SetGameFolder(folder);
  zk::TAudioDeviceFactory audio;
  if (recordSounds) audio = [] { return std::make_unique<zk::audio::TNullAudioDevice>(false); };
  zk::InstallGameHooks([] { return std::make_unique<zk::display::HeadlessDevice>(); }, audio, recordSounds);
  zk::StartGameModules({});
  return true;
}

}  // namespace zktool
