// The sections of the map-state file that keep what is in flight or on the ground besides the
// units: dead bodies, the remembered images of buildings and crates under fog, projectiles,
// running explosions, ground spots, time-lapser particles and laser beams. The display draws the
// effects; until it keeps them itself, their records stay here as they were saved.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/foundation/UHookSlots.h"

namespace zk {

constexpr std::size_t kMaxProjectiles = 300;
constexpr std::size_t kMaxExplosionSlots = 100;
constexpr std::size_t kMaxLapserParticles = 300;
constexpr std::size_t kMaxLaserBeams = 1000;
constexpr std::size_t kMaxGroundSpots = 10000;
constexpr std::size_t kMaxFogObjects = 1000;
constexpr int32_t kMaxFogShapeHexes = 1000;
constexpr int32_t kMaxTrailElements = 100;

// A remembered building: its definition and the state it was last seen in, and its shape.
struct TFogBuilding {
  int32_t x = 0, y = 0, dir = 0, side = 0, nation = 0, lives = 0;
  int32_t type = 0, level = 0, base = 0, labKind1 = 0, labKind2 = 0;
  int32_t action = 0, actionX = 0, actionY = 0;
  bool actionFlag = false;
  int32_t move[4] = {};
  bool moving = false;
  int32_t state = 0, stateValue = 0, weaponLoad[2] = {}, attack[2] = {}, attackValue = 0;
  bool attackFlag = false;
  int32_t plan = 0;
  bool planFlag = false;
  int32_t anim[4] = {}, dying = 0, draw[3] = {}, turretWeapon = 0;
  std::vector<std::pair<int16_t, int16_t>> shape;
};

struct TFogObject {
  uint8_t kind = 1;  // 1 building, 2 crate
  TFogBuilding building;
  int32_t x = 0, y = 0, dir = 0, amount = 0, material = 1;  // a crate
};

struct TProjectile {
  int32_t values[12] = {};
  uint8_t value13 = 0;
  bool flag = false;
  int32_t draw[9] = {};
  std::vector<std::array<int32_t, 3>> trail;
};

struct TEffectRecords {
  std::vector<TFogObject> fogObjects;
  std::vector<TProjectile> projectiles;
  std::vector<std::array<int32_t, 6>> explosions;
  std::vector<std::array<int32_t, 7>> groundSpots;
  std::vector<std::array<int32_t, 4>> lapserParticles;
  std::vector<std::array<int32_t, 10>> laserBeams;
  // Set when the display took the records; from then on it gives them back before a write.
  bool heldByDisplay = false;
};
extern TEffectRecords EffectRecords;
void ResetEffectRecords();

// The display keeps the effects: before the map state is written it puts them into
// EffectRecords (and the wind and the birds into the map values); the records read from a file
// stay here until the display takes them when the world drawing starts.
struct TMapEffectHooks {
  void (*collect)() = nullptr;
};
extern TMapEffectHooks MapEffectHooks;
THookSlots MapEffectHookSlots();

void WriteDeadBodiesSection();
void ReadDeadBodiesSection();
void WriteFogObjectsSection();
void ReadFogObjectsSection();
void WriteProjectilesSection();
void ReadProjectilesSection();
void WriteExplosionSlotsSection();
void ReadExplosionSlotsSection();
void WriteGroundSpotsSection();
void ReadGroundSpotsSection();
void ReadOldCratersSection();
void WriteLapserSection();
void ReadLapserSection();
void WriteLaserSection();
void ReadLaserSection();

}  // namespace zk
