// The game program. The game folder is the program's folder, or the current folder when that one
// holds the game archive and the program's does not (a program run from the build tree). When
// neither holds it, the program says where it looked and ends.
#include "engine/foundation/PZerkInit.h"
#include "platform/audio/Audio.h"
#include "platform/dialog/Dialog.h"
#include "platform/dialog/SdlDialog.h"
#include "platform/display/DisplaySdl.h"
#include "platform/fs/FileSystem.h"
#include "programs/game/GameStartup.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

// The exit code when no game folder is found.
constexpr int kNoGameFolderExitCode = 7;
// The exit code of a command line the game does not understand.
constexpr int kUsageExitCode = 2;

namespace {

void PrintUsage(std::FILE* to) {
  std::fprintf(to,
               "Usage: ZerkFull [SWITCH ...]\n"
               "Runs the game in its game folder (the program's folder, or the current folder when that\n"
               "one holds the game archive Data1.zkp). Switches, in any letter case:\n%s"
               "  #CODE                the language of the texts\n"
               "  mod FOLDER           play the mod in mods/FOLDER\n"
               "  --help, -h           this text\n"
               "  --version            the game's version\n",
               zk::CommandLineSwitchesHelp().c_str());
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> params(argv + 1, argv + argc);
  // Where a person can see them, messages and questions are boxes on the screen that wait for an
  // answer; headless, they are lines on stderr answered at once.
  if (zk::MessageBoxesCanShow()) zk::InstallSdlDialogBackend();
  for (const std::string& p : params) {
    if (zk::IsHelpSwitch(p)) {
      PrintUsage(stdout);
      return 0;
    }
    if (zk::IsVersionSwitch(p)) {
      std::printf("ZerkFull %s\n", zk::kGameVersion);
      return 0;
    }
  }
  if (const std::string unknown = zk::UnknownCommandLineSwitch(params); !unknown.empty()) {
    std::fprintf(stderr, "ZerkFull: unknown switch \"%s\"\n", unknown.c_str());
    PrintUsage(stderr);
    return kUsageExitCode;
  }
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
