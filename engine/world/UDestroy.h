// Destroying units, and the small world objects that are not units: dead bodies, obstacles
// (environment elements on hexes) and battle flags. destroy_unit is the only way a unit leaves
// the world; ClearWorldObjects empties the world when a game is closed.
#pragma once
#include <cstdint>

#include "engine/world/UUnitTable.h"

namespace zk {

struct ObstacleRecord;

extern int32_t SteppingUnitId;
extern int32_t DeferredDestroyId;

void destroy_unit(pjednotka obj, bool CreateDeadUnit = true, bool Force = false);
void TakeUnitOffMapForDestroy(pjednotka u);
pjednotka MakeDeadUnitRecord(pjednotka person);
// Clears every pointer to u held by other units and by the bases; used when no behaviour layer
// redirects the references.
void ClearReferencesTo(pjednotka u);
void ClearWorldObjects();
// The reset routine of these tables, the bases and the special hexes: frees dead bodies and
// obstacles and clears the counters, without touching units or the map.
void ResetUnitObjects();

struct TDeadBody {
  uint8_t nation = 0, sex = 0, class_ = 0, side = 0, chassis = 0;
  int32_t x = 0, y = 0;
  int32_t fromScreenX = 0, fromScreenY = 0, screenX = 0, screenY = 0;
  uint8_t dir = 0, stepDir = 6;
  int32_t colour1 = 0, colour2 = 0;
  char colourCode[9] = {};
  uint8_t colourDigit = 0;
  int32_t bodyKind = 12;  // the frames of the body's pool
  int32_t variant = 1;    // the kind of its pool
  int32_t age = 0;
  TDeadBody* next = nullptr;
};
extern TDeadBody* DeadBodyList;
// Copies the block (variant and age are set here, stream 19) and pushes it on the list.
TDeadBody* CreateDeadBody(const TDeadBody& block);
// The pool frames of a person's body by its class (12 for wrecks, class 0).
int32_t DeadBodyKindOfClass(int32_t humanClass);
// The screen points of the body's hex and of the hex its last step started from.
void SetDeadBodyScreenPoints(TDeadBody& body);
TDeadBody* AddHumanCorpse(const tclovek* person);
TDeadBody* AddVehicleWreck(const tclovek* unit);
void RemoveDeadBody(TDeadBody* body);
int32_t DeadBodyCount();

struct TEnvironmentCreate {
  int32_t x = 0, y = 0;
  uint8_t set = 0, element = 0;
  int16_t checkElement = 0;
  uint8_t kind = 0, solid = 0;  // filled by the check
};
bool CanCreateEnvironment(TEnvironmentCreate& rec);
// nullptr when the map-object table is full.
ObstacleRecord* CreateObstacle(const TEnvironmentCreate& rec);
void DestroyObstacle(ObstacleRecord* o);
void DestroyObstacleAt(int32_t x, int32_t y);
void ClearObstaclesAroundUnit(const tclovek* u);

constexpr int32_t kMaxBattleFlags = 32;
struct BattleFlagRecord {
  int32_t x = 0, y = 0;
  int16_t side = 0;
  int16_t flagId = 0;
  int16_t factorHuman = 56, factorVehicle = 71, factorBuilding = 100;
  int16_t range = 17;
  int16_t height = 100;
  int32_t state = 0;
};
extern BattleFlagRecord BattleFlags[kMaxBattleFlags + 1];  // 1..BattleFlagCount
extern int32_t BattleFlagCount;
extern int32_t BattleFlagNextId;
// The new flag's identifier; 0 when the table is full.
int32_t AddBattleFlag(int32_t side, int32_t x, int32_t y);
void InitBattleFlagPictures(int32_t n);
void RemoveBattleFlag(int32_t n);

}  // namespace zk
