// zktool hooks GAME_FOLDER: starts the game's modules headless on the game folder (settings in
// memory, the display on the headless device, the desktop made), then lists every hook table slot
// and whether the start-up filled it. A slot may stay empty only when the subsystem that fills it
// is not built yet; the listing names it. Exit code 1 when any other slot is empty.
#include "engine/foundation/PZerkInit.h"
#include "programs/game/GameStartup.h"
#include "tools/zktool/zktool.h"

#include <cstdio>

namespace {

int Run(const zktool::Args& args) {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: zktool hooks GAME_FOLDER\n");
    return 1;
  }
  if (!zktool::StartHeadlessGame(args[0])) return 1;
  zk::CurrentDisplayWidth = 800;
  zk::CurrentDisplayHeight = 600;
  auto& run = zk::RunProgramHooks();
  run.createDisplay();
  run.createScreens();

  const auto tables = zk::GameHookTables();
  for (const auto& t : tables) {
    std::printf("%s\n", t.table.c_str());
    for (const auto& s : t.slots) {
      const std::string* owner = t.PendingOwner(s.name);
      if (s.set) std::printf("  %-28s set\n", s.name.c_str());
      else if (owner && zk::OwnerIsBuilt(*owner))
        std::printf("  %-28s EMPTY (%s is built)\n", s.name.c_str(), owner->c_str());
      else if (owner) std::printf("  %-28s empty (%s)\n", s.name.c_str(), owner->c_str());
      else std::printf("  %-28s EMPTY\n", s.name.c_str());
    }
  }
  const auto unexpected = zk::UnexpectedEmptySlots(tables);
  for (const auto& slot : unexpected) std::fprintf(stderr, "Unexpected empty hook slot: %s\n", slot.c_str());

  run.shutdownDisplay(true);
  zk::FinishGameModules();
  return unexpected.empty() ? 0 : 1;
}

zktool::ZkToolCommand reg("hooks", "hooks GAME_FOLDER", Run);

}  // namespace
