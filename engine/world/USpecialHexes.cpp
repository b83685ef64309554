/*
 * Keeps one array of numbered special-hex entries, with a run of permanent entries in front and
 * disposable status markers behind. Markers are rebuilt from the unit table: a rebuild trims the
 * array to its permanent run, then appends whatever buildings and remotely driven vehicles
 * currently call for. Charges go in at the front and sources at the end of the permanent run, so
 * insertions and removals shift entry numbers. Those numbers are also held in hex marks and in the
 * charge field of persons, which have to follow a shift.
 */
#include "engine/world/USpecialHexes.h"

#include "engine/world/UBases.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/UUnitStats.h"
#include "engine/world/UWorldHooks.h"
#include "engine/world/U_Map.h"

namespace zk {

SpecialHexEntry SpecialHexes[kMaxSpecialHexes + 1];
int32_t SpecialHexCount = 0;

bool IsChargeKind(uint8_t kind) { return kind >= 128; }

bool IsPermanentSpecialKind(uint8_t kind) {
  return kind <= kSpecialSiberite || kind == kSpecialTeleportExit || IsChargeKind(kind);
}

namespace {


int32_t PermanentCount() {
  int32_t n = 0;
  for (int32_t i = 1; i <= SpecialHexCount; ++i)
    if (IsPermanentSpecialKind(SpecialHexes[i].kind)) ++n;
  return n;
}

// Every permanent entry from `from` on whose hex is marked gets its number there. Status markers
// never touch a mark: the mark of a hex belongs to the permanent entry on it.
void Renumber(int32_t from) {
  // Only a mark that is already nonzero is rewritten, so a caller that wants a mark gone must
  // clear it before calling this.
  for (int32_t i = from; i <= SpecialHexCount; ++i) {
    const SpecialHexEntry& e = SpecialHexes[i];
    if (!IsPermanentSpecialKind(e.kind) || !HexOnMap(e.x, e.y)) continue;
    HexRecord& h = HexAt(e.x, e.y);
    if (h.specialHex != 0) h.specialHex = static_cast<uint8_t>(i);
  }
}

// Closes the gap by shifting later entries down and blanks the freed last slot. Expects n in
// 1..SpecialHexCount. Marks and charge references still hold the old numbers afterwards, so
// callers renumber them.
void DeleteEntry(int32_t n) {
  for (int32_t i = n; i < SpecialHexCount; ++i) SpecialHexes[i] = SpecialHexes[i + 1];
  SpecialHexes[SpecialHexCount] = SpecialHexEntry{};
  --SpecialHexCount;
}

// Linear search from the point passed in x and y, which are overwritten with the source's position
// only on success. A negative side ignores who knows the source. On equal distance the
// lower-numbered entry wins.
bool NearestSource(int32_t& x, int32_t& y, int32_t side, uint8_t kind) {
  const int32_t group = side >= 0 ? RuleSightGroup(side) : -1;
  int32_t best = 0, bestDist = 0;
  for (int32_t i = 1; i <= SpecialHexCount; ++i) {
    const SpecialHexEntry& e = SpecialHexes[i];
    if (e.kind != kind || (group >= 0 && !e.known[group])) continue;
    const int32_t d = HexDistance(x, y, e.x, e.y);
    if (best == 0 || d < bestDist) {
      best = i;
      bestDist = d;
    }
  }
  // A source more than 4 hexes away counts as not found.
  if (best == 0 || bestDist > 4) return false;
  x = SpecialHexes[best].x;
  y = SpecialHexes[best].y;
  return true;
}

// A status marker of the unit's side; false when the table is full.
bool AppendMarker(const tclovek* u, uint8_t kind) {
  // A marker is appended without setting the hex's mark, because the marked number is reserved for
  // a permanent entry.
  if (SpecialHexCount >= kMaxSpecialHexes) return false;
  SpecialHexEntry& e = SpecialHexes[++SpecialHexCount];
  e = SpecialHexEntry{};
  e.x = u->x;
  e.y = u->y;
  e.kind = kind;
  e.known[0] = 1;
  e.known[RuleSightGroup(u->side)] = 1;
  // The hint hook runs for every marker of the local side, so a rebuild calls it again for a
  // shortage that persists.
  if (u->side == RuleLocalSide() && RuleLocalSide() != 0 && WorldRuleHooks.showCommonHint)
    WorldRuleHooks.showCommonHint(kind);
  return true;
}

// Each bound belongs to the milder step: 59 percent gives 5, 60 gives 4, and 100 or more gives no
// marker.
uint8_t PowerMarkerOf(int32_t percent) {
  if (percent < 25) return 6;
  if (percent < 60) return 5;
  if (percent < 85) return 4;
  if (percent < 100) return 3;
  return 0;
}

bool FactoryMayGoOn(const tclovek* b) {
  // Only a construct[2] of 5 can hold work up, and only during the first quarter: with a total of
  // 100, 24 done still needs the apemanInside hook to agree, 25 does not. Without the hook the
  // answer is no.
  if (b->building.construct[2] != 5) return true;
  if (b->actionDone * 4 >= b->actionTotal) return true;
  return WorldRuleHooks.apemanInside && WorldRuleHooks.apemanInside(b);
}

// Recomputes powerWarning from scratch along with the markers. The tests are independent, so one
// building can receive several markers in a single pass.
void BuildingMarkers(pjednotka b) {
  TBuildingTail& t = b->building;
  t.powerWarning = false;
  const int32_t kind = BuildingKind(b);
  const bool factory = kind == kBWorkshop || kind == kBFactory;
  const bool lab = kind == kBLab || kind == kBHalfLab || kind == kBFullLab;
  if (kind == kBTeleport && t.teleportX == 0) AppendMarker(b, kSpecialTeleportNoExit);
  if (b->action == 52 && factory && !BuildingHasStaff(b)) AppendMarker(b, 8);
  // True when one or two units of work remain: with a total of 10, at 8 or 9 done.
  if (b->action == 24 && (b->actionTotal == b->actionDone + 2 || b->actionTotal == b->actionDone + 1))
    AppendMarker(b, 12);

  const bool working = b->action == 23 || b->action == 26;
  const bool armedTower = (kind == kBBunker || kind == kBTurret) && t.turretWeapon != 0 &&
                          t.turretWeapon != 11 && t.turretWeapon != 30 && t.turretWeapon != 49;
  const MaterialPool* pool = BasePool(t.base);
  // Buildings that can work, and armed towers, are checked for power; a building whose action is
  // set but which cannot work gets a marker for the reason instead.
  if (((factory || lab) && working && BuildingCanWork(b)) || armedTower) {
    uint8_t marker = 0;
    if (kind == kBFactory || kind == kBHalfLab || kind == kBFullLab || kind == kBBunker ||
        kind == kBTurret) {
      // No pool, or a tower on a pool without capacity, is treated as the worst power level even
      // when the building demands nothing.
      if (!pool || ((kind == kBBunker || kind == kBTurret) && pool->capacity <= 0)) marker = 6;
      else if (BuildingPowerDemand(b) > 0) marker = PowerMarkerOf(pool->percent);
    }
    // The warning needs a marker that found room and a supply below 60 percent: 70 percent gives
    // marker 4 without a warning, 40 percent gives marker 5 with one.
    if (marker && AppendMarker(b, marker) && !(pool && pool->percent >= 60)) t.powerWarning = true;
  } else if (working) {
    uint8_t marker = 0;
    if (factory) marker = !BuildingHasStaff(b) ? 8 : (FactoryMayGoOn(b) ? 9 : 13);
    else if (lab) marker = BuildingHasStaff(b) ? 13 : 7;
    if (marker) AppendMarker(b, marker);
  }
  if (kind == kBControlTower && BaseLacksPower(t.base) && BuildingHasStaff(b)) {
    AppendMarker(b, 6);
    t.powerWarning = true;
  }
}

}  // namespace

bool AddSpecialHex(int32_t x, int32_t y, uint8_t kind, int32_t side) {
  if (!HexOnMap(x, y)) return false;
  HexRecord& h = HexAt(x, y);
  // One mark per hex allows one marked entry, and a hex holding a unit is refused as well.
  if (h.specialHex != 0 || h.unit) return false;
  // Dropping the status markers first lets the new entry join the permanent run directly, and
  // leaves only permanent entries to count against the table size.
  TrimSpecialHexes();
  if (SpecialHexCount >= kMaxSpecialHexes || PermanentCount() >= kMaxMarkedSpecialHexes)
    return false;
  SpecialHexEntry& e = SpecialHexes[++SpecialHexCount];
  e = SpecialHexEntry{};
  e.x = x;
  e.y = y;
  e.kind = kind;
  if (side == -1) {
    for (auto& k : e.known) k = 1;
  } else {
    e.known[RuleSightGroup(side)] = 1;
  }
  // Fits the byte, since the limit checked above keeps the number at 255 or less.
  h.specialHex = static_cast<uint8_t>(SpecialHexCount);
  // Restores the markers trimmed above, now numbered after the new entry.
  RebuildStatusMarkers();
  return true;
}

void RemoveSpecialHex(int32_t x, int32_t y, uint8_t kind) {
  int32_t n = 0;
  for (int32_t i = 1; i <= SpecialHexCount && n == 0; ++i)
    if (SpecialHexes[i].x == x && SpecialHexes[i].y == y && SpecialHexes[i].kind == kind) n = i;
  if (n == 0) return;
  DeleteEntry(n);
  // Must precede Renumber, which would otherwise treat the old mark as live.
  if (HexOnMap(x, y)) HexAt(x, y).specialHex = 0;
  Renumber(1);
}

void TrimSpecialHexes() {
  int32_t n = 0;
  while (n < SpecialHexCount) {
    const uint8_t k = SpecialHexes[n + 1].kind;
    // Read as signed, charge kinds 128..255 become negative and pass the <= 2 test together with
    // kinds 0, 1 and 2. The first other kind ends the run, and everything from there on is
    // discarded.
    if (!(static_cast<int8_t>(k) <= 2 || k == kSpecialTeleportExit)) break;
    ++n;
  }
  for (int32_t i = n + 1; i <= SpecialHexCount; ++i) SpecialHexes[i] = SpecialHexEntry{};
  SpecialHexCount = n;
}

bool NearestOilSource(int32_t& x, int32_t& y, int32_t side) {
  return NearestSource(x, y, side, kSpecialOil);
}

bool NearestSiberiteSource(int32_t& x, int32_t& y, int32_t side) {
  return NearestSource(x, y, side, kSpecialSiberite);
}

void RebuildStatusMarkers() {
  // Without the trim, each rebuild would add a second set of markers behind the first.
  TrimSpecialHexes();
  for (int32_t id = 1; id <= UnitCount; ++id) {
    pjednotka u = UnitTable[id];
    if (!u || !u->placed) continue;
    if (u->kind == kKindBuilding) {
      BuildingMarkers(u);
    } else if (u->kind == kKindVehicle && u->vehicle.control == 2 && u->vehicle.remoteDriver &&
               u->animState4 > 0) {
      AppendMarker(u, 6);
    }
  }
}

// ---- mines and charges -----------------------------------------------------------------------

namespace {

// Inserts a charge as entry 1; the number of the new entry's marks and references follow.
bool InsertCharge(int32_t x, int32_t y, int32_t side, uint8_t state) {
  if (SpecialHexCount >= kMaxSpecialHexes || PermanentCount() >= kMaxMarkedSpecialHexes)
    return false;
  // Copies from the end downwards so that no entry is overwritten before it has moved; the size
  // check above guarantees the slot past the last one.
  for (int32_t i = SpecialHexCount; i >= 1; --i) SpecialHexes[i + 1] = SpecialHexes[i];
  ++SpecialHexCount;
  SpecialHexEntry& e = SpecialHexes[1];
  e = SpecialHexEntry{};
  e.x = x;
  e.y = y;
  e.kind = state;
  e.known[0] = 1;
  e.known[RuleSightGroup(side)] = 1;
  Renumber(2);
  for (int32_t id = 1; id <= UnitCount; ++id) {
    pjednotka p = UnitTable[id];
    // Every old entry moved up by one, so a held reference 1 becomes 2. Zero means no charge and
    // stays.
    if (p && p->kind == kKindPerson && p->person.charge > 0) ++p->person.charge;
  }
  return true;
}

}  // namespace

// Returns 1, the number of the new entry, or 0 when the table is full or the leading run of
// charges already has one on this hex.
int32_t AddMine(int32_t x, int32_t y, int32_t side, uint8_t state) {
  if (SpecialHexCount >= kMaxSpecialHexes) return 0;
  for (int32_t i = 1; i <= SpecialHexCount && IsChargeKind(SpecialHexes[i].kind); ++i)
    if (SpecialHexes[i].x == x && SpecialHexes[i].y == y) return 0;
  return InsertCharge(x, y, side, state) ? 1 : 0;
}

int32_t AddTimedCharge(int32_t x, int32_t y, int32_t side) {
  if (!InsertCharge(x, y, side, kSpecialRemoteCharge)) return 0;
  // Holds the side for now; LayRemoteCharge replaces it with the id of the person.
  SpecialHexes[1].owner = static_cast<int16_t>(side);
  return 1;
}

void LayDelayedCharge(pjednotka p) {
  if (!p) return;
  if (AddMine(p->x, p->y, p->side, kSpecialDelayedCharge)) SpecialHexes[1].owner = p->id;
}

void LayRemoteCharge(pjednotka p) {
  if (!p || p->kind != kKindPerson || p->person.charge > 0) return;
  if (AddTimedCharge(p->x, p->y, p->side)) {
    // Set after the insertion, which would otherwise have raised the new reference to 2.
    p->person.charge = 1;
    SpecialHexes[1].owner = p->id;
  }
}

void RemoveMine(int32_t n) {
  if (n < 1 || n > SpecialHexCount) return;
  const uint8_t k = SpecialHexes[n].kind;
  // Kinds 1..127 are sources, exits and status markers, which this call leaves alone.
  if (k >= 1 && k <= 127) return;
  DeleteEntry(n);
  Renumber(1);
  for (int32_t id = 1; id <= UnitCount; ++id) {
    pjednotka p = UnitTable[id];
    if (!p || p->kind != kKindPerson) continue;
    // With entry 2 removed, a reference to 2 is cleared, 3 becomes 2 and 1 stays.
    if (p->person.charge == n) p->person.charge = 0;
    else if (p->person.charge > n) --p->person.charge;
  }
}

void ResetSpecialHexes() {
  ForEachMapHex([](int x, int y) { HexAt(x, y).specialHex = 0; });
  for (auto& e : SpecialHexes) e = SpecialHexEntry{};
  SpecialHexCount = 0;
}

}  // namespace zk
