// The game program. The game folder is the program's folder, or the current folder when that one
// holds the game archive and the program's does not (a program run from the build tree).
#include "engine/foundation/PZerkInit.h"
#include "platform/audio/Audio.h"
#include "platform/display/DisplaySdl.h"
#include "platform/fs/FileSystem.h"
#include "programs/game/GameStartup.h"

#include <filesystem>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  std::vector<std::string> params(argv + 1, argv + argc);
  if (!zk::fs::FileExists(zk::fs::GameFolder() + "Data1.zkp")) {
    const std::string cwd = std::filesystem::current_path().string() + "/";
    if (zk::fs::FileExists(cwd + "Data1.zkp")) zk::fs::SetGameFolder(cwd);
  }
  zk::InstallGameHooks(zk::display::CreateSdlDevice, zk::audio::OpenSdlAudioDevice);
  return zk::ZerkMain(params);
}
