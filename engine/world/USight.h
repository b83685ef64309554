// Sight and fog of war: per-hex sight counters of the nine sight groups, explored marks, line of
// sight over heights, trees and buildings, sight sources, the per-unit seen-by counts and the
// notifications that follow from them. Drawing, sounds and hints are reached through
// `SightHooks`, which default to nothing.
#pragma once
#include "engine/foundation/UHookSlots.h"
#include <cstdint>

#include "engine/world/UUnitTable.h"

namespace zk {

// The sight group of each side (0..8); the mission sets it. Initially every side is its own group.
extern uint8_t sightGroup[9];
// The sight group of the local side.
extern uint8_t viewGroup;
// 0 fog of war on, 2 off (everything shown).
extern uint8_t fogOff;

inline bool FogIsOn() { return fogOff == 0; }

// The explored bit of each sight group (group 0 has none).
inline constexpr uint8_t kExploredBit[9] = {0, 2, 4, 8, 16, 32, 64, 128, 1};

// Counter weights: a full sighting and the edge of a circle.
constexpr int32_t kSightFull = 256;
constexpr int32_t kSightEdge = 1;
// Counters below this are never-visible marks that survive recomputation.
constexpr int32_t kNeverVisibleMark = -8192;

// A sight source of the mission. side < 0 concerns every side 1..8; range < 0 ignores line of
// sight; ticks > 0 a timed source, 0 permanent, < 0 permanent with the side's upgradable range.
struct SightSource {
  int8_t side;
  int32_t x, y;
  int32_t range;
  int32_t ticks;
  SightSource* next;
};
extern SightSource* SightSources;

// What sight tells the drawing, the sounds and the interface.
struct TSightHooks {
  void (*setHexVisibility)(int32_t x, int32_t y, uint8_t fog) = nullptr;
  void (*refreshHexFog)(int32_t x, int32_t y) = nullptr;        // fog objects and ground spots
  void (*refreshGroundSpots)(int32_t x, int32_t y) = nullptr;  // ground spots only
  void (*markHexDirty)(int32_t x, int32_t y) = nullptr;
  void (*touchShapeHexes)(pjednotka u) = nullptr;
  void (*addBuildingFogObject)(pjednotka u) = nullptr;
  void (*addCrateFogObject)(pjednotka u) = nullptr;
  void (*fogBuildingHexes)(pjednotka u) = nullptr;
  void (*refreshFogObjects)() = nullptr;
  void (*playExclamation)(pjednotka speaker, int32_t kind, int32_t situation) = nullptr;
  void (*addHint)(int32_t text, int32_t ms, int32_t x, int32_t y) = nullptr;
  void (*addDialogLogEntry)(int32_t text, int32_t x, int32_t y) = nullptr;
  // Whether a building type blocks sight; default: none does.
  bool (*buildingBlocksSight)(int32_t btype) = nullptr;
  // Seen-by counts of the temporary records (remembered fog images) are cleared here.
  void (*clearTemporarySeenBy)() = nullptr;
};
extern TSightHooks SightHooks;

// Fills the sight hooks of the world rules (apply, groups, fog, repaint, source removal).
void InstallSightRuleHooks();
// Clears the groups to identity, the view group to 1, fog off and the source list (freeing it);
// the hooks stay as the start-up filled them.
void ResetSight();

// While one of these is alive, a plain circle (no detector, no building blocking sight) is walked
// once for each centre, range and inner range and laid again from the cells it weighted, in their
// order: for a place that withdraws and lays the same circles again and again while the ground,
// its cover and its environment stay as they are (a map object placed or removed forgets them).
// SightCircleMemoOn cleared, every circle is walked (the reference the memo is compared with).
class TSightCircleMemo {
 public:
  TSightCircleMemo();
  ~TSightCircleMemo();
  TSightCircleMemo(const TSightCircleMemo&) = delete;
  TSightCircleMemo& operator=(const TSightCircleMemo&) = delete;
};
extern bool SightCircleMemoOn;
void ForgetSightCircles();

void ApplyUnitSight(pjednotka u, bool add);
void ApplyUnitSightAll(pjednotka u, bool add);
void SightCircle(pjednotka viewer, int32_t x, int32_t y, int32_t detect, int32_t full,
                 int32_t edge, int32_t group, int32_t range, int32_t inner);
void SightDisc(int32_t x, int32_t y, int32_t radius, int32_t weight, int32_t group);
void ChangeHexSight(int32_t x, int32_t y, int32_t group, int32_t weight);
void UnitSeenChanged(int32_t group, int32_t x, int32_t y, bool covered, int32_t delta);
bool UnitCanSeeHex(const tclovek* u, int32_t x, int32_t y, int32_t maxRange, int32_t minRange);
bool UnitCanSeeUnit(const tclovek* viewer, const tclovek* target, int32_t minRange,
                    int32_t maxRange);
void MarkHexExplored(int32_t side, int32_t x, int32_t y);
void RepaintFogForView();
void RecomputeAllSight();
void ResetFogOfWar();

SightSource* NewSightSource(int32_t side, int32_t x, int32_t y, int32_t ticks, int32_t range);
SightSource* AddSightSource(int32_t side, int32_t x, int32_t y, int32_t ticks, int32_t range);
void RemoveSightSource(int32_t side, int32_t x, int32_t y);
void TickTimedSight();
void ClearSightSources();
void RefreshSightSourceRanges();
void RefreshSightSourcesNear(int32_t x, int32_t y, int32_t radius, bool add);

// The sight side of the ground-cover redraw; installed as the map's refresh hooks.
void FogRefreshNode(int32_t nx, int32_t ny);
void FogRefreshNodesAroundHex(int32_t x, int32_t y);
void FogRefreshDisplay();

// The length of a hex offset in distance units (86 per hex step).
int32_t SightDistance(int32_t dx, int32_t dy);

// The slopes of the sight walk: numerator / d truncated towards zero, for d from 1 below 2^14 and
// |numerator| below 2^19, as the product with SlopeReciprocal(d).
uint64_t SlopeReciprocal(int32_t d);
int32_t SlopeOver(int32_t numerator, uint64_t reciprocal);
// Whether numerator / d truncated towards zero is above m (d > 0), without the division.
bool SlopeAbove(int32_t numerator, int32_t d, int32_t m);

}  // namespace zk

namespace zk {
// The slots of the table for the hook listing.
THookSlots SightHookSlots();
}  // namespace zk
