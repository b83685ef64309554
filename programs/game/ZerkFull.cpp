// The game program. The game folder is the program's folder, or the current folder when that one
// holds the game archive and the program's does not (a program run from the build tree).
#include "engine/behaviour/UUnitInfoHooks.h"
#include "engine/foundation/PZerkInit.h"
#include "engine/foundation/URegTree.h"
#include "engine/graphics/Layers.h"
#include "engine/graphics/MainWindow.h"
#include "engine/graphics/Surfaces.h"
#include "engine/foundation/SErrorLog.h"
#include "engine/ui/UDXControls.h"
#include "engine/world/UWorldWiring.h"
#include "platform/display/DisplaySdl.h"
#include "platform/fs/FileSystem.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

// The main window on SDL, the desktop of the control library and its message loop, and the
// shut-down of both.
void InstallDisplay() {
  auto& hooks = zk::RunProgramHooks();
  hooks.createDisplay = [] {
    zk::DisplaySettings.windowed = zk::WindowedMode;
    zk::DisplaySettings.screenWidth = zk::CurrentDisplayWidth;
    zk::DisplaySettings.screenHeight = zk::CurrentDisplayHeight;
    zk::DisplaySettings.developer = zk::DeveloperMode;
    zk::DisplaySettings.vsync = !zk::VSyncOff;
    zk::DisplaySettings.gameDepth = zk::ColourDepth;
    zk::DisplaySettings.disableFpsCounter =
        !zk::FpsCounterOn && zk::ProductKey->ReadBool("DisableFpsCounter", true);
    zk::DisplaySettings.programFolder = zk::fs::GameFolder();
    zk::DisplayHooks.setQuitFlag = zk::RequestQuit;
    zk::SetDisplayDevice(zk::display::CreateSdlDevice());
    if (!zk::CreateMainWindowAndDisplay(nullptr, nullptr)) throw std::runtime_error("CreateWindow Failed");
  };
  hooks.createScreens = [] {
    zk::ToolkitHooks.startAutoShutdown = [] { zk::StartAutoShutdown(); };
    // A quit request from outside (SIGINT, SIGTERM) goes the way of the quit command.
    zk::ToolkitHooks.beforeTurn = [] {
      static bool asked = false;
      if (zk::QuitRequested() && !asked) {
        asked = true;
        zk::QuitGame();
      }
    };
    zk::CreateDesktop();
  };
  hooks.runMainLoop = [] { zk::RunMessageLoop(nullptr); };
  hooks.shutdownDisplay = [](bool clean) {
    zk::DestroyDesktop();
    zk::ShutdownDisplay(clean);
    // The end of the graphics modules: the layers still alive go to the memory log.
    zk::DumpLayerLogs();
  };
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> params(argv + 1, argv + argc);
  if (!zk::fs::FileExists(zk::fs::GameFolder() + "Data1.zkp")) {
    const std::string cwd = std::filesystem::current_path().string() + "/";
    if (zk::fs::FileExists(cwd + "Data1.zkp")) zk::fs::SetGameFolder(cwd);
  }
  InstallDisplay();
  zk::InstallWorldModelHooks();
  zk::InstallUnitInfoHooks();
  return zk::ZerkMain(params);
}
