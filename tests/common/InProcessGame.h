// The game's own start-up in the test's process on a copy of the sample game folder (headless
// display, settings in memory, no intro unless the switches leave out "SKIP"): `checks` runs in
// place of the main loop, with every screen made. False when it did not run.
#pragma once
#include "engine/foundation/PZerkInit.h"
#include "platform/display/Display.h"
#include "platform/fs/FileSystem.h"
#include "platform/settings/settings.h"
#include "programs/game/GameStartup.h"
#include "tests/common/ProgramPaths.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zk::test {

inline bool RunInProcessGame(const std::string& tag, const std::function<void()>& checks,
                             const std::vector<std::string>& switches = {"SKIP"},
                             TDisplayDeviceFactory makeDevice = [] { return std::make_unique<display::HeadlessDevice>(); }) {
  const std::string folder = fs::MakeTempFolder(tag) + "/";
  CopyGameFolder(kSampleGamePath, folder);
  settings::SetStore(std::make_unique<settings::MemoryStore>());
  fs::SetGameFolder(folder);
  InstallGameHooks(std::move(makeDevice));
  bool ran = false;
  RunProgramHooks().runMainLoop = [&ran, &checks] {
    ran = true;
    checks();
  };
  StartGameModules(switches);
  RunProgram(switches);
  FinishGameModules();
  ResetStartupFlags();
  fs::RemoveTree(folder);
  return ran;
}

}  // namespace zk::test
