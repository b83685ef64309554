/*
 * Writes units and map objects into the hex grid and takes them out again. UnitBodyLayout turns a
 * unit's footprint kind, position and direction into body hexes and surrounding bits; writing and
 * erasing both rebuild these lists, so those three values must be the same at both calls. The
 * public methods add the second position of a moving unit and, for buildings, withdraw the sight
 * of nearby units before the ground changes and lay it again afterwards. Other methods search for
 * free places, keep the object table and answer sight questions.
 */
#include "engine/world/UPlacement.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

#include "engine/foundation/URandom.h"
#include "engine/world/RuleTables.h"
#include "engine/world/USight.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/UMoveData.h"
#include "engine/world/UWorldHooks.h"
#include "engine/world/U_Map.h"
#include "engine/world/UUnitRegions.h"

namespace zk {

// Slots 1 to MapObjectCount are filled without gaps and slot 0 stays empty; an object's index
// field names its slot.
ObstacleRecord* MapObjects[kMaxMapObjects + 1] = {};
int32_t MapObjectCount = 0;

namespace {

// Adding 6 before the second remainder handles negative input, because the C++ remainder keeps the
// sign: -1 gives 5, and 8 gives 2.
int Dir(int d) { return ((d % 6) + 6) % 6; }

struct Hex {
  int x, y;
};
Hex Step(Hex h, int d, int n = 1) {
  d = Dir(d);
  return {h.x + HexDX[d] * n, h.y + HexDY[d] * n};
}

bool InBody(const std::vector<TBodyHex>& body, int x, int y) {
  for (const auto& b : body)
    if (b.x == x && b.y == y) return true;
  return false;
}

// Drops hexes off the map and hexes already listed, so the layouts may name a hex twice and every
// listed hex can be passed to HexAt.
void AddBody(std::vector<TBodyHex>& body, Hex h) {
  if (HexOnMap(h.x, h.y) && !InBody(body, h.x, h.y)) body.push_back({h.x, h.y});
}

// The direction points from the ring hex back to the body. One ring hex may be listed several
// times with different directions.
void AddBit(std::vector<TRingBit>& ring, Hex h, int d) {
  if (HexOnMap(h.x, h.y)) ring.push_back({h.x, h.y, static_cast<uint8_t>(Dir(d))});
}

int32_t OwnFogIndex(const tclovek* u) { return RuleSightGroup(u->side); }

}  // namespace

// The unit's own hex goes in first, and callers rely on body[0] being it. In the fixed shapes d +
// 3 is the opposite of the direction walked outwards, so each bit looks back at the body. Kinds 1,
// 3 and 5 ignore the direction, so turning does not change their hexes.
void UnitBodyLayout(const tclovek* u, int32_t x, int32_t y, int32_t dir,
                    std::vector<TBodyHex>& body, std::vector<TRingBit>& ring) {
  body.clear();
  ring.clear();
  const Hex p{x, y};
  const int f = Dir(dir);
  const Hex b = Step(p, f + 3);
  AddBody(body, p);
  switch (u->footprintKind) {
    case 0: {
      if (u->footprint)
        for (const HexOffset& o : u->footprint->pairs) AddBody(body, {x + o.x, y + o.y});
      for (const auto& h : body)
        for (int d = 0; d < 6; ++d) {
          const Hex n = Step({h.x, h.y}, d);
          if (HexOnMap(n.x, n.y) && !InBody(body, n.x, n.y)) AddBit(ring, n, d + 3);
        }
      break;
    }
    case 1:
      for (int d = 0; d < 6; ++d) AddBit(ring, Step(p, d), d + 3);
      break;
    case 2:
      AddBody(body, b);
      // The two hexes have eight neighbours and each gets one bit. The neighbour at f + 4 of the
      // front hex is the one at f + 5 of the rear hex, so it is listed only from the rear.
      for (int d : {f, f + 1, f + 2, f + 5}) AddBit(ring, Step(p, d), d + 3);
      for (int d : {f + 2, f + 3, f + 4, f + 5}) AddBit(ring, Step(b, d), d + 3);
      break;
    case 3:
      for (int d = 0; d < 6; ++d) AddBody(body, Step(p, d));
      for (int d = 0; d < 6; ++d) {
        AddBit(ring, Step(p, d, 2), d + 3);
        AddBit(ring, Step(Step(p, d), d + 1), d + 3);
      }
      break;
    case 4: {
      // Two overlapping seven-hex discs around p and b share four hexes, which leaves a body of
      // ten.
      for (int d : {f, f + 1, f + 2}) AddBody(body, Step(p, d));
      for (int d : {f + 2, f + 3, f + 4, f + 5}) AddBody(body, Step(b, d));
      AddBody(body, Step(p, f + 5));
      AddBody(body, b);
      struct Outer {
        Hex centre;
        int d;
        bool second;
      };
      // The outer hexes that have second set reach two ring hexes, the other two reach one: 6 x 2
      // + 2 = 14 bits.
      const Outer outer[8] = {{p, f, true},      {p, f + 1, true},     {p, f + 2, false},
                              {p, f + 5, true},  {b, f + 2, true},     {b, f + 3, true},
                              {b, f + 4, true},  {b, f + 5, false}};
      for (const Outer& o : outer) {
        const Hex xh = Step(o.centre, o.d);
        AddBit(ring, Step(xh, o.d), o.d + 3);
        if (o.second) AddBit(ring, Step(xh, o.d + 1), o.d + 3);
      }
      break;
    }
    case 5:
      for (int d = 0; d < 6; ++d) AddBody(body, Step(p, d));
      // With the centre and the six neighbours, these twelve hexes at distance two make a body of
      // 19; the ring below has 6 x 3 = 18 hexes at distance three.
      for (int d = 0; d < 6; ++d) {
        AddBody(body, Step(p, d, 2));
        AddBody(body, Step(Step(p, d, 2), d + 2));
      }
      for (int d = 0; d < 6; ++d)
        for (int i = 0; i <= 2; ++i) AddBit(ring, Step(Step(p, d, 3), d + 2, i), d + 3);
      break;
    default: break;
  }
}

namespace {

// The lists a footprint is written or erased with, kept with their room from one unit to the next
// (nothing the two call while they read the lists writes or erases a footprint).
struct TBodyLists {
  std::vector<TBodyHex> body;
  std::vector<TRingBit> ring;
};
TBodyLists& BodyLists() {
  thread_local TBodyLists lists;
  return lists;
}

void WriteFootprint(pjednotka u, int32_t x, int32_t y, int32_t dir, bool withSight) {
  // EraseFootprint makes the same test, so the action must not change to or from 59 between the
  // two calls, or onMapCount and the hex marks no longer pair up.
  if (u->action == 59) return;
  ++u->onMapCount;
  if (u->kind == kKindBuilding) NoteFireBlockersChanged();
  // Sight is added before the body is written, and EraseFootprint takes it away after the body is
  // gone, so the two undo each other in reverse order.
  if (withSight) RuleApplySight(u, true);
  if (RuleTimeLapser(u) && u->lapserX == 0 && WorldRuleHooks.moveLapserField)
    WorldRuleHooks.moveLapserField(u);
  auto& [body, ring] = BodyLists();
  UnitBodyLayout(u, x, y, dir, body, ring);
  if (body.empty()) return;  // the position is off the map
  HexRecord& ph = HexAt(body[0].x, body[0].y);
  ph.unit = u;
  ph.occupancy |= kBodyRowStart | kBodyUnitHex;
  // The assignment starts the counts afresh, and the loop below adds the other body hexes. With
  // hidden 1 and sight counts 2, 1 and 3 on three hexes, seenBy becomes 2.
  for (int s = 1; s <= 8; ++s) u->seenBy[s] = ph.sightCount[s] > u->hidden ? 1 : 0;
  int32_t lastRow = body[0].y;
  for (size_t i = 1; i < body.size(); ++i) {
    HexRecord& h = HexAt(body[i].x, body[i].y);
    h.unit = u;
    for (int s = 1; s <= 8; ++s)
      if (h.sightCount[s] > u->hidden) ++u->seenBy[s];
    // Marks the first listed hex of each row. The comparison with lastRow is only a shortcut: for
    // rows 5, 6, 5 the third hex differs from the second, but the search finds row 5 already
    // marked.
    if (u->footprintKind == 0 && body[i].y != lastRow) {
      bool first = true;
      for (size_t j = 0; j < i; ++j)
        if (body[j].y == body[i].y) first = false;
      if (first) h.occupancy |= kBodyRowStart;
    }
    lastRow = body[i].y;
  }
  for (const TRingBit& r : ring) HexAt(r.x, r.y).nearUnitDirs |= HexDirBit[r.dir];
  // The unit's own sight group gets one more than the hexes counted above.
  ++u->seenBy[OwnFogIndex(u)];
  for (int32_t g = 0; g < 9; ++g)
    if (u->seenBy[g] != 0) NoteUnitSeen(u, g);
}

void EraseFootprint(pjednotka u, int32_t x, int32_t y, int32_t dir, bool withSight) {
  if (u->action == 59) return;
  --u->onMapCount;
  if (u->kind == kKindBuilding) NoteFireBlockersChanged();
  auto& [body, ring] = BodyLists();
  UnitBodyLayout(u, x, y, dir, body, ring);
  if (!body.empty()) {
    HexRecord& ph = HexAt(body[0].x, body[0].y);
    if (ph.unit == u) ph.unit = nullptr;
    ph.occupancy &= static_cast<uint8_t>(~(kBodyRowStart | kBodyUnitHex));
    for (size_t i = 1; i < body.size(); ++i) {
      HexRecord& h = HexAt(body[i].x, body[i].y);
      // The pointer is cleared only while it still names this unit, so a unit written here in the
      // meantime keeps its hex.
      if (h.unit == u) h.unit = nullptr;
      if (u->footprintKind == 0) h.occupancy &= static_cast<uint8_t>(~kBodyRowStart);
    }
    for (const TRingBit& r : ring)
      if (!InBody(body, r.x, r.y))
        HexAt(r.x, r.y).nearUnitDirs &= static_cast<uint8_t>(~HexDirBit[r.dir]);
  }
  if (withSight) RuleApplySight(u, false);
}

}  // namespace

void PlaceUnitFootprint(pjednotka u, bool withSight) {
  if (u && CurrentMap) WriteFootprint(u, u->x, u->y, u->dir, withSight);
}

namespace {

// Runs f at the unit's position and, while it is in the middle of a step, at its second
// position; the position and direction are the second ones while f runs there, so that the sight
// hook sees the hex it is asked about.
template <typename F>
void AtEachPosition(pjednotka u, F&& f) {
  f();
  // While moveFlag is set f runs twice, so a unit in the middle of a step counts two in
  // onMapCount. Removal has to see the same moveFlag and second position as the placing did.
  if (!u->moveFlag) return;
  const int32_t x = u->x, y = u->y;
  const uint8_t d = u->dir;
  u->x = u->moveX;
  u->y = u->moveY;
  u->dir = u->moveDir;
  f();
  u->x = x;
  u->y = y;
  u->dir = d;
}

}  // namespace

void PlaceUnitWithEntrance(pjednotka u, bool withSight) {
  if (!u || !CurrentMap) return;
  AtEachPosition(u, [&] { WriteFootprint(u, u->x, u->y, u->dir, withSight); });
}

void RemoveUnitFootprint(pjednotka u, bool withSight) {
  if (u && CurrentMap) EraseFootprint(u, u->x, u->y, u->dir, withSight);
}

void RemoveUnitWithEntrance(pjednotka u, bool withSight) {
  if (!u || !CurrentMap) return;
  AtEachPosition(u, [&] { EraseFootprint(u, u->x, u->y, u->dir, withSight); });
}

void ApplySightAtEachPosition(pjednotka u, bool add) {
  if (!u || !CurrentMap) return;
  AtEachPosition(u, [&] { RuleApplySight(u, add); });
}

// For a building the order matters: nearby units' sight is withdrawn over the old ground, then the
// building is written, then the sight is laid over the new ground. Clearing placed first keeps the
// building itself out of the withdrawal. Other units skip both refreshes.
void PutUnitOnMap(pjednotka u, bool withSight) {
  if (!u) return;
  const bool building = u->kind == kKindBuilding;
  // The circles withdrawn around a building are laid again on the same ground.
  std::optional<TSightCircleMemo> memo;
  if (building) memo.emplace();
  u->placed = false;
  if (building) RefreshSightNearHex(nullptr, u->x, u->y, 4, false);
  u->placed = true;
  PlaceUnitWithEntrance(u, withSight);
  // The building itself is left out: it was not among the units withdrawn above, and its body
  // and sight are laid once, just now.
  if (building) RefreshSightNearHex(u, u->x, u->y, 4, true);
  NoteUnitHex(u);
  if (WorldRuleHooks.unitPlaced) WorldRuleHooks.unitPlaced(u);
}

// Mirrors PutUnitOnMap: sight is withdrawn while the building still stands and laid again once it
// is gone. The placed flag is down only during that second refresh and is true on return.
void TakeUnitOffMap(pjednotka u, bool withSight) {
  if (!u) return;
  const bool building = u->kind == kKindBuilding;
  std::optional<TSightCircleMemo> memo;
  if (building) memo.emplace();
  if (building) RefreshSightNearHex(u, u->x, u->y, 4, false);
  RemoveUnitWithEntrance(u, withSight);
  u->placed = false;
  if (building) RefreshSightNearHex(u, u->x, u->y, 4, true);
  u->placed = true;
}

bool IsHexFree(int32_t x, int32_t y) {
  if (IsHexOutsideOrUnusable(x, y)) return false;
  const HexRecord& h = HexAt(x, y);
  return !h.unit && !h.environment;
}

// The unit must not be written on the map yet, since its own body would make its hexes count as
// taken. The cost functions answer 0 for impassable and -1 for occupied, hence the tests for more
// than 0. Kind 0 asks no cost, and kind 4 tests both of its disc centres.
bool IsUnitFootprintFree(const tclovek* u) {
  if (!u || IsHexOutsideMap(u->x, u->y)) return false;
  const int x = u->x, y = u->y;
  const int back = Dir(u->dir + 3);
  const int bx = x + HexDX[back], by = y + HexDY[back];
  switch (u->footprintKind) {
    case 0: {
      if (!IsHexFree(x, y)) return false;
      if (u->footprint)
        for (const HexOffset& o : u->footprint->pairs)
          if (!IsHexFree(x + o.x, y + o.y)) return false;
      return true;
    }
    case 1: return IsHexFree(x, y) && HexEntryCost(x, y, 6) > 0;
    case 2:
      return IsHexFree(x, y) && IsHexFree(bx, by) && HexEntryCost(x, y, 6) > 0 &&
             HexEntryCost(bx, by, 6) > 0;
    case 3: return UnitStepCost(u, x, y, 6, x, y) > 0;
    case 4: return UnitStepCost(u, x, y, 6, x, y) > 0 && UnitStepCost(u, bx, by, 6, bx, by) > 0;
    case 5: return BigUnitStepCost(u, x, y, 6, x, y) > 0;
    default: return false;
  }
}

bool PlaceUnitNearFree(pjednotka u, int32_t r) {
  if (!u) return false;
  bool found = IsUnitFootprintFree(u);
  if (!found && r > 0) {
    const int32_t x0 = u->x, y0 = u->y;
    // A radius of 3 allows 6 x 6 = 36 tries. The hexes are drawn at random and may repeat, so the
    // search can fail although a free place exists.
    const int32_t tries = (2 * r) * (2 * r);
    for (int32_t i = 0; i < tries && !found; ++i) {
      const int32_t x = x0 + RandomStream15(2 * r + 1) - r;
      const int32_t y = y0 + RandomStream15(2 * r + 1) - r;
      u->x = x;
      u->y = y;
      found = !IsHexOutsideMap(x, y) && IsUnitFootprintFree(u);
    }
  }
  // Runs on failure too, because the unit then keeps the last position tried, not the one it came
  // with.
  NoteUnitHex(u);
  if (!found) return false;
  u->placed = true;
  PlaceUnitFootprint(u, u->kind != kKindCrate);
  return true;
}

// ---- map objects -----------------------------------------------------------------------------

int32_t MapObjectBodyKind(const ObstacleRecord* o) {
  if (!o) return 1;
  if (o->cls == 3) return 3;
  if (o->cls == 0) return 0;
  return 1;
}

namespace {

// A type or variant outside the tables gives null, and ObjectBody then lists the object's own hex
// alone.
const HexList* ObjectShape(const ObstacleRecord* o) {
  if (!decltype(defenviroments.sets)::Contains(o->type)) return nullptr;
  const auto& set = defenviroments.sets[o->type];
  return decltype(set.pictureShapes)::Contains(o->variant) ? &set.pictureShapes[o->variant]
                                                            : nullptr;
}

void ObjectBody(const ObstacleRecord* o, std::vector<TBodyHex>& body) {
  body.clear();
  AddBody(body, {o->x, o->y});
  const int kind = MapObjectBodyKind(o);
  if (kind == 3) {
    for (int d = 0; d < 6; ++d) AddBody(body, Step({o->x, o->y}, d));
  } else if (kind == 0) {
    if (const HexList* s = ObjectShape(o))
      for (const HexOffset& off : s->pairs) AddBody(body, {o->x + off.x, o->y + off.y});
  }
}

}  // namespace

void PlaceMapObjectOnHex(ObstacleRecord* o) {
  if (!o || !CurrentMap || IsHexOutsideMap(o->x, o->y)) return;
  NoteFireBlockersChanged();
  ForgetSightCircles();
  HexRecord& ph = HexAt(o->x, o->y);
  ph.environment = o;
  ph.occupancy |= kBodyObjectRowStart | kBodyObjectHex;
  ph.blockFlags |= kObstacleNear | kObstacleUnder;
  const Hex p{o->x, o->y};
  const int kind = MapObjectBodyKind(o);
  auto near = [](Hex h) {
    if (HexOnMap(h.x, h.y)) HexAt(h.x, h.y).blockFlags |= kObstacleNear;
  };
  if (kind == 1) {
    for (int d = 0; d < 6; ++d) near(Step(p, d));
  } else if (kind == 3) {
    // The object also takes the six hexes around its own, and the near flag goes to the twelve at
    // distance two.
    for (int d = 0; d < 6; ++d) {
      const Hex n = Step(p, d);
      if (HexOnMap(n.x, n.y)) HexAt(n.x, n.y).environment = o;
      near(Step(p, d, 2));
      near(Step(Step(p, d, 2), d + 2));
    }
  } else {
    std::vector<TBodyHex> body;
    ObjectBody(o, body);
    // Starting at 0 repeats the object's own hex, which does no harm because the same bits are set
    // again.
    for (size_t i = 0; i < body.size(); ++i) {
      HexRecord& h = HexAt(body[i].x, body[i].y);
      h.environment = o;
      h.blockFlags |= kObstacleNear | kObstacleUnder;
      bool first = true;
      for (size_t j = 0; j < i; ++j)
        if (body[j].y == body[i].y) first = false;
      if (first) h.occupancy |= kBodyObjectRowStart;
    }
    for (const auto& b : body)
      for (int d = 0; d < 6; ++d) {
        const Hex n = Step({b.x, b.y}, d);
        if (HexOnMap(n.x, n.y) && !InBody(body, n.x, n.y)) near(n);
      }
  }
}

// A full table is refused before the map is touched. An object off the map still gets a slot,
// though nothing is written to the grid.
bool AddMapObject(ObstacleRecord* o) {
  if (!o || MapObjectCount >= kMaxMapObjects) return false;
  PlaceMapObjectOnHex(o);
  MapObjects[++MapObjectCount] = o;
  o->index = MapObjectCount;
  return true;
}

// Leaves kObstacleNear and kObstacleUnder set. These bits name no owner, and a neighbouring object
// may have set the same ones.
void RemoveMapObjectFromHex(ObstacleRecord* o) {
  if (!o || !CurrentMap || IsHexOutsideMap(o->x, o->y)) return;
  NoteFireBlockersChanged();
  ForgetSightCircles();
  HexRecord& ph = HexAt(o->x, o->y);
  if (ph.environment == o) ph.environment = nullptr;
  ph.occupancy &= static_cast<uint8_t>(~(kBodyObjectRowStart | kBodyObjectHex));
  const int kind = MapObjectBodyKind(o);
  if (kind == 0 || kind == 3) {
    std::vector<TBodyHex> body;
    ObjectBody(o, body);
    for (size_t i = 1; i < body.size(); ++i) {
      HexRecord& h = HexAt(body[i].x, body[i].y);
      if (h.environment == o) h.environment = nullptr;
      if (kind == 0) h.occupancy &= static_cast<uint8_t>(~kBodyObjectRowStart);
    }
  }
}

void RemoveMapObject(ObstacleRecord* o) {
  if (!o) return;
  RemoveMapObjectFromHex(o);
  const int32_t i = o->index;
  if (i < 1 || i > MapObjectCount || MapObjects[i] != o) return;
  // The last object moves into the gap: removing slot 2 of 5 puts object 5 in slot 2 and leaves
  // four. A loop that removes while counting upwards would therefore skip the moved one. The
  // removed object's index is zeroed last, since it may itself be the last object.
  MapObjects[i] = MapObjects[MapObjectCount];
  MapObjects[i]->index = i;
  MapObjects[MapObjectCount--] = nullptr;
  o->index = 0;
}

// ---- sight around a hex ----------------------------------------------------------------------

bool CanUnitSeeHex(const tclovek* u, int32_t x, int32_t y, int32_t extra) {
  if (!u || std::abs(x - u->x) > 100 || std::abs(y - u->y) > 100) return false;
  int32_t h = 0;
  if (!IsHexOutsideMap(u->x, u->y) && !IsHexOutsideMap(x, y))
    h = std::max(0, HexAt(u->x, u->y).height - HexAt(x, y).height);
  const int32_t len = HexLengthTable[x - u->x + 100][y - u->y + 100];
  return (extra + u->sight) * 86 + h * 24 + 30 >= len;
}

namespace {

bool IsInsideSomething(const tclovek* u) {
  return u->kind == kKindPerson && u->person.container != nullptr;
}

}  // namespace

// Meant to be called in pairs, first with add false, then true; whatever decides which units are
// picked must stay the same in between, except for a unit meant to join or leave. Buildings have
// their whole footprint lifted and written again, other units only their sight.
void RefreshSightNearHex(const tclovek* u, int32_t x, int32_t y, int32_t extra, bool add) {
  if (u) {
    x = u->x;
    y = u->y;
  }
  // Only units within extra + 29 hexes may see the hex: those the unit regions hold near it.
  std::vector<int32_t> ids;
  UnitIdsToScan(x, y, extra + 29, ids);
  for (const int32_t id : ids) {
    pjednotka o = UnitTable[id];
    if (!o || !o->placed || o->sight <= 0 || o == u || IsInsideSomething(o)) continue;
    if (HexDistance(o->x, o->y, x, y) >= extra + 30 || !CanUnitSeeHex(o, x, y, extra)) continue;
    if (o->kind == kKindBuilding) {
      if (add) PlaceUnitFootprint(o, true);
      else RemoveUnitFootprint(o, true);
    } else {
      RuleApplySight(o, add);
    }
  }
}

// The list of units is fixed before the change, so exactly those withdrawn are laid again even if
// the change alters the ground. It holds plain pointers, so the change must not free any of these
// units.
void ChangeSightAroundHex(int32_t x, int32_t y, const std::function<void()>& change) {
  std::vector<pjednotka> seers;
  for (int32_t id = 1; id <= UnitCount; ++id) {
    pjednotka o = UnitTable[id];
    if (o && o->placed && o->sight > 0 && !IsInsideSomething(o) && HexDistance(o->x, o->y, x, y) < 30) seers.push_back(o);
  }
  auto apply = [&seers](bool add) {
    for (pjednotka o : seers) {
      if (o->kind != kKindBuilding) RuleApplySight(o, add);
      else if (add) PlaceUnitFootprint(o, true);
      else RemoveUnitFootprint(o, true);
    }
  };
  apply(false);
  change();
  apply(true);
}

pjednotka FindNearestFreeHumanOfSide(int32_t x, int32_t y, int32_t side) {
  pjednotka best = nullptr;
  int32_t bestDist = 0;
  for (int32_t id = 1; id <= UnitCount; ++id) {
    pjednotka p = UnitTable[id];
    if (!p || p->kind != kKindPerson || !p->placed || p->side != side || p->sight <= 0 ||
        IsInsideSomething(p))
      continue;
    const int32_t d = HexDistance(p->x, p->y, x, y);
    if (d >= 20 || !CanUnitSeeHex(p, x, y, 0)) continue;
    // Only a strictly smaller distance replaces the best, so among equals the lowest id wins.
    if (!best || d < bestDist) {
      best = p;
      bestDist = d;
    }
  }
  return best;
}

// A side of 0 or less covers all sides.
void RefreshClassFourSight(int32_t side) {
  for (int32_t id = 1; id <= UnitCount; ++id) {
    pjednotka p = UnitTable[id];
    if (!p || p->kind != kKindPerson || !p->placed || p->person.class_ != 4 ||
        IsInsideSomething(p) || (side > 0 && p->side != side))
      continue;
    RuleApplySight(p, false);
    RuleApplySight(p, true);
  }
}

void StampUnitTick(pjednotka u) {
  if (!u) return;
  // Importance moves the stamp back: tick 1000 with importance 5 gives 995. Units other than
  // persons get the plain tick.
  u->sortNum = RuleTick() - (u->kind == kKindPerson ? u->person.importance : 0);
}

}  // namespace zk
