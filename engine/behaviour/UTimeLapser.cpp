/*
 * Lays and lifts the fields of time lapsers on the map's hexes, turns the slow-down there into how
 * often a unit may act, and keeps the beams between double lasers of one side. A lapser stores the
 * centre its field was laid around, so that the field can be subtracted again when it moves or
 * goes. UnitMayActThisTick asks SlowDownAt, which weighs the hex's field against the time-shift
 * effects. A laser link sits in a slot of the lower identifier and is counted on the hexes it
 * crosses; FindBeamUnderUnit tests those counts before it searches the links.
 */
#include "engine/behaviour/UTimeLapser.h"

#include <cmath>
#include <vector>

#include "engine/behaviour/UUnitPredicates.h"
#include "engine/behaviour/UUpgrades.h"
#include "engine/behaviour/UWorldQueries.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UBases.h"
#include "engine/world/UExplosions.h"
#include "engine/world/UHexFieldCounts.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/UPlacement.h"
#include "engine/world/UUnitStats.h"
#include "engine/world/UWorldHooks.h"
#include "engine/world/U_Map.h"

namespace zk {

TDoubleLaserHooks DoubleLaserHooks;

void ResetDoubleLaserHooks() { DoubleLaserHooks = TDoubleLaserHooks{}; }

THookSlots DoubleLaserHookSlots() {
  return {
      {"setLaserBeam", HookSet(DoubleLaserHooks.setLaserBeam)},
      {"stopLaserBeam", HookSet(DoubleLaserHooks.stopLaserBeam)},
  };
}

namespace time_lapser {

constexpr int32_t kWeaponTimeLapser = 49;
constexpr int32_t kTechLapserShield = 31;
constexpr int32_t kTechTimeShiftShield = 28;
constexpr int32_t kParamTimeShiftDuration = 37;
constexpr int32_t kParamLapserStrength = 38;

// The ring walk around a hex: every ring 2..radius, starting radius steps in direction 4 and
// going round clockwise; hexes off the map are skipped.
template <class F>
void ForEachLapserRingHex(int32_t column, int32_t row, int32_t radius, F&& visit) {
  // Ring 1 and the centre get no field. Leaving out the centre also means FieldShare is not asked
  // for the offset (0, 0), whose length it would divide by.
  for (int32_t c = 2; c <= radius; ++c) {
    int32_t x = column + c * HexDX[4], y = row + c * HexDY[4];
    for (int i = 0; i < 6; ++i)
      for (int32_t s = 0; s < c; ++s) {
        if (HexOnMap(x, y)) visit(x, y);
        x += HexDX[i];
        y += HexDY[i];
      }
  }
}

int32_t OffsetLength(int32_t dc, int32_t dr) {
  if (dc >= -100 && dc <= 100 && dr >= -100 && dr <= 100) return HexLengthTable[dc + 100][dr + 100];
  return HexOffsetPixelLength(dc, dr);
}

// The field's share on one hex: strength times the square of a hex's length over the offset's.
int32_t FieldShare(int32_t column, int32_t row, int32_t x, int32_t y, int32_t strength) {
  // The share falls with the square of the length. With strength 400 and a length of 860 it is 400
  // * 73960 / 739600 = 40; at twice that length it is 10.
  const double l = OffsetLength(column - x, row - y);
  return static_cast<int32_t>(std::nearbyint(static_cast<double>(strength) * 73960.0 / (l * l)));
}

void ChangeLapserRings(int32_t column, int32_t row, int32_t radius, int32_t strength, int32_t sign) {
  ForEachLapserRingHex(column, row, radius, [&](int32_t x, int32_t y) {
    HexRecord& h = HexAt(x, y);
    // The old value is kept because the field counts are told both the value before and the value
    // after the change.
    const int16_t before = h.lapserField;
    // The sum wraps in its 16 bits; adding and subtracting stay exact inverses.
    h.lapserField = static_cast<int16_t>(h.lapserField + sign * FieldShare(column, row, x, y, strength));
    NoteLapserFieldChange(before, h.lapserField);
  });
}

int32_t WeaponOf(const tclovek* u) {
  if (IsVehicleUnit(u)) return u->vehicle.weapon;
  if (IsBuildingUnit(u)) return u->building.turretWeapon;
  return 0;
}

// The hex a unit's slow-down is read at: its container's for a person inside something.
void SlowDownPosition(const tclovek* u, int32_t& x, int32_t& y) {
  const tclovek* at = IsPersonUnit(u) && u->person.container ? u->person.container : u;
  x = at->x;
  y = at->y;
}

// The strongest counting time-shift slow-down above d at the hex.
int32_t TimeShiftSlowDown(int32_t x, int32_t y, int32_t d) {
  const tdefgameconstants& g = defgameconstants;
  const int32_t range = g.timeshifting_range;
  for (const TExplosion* e = ExplosionList; e; e = e->next) {
    if (e->kind != kExplTimeShiftField || e->done) continue;
    const double f = GetTechUpgradedValue(kParamTimeShiftDuration, e->attackerSide);
    const double full = f * g.timeshifting_duration / 100.0;
    // A factor of 0 gives an effect of no duration: it slows nothing.
    if (full == 0.0) continue;
    // The strength follows the effect's tick: with strength 600, a full duration of 200 and tick
    // 100, s is 300.
    const double s = std::nearbyint(g.timeshifting_strength * static_cast<double>(e->tick) / full);
    const int32_t dist = HexDistance(x, y, e->x, e->y);
    if (dist > range) continue;
    // The fall-off uses the square root of the distance. At distance 0 the share is the whole of
    // s; with range 8, distance 4 and s = 300 it is (8 - 2 + 1) * 300 / 9, rounded to 233.
    const double share = (range - std::sqrt(static_cast<double>(dist)) + 1.0) * s / (range + 1.0);
    const int32_t slow = static_cast<int32_t>(std::nearbyint(share));
    // Only the strongest slow-down counts. Effects do not add up, neither with each other nor with
    // the value d came in with.
    if (slow >= g.timeshifting_minlimit && slow > d) d = slow;
  }
  return d;
}

bool IsPlacedDoubleLaserOfSide(const tclovek* q, int32_t side) {
  return q && q->placed && q->side == side && IsDoubleLaser(q);
}

// The hexes a beam is looked for under a unit.
void BeamTestHexes(const tclovek* u, std::vector<TBodyHex>& hexes) {
  hexes.clear();
  if (IsPersonUnit(u) || u->kind == kKindCrate) {
    if (IsPersonUnit(u) && u->person.container) return;
    hexes.push_back({u->x, u->y});
    return;
  }
  // Vehicles with other footprint kinds leave the list empty, so no beam is found under them.
  // Buildings go on to their full body layout.
  if (IsVehicleUnit(u) && u->footprintKind != 3 && u->footprintKind != 4) return;
  std::vector<TRingBit> ring;
  UnitBodyLayout(u, u->x, u->y, u->dir, hexes, ring);
}

}  // namespace time_lapser

// ---- time lapser ---------------------------------------------------------------------------

void AddLapserRings(int32_t column, int32_t row, int32_t radius, int32_t strength) {
  time_lapser::ChangeLapserRings(column, row, radius, strength, 1);
}

void SubtractLapserRings(int32_t column, int32_t row, int32_t radius, int32_t strength) {
  time_lapser::ChangeLapserRings(column, row, radius, strength, -1);
}

int32_t LapserRadius(const tclovek* u) {
  const tdefattack* a = WeaponAttack(time_lapser::WeaponOf(u));
  return a ? a->range : 0;
}

int32_t LapserStrength(const tclovek* u) {
  // The upgraded value is a percentage of the limit, cut to a whole number: 125 with a limit of 50
  // gives 6250 / 100 = 62.
  return GetTechUpgradedValue(time_lapser::kParamLapserStrength, u->side) * defgameconstants.timelapser_maxlimit / 100;
}

void MoveLapserField(pjednotka u) {
  if (!u || !IsUnitUsableAndManned(u)) return;
  if (IsBuildingUnit(u) && !BaseHasPower(u->building.base)) return;
  // A field already laid around this hex is left alone; adding it again would double it.
  if (u->lapserX == u->x && u->lapserY == u->y) return;
  const int32_t radius = LapserRadius(u), strength = LapserStrength(u);
  if (u->lapserX != 0) SubtractLapserRings(u->lapserX, u->lapserY, radius, strength);
  AddLapserRings(u->x, u->y, radius, strength);
  u->lapserX = u->x;
  u->lapserY = u->y;
}

void RemoveLapserField(pjednotka u) {
  if (!u || u->lapserX == 0) return;
  SubtractLapserRings(u->lapserX, u->lapserY, LapserRadius(u), LapserStrength(u));
  u->lapserX = 0;
  u->lapserY = 0;
}

void UpdateLapserField(pjednotka u) {
  if (!u || !u->placed) return;
  // Lifting the field first resets the stored centre, so MoveLapserField's same-hex test cannot
  // skip laying it again. A unit that is no longer usable just loses its field.
  RemoveLapserField(u);
  if (IsUnitUsable(u)) MoveLapserField(u);
}

void RebuildLapserField() {
  const HexGrid* g = CurrentMap;
  if (g) {
    for (int32_t r = g->firstRow; r <= g->lastRow; ++r)
      for (int32_t c = g->firstCol[r]; c <= g->lastCol[r]; ++c) HexAt(c, r).lapserField = 0;
    NoteLapserFieldsCleared();
  }
  for (int32_t id = 1; id <= UnitCount; ++id) {
    pjednotka u = UnitTable[id];
    if (!u || !IsTimeLapser(u)) continue;
    // The stored centre must be forgotten before the update. The hexes were just cleared, so
    // subtracting the old field from them would leave negative values.
    u->lapserX = 0;
    u->lapserY = 0;
    UpdateLapserField(u);
  }
}

int32_t SlowDownAt(const tclovek* u) {
  using namespace time_lapser;
  int32_t x, y;
  SlowDownPosition(u, x, y);
  if (!CurrentMap || !HexOnMap(x, y)) return 0;
  // A map without fields and effects slows no one (a field of 0 is below any positive limit).
  if (defgameconstants.timelapser_minlimit > 0 && !AnyLapserFieldHex() && !AnyEffectHex()) return 0;
  const HexRecord& h = HexAt(x, y);
  int32_t d = 0;
  if (!SideResearched(u->side, kTechLapserShield) && h.lapserField >= defgameconstants.timelapser_minlimit)
    d = defgameconstants.timelapser_intensity;
  // Each technology shields against its own kind of slow-down only. The lapser's value goes in as
  // d, so the larger of the two comes out.
  if (!SideResearched(u->side, kTechTimeShiftShield) && h.effectCount != 0) d = TimeShiftSlowDown(x, y, d);
  return d;
}

bool UnitMayActThisTick(pjednotka u, bool advance) {
  if (!u) return false;
  // Without advance nothing changes, so the test can be asked repeatedly within a tick.
  if (!advance) return u->lapserState >= 1.0f;
  // One acted tick costs a credit of 1, and each tick refills 1 - d / 1000. With d = 250 and a
  // credit of 1 the following values are 0.75, 1.5, 1.25, 1.0 and 0.75 again, so the unit acts in
  // three ticks of four. Where nothing slows it, the credit is set to exactly 1 and any surplus is
  // dropped.
  if (u->lapserState >= 1.0f) u->lapserState -= 1.0f;
  const int32_t d = SlowDownAt(u);
  if (d == 0)
    u->lapserState = 1.0f;
  else
    u->lapserState = u->lapserState + static_cast<float>(1000 - d) / 1000.0f;
  return u->lapserState >= 1.0f;
}

// ---- double laser --------------------------------------------------------------------------

void StopBeamBetween(pjednotka a, pjednotka b) {
  if (!a || !b || !DoubleLaserHooks.stopLaserBeam) return;
  if (b->id < a->id) std::swap(a, b);
  DoubleLaserHooks.stopLaserBeam(a, b);
}

void LinkDoubleLasers(pjednotka a, pjednotka b) {
  if (!a || !b) return;
  // The lower identifier holds the link, so one pair has one place to look for it whichever way
  // round the arguments come. When its four slots are taken, no link is made.
  if (b->id < a->id) std::swap(a, b);
  TLaserLink* slot = nullptr;
  for (int i = 1; i <= 4 && !slot; ++i)
    if (a->laserLinks[i].partner == 0) slot = &a->laserLinks[i];
  if (!slot) return;
  slot->partner = b->id;
  BuildHexLine(a->x, a->y, b->x, b->y, slot->hexes);
  if (!slot->hexes) return;
  for (const HexOffset& h : slot->hexes->pairs)
    if (HexOnMap(h.x, h.y)) {
      uint8_t& count = HexAt(h.x, h.y).influenceCount;
      // The count stops at 255; wrapping to 0 would read as a hex without a beam.
      if (count < 255) ++count;
    }
  if (DoubleLaserHooks.setLaserBeam) DoubleLaserHooks.setLaserBeam(a, b);
}

bool UnlinkDoubleLaserSlots(pjednotka a, pjednotka b, bool stopBeams) {
  if (!a) return false;
  // The swap finds the slot's holder for a pair. Without b only the slots a itself holds are
  // released; links in which a is the partner lie in other units' slots and are left to
  // CheckDoubleLaserLink.
  if (b && b->id < a->id) std::swap(a, b);
  bool released = false;
  for (int i = 1; i <= 4; ++i) {
    TLaserLink& link = a->laserLinks[i];
    if (link.partner == 0 || (b && link.partner != b->id) || !link.hexes) continue;
    for (const HexOffset& h : link.hexes->pairs) {
      if (!HexOnMap(h.x, h.y)) continue;
      uint8_t& count = HexAt(h.x, h.y).influenceCount;
      if (count > 0) {
        --count;
        released = true;
      }
    }
    if (stopBeams) {
      // The partner is read before the slot is cleared, and its range is checked because it
      // indexes UnitTable.
      const int32_t p = link.partner;
      StopBeamBetween(a, p >= 1 && p <= kMaxUnits ? UnitTable[p] : nullptr);
    }
    delete link.hexes;
    link.hexes = nullptr;
    link.partner = 0;
  }
  return released;
}

bool CheckDoubleLaserLink(pjednotka unit, pjednotka other, bool stopBeams) {
  if (!unit) return false;
  bool released = UnlinkDoubleLaserSlots(unit, other, stopBeams);
  if (!other)
    for (int32_t id = 1; id <= UnitCount; ++id) {
      pjednotka p = UnitTable[id];
      // The call stands before the || so that it runs for every laser; the other way round, the
      // first released link would stop the remaining ones from being removed.
      if (p && p != unit && p->placed && IsDoubleLaser(p)) released = UnlinkDoubleLaserSlots(p, unit, stopBeams) || released;
    }
  return released;
}

void UpdateDoubleLaserLinks(pjednotka u) {
  if (!IsDoubleLaser(u)) return;
  for (int32_t id = 1; id <= UnitCount; ++id) {
    pjednotka q = UnitTable[id];
    if (q == u || !time_lapser::IsPlacedDoubleLaserOfSide(q, u->side)) continue;
    // The old link is taken down without stopping its drawing. If the pair still qualifies it is
    // linked afresh at the present positions; otherwise the drawing is stopped below, and only
    // when a beam had been there.
    const bool linked = CheckDoubleLaserLink(u, q, false);
    if (u->placed && HexDistanceBetweenUnits(u, q) <= kDoubleLaserReach && IsUnitUsableAndManned(u) &&
        IsUnitUsableAndManned(q))
      LinkDoubleLasers(u, q);
    else if (linked)
      StopBeamBetween(u, q);
  }
}

bool FindBeamAt(int32_t column, int32_t row, int32_t side, const tclovek* u, pjednotka& laser, pjednotka& partner) {
  laser = partner = nullptr;
  for (int32_t s = 1; s <= 8; ++s) {
    if (s == side || !IsEnemyOfSide(s, u)) continue;
    for (int32_t id = 1; id <= UnitCount; ++id) {
      pjednotka q = UnitTable[id];
      if (!time_lapser::IsPlacedDoubleLaserOfSide(q, s)) continue;
      for (int i = 1; i <= 4; ++i) {
        const TLaserLink& link = q->laserLinks[i];
        if (link.partner == 0 || !link.hexes) continue;
        for (const HexOffset& h : link.hexes->pairs) {
          // A column of 0 ends the used part of the line.
          if (h.x == 0) break;
          if (h.x == column && h.y == row) {
            // The search goes on after a hit, so with several matching beams the last one found,
            // by side and then by identifier, is returned.
            laser = q;
            partner = link.partner >= 1 && link.partner <= kMaxUnits ? UnitTable[link.partner] : nullptr;
          }
        }
      }
    }
  }
  return laser != nullptr;
}

bool FindBeamUnderUnit(const tclovek* u, pjednotka& laser, pjednotka& partner) {
  laser = partner = nullptr;
  if (!u || !CurrentMap) return false;
  std::vector<TBodyHex> hexes;
  time_lapser::BeamTestHexes(u, hexes);
  for (const TBodyHex& h : hexes)
    if (HexOnMap(h.x, h.y) && HexAt(h.x, h.y).influenceCount > 0) return FindBeamAt(h.x, h.y, u->side, u, laser, partner);
  return false;
}

void InstallLapserLaserHooks() {
  auto& h = WorldRuleHooks;
  h.removeLapserField = RemoveLapserField;
  h.moveLapserField = MoveLapserField;
  h.clearDoubleLaserLinks = [](pjednotka u) { CheckDoubleLaserLink(u, nullptr, true); };
  h.updateWeaponLinks = [](pjednotka u) {
    if (IsDoubleLaser(u)) UpdateDoubleLaserLinks(u);
    else if (IsTimeLapser(u)) UpdateLapserField(u);
  };
}

}  // namespace zk
