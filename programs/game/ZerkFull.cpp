// The game program. The game folder is the program's folder, or the current folder when that one
// holds the game archive and the program's does not (a program run from the build tree). When
// neither holds it, the program says where it looked and ends.
#include "engine/foundation/PZerkInit.h"
#include "platform/audio/Audio.h"
#include "platform/dialog/Dialog.h"
#include "platform/display/DisplaySdl.h"
#include "platform/fs/FileSystem.h"
#include "programs/game/GameStartup.h"

#include <filesystem>
#include <string>
#include <vector>

// The exit code when no game folder is found.
constexpr int kNoGameFolderExitCode = 7;

int main(int argc, char** argv) {
  std::vector<std::string> params(argv + 1, argv + argc);
  if (!zk::fs::FileExists(zk::fs::GameFolder() + "Data1.zkp")) {
    const std::string cwd = std::filesystem::current_path().string() + "/";
    if (!zk::fs::FileExists(cwd + "Data1.zkp")) {
      zk::ShowMessageBox("ZerkFull",
                         "No game folder was found: neither the program's folder " + zk::fs::GameFolder() +
                             " nor the current folder " + cwd +
                             " holds the game archive Data1.zkp. Start the game in its game folder.",
                         zk::DialogButtons::Ok, zk::DialogIcon::Error);
      return kNoGameFolderExitCode;
    }
    zk::fs::SetGameFolder(cwd);
  }
  zk::InstallGameHooks(zk::display::CreateSdlDevice, zk::audio::OpenSdlAudioDevice);
  // The front end starts at the main menu.
  zk::InstallFirstScreen();
  return zk::ZerkMain(params);
}
