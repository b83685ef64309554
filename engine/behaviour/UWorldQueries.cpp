/*
 * Each question is handled in the same broad order: arguments with a fixed range are checked, then
 * the matching hook is asked if it is set, and otherwise a global table, the world's bases or a
 * plain zero or false answers. Because the check comes first, a hook that takes a side is not
 * called with one outside 0..8. The positions of special hexes and fog images are passed on
 * unchecked, so range checks on them belong to the hook. The shared state is the one hook table,
 * and changing it takes effect at the next question.
 */
#include "engine/behaviour/UWorldQueries.h"

#include "engine/foundation/UGameState.h"
#include "engine/world/UBases.h"

namespace zk {

TWorldQueryHooks WorldQueryHooks;

void ResetWorldQueryHooks() { WorldQueryHooks = TWorldQueryHooks{}; }

namespace {

bool ValidSide(int32_t side) { return side >= 0 && side <= kHighestSideNumber; }

}  // namespace

// A side out of range is replaced by side 0 instead of being refused, so SideAttitude(9, 2) reads
// SideAttitudes[0][2]. A hook sees the replaced numbers too.
int32_t SideAttitude(int32_t a, int32_t b) {
  if (!ValidSide(a)) a = 0;
  if (!ValidSide(b)) b = 0;
  if (WorldQueryHooks.attitude) return WorldQueryHooks.attitude(a, b);
  return SideAttitudes[a][b];
}

bool SideResearched(int32_t side, int32_t tech) {
  if (!ValidSide(side) || tech < 1 || tech > 72) return false;
  if (WorldQueryHooks.researched) return WorldQueryHooks.researched(side, tech);
  // This table is indexed by technology first and side second, the reverse of the parameter order.
  return TechStates[tech][side].researched != 0;
}

int32_t CurrentGameTick() { return WorldQueryHooks.currentTick ? WorldQueryHooks.currentTick() : 0; }
int32_t LocalSide() { return WorldQueryHooks.localSide ? WorldQueryHooks.localSide() : LocalPlayerSide; }
// Without its own hook this goes through LocalSide(), so a localSide hook alone moves the view as
// well.
int32_t ViewSide() { return WorldQueryHooks.viewSide ? WorldQueryHooks.viewSide() : LocalSide(); }
bool SeeEverything() { return WorldQueryHooks.seeEverything && WorldQueryHooks.seeEverything(); }
bool IsMultiplayerGame() { return WorldQueryHooks.multiplayer ? WorldQueryHooks.multiplayer() : IsMultiplayer; }
bool IsNonCampaignMission() { return WorldQueryHooks.nonCampaignMission && WorldQueryHooks.nonCampaignMission(); }

bool SideOptionOn(int32_t side, int32_t option) {
  return ValidSide(side) && WorldQueryHooks.sideOption && WorldQueryHooks.sideOption(side, option);
}

uint8_t SideRecordByte(int32_t side) {
  return (ValidSide(side) && WorldQueryHooks.sideRecordByte) ? WorldQueryHooks.sideRecordByte(side) : 0;
}

int32_t SideCounter(int32_t side, int32_t counter) {
  return (ValidSide(side) && WorldQueryHooks.sideCounter) ? WorldQueryHooks.sideCounter(side, counter) : 0;
}

// Both the side and the hook's answer are checked, so the result is always 0..8 and can index a
// per-group array such as `known`. Without a hook a side is its own group: 5 gives 5, while 12
// gives 0.
int32_t SightGroupOf(int32_t side) {
  if (!ValidSide(side)) side = 0;
  const int32_t group = WorldQueryHooks.sightGroup ? WorldQueryHooks.sightGroup(side) : side;
  return ValidSide(group) ? group : 0;
}

// An answer of 0 may mean a bad side, a slot outside 1..15 or no hook, and the caller cannot tell
// these apart.
int32_t ArtifactMode(int32_t side, int32_t slot) {
  if (!ValidSide(side) || slot < 1 || slot > 15 || !WorldQueryHooks.artifactMode) return 0;
  return WorldQueryHooks.artifactMode(side, slot);
}

int32_t ChosenArtifactSlot() { return WorldQueryHooks.chosenArtifactSlot ? WorldQueryHooks.chosenArtifactSlot() : 0; }

// Base numbers start at 1, so a unit with base 0 counts as unpowered without the hook or the world
// being asked.
bool BaseHasPower(int32_t base) {
  if (base < 1) return false;
  if (WorldQueryHooks.baseHasPower) return WorldQueryHooks.baseHasPower(base);
  return !BaseLacksPower(base);
}

int32_t BaseStore(int32_t base, int32_t material) {
  if (base < 1 || material < 1 || material > 3) return 0;
  if (WorldQueryHooks.baseStore) return WorldQueryHooks.baseStore(base, material);
  const MaterialPool* pool = BasePool(base);
  if (!pool) return 0;
  // The check above leaves only 1, 2 and 3, so the last branch is material 3.
  return material == 1 ? pool->cans : material == 2 ? pool->oil : pool->siberite;
}

int32_t MaterialReserve() { return WorldQueryHooks.materialReserve ? WorldQueryHooks.materialReserve() : 0; }

int32_t SpecialHexCount() { return WorldQueryHooks.specialHexCount ? WorldQueryHooks.specialHexCount() : 0; }

// Without a hook the result is false and `entry` keeps what it held, so read it only after true.
bool SpecialHexAt(int32_t index, TSpecialHexView& entry) {
  return WorldQueryHooks.specialHexAt && WorldQueryHooks.specialHexAt(index, entry);
}

int32_t FogImageCount() { return WorldQueryHooks.fogImageCount ? WorldQueryHooks.fogImageCount() : 0; }

bool FogImageAt(int32_t index, TFogImageView& image) {
  return WorldQueryHooks.fogImageAt && WorldQueryHooks.fogImageAt(index, image);
}

}  // namespace zk

namespace zk {

// Every slot of the table and whether it is filled.
THookSlots WorldQueryHookSlots() {
  // A hook added to the table appears in the listing only once it has a row here.
  const auto& h = WorldQueryHooks;
  return {
      {"attitude", HookSet(h.attitude)},
      {"researched", HookSet(h.researched)},
      {"currentTick", HookSet(h.currentTick)},
      {"localSide", HookSet(h.localSide)},
      {"viewSide", HookSet(h.viewSide)},
      {"seeEverything", HookSet(h.seeEverything)},
      {"multiplayer", HookSet(h.multiplayer)},
      {"nonCampaignMission", HookSet(h.nonCampaignMission)},
      {"sideOption", HookSet(h.sideOption)},
      {"sideRecordByte", HookSet(h.sideRecordByte)},
      {"sideCounter", HookSet(h.sideCounter)},
      {"sightGroup", HookSet(h.sightGroup)},
      {"artifactMode", HookSet(h.artifactMode)},
      {"chosenArtifactSlot", HookSet(h.chosenArtifactSlot)},
      {"baseHasPower", HookSet(h.baseHasPower)},
      {"baseStore", HookSet(h.baseStore)},
      {"materialReserve", HookSet(h.materialReserve)},
      {"specialHexCount", HookSet(h.specialHexCount)},
      {"specialHexAt", HookSet(h.specialHexAt)},
      {"fogImageCount", HookSet(h.fogImageCount)},
      {"fogImageAt", HookSet(h.fogImageAt)},
  };
}

}  // namespace zk
