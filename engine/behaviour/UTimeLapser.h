// Weapons that act on the map: the time lapser's field that slows every unit standing in it, the
// time-shift effect that does the same around its centre for a while, and the beams between
// linked double lasers of one side.
//
// Per hex: `lapserField` (the summed field strength), `influenceCount` (the beams crossing the
// hex) and `effectCount` (non-zero where a time-shift effect can reach). Per unit: `lapserState`
// (the time credit, a 32-bit float), `lapserX`, `lapserY` (a lapser's stored field centre, column
// 0 none) and `laserLinks[1..4]` (a double laser's links, held only by the lower identifier).
#pragma once
#include <cstdint>

#include "engine/foundation/UHookSlots.h"
#include "engine/world/UUnitTable.h"

namespace zk {

// The drawing of the beams; both default to nothing.
struct TDoubleLaserHooks {
  void (*setLaserBeam)(pjednotka a, pjednotka b) = nullptr;
  void (*stopLaserBeam)(pjednotka a, pjednotka b) = nullptr;
};
extern TDoubleLaserHooks DoubleLaserHooks;
void ResetDoubleLaserHooks();
THookSlots DoubleLaserHookSlots();

// Double lasers of one side link up to this hex distance.
constexpr int32_t kDoubleLaserReach = 35;

// ---- time lapser ----
// The field on the rings 2..radius around a hex (nothing for a radius below 2).
void AddLapserRings(int32_t column, int32_t row, int32_t radius, int32_t strength);
void SubtractLapserRings(int32_t column, int32_t row, int32_t radius, int32_t strength);
// The RANGE of the lapser's weapon and its upgraded strength.
int32_t LapserRadius(const tclovek* u);
int32_t LapserStrength(const tclovek* u);
void MoveLapserField(pjednotka u);
void RemoveLapserField(pjednotka u);
void UpdateLapserField(pjednotka u);
// Clears every hex's field and lays the field of every time lapser again (after a load).
void RebuildLapserField();

// The slow-down (per mille) on the unit's hex this tick: the lapser field or the strongest
// time-shift effect; 0 where nothing slows it.
int32_t SlowDownAt(const tclovek* u);
// The time-credit test: with advance the credit is spent and refilled for one tick.
bool UnitMayActThisTick(pjednotka u, bool advance);
// The unit step's name for the same test.
inline bool TimeShareReady(pjednotka u, bool update) { return UnitMayActThisTick(u, update); }

// ---- double laser ----
void UpdateDoubleLaserLinks(pjednotka u);
void LinkDoubleLasers(pjednotka a, pjednotka b);
// Removes the link between unit and other (every link of unit when other is nil); true when a
// beam hex was released.
bool CheckDoubleLaserLink(pjednotka unit, pjednotka other, bool stopBeams);
// The slot work of CheckDoubleLaserLink for a (lower identifier) and b (nil: any partner).
bool UnlinkDoubleLaserSlots(pjednotka a, pjednotka b, bool stopBeams);
void StopBeamBetween(pjednotka a, pjednotka b);
// A beam of an enemy pair under the unit: the laser holding the link and its partner.
bool FindBeamUnderUnit(const tclovek* u, pjednotka& laser, pjednotka& partner);
bool FindBeamAt(int32_t column, int32_t row, int32_t side, const tclovek* u, pjednotka& laser, pjednotka& partner);
// The unit loop's name: the two lasers whose beam covers the unit (both nil for none).
inline void FindDoubleLaserPair(const tclovek* u, pjednotka& a, pjednotka& b) {
  if (!FindBeamUnderUnit(u, a, b)) a = b = nullptr;
}

// The world's hooks for fields and links after a unit is placed, removed or recomputed.
void InstallLapserLaserHooks();

}  // namespace zk
