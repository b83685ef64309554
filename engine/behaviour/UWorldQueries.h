// The side, base, session and map-table values that the unit predicates, the order types and the
// upgraded parameters read. A hook that is set answers its question (tests fill them with their
// own worlds). Without a hook the attitudes, technology states, local side and multiplayer flag
// come from the global game state and the base power and stores from the world's bases; the other
// questions answer as an empty world would (no options, no side counters, no special hexes, no fog
// images) until the modules that own those tables fill their hooks in at start-up.
#pragma once
#include "engine/foundation/UHookSlots.h"
#include "engine/world/UUnitTable.h"

#include <cstdint>

namespace zk {

struct HexList;

constexpr int kHighestSideNumber = 8;

// One entry of the special-hex table as the order tests see it.
struct TSpecialHexView {
  int32_t x = 0, y = 0;
  int32_t state = 0;        // 1 oil source, 2 siberite source, other values armed charges
  uint8_t known[9] = {};    // per sight group: the entry is known to the group
};

// One fog image of a remembered building (kind 1) or crate (kind 2).
struct TFogImageView {
  int32_t kind = 0;
  int32_t x = 0, y = 0;
  const HexList* shape = nullptr;   // absolute hexes of a building image
  pjednotka unit = nullptr;         // the remembered unit
};

struct TWorldQueryHooks {
  // Attitude of side a to side b (0 neutral, 1 friend, 2 enemy); sides 0..8.
  int32_t (*attitude)(int32_t a, int32_t b) = nullptr;
  // The side has researched the technology (1..72).
  bool (*researched)(int32_t side, int32_t tech) = nullptr;
  // Session values.
  int32_t (*currentTick)() = nullptr;
  int32_t (*localSide)() = nullptr;        // 0 for an observer
  int32_t (*viewSide)() = nullptr;         // the side whose view is shown
  bool (*seeEverything)() = nullptr;
  bool (*multiplayer)() = nullptr;
  bool (*nonCampaignMission)() = nullptr;
  // Side tables: the options 150, 152, 153, 154 of the side-option order; the first byte of the
  // side record; the side counters 3 (computer units), 4 (remote vehicles), 5 (special soldiers);
  // the sight group of a side; the artifact mode of a slot 1..15 and the slot chosen on the panel.
  bool (*sideOption)(int32_t side, int32_t option) = nullptr;
  uint8_t (*sideRecordByte)(int32_t side) = nullptr;
  int32_t (*sideCounter)(int32_t side, int32_t counter) = nullptr;
  int32_t (*sightGroup)(int32_t side) = nullptr;
  int32_t (*artifactMode)(int32_t side, int32_t slot) = nullptr;
  int32_t (*chosenArtifactSlot)() = nullptr;
  // Bases: the base has power; the amount of a material 1..3 in its store; the reserve kept back;
  // a building may join a base.
  bool (*baseHasPower)(int32_t base) = nullptr;
  int32_t (*baseStore)(int32_t base, int32_t material) = nullptr;
  int32_t (*materialReserve)() = nullptr;
  // The special-hex table and the fog images, by position 0..count-1.
  int32_t (*specialHexCount)() = nullptr;
  bool (*specialHexAt)(int32_t index, TSpecialHexView& entry) = nullptr;
  int32_t (*fogImageCount)() = nullptr;
  bool (*fogImageAt)(int32_t index, TFogImageView& image) = nullptr;
};

extern TWorldQueryHooks WorldQueryHooks;
// Back to the defaults (the reset routine).
void ResetWorldQueryHooks();

// The questions; sides outside 0..8 give the answers of side 0 where a table is indexed by side.
int32_t SideAttitude(int32_t a, int32_t b);
bool SideResearched(int32_t side, int32_t tech);
int32_t CurrentGameTick();
int32_t LocalSide();
int32_t ViewSide();
bool SeeEverything();
bool IsMultiplayerGame();
bool IsNonCampaignMission();
bool SideOptionOn(int32_t side, int32_t option);
uint8_t SideRecordByte(int32_t side);
int32_t SideCounter(int32_t side, int32_t counter);
int32_t SightGroupOf(int32_t side);
int32_t ArtifactMode(int32_t side, int32_t slot);
int32_t ChosenArtifactSlot();
bool BaseHasPower(int32_t base);
int32_t BaseStore(int32_t base, int32_t material);
int32_t MaterialReserve();
int32_t SpecialHexCount();
bool SpecialHexAt(int32_t index, TSpecialHexView& entry);
int32_t FogImageCount();
bool FogImageAt(int32_t index, TFogImageView& image);

}  // namespace zk

namespace zk {
// The slots of the table for the hook listing.
THookSlots WorldQueryHookSlots();
}  // namespace zk
