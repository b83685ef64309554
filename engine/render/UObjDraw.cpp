// The object drawing dispatcher, the movement preparation and the composers of people, vehicles
// and buildings (see UObjDraw.h).
#include "engine/render/UObjDraw.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/foundation/UGameState.h"
#include "engine/foundation/URandom.h"
#include "engine/graphics/Geometry.h"
#include "engine/graphics/UGr.h"
#include "engine/graphics/BuildingAnims.h"
#include "engine/render/UDirtyRects.h"
#include "engine/render/UObjDrawWorld.h"
#include "engine/render/UObjLayer.h"
#include "engine/render/UTerrainSections.h"
#include "engine/render/UnitPalettes.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UBases.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/UUnitStats.h"
#include "engine/world/U_Map.h"

namespace zk {

// Builds the picture of a unit as a list of layered sprites and decides whether it differs from
// the one before. Each unit has a draw record, reached through UnitDraw, that holds the ends of
// its present move, its heading, tilt and muzzle point, and a pair of pictures. The prepare
// functions fill in the move when the unit's action changes; the draw functions then swap the
// pair, let a compose function refill the current picture, and compare it with the previous one.
// These hooks supply the tick, the frame counter and two questions about units, and are tested for
// being set before each call.
TObjDrawHooks ObjDrawHooks;

namespace {

// Indexed directly by unit id, which runs from 1, so there is one place more than there are units
// and place 0 stays empty.
std::vector<std::unique_ptr<TUnitDraw>> DrawRecords(kMaxUnits + 1);
// Records of units outside the unit table (remembered fog images), by address.
std::vector<std::pair<const tclovek*, std::unique_ptr<TUnitDraw>>> DetachedDrawRecords;
// Supplies the pose and wheel jolt choices made while a move is prepared. SeedUnitDrawing sets its
// starting point.
TRuntimeRandom DrawRandom;

int32_t Tick() { return ObjDrawHooks.gameTick ? ObjDrawHooks.gameTick() : 0; }
int32_t FrameCounter() { return ObjDrawHooks.frameCounter ? ObjDrawHooks.frameCounter() : 0; }
// The remainder of a negative number is negative in C++, hence the second step: -1 gives -1, then
// 5. Every direction used as an index into HexDX or a six-way picture block should pass through
// here.
int Dir6(int d) { return ((d % 6) + 6) % 6; }
int32_t PositiveMod(int32_t v, int32_t m) { return ((v % m) + m) % m; }

// Both pointers go back to nil, which is how SwapPictures recognises that a new pair has to be
// made.
void FreePictures(TUnitDraw& d) {
  delete d.previous;
  delete d.current;
  d.previous = d.current = nullptr;
}

void StartRecord(TUnitDraw& d, const tclovek* u) {
  // The pictures must go first: the assignment below overwrites the pointers to them.
  FreePictures(d);
  d = TUnitDraw{};
  d.unit = u;
}

// One animation: how many steps it has, and for each step a pair of picture number and turn.
// PersonAnimFrame returns the first of the pair and adds the second to the direction.
struct TAnimEntry {
  int32_t count;
  std::array<std::array<int16_t, 2>, 10> frames;
};
// PersonAnimFrame and QuantizePhase clamp their entry number to 0..80, the bounds of this table.
// An entry in use needs a count from 1 to 10, since the count is a divisor and there is room for
// ten steps.
constexpr TAnimEntry kPersonAnims[81] = {
#include "engine/render/PersonAnimTable.inc"
};

// A set slot of the catalogue, or nil when it is not loaded.
TSpriteSlot* Slot(const std::string& base) {
  // An empty name stands for no set. Callers take nil as nothing to draw, so a part whose set is
  // not loaded is left out of the picture.
  if (base.empty()) return nullptr;
  TSpriteSlot* s = FindSpriteSlot(base);
  return s && s->Loaded() ? s : nullptr;
}
// The companion set is numbered like the main one: the composers hand the same picture index to
// both.
TPicSet* Shadow(TSpriteSlot* s) { return s && s->companion && s->companion->loaded ? s->companion.get() : nullptr; }
const uint16_t* OwnPalette(TSpriteSlot* s) { return s && !s->palette.empty() ? s->palette.data() : nullptr; }

// The anchors after a picture's hot spot: (x, depth, y) triples; false without extra data.
bool ReadAnchors(TPicSet* set, int32_t picture, std::array<std::array<int16_t, 3>, 9>& anchors) {
  // Cleared before the picture is looked at, so a caller that ignores the result works with zero
  // offsets. ComposeMastodon relies on this for its rider.
  for (auto& a : anchors) a = {0, 0, 0};
  const TPic* pic = set ? set->GetPic(uint32_t(std::max(picture, 0))) : nullptr;
  if (!pic || pic->GetExtra().empty()) return false;
  TExtraCursor c = TExtraCursor::Of(pic);
  SkipExtraPair(c);
  for (auto& a : anchors) ReadExtraTriple(c, a[0], a[1], a[2]);
  return true;
}

// Whole-number steps that land exactly on the end at p = n. From 100 to 128 at step 3 of 8: 28 * 3
// / 8 is 10, giving 110. A count of 0 or less stays at the start.
int32_t Interpolate(int32_t from, int32_t to, int32_t p, int32_t n) { return n > 0 ? from + (to - from) * p / n : from; }

// Has to follow any change of the from and to hexes, because the draw point is interpolated
// between these screen points and not between the hexes.
void SetScreenEnds(TUnitDraw& d) {
  HexToScreen(d.fromX, d.fromY, d.fromSX, d.fromSY);
  HexToScreen(d.toX, d.toY, d.toSX, d.toSY);
}

// Takes the snapshot that UnitMoveChanged compares against. It belongs at the end of a
// preparation; without it the same action would be prepared again each time, flipping the foot and
// drawing new random poses.
void RememberAction(TUnitDraw& d, const tclovek* u) {
  d.prepared = true;
  d.seenAction = u->action;
  d.seenTotal = u->actionTotal;
  d.seenDone = u->actionDone;
  d.seenX = u->x;
  d.seenY = u->y;
  d.seenDir = u->dir;
  d.lastAction = u->action;
}

// A running action counts from 1, so an action of 10 ticks that has just begun with 0 done is
// already drawn a tenth of the way. Action 0 keeps its raw count.
int32_t Phase(const tclovek* u) { return u->action != 0 ? std::max(u->actionDone, 1) : u->actionDone; }
// At least 1, because callers divide by it.
int32_t PhaseCount(const tclovek* u) { return std::max(u->actionTotal, 1); }

}  // namespace

// Finds or creates the unit's record. A place in the table whose record belongs to another unit
// object is started afresh, so a reused id does not inherit the old move or pictures. Units with
// an id outside the table are looked up by address. The records live on the heap, so a returned
// reference survives growth of the detached list.
TUnitDraw& UnitDraw(const tclovek* u) {
  if (u->id >= 1 && u->id <= kMaxUnits) {
    auto& slot = DrawRecords[size_t(u->id)];
    if (!slot) slot = std::make_unique<TUnitDraw>();
    if (slot->unit != u) StartRecord(*slot, u);
    return *slot;
  }
  for (auto& [unit, record] : DetachedDrawRecords)
    if (unit == u) return *record;
  DetachedDrawRecords.emplace_back(u, std::make_unique<TUnitDraw>());
  StartRecord(*DetachedDrawRecords.back().second, u);
  return *DetachedDrawRecords.back().second;
}

// The lookup that creates nothing: nil for a nil unit, for a unit without a record, and for a
// table place still holding the record of an earlier unit with the same id.
TUnitDraw* FindUnitDraw(const tclovek* u) {
  if (!u) return nullptr;
  if (u->id >= 1 && u->id <= kMaxUnits) {
    TUnitDraw* d = DrawRecords[size_t(u->id)].get();
    return d && d->unit == u ? d : nullptr;
  }
  for (auto& [unit, record] : DetachedDrawRecords)
    if (unit == u) return record.get();
  return nullptr;
}

// Drops the records of both kinds, pictures before the records that point to them, and then the
// world objects' pictures as well. References obtained from UnitDraw are dead afterwards.
void ClearUnitDrawing() {
  for (auto& r : DrawRecords)
    if (r) FreePictures(*r), r.reset();
  for (auto& [unit, record] : DetachedDrawRecords) FreePictures(*record);
  DetachedDrawRecords.clear();
  ClearWorldObjectPictures();
}

void SeedUnitDrawing(uint32_t seed) { DrawRandom.Seed = seed; }

void ReleaseUnitDrawPictures(TUnitDraw& d) { FreeObjectPicturePair(d.previous, d.current); }

// A table place is cleared just when it still belongs to this very unit, so forgetting an old unit
// leaves the record of its successor under the same id alone. The unit must not be nil.
void ForgetUnitDraw(const tclovek* u) {
  if (u->id >= 1 && u->id <= kMaxUnits) {
    auto& slot = DrawRecords[size_t(u->id)];
    if (slot && slot->unit == u) ReleaseUnitDrawPictures(*slot), slot.reset();
    return;
  }
  for (auto it = DetachedDrawRecords.begin(); it != DetachedDrawRecords.end(); ++it)
    if (it->first == u) {
      ReleaseUnitDrawPictures(*it->second);
      // Erasing invalidates the iterator, so the loop has to end here.
      DetachedDrawRecords.erase(it);
      return;
    }
}

// Walks the unit table and lets go of pictures that no longer have a unit on the map. A unit that
// is merely not placed keeps its record and loses its pictures; a record whose unit has left the
// table or been replaced is dropped whole. Detached records are not visited.
void ReleaseGoneUnitPictures() {
  for (int32_t i = 1; i <= kMaxUnits; ++i) {
    auto& r = DrawRecords[size_t(i)];
    if (!r || !r->current) continue;
    const tclovek* u = UnitTable[i];
    // The order of the two tests matters: an empty table place differs from the recorded unit, so
    // a nil u is not read.
    if (u != r->unit || !u->placed) {
      ReleaseUnitDrawPictures(*r);
      if (u != r->unit) r.reset();
    }
  }
}

// Tells whether the recorded move is out of date. A count of done ticks that falls marks a repeat
// of the same action: after a step seen at 10 of 10, a count of 1 is a new step although action
// and total are equal. This needs seenDone to be kept current even when nothing else changed.
bool UnitMoveChanged(const tclovek* u) {
  const TUnitDraw& d = UnitDraw(u);
  return !d.prepared || d.seenAction != u->action || d.seenTotal != u->actionTotal || u->actionDone < d.seenDone ||
         d.seenX != u->x || d.seenY != u->y || d.seenDir != u->dir;
}

int32_t HexDrawHeight(int32_t x, int32_t y) {
  if (!IsHexOnMap(x, y)) return 0;
  // the height of the hex's centre node, as every object standing on the hex is drawn
  int sx = 0, sy = 0;
  HexToScreen(x, y, sx, sy);
  // On flat ground a hex row lies 18 pixels below the one before, so the height is what
  // HexToScreen takes off that. For row 10 and a screen y of 172 it is 180 - 172 = 8. Hexes off
  // the map count as height 0.
  return 18 * y - sy;
}

// Turns a person's action into the start and end hex and direction of the move being drawn. It
// does the work once for each change and otherwise just follows the tick count. A person inside a
// container is placed at the container's hex.
void PreparePersonMove(const tclovek* u) {
  TUnitDraw& d = UnitDraw(u);
  int32_t hx = u->x, hy = u->y;
  const tclovek* carrier = u->person.container;
  if (carrier && carrier != u) hx = carrier->x, hy = carrier->y;
  // the drawing's animation state: negative states (damaged records) count as 0
  if (!UnitMoveChanged(u) && !(carrier && (d.fromX != hx || d.fromY != hy) && d.toX == d.fromX)) {
    // Kept up to date on the short way out too, or the next restart of the action would not show
    // as a falling count.
    d.seenDone = u->actionDone;
    return;
  }
  const int dir = Dir6(u->dir);
  auto here = [&] {
    d.fromX = d.toX = hx;
    d.fromY = d.toY = hy;
  };
  // The unit's own hex is the start here and the neighbour in direction k the end, so its position
  // is taken not to have changed yet while the step is drawn.
  auto step = [&](int k) {
    d.fromX = hx, d.fromY = hy;
    d.toX = hx + HexDX[k], d.toY = hy + HexDY[k];
  };
  const int32_t a = u->action;
  switch (a) {
    case 1: case 3: case 4: case 5: case 6: {
      // Actions 1 to 6 name a step relative to the facing: 1 goes one sixth back (dir + 5), 3 to 6
      // go one to four sixths on, and 2, handled below, goes straight ahead. Facing 4 with action
      // 5 gives 4 + 3 = 7, direction 1.
      const int k = Dir6(dir + (a == 1 ? 5 : a - 2));
      step(k);
      d.fromDir = uint8_t(dir);
      d.toDir = uint8_t(k);
      // Changes with each step so that WalkFrame shows the other half of the walking cycle next.
      d.stepFoot = !d.stepFoot;
      break;
    }
    case 2: case 38: step(dir), d.fromDir = d.toDir = uint8_t(dir), d.stepFoot = !d.stepFoot; break;
    // A turn on the spot: the start and end hexes are equal and only the direction changes, by one
    // sixth either way in this case and the next.
    case 7: case 33: here(), d.fromDir = uint8_t(dir), d.toDir = uint8_t(Dir6(dir + 5)); break;
    case 8: case 34: here(), d.fromDir = uint8_t(dir), d.toDir = uint8_t(Dir6(dir + 1)); break;
    case 16: step(Dir6(u->moveDir)), d.toDir = uint8_t(dir); break;
    case 17: {
      const int k = Dir6(u->moveDir);
      // Here the unit already stands on its end hex, so the start is reckoned back along its move
      // direction.
      d.fromX = hx - HexDX[k], d.fromY = hy - HexDY[k], d.toX = hx, d.toY = hy;
      d.fromDir = d.toDir = uint8_t(dir);
      break;
    }
    case 14: case 15: case 19: case 20: case 35: case 36: case 42: case 43: case 44: case 45: case 46: case 47:
    case 50:
      here(), d.fromDir = d.toDir = uint8_t(dir);
      // Drawn once when the action begins, so the pose stays the same until it ends. The composer
      // reduces the value to two or three variants by remainder.
      d.animState = DrawRandom.Random(4);
      break;
    case 0: case 9: case 11: case 21: case 22: case 32: case 41: case 54:
      here(), d.fromDir = d.toDir = uint8_t(dir);
      break;
    // An action not listed keeps the ends of the move recorded before it. Just a record never
    // prepared is given a standing position, so that its ends are defined.
    default:
      if (!d.prepared) here(), d.fromDir = d.toDir = uint8_t(dir);
      break;
  }
  SetScreenEnds(d);
  RememberAction(d, u);
}

// Compares the ground behind a vehicle with the ground ahead and returns a tilt from -3 to 3,
// positive when the rear is higher. Movement kinds 4 and 7 and footprints other than 3 and 4 stay
// level.
int8_t VehicleTiltAt(const tclovek* u, int32_t x, int32_t y, int32_t dir) {
  const uint8_t kind = u->vehicle.movementType;
  const uint8_t length = u->footprintKind;
  if (kind == 4 || kind == 7 || (length != 3 && length != 4)) return 0;
  const int d = Dir6(dir);
  auto h = [](int32_t px, int32_t py, int k) { return HexDrawHeight(px + HexDX[Dir6(k)], py + HexDY[Dir6(k)]); };
  const auto& chassis = defvehicles.chassis[std::clamp<int>(u->vehicle.chassis, 1, 100)];
  auto front = [&](int32_t px, int32_t py) {
    // With three wheels the hex straight ahead counts twice, so that both sides of the difference
    // are sums of two heights.
    return chassis.wheelCount == 3 ? 2 * h(px, py, d) : h(px, py, d + 5) + h(px, py, d + 1);
  };
  int32_t qx = x, qy = y;
  double divisor = 4;
  // The longer footprint takes its rear heights from around the hex behind, and the doubled
  // divisor halves the result for the same difference.
  if (length == 4) qx = x - HexDX[d], qy = y - HexDY[d], divisor = 8;
  // Rear heights 20 and 20 against front heights 16 and 16 give 8 / 4 = 2 for footprint 3 and 8 /
  // 8 = 1 for footprint 4. Larger differences are cut to 3 on either side.
  const double t = std::nearbyint((h(qx, qy, d + 2) + h(qx, qy, d + 4) - front(x, y)) / divisor);
  return int8_t(std::clamp(t, -3.0, 3.0));
}

// The vehicle counterpart of PreparePersonMove. The end of a driving step comes from the unit's
// own moveX, moveY and moveDir, not from the action number.
void PrepareVehicleMove(const tclovek* u) {
  if (!UnitMoveChanged(u)) {
    UnitDraw(u).seenDone = u->actionDone;
    return;
  }
  TUnitDraw& d = UnitDraw(u);
  const int dir = Dir6(u->dir);
  const int32_t a = u->action;
  auto hereFrom = [&] { d.fromX = u->x, d.fromY = u->y; };
  auto hereTo = [&] { d.toX = u->x, d.toY = u->y; };
  switch (a) {
    case 1: case 2: case 3: case 4: case 5: case 6:
      hereFrom(), d.toX = u->moveX, d.toY = u->moveY;
      d.fromDir = uint8_t(dir);
      d.toDir = uint8_t(Dir6(u->moveDir));
      // Chooses where in the bounce table this step starts, so that successive steps jolt
      // differently while one step stays repeatable from frame to frame.
      d.stepSeed = uint8_t(DrawRandom.Random(256));
      d.stepFoot = !d.stepFoot;
      break;
    case 7: hereFrom(), hereTo(), d.fromDir = uint8_t(dir), d.toDir = uint8_t(Dir6(dir + 5)), d.stepSeed = uint8_t(DrawRandom.Random(256)); break;
    case 8: hereFrom(), hereTo(), d.fromDir = uint8_t(dir), d.toDir = uint8_t(Dir6(dir + 1)), d.stepSeed = uint8_t(DrawRandom.Random(256)); break;
    case 11:
      hereFrom();
      // Chassis class 3 stays on its hex during this action; the others travel towards moveX,
      // moveY. The directions are left as they were recorded.
      if (u->vehicle.chassisClass == 3) hereTo();
      else d.toX = u->moveX, d.toY = u->moveY;
      break;
    // Sets just the end: the start remains that of the move recorded before. Action 51 below does
    // the reverse and keeps the recorded end.
    case 25: hereTo(); break;
    // Action 39 runs from the unit's hex to the one ahead, and action 40 comes back from there to
    // the unit's hex.
    case 39: hereFrom(), d.toX = u->x + HexDX[dir], d.toY = u->y + HexDY[dir], d.toDir = uint8_t(dir); break;
    case 40: d.fromX = u->x + HexDX[dir], d.fromY = u->y + HexDY[dir], hereTo(); break;
    case 51: hereFrom(), d.fromDir = d.toDir = uint8_t(dir); break;
    case 0: case 9: case 10: case 12: case 13: case 19: case 20: case 21: case 32: case 45: case 46: case 55: case 57:
    case 59:
      hereFrom(), hereTo(), d.fromDir = d.toDir = uint8_t(dir);
      break;
    default:
      if (!d.prepared) hereFrom(), hereTo(), d.fromDir = d.toDir = uint8_t(dir);
      break;
  }
  SetScreenEnds(d);
  // Both tilts read the hexes and directions set above, so they have to come after the switch.
  // ComposeVehicle passes from the first to the second during the move.
  d.tiltStart = VehicleTiltAt(u, d.fromX, d.fromY, d.fromDir);
  d.tiltEnd = VehicleTiltAt(u, d.toX, d.toY, d.toDir);
  RememberAction(d, u);
}

void PrepareUnitDrawMoves() {
  for (int32_t i = 1; i <= kMaxUnits; ++i) {
    const tclovek* u = UnitTable[i];
    if (!u || !u->placed) continue;
    if (u->kind == kKindPerson) PreparePersonMove(u);
    else if (u->kind == kKindVehicle) PrepareVehicleMove(u);
  }
}

// Estimates the muzzle point of a unit that has not been composed lately: a fixed height above its
// interpolated position, or above its hex for a building.
void UpdateShotOrigin(const tclovek* u, int32_t tick) {
  TUnitDraw& d = UnitDraw(u);
  // A point less than 15 ticks old is kept. ComposeTurret stamps shotTick as well, so its exact
  // muzzle is not replaced by this estimate at once. With a stamp of 100, tick 110 returns and
  // tick 115 goes on; a tick before the stamp also goes on.
  if (tick - d.shotTick < 15 && tick >= d.shotTick) return;
  d.shotTick = tick;
  if (u->kind == kKindPerson || u->kind == kKindVehicle) {
    d.drawX = Interpolate(d.fromSX, d.toSX, Phase(u), PhaseCount(u));
    d.drawY = Interpolate(d.fromSY, d.toSY, Phase(u), PhaseCount(u));
    d.shotX = d.drawX, d.shotY = d.drawY - 40, d.shotZ = 72;
  } else if (u->kind == kKindBuilding) {
    HexToScreen(u->x, u->y, d.drawX, d.drawY);
    d.shotX = d.drawX, d.shotY = d.drawY - 30, d.shotZ = 62;
  } else {
    HexToScreen(u->x, u->y, d.drawX, d.drawY);
  }
}

// ---- the dispatcher ----

namespace {

TRegPic* SwapPictures(TUnitDraw& d, const char* name) {
  // The two pictures are made together and then reused for as long as the record keeps them. The
  // name therefore counts at creation alone; a different one passed later has no effect.
  if (!d.current) d.current = new TRegPic(name), d.previous = new TRegPic(name);
  // The last picture becomes the one to compare with, and the older one is emptied to be filled
  // again. Calling this twice in a frame would lose the picture of the frame before.
  std::swap(d.previous, d.current);
  d.current->Clear();
  return d.current;
}

// Must follow the composing, since it compares the finished picture with its predecessor and sets
// the changed flag.
void MarkChange(TUnitDraw& d) {
  TRegPic& current = *d.current;
  TRegPic& previous = *d.previous;
  if (current.Equals(&previous)) {
    current.changed = false;
  } else {
    current.changed = true;
    TRegPic::CopyOldBounds(current, previous);
  }
  // A forced redraw makes an equal picture count as changed. The flag is read here and not
  // cleared.
  if (d.forceRedraw && !current.changed) {
    current.changed = true;
    TRegPic::CopyOldBounds(current, previous);
  }
}

bool InView(int32_t x, int32_t y, int32_t side, int32_t up, int32_t down) {
  return RectIntersectsView(TRect{x - side, y - up, x + side, y + down});
}

void DrawPoint(const tclovek* u, TUnitDraw& d) {
  d.drawX = Interpolate(d.fromSX, d.toSX, Phase(u), PhaseCount(u));
  d.drawY = Interpolate(d.fromSY, d.toSY, Phase(u), PhaseCount(u));
}

}  // namespace

// Finds the draw point, swaps the pictures, sets the drawing flags, composes by class and then
// compares. The swap has to come before the flags, because they are set on the picture that has
// just become current.
void DrawPersonObject(const tclovek* u, uint8_t mode) {
  TUnitDraw& d = UnitDraw(u);
  // the movement is prepared by the tick; a unit never prepared yet starts standing where it is
  if (!d.prepared) PreparePersonMove(u);
  DrawPoint(u, d);
  TRegPic* p = SwapPictures(d, "clovek ");
  p->paletteMode = mode;
  p->zVariant = 1;
  p->reduced = false;
  p->ghostLevel = 0;
  const int32_t t = Tick();
  if (u->action == 43) {
    // A person in action 43 shows translucent to the player's team. Level 4, for the others and
    // when the hook is not set, makes DrawObjectPicture draw nothing.
    p->ghostLevel = ObjDrawHooks.sharesPlayerTeam && ObjDrawHooks.sharesPlayerTeam(u->side) ? 2 : 4;
  } else if (u->action == 42) {
    static constexpr int32_t kLevels[4] = {3, 2, 1, 2};
    // The level moves through 3, 2, 1, 2, five ticks each: tick 17 gives 17 / 5 = 3 and so level
    // 2.
    p->ghostLevel = kLevels[(t / 5) % 4];
  }
  p->seeThrough = true;
  // In mode 2 the picture stays empty. It still goes through MarkChange, so a person who was
  // visible before is noticed as changed.
  if (mode != 2) {
    const int32_t cls = u->person.class_;
    if (PersonSpriteBase(std::clamp<int>(u->nation, 0, 3), cls, u->person.sex).empty()) ComposePersonPlaceholder(u, d, *p);
    else if (cls == 13 || cls == 14 || (cls >= 18 && cls <= 21)) ComposeAnimal(u, d, *p);
    else ComposePerson(u, d, *p, t);
  }
  MarkChange(d);
}

void DrawVehicleObject(const tclovek* u, uint8_t mode) {
  TUnitDraw& d = UnitDraw(u);
  if (!d.prepared) PrepareVehicleMove(u);
  DrawPoint(u, d);
  TRegPic* p = SwapPictures(d, "clovek ");
  p->paletteMode = mode;
  p->zVariant = 1;
  p->seeThrough = false;
  p->reduced = false;
  p->ghostLevel = 0;
  int sx = 0, sy = 0;
  HexToScreen(u->x, u->y, sx, sy);
  // A vehicle whose hex is more than 400 pixels outside the view is not composed. Its picture
  // stays empty and its muzzle point falls back to the draw point.
  if (InView(sx, sy, 400, 400, 400)) {
    if (u->vehicle.chassisClass == 3) ComposeMastodon(u, d, *p, Tick());
    else if (u->vehicle.chassisClass == 2) ComposeVehicleGroup(u, d, *p, Tick());
    else ComposeVehicle(u, d, *p, Tick());
  } else {
    d.shotX = d.drawX, d.shotY = d.drawY, d.shotZ = 52;
  }
  MarkChange(d);
  // Emptied after the composing and the comparison, so heading, tilt and muzzle point are up to
  // date even though nothing is shown.
  if (mode == 2) p->Clear();
}

void DrawBuildingObject(const tclovek* u, uint8_t mode) {
  TUnitDraw& d = UnitDraw(u);
  std::string name = "budova ";
  if (u->building.btype >= 1 && u->building.btype <= 100) name += defbuildings.buildings[u->building.btype].name;
  TRegPic* p = SwapPictures(d, name.c_str());
  p->paletteMode = mode;
  p->zVariant = 0;
  p->seeThrough = false;
  p->reduced = true;
  p->ghostLevel = 0;
  int sx = 0, sy = 0;
  HexToScreen(u->x, u->y, sx, sy);
  // Modes above 1 are treated like a building far outside the view: no pictures, just the draw
  // point and a plain muzzle point.
  if (InView(sx, sy, 500, 500, 500) && mode <= 1) {
    ComposeBuilding(u, d, *p, Tick());
  } else {
    // Columns are 28 pixels apart and each row shifts 14 to the left: hex 10, 4 lies at 280 - 56 =
    // 224. ComposeBuilding and ComposeBuildingPart use the same reckoning, so they must change
    // together.
    d.drawX = 28 * u->x - 14 * u->y;
    d.drawY = 18 * u->y - HexDrawHeight(u->x, u->y);
    d.shotX = d.drawX, d.shotY = d.drawY, d.shotZ = 52;
  }
  MarkChange(d);
}

// Ghost level 4 is hidden, 0 or less is drawn normally, and the levels between are drawn
// translucent at one common strength.
void DrawObjectPicture(TLayer* layer, TRegPic* picture, bool accumulate) {
  if (picture->ghostLevel == 4) return;
  if (picture->ghostLevel <= 0) picture->Draw(layer, accumulate);
  else picture->DrawTranslucent(layer, 130);
}

void DrawObjectPictureTranslucent(TLayer* layer, TRegPic* picture) {
  // A picture with a ghost level is left out here, since DrawObjectPicture has either drawn it
  // translucent already or hidden it.
  if (picture->ghostLevel == 0) picture->DrawTranslucent(layer, 130);
}

// ---- people ----

int32_t PersonAnimFrame(int32_t p, int32_t n, int32_t e, int32_t& dir) {
  // Returns the picture of step p of n and turns the caller's direction by that step's offset.
  // Phase 6 of 10 in an animation of 4 steps is 5 * 4 / 10 = 2, its third step. The direction
  // passed in must be the one at the start of the move, or the turns add up.
  const TAnimEntry& entry = kPersonAnims[std::clamp(e, 0, 80)];
  const int32_t c = entry.count;
  const int32_t k = std::clamp((std::max(p, 1) - 1) * c / std::max(n, 1), 0, c - 1);
  dir = Dir6(dir + entry.frames[size_t(k)][1]);
  return entry.frames[size_t(k)][0];
}

// Moves a phase back to the start of the animation step it falls in, so that a body advances only
// when its picture changes. With n 20 and 4 steps, phases 11 to 15 become 20 * 2 / 4 = 10, and
// phases 1 to 5 become 0.
int32_t QuantizePhase(int32_t p, int32_t n, int32_t e) {
  const int32_t c = kPersonAnims[std::clamp(e, 0, 80)].count;
  n = std::max(n, 1);
  return n * ((std::max(p, 1) - 1) * c / n) / c;
}

// One hex plays half of the walking cycle and stepFoot selects the half. For base 8, count 16 and
// 10 ticks, the phases run from picture 9 to 16, or from 17 to 24 with the other foot. The cap
// keeps the result inside the group.
int32_t WalkFrame(int32_t b, int32_t c, int32_t p, int32_t n, bool stepFoot) {
  int32_t f = b + 1 + (c / 2) * (std::max(p, 1) - 1) / std::max(n, 1);
  if (stepFoot) f += c / 2;
  return std::min(f, b + c);
}

// Returns the flash picture for a state of the fire counter, 0 for none. Styles 2 and 4 go through
// blocks of 36 aims in the order second, first, second, third, three ticks each: aim 10 gives
// picture 11 at counter 5 and 83 at counter 11. Style 1 flickers with the frame counter, styles 3
// and 5 flash while the counter is negative, and style 6 ignores the aim.
int32_t MuzzleFlashPicture(int32_t style, int32_t c, int32_t aim, int32_t frameCounter) {
  const int32_t a = PositiveMod(aim, 36);
  switch (style) {
    case 1: return c >= 1 && PositiveMod(frameCounter / 2, 2) == 1 ? a + 1 : 0;
    case 2: case 4:
      if (c >= 1 && c <= 3) return a + 37;
      if (c >= 4 && c <= 6) return a + 1;
      if (c >= 7 && c <= 9) return a + 37;
      if (c >= 10 && c <= 12) return a + 73;
      return 0;
    case 3: return c >= -30 && c <= -28 ? a + 1 : 0;
    case 5: return c >= -10 && c <= -8 ? a + 1 : 0;
    case 6: return c >= 1 && c <= 6 ? c : 0;
    default: return 0;
  }
}

void ComposeMuzzleFlash(TRegPic& picture, int32_t x, int32_t y, int32_t flashSet, int32_t fireCounter, int32_t aim,
                        int32_t style, int32_t depth) {
  const int32_t pic = MuzzleFlashPicture(style, fireCounter, aim, FrameCounter());
  if (pic < 1) return;
  if (TSpriteSlot* set = Slot(FlashSpriteBase(flashSet))) picture.AddPicture(x, y, -depth, set->set.get(), uint16_t(pic), nullptr);
}

// Points half a turn away from the aim: aim 10 gives (10 + 18) % 36 + 1 = picture 29. It shows at
// counters 5 to 10.
void ComposeShotFlare(TRegPic& picture, int32_t x, int32_t y, int32_t aim, int32_t fireCounter, int32_t depth) {
  if (fireCounter < 5 || fireCounter > 10) return;
  if (TSpriteSlot* set = Slot(FlashSpriteBase(kShotFlareFlashSet)))
    picture.AddPicture(x, y, -depth, set->set.get(), uint16_t((PositiveMod(aim, 36) + 18) % 36 + 1), nullptr);
}

namespace {

struct TGroup {
  // The base is the number before the group's first picture: 8, 16 covers pictures 9 to 24.
  int16_t base, count;
};
using TGroups = std::array<TGroup, 9>;

// The picture groups of a human class for a nation (1..3) and sex (or active attack).
TGroups PersonGroups(int32_t cls, int32_t nation, int32_t sex) {
  // Used for class and nation pairs without pictures of their own. It leads to picture 1 in each
  // pose. By position, the groups are used by ComposePerson as: 0 standing, 1 walking, 3 aiming, 4
  // standing with a box, 5 walking while firing or with a box, 6 lying, 7 the poses of actions 19,
  // 20, 36 and 50, and 8 lying aim or action 38.
  static constexpr TGroups kNone = {{{0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}}};
  auto g = [](std::initializer_list<TGroup> l) {
    TGroups r{};
    std::copy(l.begin(), l.end(), r.begin());
    return r;
  };
  // Nation 0 borrows the groups of nation 1.
  if (nation == 0) nation = 1;
  switch (cls) {
    case 1: return g({{0, 1}, {8, 16}, {1, 4}, {25, 6}, {0, 1}, {32, 16}, {52, 1}, {82, 1}, {76, 6}});
    case 2: return g({{0, 1}, {8, 16}, {1, 4}, {25, 6}, {44, 1}, {45, 16}, {0, 1}, {33, 1}, {0, 1}});
    case 3: return g({{0, 1}, {8, 16}, {1, 4}, {25, 6}, {0, 1}, {8, 16}, {0, 1}, {36, 1}, {40, 12}});
    case 4: return g({{0, 1}, {8, 16}, {1, 4}, {25, 6}, {0, 1}, {8, 16}, {0, 1}, {32, 1}, {0, 1}});
    case 5: return g({{0, 1}, {8, 16}, {1, 4}, {26, 6}, {0, 1}, {8, 16}, {0, 1}, {34, 1}, {0, 1}});
    case 6: return nation == 1 ? g({{0, 1}, {8, 16}, {1, 4}, {26, 6}, {0, 1}, {8, 16}, {0, 1}, {34, 1}, {0, 1}}) : kNone;
    case 7: return nation == 2 ? g({{0, 1}, {8, 16}, {1, 4}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}}) : kNone;
    case 8: return g({{0, 1}, {8, 16}, {1, 4}, {25, 2}, {0, 1}, {0, 1}, {0, 1}, {27, 1}, {0, 1}});
    case 9: return g({{0, 1}, {8, 16}, {1, 4}, {26, 6}, {0, 1}, {0, 1}, {0, 1}, {31, 1}, {0, 1}});
    case 10: return nation == 3 ? g({{0, 1}, {8, 16}, {1, 4}, {25, 6}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}}) : kNone;
    case 11:
      if (nation != 2) return kNone;
      if (sex == 1) return g({{87, 1}, {93, 16}, {88, 4}, {110, 6}, {0, 1}, {0, 1}, {0, 1}, {57, 16}, {8, 16}});
      return g({{51, 1}, {57, 16}, {52, 4}, {77, 6}, {0, 1}, {0, 1}, {0, 1}, {57, 16}, {8, 16}});
    case 12: case 15: case 16: case 17:
      if (nation == 1 && sex == 1) return g({{0, 1}, {8, 16}, {1, 4}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {66, 1}, {0, 1}});
      if (nation == 1) return g({{70, 1}, {77, 16}, {0, 1}, {95, 6}, {0, 1}, {102, 16}, {0, 1}, {122, 1}, {0, 1}});
      if (nation == 2 && sex == 1) return g({{0, 1}, {8, 16}, {0, 1}, {0, 1}, {40, 1}, {48, 16}, {0, 1}, {66, 1}, {0, 1}});
      if (nation == 2) return g({{126, 1}, {134, 16}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {66, 1}, {0, 1}});
      return g({{0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {66, 1}, {0, 1}});
    default: return kNone;
  }
}

}  // namespace

namespace {

// The fall of a dying person or animal, at the hex behind it along its move.
void ComposeFall(const tclovek* u, TUnitDraw& d, TRegPic& picture) {
  const std::string base = PersonSpriteBase(std::clamp<int>(u->nation, 0, 3), u->person.class_, u->person.sex);
  TSpriteSlot* fall = base.empty() ? nullptr : Slot("people\\" + base + "-fal");
  const int k = Dir6(u->moveDir);
  int bx = 0, by = 0;
  HexToScreen(u->x - HexDX[k], u->y - HexDY[k], bx, by);
  // The record's draw point is the person's own hex, although the pictures go to the hex behind.
  // It is set before the test for the set, so it is valid even when nothing can be drawn.
  HexToScreen(u->x, u->y, d.drawX, d.drawY);
  if (!fall) return;
  // The fall advances one picture in three ticks and holds the twelfth: a count of 10 gives 9 / 3
  // + 1 = 4, and 34 or more gives 12. There are 12 pictures for each direction, so direction 2
  // with f = 4 is picture 28.
  const int32_t f = std::min((u->dying - 1) / 3 + 1, 12);
  const int32_t pic = 12 * Dir6(u->dir) + f;
  picture.AddPicture(bx, by, 32, Shadow(fall), uint16_t(pic), nullptr);
  picture.AddPicture(bx, by, 32, fall->set.get(), uint16_t(pic), UnitPalette(u, kPersonFallPalette));
}

// A person standing in water gets the ripple set around its feet.
void AddWaterRipple(TRegPic& picture, int32_t x, int32_t y, int32_t base, int32_t tick) {
  // The top bit says that there is water. The low seven bits are the number of pixels by which the
  // ripple is drawn higher, and they also enter its depth.
  const uint8_t water = GetGroundWaterByte(x, y);
  if (!(water & 0x80)) return;
  TSpriteSlot* ripple = Slot("misc\\vlnky_clovicka.gma");
  if (!ripple) return;
  const int32_t w = water & 0x7F;
  // At least 1, as it is the divisor of the picture cycle, which moves on every five ticks.
  const int32_t n = std::max(ripple->set->Count(), 1);
  picture.AddPicture(x, y - w, -(w + base + 3), ripple->set.get(), uint16_t((std::max(tick, 0) / 5) % n + 1), nullptr);
}

}  // namespace

std::string CarriedBoxBase(int32_t nation, int32_t sex, int32_t classType, int32_t kind) {
  // Any other kind gives an empty name, for which Slot returns nil, so no box is drawn.
  if (kind < 1 || kind > 3) return {};
  // Class type 6 and people outside nations 1 to 3 share one set of boxes. This test also keeps
  // the index into the nation letters below within range.
  if (classType == 6 || nation < 1 || nation > 3) return "people\\opicak-box" + std::to_string(kind);
  static constexpr char kNation[4] = {'u', 'u', 'a', 'r'};
  return std::string("people\\") + kNation[nation] + (sex == 2 ? "-f" : "-m") + "-eng-box" + std::to_string(kind);
}

// Chooses an animal's picture from its class and action, and returns the direction to draw it in
// through D. An action without an entry leaves picture 1 in the unit's own direction.
int32_t AnimalFrame(const tclovek* u, const TUnitDraw& d, int32_t& D) {
  const int32_t cls = u->person.class_, a = u->action, p = Phase(u), n = PhaseCount(u);
  const int32_t gait = 0;  // the record keeps no faster gaits: animals walk
  int32_t F = 1;
  D = Dir6(u->dir);
  auto entry = [&](int32_t e, int32_t dir) {
    D = dir;
    // The table's pictures count from 0, hence the 1 added. Class 13 is the exception: it uses the
    // raw count of done ticks and takes the table's number as it is.
    F = PersonAnimFrame(cls == 13 ? u->actionDone : p, n, e, D) + (cls == 13 ? 0 : 1);
  };
  const bool moving = a >= 1 && a <= 6;
  const int32_t moveDir = Dir6(u->moveDir), state = u->animState1;
  switch (cls) {
    case 14:  // the tiger
      if (a == 2) entry(gait == 0 ? 29 : gait == 1 ? 52 : 53, Dir6(u->dir));
      else if (moving) entry(a == 1 ? 30 : a == 3 ? 31 : a == 4 ? 32 : a == 5 ? 27 : 28, d.fromDir);
      else if (a == 11) {
        static constexpr int32_t kByAim[4] = {54, 49, 48, 50};  // aim 254, 255, 0, 1
        const int32_t aim = uint8_t(u->turretDir);
        // Maps the four aims around zero to 0..3 for the table above; any other aim gives -1 and
        // the plain picture 2. An aim of -1 reads as 255 and gives index 1, entry 49.
        const int32_t k = aim >= 254 ? aim - 254 : aim <= 1 ? aim + 2 : -1;
        if (state == 19 && k >= 0) entry(kByAim[k], D);
        else F = 2;
      }
      break;
    case 21:  // the primeval horse
      if (a == 1) entry(75, d.fromDir);
      else if (a == 2) entry(gait == 0 ? 74 : gait == 1 ? 77 : 78, Dir6(u->dir));
      else if (a == 3) entry(76, d.fromDir);
      else if (moving) D = d.toDir;
      else if (a == 11) state == 26 ? entry(79, D) : state == 27 ? entry(80, D) : void(F = 2);
      break;
    case 18:  // the phororhacos
      if (moving) entry(d.stepFoot ? 44 : 45, moveDir);
      else if (a == 11) state == 17 ? entry(46, D) : state == 18 ? entry(47, D) : void(F = 2);
      break;
    case 19:  // the frog
      if (moving) entry(61, moveDir);
      else if (a == 11) state == 20 ? entry(62, D) : state == 21 ? entry(63, D) : void(F = 2);
      break;
    case 13:
      if (moving) entry(55, moveDir);
      break;
    case 20:
      if (moving) {
        // Indexed by the action number 1 to 6; place 0 is there just to keep the numbers aligned.
        static constexpr int32_t kEntries[7] = {0, 66, 64, 65, 69, 67, 68};
        entry(kEntries[a], moveDir);
      }
      break;
    default: break;
  }
  return F;
}

void ComposeAnimal(const tclovek* u, TUnitDraw& d, TRegPic& picture) {
  if (u->dying > 0) return ComposeFall(u, d, picture);
  const int32_t cls = std::clamp<int>(u->person.class_, 1, 21);
  TSpriteSlot* body = Slot("people\\" + PersonSpriteBase(std::clamp<int>(u->nation, 0, 3), cls, u->person.sex));
  int32_t D = 0;
  int32_t F = AnimalFrame(u, d, D);
  const int32_t P = std::max(defhuman.classes[cls].animCount, 1);
  // A picture outside the direction's block would show another direction, so it falls back to the
  // first one.
  if (F > P || F < 1) F = 1;
  const int32_t p = cls == 13 ? u->actionDone : Phase(u);
  // Set again after DrawPoint because class 13 is placed by its raw count of done ticks, in step
  // with the phase its animation uses.
  d.drawX = Interpolate(d.fromSX, d.toSX, p, PhaseCount(u));
  d.drawY = Interpolate(d.fromSY, d.toSY, p, PhaseCount(u));
  if (!body) return;
  // Pictures lie direction by direction, P to each: with P = 40, picture 3 of direction 2 is 83.
  const uint16_t index = uint16_t(F + P * Dir6(D));
  picture.AddPicture(d.drawX, d.drawY, 32, Shadow(body), index, nullptr);
  picture.AddPicture(d.drawX, d.drawY, 32, body->set.get(), index, UnitPalette(u, kPersonBodyPalette));
}

// Draws a simple figure from three kinds of picture (a mark while attacking, the direction, the
// sex) with three lines of characters above it: the class, the action, and the ticks done and
// total.
void ComposePersonPlaceholder(const tclovek* u, TUnitDraw& d, TRegPic& picture) {
  TSpriteSlot* figures = Slot("people\\figurky2");
  const int32_t x = d.drawX, y = d.drawY;
  const uint16_t* palette = UnitPalette(u, kPersonExtraPalette);
  if (figures) {
    if (u->attackFlag) picture.AddPicture(x, y, 32, figures->set.get(), 7, palette);
    picture.AddPicture(x, y, 32, figures->set.get(), uint16_t(Dir6(u->dir) + 1), palette);
    picture.AddPicture(x, y, 32, figures->set.get(), uint16_t(std::clamp<int>(u->person.sex, 1, 2) + 7), palette);
  }
  TSpriteSlot* digits = Slot("people\\sada");
  if (!digits) return;
  const uint16_t* digitPalette = SadaPalettes[size_t(std::clamp<int>(u->nation, 0, 3))].data();
  // a line of characters (their pictures: "0".."9" 1..10, "/" 11, codes from 240 less 227)
  auto line = [&](const std::vector<int32_t>& pictures, int32_t ly) {
    // Characters are 8 pixels wide, so starting 4 to the left for each one centres the line. A
    // number outside 1 to 26 draws nothing but still takes its place, and lines higher up get a
    // greater depth.
    int32_t cx = x - 4 * int32_t(pictures.size());
    for (int32_t pic : pictures) {
      if (pic >= 1 && pic <= 26) picture.AddPicture(cx, ly, 35 + (y - ly) / 2, digits->set.get(), uint16_t(pic), digitPalette);
      cx += 8;
    }
  };
  auto text = [](const std::string& t) {
    std::vector<int32_t> pictures;
    for (char ch : t) pictures.push_back(ch == '/' ? 11 : ch >= '0' && ch <= '9' ? ch - '0' + 1 : 0);
    return pictures;
  };
  line({u->person.class_ + 240 - 227}, y - 20);
  line(text(std::to_string(u->action)), y - 10);
  line(text(std::to_string(u->actionDone) + "/" + std::to_string(u->actionTotal)), y);
}

// Chooses a body picture F and direction D from the action, replaces them by an aiming pose when
// the person fires in place, and then hangs box, head, ripple and flash on that body picture. The
// later parts depend on the final F and D, because the anchors are read from that very picture.
void ComposePerson(const tclovek* u, TUnitDraw& d, TRegPic& picture, int32_t tick) {
  const int32_t a = u->action;
  // A person in this action is left out of the picture altogether, and the muzzle point keeps its
  // earlier value.
  if (a == 21) return;
  const int32_t cls = std::clamp<int>(u->person.class_, 1, 21);
  const int32_t nation = std::clamp<int>(u->nation, 0, 3);
  const int32_t sex = std::clamp<int>(u->person.sex, 1, 2);
  const tdefclass& def = defhuman.classes[cls];
  const int32_t p = Phase(u), n = PhaseCount(u);
  // For class type 5 the active attack takes the place of the sex in choosing the groups.
  const TGroups g = PersonGroups(cls, nation, def.classType == 5 ? std::clamp(u->person.activeAttack, 1, 2) : sex);
  TSpriteSlot* body = Slot("people\\" + PersonSpriteBase(nation, cls, sex));
  if (u->dying > 0) return ComposeFall(u, d, picture);
  // Someone inside a container is not drawn lying, even with the crawl flag set.
  const bool lying = u->person.crawl && !u->person.container;
  const bool firing = u->attackFlag || u->firePhase >= 1;
  // the carried material shows as a box of its kind
  const int32_t boxKind = u->person.cargoAmount > 0 && u->person.cargoKind >= 1 && u->person.cargoKind <= 3 ? u->person.cargoKind : 0;
  TSpriteSlot* boxSet = boxKind ? Slot(CarriedBoxBase(nation, sex, def.classType, boxKind)) : nullptr;
  const bool box = boxSet != nullptr;
  int32_t F = 1, D = Dir6(u->dir), boxFrame = 2;
  bool quantised = false, secondHead = false, moving = false;
  int32_t entry = -1;
  // Remembers the entry too, because the quantising below needs the same animation to find its
  // steps.
  auto byEntry = [&](int32_t e) {
    entry = e;
    F = PersonAnimFrame(p, n, e, D) + 1;
  };
  switch (a) {
    case 0: case 7: case 8: case 9: case 32: case 33: case 34: case 42: case 43: case 45: case 46: case 54:
      // Lying people use the second block of 36 head pictures.
      if (lying) F = g[6].base + 1, secondHead = true;
      else if (box) F = g[4].base + 1, boxFrame = F - g[4].base + 2;
      else F = g[0].base + 1;
      break;
    case 1: case 2: case 3: case 4: case 5: case 6:
      D = d.toDir;
      moving = true;
      if (lying) {
        static constexpr int32_t kLying[7] = {0, 1, 0, 2, 5, 3, 4};
        byEntry(kLying[a]);
        secondHead = true;
        quantised = a >= 4;
      } else if ((firing && u->state == 1) || box) {
        F = WalkFrame(g[5].base, g[5].count, p, n, d.stepFoot);
        // The box has 18 pictures for each direction: 3 to 18 go with the sixteen walking
        // pictures, so the first walking picture gives 3 and the last 18. Pictures 1 and 2 serve
        // the other poses.
        if (box) boxFrame = F - g[5].base + 2;
      } else {
        F = WalkFrame(g[1].base, g[1].count, p, n, d.stepFoot);
      }
      break;
    case 11:
      switch (u->animState1) {
        case 2: byEntry(21); break;
        case 6: byEntry(22); break;
        case 15: byEntry(43), boxFrame = 1; break;
        case 22: case 23: case 24: case 25: byEntry(70 + u->animState1 - 22); break;
        default: F = 1; break;
      }
      break;
    case 14: case 44: case 47: D = d.fromDir, byEntry(15 + (d.animState % 2)); break;
    case 15: D = d.fromDir, byEntry(9 + (d.animState % 3)), boxFrame = 1; break;
    case 16: D = d.fromDir, byEntry(7), quantised = true; break;
    case 17: D = d.fromDir, byEntry(6), quantised = true; break;
    case 19: case 20: case 36: case 50:
      D = d.fromDir, byEntry(18 + (d.animState % 3)), F = g[7].base + F, boxFrame = 1;
      break;
    case 35: D = d.fromDir, byEntry(def.classType == 5 ? 51 : 33 + (d.animState % 3)); break;
    case 38: D = d.toDir, F = WalkFrame(g[8].base, g[8].count, p, n, d.stepFoot), moving = true; break;
    case 41: D = d.fromDir, F = 51; break;
    default: F = 0; break;
  }
  int32_t aim = std::clamp<int32_t>(u->turretDir, 0, 35);
  if (!moving && firing && def.attackCount > 0) {
    const int32_t style = def.attacks[std::clamp(u->person.activeAttack, 1, 3)].anim[1];
    // Fits the aim to the fan of pictures around direction D and writes the fitted aim back for
    // the flash. Straight ahead is r = 3: with D = 1, aim 6 gives 3 and aim 8 gives 5. An aim too
    // far to one side is held at 1, too far to the other at the limit, so body and flash agree.
    auto sector = [&](int32_t limit) {
      int32_t r = (aim - 6 * D + 39 + 360) % 36;
      if (r < 1 || r > 30) r = 1;
      if (r > limit) r = limit;
      aim = (6 * D + r + 33) % 36;
      F = g[3].base + r;
    };
    if (style == 1 && lying) {
      // A lying shooter turns his whole body to the direction nearest the aim: aim 14 gives D = 53
      // / 6 = 8 and r = 5. D may run past 5 here and is brought back into range by the Dir6
      // further down.
      D = (aim + 39) / 6;
      int32_t r = (aim - 6 * D + 39 + 360) % 36;
      if (r < 1 || r > 30) r = 1;
      if (r > 5) r = 5;
      aim = (6 * D + r + 33) % 36;
      F = g[8].base + r;
    } else if (style == 1 || style == 4) {
      sector(5);
    } else if (style == 3) {
      // For 14 ticks before the counter reaches 0 the picture just after the aiming group is
      // shown. Style 5 does the same for 6 ticks.
      if (u->firePhase < 0 && u->firePhase >= -14) F = g[3].base + g[3].count + 1;
      else sector(5);
    } else if (style == 5) {
      if (u->firePhase < 0 && u->firePhase >= -6) F = g[3].base + g[3].count + 1;
      else sector(6);
      boxFrame = 1;
    } else if (style == 6) {
      // This style fires straight along the body, so the aim is replaced by the body's direction.
      // Counters 11 to 19 show the second picture of the group.
      aim = 6 * D;
      F = g[3].base + (u->firePhase < 11 || u->firePhase > 19 ? 1 : 2);
    }
  }
  d.aim = aim;
  // Crawling and actions 16 and 17 take their position from the start of the animation step, so
  // the body does not slide while its picture stands still.
  const int32_t q = quantised && entry >= 0 ? QuantizePhase(p, n, entry) : p;
  d.drawX = Interpolate(d.fromSX, d.toSX, q, n);
  d.drawY = Interpolate(d.fromSY, d.toSY, q, n);
  D = Dir6(D);
  const int32_t P = std::max(def.animCount, 1);
  // Also catches the 0 that an unlisted action leaves in F.
  if (F > P || F < 1) F = 1;
  const int32_t index = F + P * D;
  int32_t base = 32, x = d.drawX, y = d.drawY;
  // Moves the person 10 pixels down and lowers the depth. It is done before any picture is added,
  // so the box, head, ripple and muzzle point follow.
  if (u->person.shelterKind == 1) y += 10, base = 22;
  if (!body) return;
  picture.AddPicture(x, y, base, Shadow(body), uint16_t(index), nullptr);
  picture.AddPicture(x, y, base, body->set.get(), uint16_t(index), UnitPalette(u, kPersonBodyPalette));
  if (box) {
    const uint16_t bp = uint16_t(18 * D + boxFrame);
    picture.AddPicture(x, y, base, Shadow(boxSet), bp, nullptr);
    picture.AddPicture(x, y, base, boxSet->set.get(), bp, OwnPalette(boxSet));
  }
  std::array<std::array<int16_t, 3>, 9> anchors;
  // Without anchors there is no place for a head, ripple or flash, and the muzzle point keeps its
  // earlier value.
  if (!ReadAnchors(body->set.get(), index, anchors)) return;
  const std::string headBase = std::string("people\\") + (sex == 1 ? "m-" : "w-") + std::to_string(u->person.colorDigit) + "head";
  if (TSpriteSlot* head = Slot(headBase)) {
    // Heads have 36 headings and the body 6 directions, so direction 2 takes head picture 13, or
    // 49 when lying.
    const int32_t hp = (6 * D) % 36 + 1 + (secondHead ? 36 : 0);
    picture.AddPicture(x + anchors[0][0], y + anchors[0][2], base + anchors[0][1], head->set.get(), uint16_t(hp),
                       UnitPalette(u, kPersonHeadPalette));
  }
  AddWaterRipple(picture, x, y, base, tick);
  d.shotX = x + anchors[1][0], d.shotY = y + anchors[1][2], d.shotZ = base + anchors[1][1];
  // the flash at the muzzle while the shot goes off
  if (!(u->attackFlag || ((a == 0 || a == 9) && u->firePhase > 0)) || def.attackCount < 1) return;
  const tdefattack& attack = def.attacks[std::clamp(u->person.activeAttack, 1, 3)];
  const int32_t style = attack.anim[1];
  if (style == 4) ComposeShotFlare(picture, x + anchors[2][0], y + anchors[2][2], aim, u->firePhase, base + anchors[2][1]);
  ComposeMuzzleFlash(picture, d.shotX, d.shotY, attack.anim[3], u->firePhase, aim, style, d.shotZ);
}

// ---- vehicles ----

namespace {

// A part's picture of an animation style: 1 still, 2 and 3 two or three blocks of 72 pictures in
// turn; 0 for other styles.
int32_t AnimatedPartPicture(int32_t style, int32_t F, int32_t k) {
  switch (style) {
    case 1: return F;
    case 2: return F + 72 * (k % 2);
    case 3: return F + 72 * (k % 3);
    default: return 0;
  }
}

// The engine and control parts over the chassis picture F, by their animation styles.
void AddVehiclePartPictures(const tclovek* u, const TUnitDraw& d, TRegPic& picture, int32_t F, int32_t x, int32_t y,
                            int32_t base, const std::array<int16_t, 3>& controlAnchor, int32_t tick) {
  const int32_t chassisType = u->vehicle.chassis;
  const tdefchassis& ch = defvehicles.chassis[std::clamp(chassisType, 1, 100)];
  const int32_t engine = u->vehicle.engine, control = u->vehicle.control;
  // The unit id shifts the animation, so that two vehicles of the same kind standing together do
  // not move in step.
  const int32_t t = std::max(tick, 0) + std::max<int32_t>(u->id, 0);
  if (TSpriteSlot* set = Slot(VehicleEngineBase(chassisType, engine))) {
    int32_t pic = 0;
    if ((chassisType == 2 || chassisType == 3) && u->vehicle.weapon == 12 && engine == 2) {
      pic = F + 72;
    } else if (engine >= 1 && engine <= 3) {
      const int32_t period = std::max(ch.anim[2].animEngine[engine], 1);
      pic = AnimatedPartPicture(ch.anim[1].animEngine[engine], F, (t + engine) / period);
    }
    if (pic > 0) picture.AddPicture(x, y, base, set->set.get(), uint16_t(pic), UnitPalette(u, kVehicleEnginePalette));
  }
  if (control >= 1 && control <= 5) {
    if (TSpriteSlot* set = Slot(VehicleControlBase(chassisType, control))) {
      const int32_t style = ch.anim[1].animControl[control];
      const int32_t k = (t + chassisType) / std::max(ch.anim[2].animControl[control], 1);
      const uint16_t* palette = UnitPalette(u, kVehicleControlPalette);
      if (style == 36) {
        // a turning aerial; a remote vehicle nobody controls from a tower holds it still
        const tclovek* remote = u->vehicle.remoteDriver;
        const bool held = control == 2 && !(remote && ObjDrawHooks.controlsFromTower && ObjDrawHooks.controlsFromTower(remote));
        // Picture 1 is the resting aerial. Turning counts downwards and takes the heading into
        // account: k = 5 with heading 30 gives 36 - 35 = 1. The result stays within 1 to 36.
        const int32_t pic = held ? 1 : 36 - PositiveMod(k + d.heading, 36);
        picture.AddPicture(x + controlAnchor[0], y + controlAnchor[2], base + controlAnchor[1], set->set.get(),
                           uint16_t(pic), palette);
      } else if (const int32_t pic = AnimatedPartPicture(style, F, k); pic > 0) {
        picture.AddPicture(x, y, base, set->set.get(), uint16_t(pic), palette);
      }
    }
    if (control == 2 && ch.vehicleType == 2)
      if (TSpriteSlot* manual = Slot(VehicleControlBase(chassisType, 1)))
        picture.AddPicture(x, y, base, manual->set.get(), uint16_t(F), OwnPalette(manual));
  }
}

}  // namespace

// Returns one byte whose bits 0 to 5 lower wheels 1 to 6 and whose bit 6 tilts a chassis of kind
// 1. The generator has a fixed seed, so the table is the same in each run.
uint8_t VehicleBounce(int32_t seed) {
  // 256 bytes of the wheels' jolts, made once from a generator of drawing's own
  static const std::array<uint8_t, 256> table = [] {
    std::array<uint8_t, 256> t{};
    TRuntimeRandom random;
    random.Seed = 0x6b6f6c61u;
    uint8_t v = uint8_t(random.Random(256));
    for (uint8_t& e : t) {
      // Each byte starts from the one before and flips a bit with a chance of 15 in 100, or 10 for
      // the top two. Neighbouring entries are thus mostly alike and a wheel stays up or down for a
      // while.
      for (int bit = 0; bit < 8; ++bit)
        if (random.Random(100) < (bit < 6 ? 15 : 10)) v ^= uint8_t(1 << bit);
      e = v;
    }
    return t;
  }();
  return table[size_t(PositiveMod(seed, 256))];
}

// The turn of a wheel as one of three phases. The step counts 9, 27 and 36 are multiples of three,
// so a finished move ends on the phase it began with. With p = 2 and n = 10, 9 * 2 / 10 rounds to
// 2: phase 2 going forward and 0 going back.
int32_t WheelPhase(int32_t action, int32_t p, int32_t n, int32_t lengthCode) {
  n = std::max(n, 1);
  auto round3 = [&](int32_t k) { return int32_t(std::nearbyint(double(k) * p / n)) % 3; };
  switch (action) {
    case 1: case 2: case 3: case 11: case 39: return round3(9);
    case 4: case 5: case 6: case 40: return 2 - round3(9);
    case 25: case 51: return round3(lengthCode == 3 ? 27 : 36);
    default: return 0;
  }
}

// Picks a wheel's picture by its style; 0 means that none is drawn. Style 1 has 36 headings for
// each wheel phase, style 2 has 72 with the tilted ones included, and style 4 turns with the frame
// counter while moving instead of with the distance.
int32_t WheelPicture(int32_t style, int32_t heading, int32_t G, int32_t L, bool moving, int32_t frameCounter,
                     int32_t statePicture) {
  switch (style) {
    case 1: return heading + 1 + 36 * L;
    case 2: return G + 72 * L;
    case 3: return statePicture;  // a walking or landing chassis' state picture; none on others
    case 4: return moving ? G + 72 * PositiveMod(frameCounter, 3) : G;
    default: return 0;
  }
}

// The height of a hovering chassis above the ground. Action 12 raises it from 0 to 16 and action
// 13 lowers it again. At rest with the counter running it swings between 14 and 18 in 80 ticks,
// with 18 at counter 20 and 14 at 60; otherwise it holds 16, or 0 when the counter is not running.
int32_t HoverLift(int32_t action, int32_t p, int32_t n, int32_t counter) {
  n = std::max(n, 1);
  if (counter >= 1 && (action == 0 || action == 9))
    return int32_t(std::nearbyint(2 * std::sin(M_PI * counter / 40))) + 16;
  if (action == 12) return int32_t(std::nearbyint(16.0 * p / n));
  if (action == 13 && counter > 0) return int32_t(std::nearbyint(16 * (1 - double(p) / n)));
  return counter < 1 ? 0 : 16;
}

// Gives the state of the legs, 0 for chassis of other kinds. Action 10 leads kind 5 upwards and
// kind 6 downwards through states 2 to 5: at p = 4 of 10, kind 5 has 2.8, state 3, and kind 6 has
// 4.2, state 4. The clamp keeps the two resting states, 1 and 6, out of the change.
int32_t WalkingChassisState(int32_t kind, int32_t action, int32_t p, int32_t n) {
  if (kind != 5 && kind != 6) return 0;
  if (action != 10) return kind == 5 ? 6 : 1;
  const double r = double(p) / std::max(n, 1);
  return std::clamp(int32_t(std::nearbyint(7 * (kind == 5 ? r : 1 - r))), 2, 5);
}

int32_t WalkingChassisPicture(int32_t state, int32_t action, int32_t p, int32_t n, int32_t heading, int32_t G, int32_t L) {
  const int32_t step = int32_t(std::nearbyint(6.0 * p / std::max(n, 1))) % 6;
  switch (state) {
    case 1: return 72 * L + G;
    case 2: return G;
    case 3: return G + 216;
    case 4: return G + 288;
    case 5: return heading + 361;
    case 6:
      if (action == 1 || action == 2 || action == 3 || action == 39) return 36 * step + heading + 361;
      // Walks back through the six blocks that forward movement uses: step 0 starts at 541, the
      // last block, and step 5 at 361, the first. At heading 10 and step 2, forward is 443 and
      // backward 479.
      if (action == 4 || action == 5 || action == 6 || action == 40) return heading - 36 * step + 541;
      return heading + 361;
    default: return 0;
  }
}

namespace {

// The headings (36ths) at the two ends of a vehicle's move, turning the shorter way between
// directions 5 and 0.
void MoveHeadings(const TUnitDraw& d, int32_t& h0, int32_t& h1) {
  h0 = 6 * d.fromDir, h1 = 6 * d.toDir;
  // Going from direction 5 to 0 becomes 30 to 36 instead of 30 to 0. InterpolateMove takes the
  // remainder by 36, so halfway is 33 and the end is heading 0.
  if (d.fromDir == 5 && d.toDir == 0) h1 += 36;
  if (d.fromDir == 0 && d.toDir == 5) h0 += 36;
}

// The draw point and heading at phase p of n between the two ends.
void InterpolateMove(TUnitDraw& d, int32_t h0, int32_t h1, int32_t p, int32_t n) {
  d.drawX = Interpolate(d.fromSX, d.toSX, p, n);
  d.drawY = Interpolate(d.fromSY, d.toSY, p, n);
  d.heading = (h0 + (h1 - h0) * p / n) % 36;
}

}  // namespace

// Places the chassis first and then hangs wheels, driver, engine, control and weapon on the
// anchors of the chassis picture shown. Anchor 0 is for the driver's head, 1 for the weapon, 2 to
// 7 for the wheels and 8 for the control part.
void ComposeVehicle(const tclovek* u, TUnitDraw& d, TRegPic& picture, int32_t tick) {
  int32_t h0 = 0, h1 = 0;
  MoveHeadings(d, h0, h1);
  const int32_t a = u->action, p = Phase(u), n = PhaseCount(u);
  if (a == 0) {
    d.drawX = d.fromSX, d.drawY = d.fromSY;
    d.heading = h0 % 36;
  } else {
    InterpolateMove(d, h0, h1, p, n);
  }
  int32_t base = 34;
  // The span is one larger than the difference, and the value is brought down by one once it has
  // left the start. From tilt 0 to 2 over 10 ticks, T is 1 at p = 4 and 3 at p = 10, which gives
  // d.tilt 0 and 2.
  const int32_t T = a == 0 ? d.tiltStart : d.tiltStart + (d.tiltEnd - d.tiltStart + 1) * p / n;
  d.tilt = int8_t(T != d.tiltStart ? T - 1 : T);
  const int32_t smooth = T == d.tiltEnd + 1 ? T - 1 : T;
  // Tilted pictures exist for the six main directions alone, so at any heading between them the
  // plain one is used. Tilts 1 to 3 fill pictures 37 to 54 and -1 to -3 fill 55 to 72: heading 12
  // with tilt 1 is 31 + 2 + 6 = 39, with tilt -1 it is 57.
  auto tiltedPicture = [&](int32_t tilt) {
    if (d.heading % 6 != 0 || tilt == 0) return d.heading + 1;
    if (tilt > 0) return 31 + d.heading / 6 + 6 * tilt;
    return 49 + d.heading / 6 + 6 * -tilt;
  };
  // the wheels bounce over the ground: a byte of the bounce table for the step
  const uint8_t kind = u->vehicle.movementType;
  uint8_t bounce = 0;
  int32_t tilt = d.tilt;
  if (kind >= 1 && kind <= 3) {
    // A driving step passes through ten entries after its seed; a vehicle that stands keeps the
    // one entry.
    bounce = VehicleBounce(d.stepSeed + (a >= 1 && a <= 6 ? 10 * p / n : 0));
    if (kind == 1 && (bounce & 0x40) && tilt < 3) ++tilt;
  }
  const int32_t F = tiltedPicture(std::clamp<int32_t>(tilt, -3, 3));
  TSpriteSlot* chassis = Slot(VehicleChassisBase(u->vehicle.chassis));
  if (!chassis) return;
  // A chassis set without tilted pictures shows the plain heading.
  const int32_t shown = F <= chassis->set->Count() ? F : d.heading + 1;
  const int32_t smoothF = tiltedPicture(std::clamp<int32_t>(smooth, -3, 3));
  // The wheels and legs use the tilt without the bounce, so that a jolt moves the body and not the
  // ground contact.
  const int32_t G = smoothF <= chassis->set->Count() ? smoothF : d.heading + 1;
  std::array<std::array<int16_t, 3>, 9> anchors;
  if (!ReadAnchors(chassis->set.get(), shown, anchors)) return;
  int32_t x = d.drawX, y = d.drawY;
  const tdefchassis& row = defvehicles.chassis[std::clamp<int>(u->vehicle.chassis, 1, 100)];
  // a hovering chassis counts the ticks its engine has run in place in its third animation state
  const int32_t lift = kind == 7 ? u->animState3 : 0;
  const bool moving = a != 0 || lift != 0;
  const int32_t L = WheelPhase(a, p, n, u->footprintKind);
  // a walking or landing chassis stands on its legs' state picture: the body rises or sinks by
  // the difference of that picture's anchor from the plain one's
  int32_t U = 0;
  if (kind == 5 || kind == 6) {
    TSpriteSlot* legs = Slot(VehicleWheelBase(row.wheelNumbers[1]));
    U = WalkingChassisPicture(WalkingChassisState(kind, a, p, n), a, p, n, d.heading, G, L);
    std::array<std::array<int16_t, 3>, 9> ua, ga;
    if (!legs || !ReadAnchors(legs->set.get(), U, ua) || !ReadAnchors(legs->set.get(), G, ga)) return;
    x += ua[0][0] - ga[0][0], y += ua[0][2] - ga[0][2];
    base += ua[0][1] - ga[0][1] + 1;
  }
  // a hovering chassis floats over its shadow, bobbing while it hovers in place
  if (kind == 7) {
    const int32_t V = HoverLift(a, p, n, lift);
    // At a lift of 16 the shadow is moved 5 pixels right and 2 up, while the body below goes up by
    // 16 and gains 8 in depth.
    picture.AddPicture(x + int32_t(std::nearbyint(0.3 * V)), y + int32_t(std::nearbyint(-0.1 * V)),
                       int32_t(std::nearbyint(1.5 * V)) + base + 2, Shadow(chassis), uint16_t(shown), nullptr);
    y -= V;
    base += V / 2;
  }
  picture.AddPicture(x, y, base + 2, Shadow(chassis), uint16_t(shown), nullptr);
  // the wheels at their anchors, each a pixel lower when its bounce bit is set
  for (int32_t k = 1; k <= std::min(row.wheelCount, 6); ++k) {
    const auto& w = anchors[size_t(1 + k)];
    const int32_t drop = kind >= 1 && kind <= 3 && (bounce >> (k - 1)) & 1 ? 1 : 0;
    const int32_t wheel = row.wheelNumbers[k];
    TSpriteSlot* set = Slot(VehicleWheelBase(wheel));
    if (!set) continue;
    const int32_t pic =
        WheelPicture(defvehicles.wheels[std::clamp(wheel, 1, 50)].kind, d.heading, G, L, moving, FrameCounter(), U);
    std::array<std::array<int16_t, 3>, 9> hub;
    if (pic < 1 || !ReadAnchors(set->set.get(), pic, hub)) continue;
    // The wheel picture's own first anchor is its hub. Subtracting it puts the hub, not the
    // picture's origin, on the chassis anchor.
    picture.AddPicture(x + w[0] - hub[0][0], y + w[2] + drop - hub[0][2], base + w[1] - hub[0][1], set->set.get(),
                       uint16_t(pic), OwnPalette(set));
  }
  picture.AddPicture(x, y, base, chassis->set.get(), uint16_t(shown), UnitPalette(u, kVehicleChassisPalette));
  const tclovek* driver = u->vehicle.driver;
  if (u->vehicle.control == 1 && driver && driver->kind == kKindPerson) {
    // the driver's head at the head anchor, turning a little ahead of the chassis
    const int32_t headHeading = n < 2 * p ? h1 % 36 : (h0 + (h1 - h0) * 2 * p / n) % 36;
    const std::string head = std::string("people\\") + (driver->person.sex == 2 ? "w-" : "m-") +
                             std::to_string(driver->person.colorDigit) + "head";
    if (TSpriteSlot* set = Slot(head))
      picture.AddPicture(x + anchors[0][0], y + anchors[0][2], base + anchors[0][1], set->set.get(),
                         uint16_t(headHeading + 1), UnitPalette(driver, kPersonHeadPalette));
  }
  AddVehiclePartPictures(u, d, picture, shown, x, y, base, anchors[8], tick);
  d.shotX = x + anchors[1][0], d.shotY = y + anchors[1][2], d.shotZ = base + anchors[1][1];
  // a unit a script has marked carries a flag
  if (u->mark != 0)
    if (TSpriteSlot* flag = Slot(kVehicleFlagSet))
      picture.AddPicture(d.shotX, d.shotY, d.shotZ, flag->set.get(), uint16_t(d.heading + 1), OwnPalette(flag));
  const int32_t weapon = u->vehicle.weapon;
  if (weapon < 1 || weapon > 200) return;
  // Such a weapon has a picture for each chassis picture and is laid over the whole body under the
  // same number, so there is no turret to turn.
  if (defvehicles.weapons[weapon].modifyChassis) {
    if (TSpriteSlot* w = Slot(VehicleWeaponBase(u->vehicle.chassis, weapon)))
      picture.AddPicture(x, y, base, w->set.get(), uint16_t(shown), UnitPalette(u, kVehicleWeaponPalette));
    return;
  }
  // the turret sways while the vehicle works in place
  int32_t sway = 0;
  if (a == 19 || a == 20) {
    int32_t w = (std::max(tick, 0) / 8) % 8;
    // Folds the count 0 to 7 back on itself, so the sway runs -2, -1, 0, 1, 2, 1, 0, -1 with 8
    // ticks to each.
    if (w > 3) w = 8 - w;
    sway = w - 2;
  }
  ComposeTurret(picture, x + anchors[1][0], y + anchors[1][2], sway, UnitPalette(u, kVehicleWeaponPalette), shown,
                u->vehicle.chassis, weapon, u, d, base + anchors[1][1], tick);
}

void ComposeVehicleGroup(const tclovek* u, TUnitDraw& d, TRegPic& picture, int32_t tick) {
  int32_t h0 = 0, h1 = 0;
  MoveHeadings(d, h0, h1);
  const int32_t a = u->action, p = Phase(u), n = PhaseCount(u);
  if (a == 0) {
    HexToScreen(u->x, u->y, d.drawX, d.drawY);
    d.heading = 6 * Dir6(u->dir);
  } else {
    InterpolateMove(d, h0, h1, p, n);
  }
  // the platform rises to its height while a new behemoth comes out
  const int32_t e = a == 57 ? 5 * p / n : 5;
  const int32_t h = d.heading + 1;
  TSpriteSlot* chassis = Slot(VehicleChassisBase(u->vehicle.chassis));
  std::array<std::array<int16_t, 3>, 9> A;
  if (!chassis || !ReadAnchors(chassis->set.get(), h, A)) return;
  const int32_t x = d.drawX, y = d.drawY;
  picture.AddPicture(x, y, 34, Shadow(chassis), uint16_t(h), nullptr);
  picture.AddPicture(x, y - e, e + 32, chassis->set.get(), uint16_t(h), UnitPalette(u, kVehicleChassisPalette));
  d.shotX = x + A[0][0], d.shotY = y - e + A[0][2], d.shotZ = e + 32 + A[0][1];
  ComposeTurret(picture, d.shotX, d.shotY, 0, UnitPalette(u, kVehicleWeaponPalette), h, u->vehicle.chassis,
                u->vehicle.weapon, u, d, d.shotZ, tick);
  // parts 1 to 6 at the anchors after the platform's own; the others stand at its middle
  for (int32_t k = 1; k <= 9; ++k) {
    const tclovek* part = u->vehicle.parts[k];
    if (!IsVehicleUnit(part)) continue;
    // Each part has a draw record of its own, so its turret's muzzle point does not overwrite the
    // platform's. Its heading has to be set before the call, because ComposeTurret reads it from
    // this record.
    TUnitDraw& pd = UnitDraw(part);
    pd.heading = (d.heading + part->vehicle.partIndex) % 36;
    const auto* at = k <= 6 ? &A[size_t(k)] : nullptr;
    ComposeTurret(picture, x + (at ? (*at)[0] : 0), y - e + (at ? (*at)[2] : 0), 0,
                  UnitPalette(part, kVehicleWeaponPalette), h, u->vehicle.chassis, part->vehicle.weapon, part, pd,
                  e + 32 + (at ? (*at)[1] : 0), tick);
  }
}

// The same scheme as AnimalFrame: an action without an entry shows picture 1 in the direction at
// the start of the move. Steps alternate between two animations by stepFoot.
int32_t MastodonFrame(const tclovek* u, const TUnitDraw& d, int32_t& D) {
  const int32_t a = u->action, p = Phase(u), n = PhaseCount(u);
  int32_t F = 1;
  D = d.fromDir;
  auto entry = [&](int32_t e) { F = PersonAnimFrame(p, n, e, D) + 1; };
  switch (a) {
    case 0: case 9: D = Dir6(u->dir); break;
    case 1: case 2: case 3: case 4: case 5: case 6: entry(d.stepFoot ? 23 : 24); break;
    case 7: case 33: entry(26); break;
    case 8: case 34: entry(25); break;
    case 11: {
      // its attacks by their animation state
      static constexpr int32_t kByState[6] = {38, 37, 40, 42, 41, 39};
      D = Dir6(u->dir);
      if (u->animState1 >= 9 && u->animState1 <= 14) entry(kByState[u->animState1 - 9]);
      break;
    }
    default: break;
  }
  D = Dir6(D);
  return F;
}

void ComposeMastodon(const tclovek* u, TUnitDraw& d, TRegPic& picture, int32_t tick) {
  (void)tick;
  TSpriteSlot* chassis = Slot(VehicleChassisBase(u->vehicle.chassis));
  constexpr int32_t P = kMastodonPictures;
  if (u->dying > 0) {
    // it falls over at the hex behind it along its move
    const int k = Dir6(u->moveDir);
    int bx = 0, by = 0;
    HexToScreen(u->x - HexDX[k], u->y - HexDY[k], bx, by);
    if (!chassis) return;
    // The fall pictures follow the first 74 of a direction's block and change every three ticks: a
    // dying count of 10 gives 74 + 4, and the fifteenth is held.
    const uint16_t pic = uint16_t(P * Dir6(u->dir) + 74 + std::min((u->dying - 1) / 3 + 1, 15));
    picture.AddPicture(bx, by, 32, Shadow(chassis), pic, nullptr);
    picture.AddPicture(bx, by, 32, chassis->set.get(), pic, UnitPalette(u, kVehicleChassisPalette));
    return;
  }
  DrawPoint(u, d);
  int32_t D = 0;
  int32_t F = MastodonFrame(u, d, D);
  if (F < 1 || F > P) F = 1;
  const int32_t x = d.drawX, y = d.drawY;
  const uint16_t pic = uint16_t(P * D + F);
  if (!chassis) return;
  picture.AddPicture(x, y, 32, Shadow(chassis), pic, nullptr);
  picture.AddPicture(x, y, 32, chassis->set.get(), pic, UnitPalette(u, kVehicleChassisPalette));
  const tclovek* rider = u->vehicle.driver;
  TSpriteSlot* saddle = Slot(VehicleControlBase(u->vehicle.chassis, u->vehicle.control));
  if (!IsPersonUnit(rider) || !saddle) return;
  const uint16_t* palette = UnitPalette(u, kVehicleControlPalette);
  picture.AddPicture(x, y, 34, saddle->set.get(), pic, palette);
  std::array<std::array<int16_t, 3>, 9> R, H;
  // The result is not needed: without anchors the offsets are zero and the rider sits at the
  // vehicle's own point.
  ReadAnchors(saddle->set.get(), pic, R);
  // the rider turns with his aim and shows his firing pose while the shot goes off
  const int32_t aim = std::clamp<int32_t>(rider->turretDir, 0, 35);
  const bool firing = rider->attackFlag || ((rider->action == 0 || rider->action == 9) && rider->firePhase > 0);
  // The saddle set also holds the riders: 36 aims from 535 on, and the same again firing from 571
  // on. Aim 10 is picture 545 at rest and 581 firing.
  const int32_t riderPic = aim + (firing ? 571 : 535);
  const int32_t rx = x + R[0][0], ry = y + R[0][2], rz = R[0][1] + 34;
  picture.AddPicture(rx, ry, rz, saddle->set.get(), uint16_t(riderPic), palette);
  ReadAnchors(saddle->set.get(), riderPic, H);
  const std::string head = std::string("people\\") + (rider->person.sex == 2 ? "w-" : "m-") +
                           std::to_string(rider->person.colorDigit) + "head";
  if (TSpriteSlot* set = Slot(head))
    picture.AddPicture(rx + H[0][0], ry + H[0][2], rz + H[0][1], set->set.get(), uint16_t(aim + 1),
                       UnitPalette(rider, kPersonHeadPalette));
  const tdefclass& cls = defhuman.classes[std::clamp<int>(rider->person.class_, 1, 21)];
  if (!firing || cls.attackCount < 1) return;
  const tdefattack& attack = cls.attacks[std::clamp(rider->person.activeAttack, 1, 3)];
  ComposeMuzzleFlash(picture, rx + H[1][0], ry + H[1][2], attack.anim[3], rider->firePhase, aim, attack.anim[1],
                     rz + H[1][1]);
}

// Used for the turret type that turns by itself, which stands still when nobody serves it. A
// building counts as manned unless it is of kind 32 and empty; a vehicle depends on its driver or
// remote driver under control 1 or 2, and is manned under any other control.
bool IsTurretManned(const tclovek* u) {
  if (u->kind == kKindBuilding)
    return !(BuildingKind(u) == 32 && u->building.insideCount == 0);
  if (u->kind == kKindVehicle) {
    if (u->vehicle.control == 1 && !u->vehicle.driver) return false;
    if (u->vehicle.control == 2 && !u->vehicle.remoteDriver) return false;
  }
  return true;
}

void TurretRecoil(int32_t direction, int32_t magnitude, int32_t& dx, int32_t& dy) {
  // Converts a heading of 36ths, shifted by three, into an angle: direction 6 is 90 degrees, so a
  // magnitude of 1 moves the barrel one pixel to the left and none down.
  const double angle = (2 * PositiveMod(direction, 36) + 6) * M_PI / 36;
  dx = -int32_t(std::lround(magnitude * std::sin(angle)));
  dy = int32_t(std::lround(magnitude * std::cos(angle)));
}

bool TurretPicture(int32_t rotateType, int32_t discharge, bool building, int32_t aim, int32_t heading, int32_t sway,
                   int32_t base, bool firing, bool manned, int32_t frameCounter, int32_t tick, int32_t& I, int32_t& D) {
  const int32_t a = PositiveMod(aim, 36), h = PositiveMod(heading, 36);
  switch (rotateType) {
    case 1: I = base, D = h; break;
    case 2:
      if (building) {
        I = a + 1, D = a;
      } else {
        D = (h + a + 36) % 36, I = D + 1;
        if (base > 36) I = 5 * base + a - 146;
      }
      if (discharge == 1 && firing && frameCounter % 2 != 0) I += 216;
      // While firing, the pictures change between three blocks 216 apart with the frame counter.
      // Discharge type 1 above uses two.
      if (discharge == 2 && firing) I += frameCounter % 3 == 0 ? 216 : frameCounter % 3 == 1 ? 432 : 0;
      break;
    case 3:
      D = (sway + a + 36) % 36, I = D + 1;
      if (base >= 37) {
        // Recovers the direction and strength of the tilt from the chassis picture, so it depends
        // on the numbering of tiltedPicture in ComposeVehicle. Picture 45 gives e = 2 and stage 2;
        // with D = 10 the result is 10 + 72 + 73 = 155. Above 54 the tilt is the other way, which
        // turns e by half.
        int32_t e = (base - 37) % 6;
        if (base > 54) e = (e + 3) % 6;
        const int32_t stage = ((base - 37) % 18) / 6 + 1;
        if (stage >= 2) I = D + 36 * e + 73;
      }
      break;
    case 4:
      if (sway != 0) D = (sway + a + 36) % 36, I = D + 1;
      else D = a, I = a + 1;
      break;
    case 7: I = manned ? (std::max(tick, 0) / 2) % 36 + 1 : 1, D = a; break;
    default: I = D = -1; return false;
  }
  return I >= 1;
}

void ComposeTurret(TRegPic& picture, int32_t x, int32_t y, int32_t sway, const uint16_t* palette, int32_t base,
                   int32_t chassisType, int32_t weaponKind, const tclovek* u, TUnitDraw& d, int32_t depth, int32_t tick) {
  // Stamped before any return, so UpdateShotOrigin leaves the muzzle point alone for the next 15
  // ticks.
  d.shotTick = tick;
  if (weaponKind <= 1 || weaponKind > 200) return;
  const tdefweapon& w = defvehicles.weapons[weaponKind];
  TSpriteSlot* set = Slot(WeaponSpriteBase(weaponKind));
  if (!set) return;
  int32_t I = 0, D = 0;
  if (!TurretPicture(w.rotateType, w.dischargeType, u->kind == kKindBuilding, u->turretDir, d.heading, sway, base,
                     u->firePhase != 0, IsTurretManned(u), FrameCounter(), tick, I, D))
    return;
  if (w.modifyChassis) {
    if (TSpriteSlot* own = Slot(VehicleWeaponBase(chassisType, weaponKind)))
      picture.AddPicture(x, y, depth, own->set.get(), uint16_t(I), palette);
    return;
  }
  if (weaponKind == 13) y += 40, depth -= 40;
  // Three blocks of 72 pictures take turns, 8 ticks each.
  if (weaponKind == 49) I += 72 * ((std::max(tick, 0) / 8) % 3);
  std::array<std::array<int16_t, 3>, 9> anchors;
  const bool hasAnchors = ReadAnchors(set->set.get(), I, anchors);
  if (weaponKind == 8 || weaponKind == 48) {
    if (hasAnchors) d.shotX += anchors[0][0], d.shotY += anchors[0][2], d.shotZ += anchors[0][1];
    picture.AddPicture(x, y, depth, set->set.get(), uint16_t(I), palette);
    // the light at the second anchor blinks while the weapon works
    if (u->action == 55)
      if (TSpriteSlot* light = Slot(WeaponSpriteBase(weaponKind == 8 ? 15 : 55))) {
        // The light stays in its first block for the first fifth of the action, then changes
        // blocks every 4 ticks. Facing 13 in the second block is 13 / 6 + 6 + 1 = picture 9.
        const int32_t blink = Phase(u) <= PhaseCount(u) / 5 ? 0 : (std::max(tick, 0) / 4) % 2;
        const int32_t facing = u->kind == kKindBuilding ? PositiveMod(u->turretDir, 36) : PositiveMod(d.heading, 36);
        const auto& b = anchors[1];
        picture.AddPicture(x + b[0], y + b[2], -(depth + b[1]), light->set.get(), uint16_t(facing / 6 + 6 * blink + 1), nullptr);
      }
    return;
  }
  int32_t px = x, py = y;
  // a recoiling barrel is drawn a pixel back at the shot
  if (w.hasAttack && w.attack.anim[1] != 0 && u->firePhase == 1 && w.attack.anim[2] == 2) {
    int32_t dx = 0, dy = 0;
    TurretRecoil(D, 1, dx, dy);
    px += dx, py += dy;
  }
  picture.AddPicture(px, py, depth, set->set.get(), uint16_t(I), palette);
  if (!hasAnchors) return;
  // Reckoned from x and y and not from the point moved by the recoil, so the muzzle and its
  // flashes stay in place while the barrel jumps.
  d.shotX = x + anchors[0][0], d.shotY = y + anchors[0][2], d.shotZ = depth + anchors[0][1];
  // the flashes at the muzzles while the shot goes off; a turning barrel moves its flash round
  const int32_t points = w.attack.anim[1];
  if (!w.hasAttack || points == 0 || u->firePhase == 0) return;
  // Discharge type 3 fires from six barrels in turn, one anchor every two ticks.
  const auto& A = w.dischargeType == 3 ? anchors[size_t((std::max(tick, 0) / 2) % 6)] : anchors[0];
  const auto& B = anchors[1];
  auto flash = [&](int32_t ax, int32_t az, int32_t ay) {
    ComposeMuzzleFlash(picture, x + ax, y + ay, w.attack.anim[3], u->firePhase, D, w.attack.anim[2], depth + az);
  };
  flash(A[0], A[1], A[2]);
  // Three muzzles have just two anchors: the middle one is halfway between them, so 10 and 20 give
  // 15.
  if (points == 3) flash((A[0] + B[0]) / 2, (A[1] + B[1]) / 2, (A[2] + B[2]) / 2);
  if (points >= 2) flash(B[0], B[1], B[2]);
}

void ComposeBuildingCrewHead(TRegPic& picture, int32_t x, int32_t y, int32_t aim, const tclovek* person, int32_t depth) {
  const std::string head = std::string("people\\") + (person->person.sex == 2 ? "w-" : "m-") +
                           std::to_string(person->person.colorDigit) + "head";
  if (TSpriteSlot* set = Slot(head))
    picture.AddPicture(x, y, depth, set->set.get(), uint16_t(PositiveMod(aim, 36) + 1), UnitPalette(person, kPersonHeadPalette));
}

// ---- buildings ----

int32_t BuildingStageVariant(const tclovek* u) {
  // hit points above the maximum count as the maximum
  const int32_t lives = std::min(u->lives, u->maxLives > 0 ? int32_t(u->maxLives) : u->lives);
  if (u->action == 18) {
    const int32_t n = std::max(u->actionTotal, 1);
    // Splits the construction time into thirds, 0 to 2: with 30 ticks in all, tick 11 gives 10 * 3
    // / 30 = 1.
    return std::clamp((std::max(u->actionDone, 1) - 1) * 3 / n, 0, 2);
  }
  return lives > 500 ? 0 : lives > 250 ? 1 : 2;
}

// Sums up what a building shows now: its damage group 1 to 3, a construction stage or 0, and
// whether it is idle, working or manned. BuildingAnimVariant matches these values against the
// phases of the building type.
TBuildingDrawState BuildingDrawState(const tclovek* u, int32_t type, bool stageInBuilding) {
  TBuildingDrawState st;
  const int32_t stages = type >= 1 && type <= 100 ? defbuildings.buildings[type].bPhaseCount : 0;
  // hit points above the maximum count as the maximum
  const int32_t lives = std::min(u->lives, u->maxLives > 0 ? int32_t(u->maxLives) : u->lives);
  st.group = lives > 500 ? 1 : lives > 250 ? 2 : 3;
  const int32_t a = u->action;
  if (a == 18) {
    // Stages count from 1: with 4 stages over 20 ticks, tick 1 is stage 1 and tick 20 is 4 * 19 /
    // 20 + 1 = 4. A part that is not the one being built counts as idle instead.
    if (stageInBuilding) st.stage = stages * (std::max(u->actionDone, 1) - 1) / std::max(u->actionTotal, 1) + 1;
    else st.idle = true;
  } else if (a == 23 || a == 26 || a == 27 || a == 28 || a == 48 || a == 56) {
    st.working = BuildingIsOperational(const_cast<tclovek*>(u));
    st.idle = !st.working;
  } else {
    st.idle = true;
    const int32_t kind = BuildingKind(u);
    // A building now at 500 or less whose livesAtStart was above that is shown by its construction
    // stages, except for the kinds named. Group 2 shows the last stage, and group 3 goes down with
    // the hit points: 5 stages at 125 give 3 * 125 / 250 + 1 = 2.
    if (lives <= 500 && u->building.livesAtStart > 500 && kind != 1 && kind != 5 && kind != 32 && kind != 33 &&
        kind != 34 && stages > 0)
      st.stage = st.group == 2 ? stages : stages >= 2 ? (stages - 2) * std::max(lives, 0) / 250 + 1 : 1;
  }
  // Comes last because people inside override the idle state set by any branch above.
  if (u->building.insideCount > 0) st.manned = true, st.idle = false;
  return st;
}

TBuildingDrawState BuildingDrawState(const tclovek* u) { return BuildingDrawState(u, u->building.btype, true); }

// Returns the first phase that fits, so the order of the phases matters. A stage above 0 matches
// construction phases alone, by stage number; otherwise the damage group must agree and the masks
// allow the state. When none fits, the result is the count, one past the last phase, for which
// DrawBuildingAnims draws nothing.
int32_t BuildingAnimVariant(int32_t type, const TBuildingDrawState& st) {
  if (type < 1 || type > 100) return 0;
  const tdefbuilding& b = defbuildings.buildings[type];
  const int32_t count = std::clamp(b.phaseCount, 0, 21);
  // a mask allows a state that is off, or any state when it is set
  auto allows = [](bool mask, bool state) { return !state || mask; };
  for (int32_t v = 0; v < count; ++v) {
    const tdefbuildingphase* ph = b.phases[v].get();
    if (!ph) continue;
    if (st.stage > 0) {
      if (ph->isB && ph->value1 == st.stage) return v;
    } else if (!ph->isB && ph->value1 == st.group && allows(ph->isM, st.idle) && allows(ph->isW, st.working) &&
               allows(ph->isO, st.manned)) {
      return v;
    }
  }
  return count;
}

int32_t BuildingVariantPicture(int32_t variant, int32_t dir, int32_t pictures) {
  // Six directions for each variant: variant 2 in direction 3 is picture 16. A set with fewer
  // pictures falls back to its first variant, here picture 4.
  const int32_t pic = 6 * std::max(variant, 0) + Dir6(dir) + 1;
  return pic <= pictures ? pic : Dir6(dir) + 1;
}

int32_t BuildingAnimFrame(const TBuildingAnimEntry& e, int32_t frames, int32_t tick) {
  if (frames < 1 || e.speed <= 0) return 0;
  // The length of one run in ticks: 10 frames at speed 35 take 100 ticks, and tick 50 shows frame
  // 6. A result of 0 means that nothing is shown, as during a pause.
  const int32_t L = frames * 350 / e.speed;
  if (e.style == 0) {
    const int32_t u = PositiveMod(tick + e.phaseOffset, std::max(L + std::max<int32_t>(e.pause, 0), 1));
    return u < L ? u * e.speed / 350 + 1 : 0;
  }
  if (e.style == 1) {
    const int32_t pause = std::max<int32_t>(e.pause, 0), pause2 = std::max<int32_t>(e.pause2, 0);
    const int32_t u = PositiveMod(tick + e.phaseOffset, std::max(2 * L + pause + pause2, 1));
    if (u < L) return u * e.speed / 350 + 1;
    // Style 1 runs forwards, pauses, runs backwards and pauses again. The way back starts at the
    // last frame and ends at frame 1.
    if (u >= L + pause && u < 2 * L + pause) return frames - e.speed * (u - L - pause) / 350;
  }
  return 0;
}

namespace {

// The turret that an aim-following animation frame carries at its first anchor, and the head of
// the building's first crew member at the turret's point moved by the frame's second anchor.
void ComposeBuildingTurret(const tclovek* u, TUnitDraw& d, TPicSet* set, int32_t frame, int32_t x, int32_t y,
                           TRegPic& picture, int32_t tick) {
  std::array<std::array<int16_t, 3>, 9> anchors;
  if (!ReadAnchors(set, frame, anchors)) return;
  const auto& A = anchors[0];
  const auto& B = anchors[1];
  const int32_t aim = PositiveMod(u->turretDir, 36);
  if (const int32_t weapon = u->building.turretWeapon; weapon != 0) {
    // Set before the turret is composed, which may move the point on to its own muzzle.
    d.shotX = x + A[0], d.shotY = y + A[2], d.shotZ = A[1] + 32;
    ComposeTurret(picture, x + A[0], y + A[2], 0, UnitPalette(u, kBuildingWeaponPalette), aim + 1, 0, weapon, u, d,
                  A[1] + 32, tick);
  }
  const tclovek* crew = u->building.insideCount > 0 ? u->building.inside[0] : nullptr;
  if (crew && crew->kind == kKindPerson) ComposeBuildingCrewHead(picture, x + A[0] + B[0], y + A[2] + B[2], aim, crew, B[1] + 32);
}

// The animations of a building part's variant in a direction, at the part's screen point.
void DrawBuildingAnims(const tclovek* u, TUnitDraw& d, int32_t type, int32_t dir, int32_t variant, bool working,
                       int32_t x, int32_t y, TRegPic& picture, int32_t tick) {
  const tdefbuilding& b = defbuildings.buildings[type];
  // Also catches the count that BuildingAnimVariant returns when no phase fits.
  if (variant >= std::clamp(b.phaseCount, 0, 21) || !b.phases[variant]) return;
  for (const TBuildingAnimItem& item : b.phases[variant]->directions[Dir6(dir)].items) {
    const TBuildingAnimEntry e = DecodeBuildingAnimItem(item);
    TSpriteSlot* set = nullptr;
    const uint16_t* palette = nullptr;
    int32_t blend = 0;
    const bool own = e.set < 0;
    if (own) {
      // Set numbers -1 to -3 are the building's own animations, each with its unit palette;
      // numbers from 0 up are shared effects without a palette. Anything below -3 ends the list of
      // items, as does an item whose set is not loaded.
      if (e.set < -3) break;
      set = Slot(BuildingAnimSpriteBase(type, u->building.level, -e.set));
      palette = UnitPalette(u, kBuildingAnimPalette1 - 1 - e.set);
      if (!palette) break;
    } else {
      set = Slot(BuildingEffectFile(e.set));
      if (!set) break;
      blend = defbuildings.effects[e.set].kind;
    }
    if (!set) break;
    int32_t depth = 32;
    // Sets of type Z keep depth 32. The others take the item's depth, negated for blend 1 and as
    // it is for blend 2; with any other blend the item is passed over and the next one is tried.
    if (set->set->type != 'Z') {
      if (blend == 1) depth = -e.depth - 32;
      else if (blend == 2) depth = e.depth + 32;
      else continue;
    }
    int32_t frame = 0;
    // An animation that needs work rests on its first frame when it belongs to the building. A
    // shared effect in that state ends the list.
    if (e.needsWork && !working) {
      if (!own) break;
      frame = 1;
    } else if (e.style == 2) {
      // This style follows the aim, one frame to each of 36, and carries the turret at that
      // frame's anchor. The building's own set goes back to frame 1 when it is not working.
      frame = (own && !working ? 0 : std::clamp<int32_t>(u->turretDir, 0, 35)) + 1;
      if (set->set->type != 'Z') depth = -1;
      picture.AddPicture(x + e.x, y + e.y, depth, set->set.get(), uint16_t(frame), palette);
      ComposeBuildingTurret(u, d, set->set.get(), frame, x + e.x, y + e.y, picture, tick);
      continue;
    } else {
      frame = BuildingAnimFrame(e, set->set->Count(), tick);
    }
    if (frame >= 1) picture.AddPicture(x + e.x, y + e.y, depth, set->set.get(), uint16_t(frame), palette);
  }
}

}  // namespace

const std::vector<TCrewSlot>& CrewFiringSlots(int32_t kind, int32_t nation, int32_t dir) {
  // The firing positions of the crews of armouries (kind 4) and barracks (kind 5) of the three
  // nations: the building's centre first, then a ring of loopholes round its walls; the list of
  // each direction is the ring turned with the building.
  static const std::array<std::array<std::vector<TCrewSlot>, 6>, 6> tables = [] {
    std::array<std::array<std::vector<TCrewSlot>, 6>, 6> t;
    for (int32_t table = 0; table < 6; ++table)
      for (int32_t d = 0; d < 6; ++d) {
        std::vector<TCrewSlot>& list = t[size_t(table)][size_t(d)];
        const int32_t cx = 0, cy = -14 - 2 * (table % 2);
        // The centre has to stay first: the loop at the end measures the facing of each slot from
        // it. Its own facing comes out as -1, which keeps AssignCrewSlots from using it.
        list.push_back({int16_t(cx), int16_t(cy), 0});
        const int32_t count = 12;
        for (int32_t k = 0; k < count; ++k) {
          // Twelve points, turned by a sixth for each direction and by half a step more in odd
          // ones, on an ellipse 24 pixels wide to each side and 12 high.
          const double angle = (k + 0.5 * (d % 2)) * 2 * M_PI / count + d * M_PI / 3;
          list.push_back({int16_t(cx + std::lround(24 * std::cos(angle))), int16_t(cy + std::lround(12 * std::sin(angle))), 0});
        }
        for (TCrewSlot& slot : list) slot.aim = CrewSlotDirection(slot.x - list[0].x, slot.y - list[0].y);
      }
    return t;
  }();
  static const std::vector<TCrewSlot> none;
  if ((kind != 4 && kind != 5) || nation < 1 || nation > 3) return none;
  return tables[size_t((kind == 4 ? 0 : 1) + 2 * (nation - 1))][size_t(Dir6(dir))];
}

// Turns an offset into one of 36 aims by whole-number slopes, without trigonometry. Right is 4,
// down 13, left 22 and up 31. It first reckons in half steps, which is why the value is halved at
// the end.
int32_t CrewSlotDirection(int32_t dx, int32_t dy) {
  dy = -dy;  // measured upwards
  if (dx == 0 && dy == 0) return -1;  // the centre itself faces nowhere
  int32_t v = 0;
  if (std::abs(dy) < std::abs(dx)) v = (dx < 1 ? 45 : 9) - 9 * dy / dx;
  else v = 9 * dx / dy + (dy < 1 ? 27 : 63);
  return PositiveMod(v / 2, 36);
}

// Gives each aim in turn the free slot with the nearest facing; of two equally near the first
// wins. The result runs parallel to the aims, with -1 where no slot was left, so earlier shooters
// have the first choice.
std::vector<int32_t> AssignCrewSlots(const std::vector<TCrewSlot>& slots, const std::vector<int32_t>& aims) {
  std::vector<bool> used(slots.size(), false);
  std::vector<int32_t> chosen;
  for (int32_t aim : aims) {
    int32_t best = -1, bestDistance = 100;
    for (size_t k = 0; k < slots.size(); ++k) {
      if (used[k] || slots[k].aim < 0) continue;
      const int32_t distance = std::abs(slots[k].aim - aim);
      if (distance < bestDistance) best = int32_t(k), bestDistance = distance;
    }
    if (best >= 0) used[size_t(best)] = true;
    chosen.push_back(best);
  }
  return chosen;
}

namespace {

// The muzzle flashes of the crew firing from the loopholes of an armoury or barracks.
void ComposeCrewFlashes(const tclovek* u, int32_t x, int32_t y, TRegPic& picture) {
  std::vector<const tclovek*> crew;
  for (int32_t k = 0; k < std::min<int32_t>(u->building.insideCount, 16); ++k)
    if (const tclovek* m = u->building.inside[k]; m && m->kind == kKindPerson) crew.push_back(m);
  // Sorted by id, since the slots are given out in order: a change of places in the building's
  // list would otherwise make the flashes jump between loopholes.
  std::sort(crew.begin(), crew.end(), [](const tclovek* a, const tclovek* b) { return a->id < b->id; });
  std::vector<const tclovek*> firing;
  std::vector<int32_t> aims;
  for (const tclovek* m : crew)
    if (m->attackFlag || ((m->action == 0 || m->action == 9) && m->firePhase >= 1)) {
      firing.push_back(m);
      aims.push_back(PositiveMod(m->turretDir, 36));
    }
  if (firing.empty()) return;
  const std::vector<TCrewSlot>& slots = CrewFiringSlots(BuildingKind(u), u->nation, u->dir);
  const std::vector<int32_t> chosen = AssignCrewSlots(slots, aims);
  for (size_t k = 0; k < firing.size(); ++k) {
    // More shooters than slots leaves some without one; they fire with no flash shown.
    if (chosen[k] < 0) continue;
    const tclovek* m = firing[k];
    const tdefclass& def = defhuman.classes[std::clamp<int>(m->person.class_, 1, 21)];
    if (def.attackCount < 1) continue;
    const tdefattack& attack = def.attacks[std::clamp(m->person.activeAttack, 1, 3)];
    const TCrewSlot& slot = slots[size_t(chosen[k])];
    ComposeMuzzleFlash(picture, x + slot.x, y + slot.y, attack.anim[3], m->firePhase, aims[k], attack.anim[1], 112);
  }
}

}  // namespace

namespace {

// One part of a building (the building itself or an extension part) at its hex: its pictures and
// the animations of its variant. False when its set is missing.
bool ComposeBuildingPart(const tclovek* u, TUnitDraw& d, int32_t type, int32_t dir, int32_t hx, int32_t hy,
                         const uint16_t* palette, bool stageInPart, TRegPic& picture, int32_t tick) {
  const std::string base = BuildingSpriteBase(type, u->building.level);
  // an extension part's sets are loaded when it is first drawn
  if (!base.empty() && !FindSpriteSlot(base)) LoadBuildingTypePicSets(type, u->building.level);
  TSpriteSlot* set = Slot(base);
  if (!set) return false;
  const int32_t x = 28 * hx - 14 * hy, y = 18 * hy - HexDrawHeight(hx, hy);
  const TBuildingDrawState st = BuildingDrawState(u, type, stageInPart);
  // One variant selects both the still picture and the animations over it, so the two cannot show
  // different states.
  const int32_t variant = BuildingAnimVariant(type, st);
  const int32_t pic = BuildingVariantPicture(variant, dir, set->set ? set->set->Count() : 0);
  picture.AddPicture(x, y, 32, Shadow(set), uint16_t(pic), nullptr);
  picture.AddPicture(x, y, 32, set->set.get(), uint16_t(pic), palette);
  if (type >= 1 && type <= 100) DrawBuildingAnims(u, d, type, dir, variant, st.working, x, y, picture, tick);
  return true;
}

}  // namespace

void ComposeBuilding(const tclovek* u, TUnitDraw& d, TRegPic& picture, int32_t tick) {
  int32_t x = 28 * u->x - 14 * u->y;
  int32_t y = 18 * u->y - HexDrawHeight(u->x, u->y);
  d.drawX = x, d.drawY = y;
  // A plain muzzle point, set before the parts because a turret among the animations may replace
  // it with its own.
  d.shotX = x, d.shotY = y - 30, d.shotZ = 62;
  if (!ComposeBuildingPart(u, d, u->building.btype, u->dir, u->x, u->y, UnitPalette(u, kBuildingBasePalette), true,
                           picture, tick))
    return;
  const int32_t kind = BuildingKind(u);
  // Uses the screen point of the main part, around which the slots are laid out.
  if ((kind == 4 || kind == 5) && u->building.insideCount > 0) ComposeCrewFlashes(u, x, y, picture);
  // a laboratory's extension parts, each of its own type, direction, hex (none while it is
  // unset, 0, 0) and palette; their construction stages show only while the laboratory of their
  // kind is built
  if (!u->building.isLab) return;
  const TBuildingTail& b = u->building;
  // Kind 6 stages both extension parts, kind 7 the first and kind 8 the second. A part that is not
  // staged counts as idle during the construction and shows no stage of it.
  const struct {
    int32_t type, dir, x, y, part;
    bool staged;
  } parts[2] = {{b.labKind1, b.labDir1, b.labX1, b.labY1, 1, kind == 6 || kind == 7},
                {b.labKind2, b.labDir2, b.labX2, b.labY2, 2, kind == 6 || kind == 8}};
  for (const auto& part : parts)
    if (part.type >= 1 && part.type <= 100 && (part.x != 0 || part.y != 0) && IsHexOnMap(part.x, part.y))
      ComposeBuildingPart(u, d, part.type, part.dir, part.x, part.y, BuildingExtraPalette(u, part.part), part.staged,
                          picture, tick);
}

}  // namespace zk
