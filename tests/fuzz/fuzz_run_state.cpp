// Random texts to the reader of a saved game's run state (run_state.txt): reading never crashes,
// a damaged file is refused with EReadException, and what is read is written and read again to
// the same state. What was read is then put into a small world as a loaded game does (the unit
// numbering, the request records and their holders, the crate targets, the units' values, the
// queued orders), the orders are carried out, and the world's run state is written again.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/behaviour/UCommandQueue.h"
#include "engine/behaviour/UUnitLoop.h"
#include "engine/behaviour/UUnitLink.h"
#include "engine/foundation/EReadException.h"
#include "engine/session/USavedGames.h"
#include "engine/world/GameInit.h"
#include "engine/world/UCreation.h"
#include "engine/world/UDestroy.h"
#include "engine/world/UMapBuilder.h"
#include "engine/world/UUnitTable.h"
#include "engine/world/UWorldState.h"
#include "engine/world/U_Map.h"

namespace {

// Six people of two sides and three crates on a flat map.
void BuildSmallWorld() {
  zk::BuildFlatMap(24, 24);
  for (int i = 0; i < 6; ++i) {
    zk::thumancreate r;
    r.place = true;
    r.x = 4 + 2 * i;
    r.y = 5 + i % 2;
    r.side = static_cast<uint8_t>(1 + i % 2);
    r.nation = 1;
    r.lives = 1000;
    r.class_ = 1;
    if (zk::CanCreateHuman(r)) zk::CreateHuman(r, false);
  }
  for (int i = 0; i < 3; ++i) {
    zk::TCrateCreate c;
    c.place = true;
    c.x = 6 + 3 * i;
    c.y = 12;
    c.amount = 10;
    if (zk::CanCreateCrate(c)) zk::CreateCrate(c);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool rules = [] {
    zk::SetGameDataFolder(std::string(ZK_SOURCE_DIR) + "/data/sample/Data1");
    zk::LoadGameInit();
    // As the game has it: a record freed lets go of its link records.
    zk::UnitRecordHooks.freeOwnedExtras = [](zk::pjednotka u) { zk::DetachUnitLinks(u); };
    return true;
  }();
  (void)rules;
  const std::string text(reinterpret_cast<const char*>(data), size);
  zk::TRunState r;
  try {
    r = zk::ParseRunState(text, "run_state.txt");
  } catch (const zk::EReadException&) {
    return 0;
  }
  const std::string written = zk::RunStateText(r);
  if (zk::RunStateText(zk::ParseRunState(written, "run_state.txt")) != written) abort();

  BuildSmallWorld();
  try {
    zk::ApplyRunStateAfterMap(r, "run_state.txt");
    zk::KeepRunStateForFinish(r);
    zk::FinishSavedGameLoad();
    zk::ExecuteQueuedCommands();
    (void)zk::RunStateText(zk::CurrentRunState());
  } catch (const zk::EReadException&) {
    zk::ForgetSavedGameLoad();
  }
  zk::ClearCommandQueue();
  // Records a damaged file counts wrongly would outlive their holders.
  zk::FreeAllUnitLinks();
  zk::ClearWorldObjects();
  zk::ResetWorldModel();
  zk::ResetUnitLoopState();  // as the next session starts
  return 0;
}
