/*
 * Removes units from the world and keeps the lists of dead bodies, obstacles and battle flags.
 * destroy_unit passes its work to DestroyUnitCore, which cuts the unit's links, takes it off the
 * map through TakeUnitOffMapForDestroy, clears references to it and only then frees the record.
 * The two functions call each other, because a destroyed building can take occupants with it and a
 * vehicle its parts. WorldRuleHooks entries are optional, so each is tested before use and some
 * have a local fallback. SteppingUnitId can hold back one unit's destruction, leaving its id in
 * DeferredDestroyId.
 */
#include "engine/world/UDestroy.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/foundation/URandom.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UAreas.h"
#include "engine/world/UBases.h"
#include "engine/world/UCreation.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/UMoveData.h"
#include "engine/world/UPlacement.h"
#include "engine/world/USpecialHexes.h"
#include "engine/world/UUnitStats.h"
#include "engine/world/UWorldHooks.h"
#include "engine/world/U_Map.h"
#include "engine/world/UUnitRegions.h"

namespace zk {

// While this is nonzero, destroying the unit with this id is put off: DestroyUnitCore stores the
// id in DeferredDestroyId and returns with the unit untouched.
int32_t SteppingUnitId = 0;
int32_t DeferredDestroyId = 0;
TDeadBody* DeadBodyList = nullptr;
// Entry 0 is unused, hence the extra element; live flags fill 1..BattleFlagCount without gaps.
BattleFlagRecord BattleFlags[kMaxBattleFlags + 1];
int32_t BattleFlagCount = 0;
// The last identifier given out. It is raised before use, so the first flag gets 1 and 0 can mean
// that no flag was added.
int32_t BattleFlagNextId = 0;

namespace {

// Put in front of an exception's text; destroy_unit also looks for it, so that nested calls add it
// only once.
constexpr const char* kDestroyHead =
    "procedure destroy_unit(obj:pjednotka; CreateDeadUnit: Boolean = True; Force: Boolean = False); ";
constexpr const char* kStructureHead = "procedure destroy_unit_structure(obj:pjednotka); ";

void RedirectDestroyed(pjednotka u) {
  if (WorldRuleHooks.redirectUnitReferences) WorldRuleHooks.redirectUnitReferences(u);
}

// The slot is emptied only if it still points at this very record, so a record with an
// out-of-range id, or one whose slot holds another unit, erases nothing. Reserved ids go back in
// either case.
void ClearSlot(pjednotka u) {
  if (u->id >= 1 && u->id <= kMaxUnits && UnitTable[u->id] == u) {
    UnitTable[u->id] = nullptr;
    NoteUnitSlot(u->id);
  }
  // A builder that goes takes no reservation with it.
  if (u->kind == kKindPerson) {
    if (u->person.reservedBuildingId != 0) ReturnUnitId(u->person.reservedBuildingId);
    for (const int16_t id : u->person.reservedNextIds)
      if (id != 0) ReturnUnitId(id);
  }
}

// Takes a person out of its building's occupant list, closing the gap.
void LeaveBuildingList(pjednotka b, pjednotka p) {
  TBuildingTail& t = b->building;
  // The count is capped at 16 before it is used as an index, so a larger stored count cannot run
  // the scan further.
  int n = std::min<int>(t.insideCount, 16);
  for (int i = 0; i < n; ++i)
    if (t.inside[i] == p) {
      // With A, B, C inside and A leaving, B and C move to entries 0 and 1, entry 2 becomes null
      // and the count drops to 2. Order is kept, which matters to code that reads inside[0].
      for (int j = i; j + 1 < n; ++j) t.inside[j] = t.inside[j + 1];
      t.inside[n - 1] = nullptr;
      --t.insideCount;
      break;
    }
  // The mason has its own pointer besides the list, so it is cleared even when the person was not
  // found above.
  if (t.mason == p) t.mason = nullptr;
}

// The first hex from the building's position in direction d that is not part of its body.
void HexBeside(const tclovek* b, int d, int32_t& x, int32_t& y) {
  x = b->x;
  y = b->y;
  // Without a footprint the first neighbour is returned. If twelve steps do not leave the body,
  // the twelfth hex is the result, so the caller still has to test the place.
  for (int step = 0; step < 12; ++step) {
    x += HexDX[d];
    y += HexDY[d];
    bool inside = false;
    if (b->footprint)
      for (const HexOffset& o : b->footprint->pairs)
        if (b->x + o.x == x && b->y + o.y == y) inside = true;
    if (!inside) return;
  }
}

void FreeUnitStructure(pjednotka u) {
  try {
    // The slot goes first because ClearSlot reads the id, kind and reservations from the record
    // that the next call frees.
    ClearSlot(u);
    FreeUnitRecord(u);
  } catch (const std::exception& e) {
    throw std::runtime_error(std::string(kStructureHead) + e.what());
  }
}

// Declared early because TakeUnitOffMapForDestroy, defined before it, destroys occupants through
// it.
void DestroyUnitCore(pjednotka obj, bool createDead);

}  // namespace

void ClearReferencesTo(pjednotka u) {
  // Nulls a pointer only when it is the one being forgotten, so other links of the visited unit
  // stay as they are.
  auto clear = [u](pjednotka& p) {
    if (p == u) p = nullptr;
  };
  auto visit = [&](pjednotka o) {
    // Empty slots are normal within 1..UnitCount, and the unit's own fields are left alone because
    // its record is about to go.
    if (!o || o == u) return;
    clear(o->attackTarget);
    clear(o->actionTarget);
    clear(o->lastHealer);
    clear(o->transport);
    switch (o->kind) {
      case kKindPerson:
        clear(o->person.container);
        clear(o->person.tamer);
        break;
      case kKindVehicle:
        clear(o->vehicle.driver);
        clear(o->vehicle.remoteDriver);
        for (auto& p : o->vehicle.parts) clear(p);
        break;
      case kKindBuilding:
        clear(o->building.mason);
        for (auto& p : o->building.linkedExtensions) clear(p);
        // Occupants form a packed list, so a person is taken out with the gap closed rather than
        // by nulling one entry.
        if (u->kind == kKindPerson) LeaveBuildingList(o, u);
        break;
      default: break;
    }
  };
  for (int32_t id = 1; id <= UnitCount; ++id) visit(UnitTable[id]);
  // Crates are reached through their own list, separately from the unit table.
  for (TCrateNode* n = CrateList; n; n = n->next) visit(n->unit);
  for (int32_t i = 1; i <= BaseCount; ++i)
    if (Bases[i].depot == u) Bases[i].depot = nullptr;
}

// Makes a second record, flagged deadUnit, that keeps a person's identity, skills and looks after
// the original is freed. Returns null for a null pointer, a unit that is no person, a full unit
// table or a failed allocation.
pjednotka MakeDeadUnitRecord(pjednotka p) {
  if (!p || p->kind != kKindPerson || UnitCount >= kMaxUnits) return nullptr;
  TCreationBlock block;
  block.x = p->x;
  block.y = p->y;
  block.side = p->side;
  block.nation = p->nation;
  pjednotka d = NewUnitRecord(block, kKindPerson, UnitCount + 1);
  if (!d) return nullptr;
  d->deadUnit = true;
  d->sortNum = p->sortNum;
  d->maxLives = p->maxLives;
  d->weaponKind = p->weaponKind;
  d->speed = p->speed;
  d->armour = p->armour;
  // In a dead record noStop carries the id of the person it was copied from.
  d->noStop = p->id;
  TPersonTail& s = p->person;
  TPersonTail& t = d->person;
  std::copy(std::begin(s.name), std::end(s.name), std::begin(t.name));
  t.sex = s.sex;
  t.class_ = s.class_;
  for (int i = 0; i < 5; ++i) {
    t.skill[i] = s.skill[i];
    t.basicSkill[i] = s.basicSkill[i];
    t.experience[i] = s.experience[i];
    t.limit[i] = s.limit[i];
  }
  for (int i = 0; i < 3; ++i) t.attr[i] = s.attr[i];
  t.activeAttack = s.activeAttack;
  t.importance = s.importance;
  t.lastMission = s.lastMission;
  t.colors[0] = s.colors[0];
  t.colors[1] = s.colors[1];
  std::copy(std::begin(s.colorCode), std::end(s.colorCode), std::begin(t.colorCode));
  t.colorDigit = s.colorDigit;
  t.portraitMode = s.portraitMode;
  t.gallery = s.gallery;
  t.face = s.face;
  t.randomSeed = s.randomSeed;
  t.speaker = s.speaker;
  t.voice = s.voice;
  return d;
}

// Takes a placed unit off the map and settles whoever is connected with it: its container, its
// driver, or a building's occupants and mason. People who leave a building are set down only after
// the building itself is off the map.
void TakeUnitOffMapForDestroy(pjednotka u) {
  bool inContainer = false;  // a person inside has no body on the map to take off
  std::vector<pjednotka> steppedOut;
  if (u->kind == kKindPerson && u->person.container) {
    pjednotka c = u->person.container;
    inContainer = true;
    if (c->kind == kKindVehicle) {
      // The driver is cleared before the recomputation so that the vehicle's values come out as
      // those of an empty one. The person's own container pointer stays set here and is cleared
      // later in DestroyUnitCore.
      c->vehicle.driver = nullptr;
      RedirectDestroyed(c);
      RecomputeVehicleStats(c);
      if (c->lives > kLivesDying) c->dying = 0;
    } else if (c->kind == kKindBuilding) {
      RedirectDestroyed(u);
      if (WorldRuleHooks.leaveBuilding) WorldRuleHooks.leaveBuilding(c, u);
      else LeaveBuildingList(c, u);
      u->person.container = nullptr;
    }
  }
  if (u->kind == kKindVehicle && u->vehicle.driver) {
    // The driver is not destroyed with the vehicle here; it stays as a unit without a container
    // and off the map.
    pjednotka d = u->vehicle.driver;
    d->placed = false;
    d->person.container = nullptr;
  }
  std::vector<pjednotka> doomed;
  if (u->kind == kKindBuilding) {
    TBuildingTail& t = u->building;
    const int n = std::min<int>(t.insideCount, 16);
    for (int i = 0; i < n; ++i) {
      pjednotka p = t.inside[i];
      // Each entry is emptied before its occupant is dealt with, so destroying an occupant later
      // does not find it in this list.
      t.inside[i] = nullptr;
      if (!p) continue;
      // Occupants that are not persons cannot step out and are destroyed further down.
      if (p->kind != kKindPerson) {
        doomed.push_back(p);
        continue;
      }
      int32_t x, y;
      // Occupants are spread over the six directions by index. Occupant 6 gets direction 0 again
      // and so the same hex as occupant 0; the footprint check at the end decides who can stand
      // there.
      HexBeside(u, i % 6, x, y);
      p->x = x;
      p->y = y;
      NoteUnitHex(p);
      p->moveFlag = false;
      p->person.container = nullptr;
      p->action = 0;
      // Placing waits until the building has been removed, so these people are only collected
      // here.
      steppedOut.push_back(p);
    }
    t.insideCount = 0;
    if (pjednotka m = t.mason) {
      t.mason = nullptr;
      bool found = false;
      // Entrance hexes are tried before border hexes, and the first one with a positive entry cost
      // is taken.
      for (const HexList* list : {t.entrance, t.border}) {
        if (!list || found || !CurrentMap) continue;
        for (const HexOffset& o : list->pairs) {
          const int32_t x = u->x + o.x, y = u->y + o.y;
          if (HexEntryCost(x, y, 6) > 0) {
            m->x = x;
            m->y = y;
            NoteUnitHex(m);
            // An active plan keeps its own coordinates, which must follow the mason to the new
            // hex.
            if (m->planActive) {
              m->modeX = x;
              m->modeY = y;
            }
            found = true;
            break;
          }
        }
      }
      // Without a hex to enter, or without a map, the mason is lost with the building.
      if (found && m->kind == kKindPerson) {
        m->person.container = nullptr;
        m->actionFlag = true;
        m->placed = true;
        RecomputeHumanStats(m);
        PutUnitOnMap(m, true);
      } else {
        doomed.push_back(m);
      }
    }
    // The base is dissolved only if this building is its depot; other buildings of a base can go
    // without that.
    if (t.base >= 1 && t.base <= BaseCount && Bases[t.base].depot == u) DissolveBaseOfDepot(u);
  }
  if (!inContainer) {
    TakeUnitOffMap(u, true);
    u->placed = false;
  }
  // These units have no body on the map, so placed is cleared first to keep DestroyUnitCore from
  // trying to take one off.
  for (pjednotka p : doomed) {
    if (p->kind == kKindPerson) p->person.container = nullptr;
    p->placed = false;
    DestroyUnitCore(p, true);
  }
  for (pjednotka p : steppedOut) {
    // Stepping out costs 200 lives with a floor of zero: 1000 becomes 800 and 150 becomes 0. The
    // stats are recomputed from the new value.
    p->lives = std::max(0, p->lives - 200);
    RecomputeHumanStats(p);
    p->actionFlag = true;
    // Checked one person at a time, after earlier ones have been put on the map, so two people
    // sent to the same hex are not both placed blindly.
    if (IsUnitFootprintFree(p)) {
      p->placed = true;
      PutUnitOnMap(p, true);
    } else {
      p->placed = false;
      DestroyUnitCore(p, true);
    }
  }
}

namespace {

void DestroyUnitCore(pjednotka obj, bool createDead) {
  if (!obj) return;
  // A dead person's record has no body, links or cargo to undo, so it skips everything below and
  // is just released.
  if (obj->deadUnit) {
    // The interface may hold a dead person's record in its selection.
    if (WorldRuleHooks.unitGone) WorldRuleHooks.unitGone(obj);
    ClearSlot(obj);
    FreeUnitRecord(obj);
    return;
  }
  if (SteppingUnitId != 0 && SteppingUnitId == obj->id) {
    DeferredDestroyId = obj->id;
    return;
  }
  // A dead record is made only for a person of the local side, and a side of 0 does not count as
  // local.
  if (createDead && RuleSessionReady() && !RuleDeadUnitSwitch() && obj->kind == kKindPerson) {
    if (obj->side == RuleLocalSide() && RuleLocalSide() != 0) {
      if (MakeDeadUnitRecord(obj) && WorldRuleHooks.deadUnitLogEntry)
        WorldRuleHooks.deadUnitLogEntry(obj);
    } else if (RuleMultiplayer() && UnitCount < kMaxUnits) {
      // For another side's person no record is made, yet UnitCount still grows by one. Loops up to
      // UnitCount must therefore accept a null slot.
      ++UnitCount;
    }
  }
  // Position and artefact count are taken now because the record is freed before the crate is
  // created.
  const int32_t x = obj->x, y = obj->y;
  int32_t artefacts = 0;
  if (obj->kind == kKindPerson && obj->person.cargoKind == 4 && obj->person.cargoAmount > 0) {
    artefacts = 1;
  } else if (obj->kind == kKindVehicle) {
    // Ten units of cargo 4 make one artefact, rounded down: 35 gives 3. The driver's own cargo is
    // looked at only when the vehicle carries none of it.
    if (obj->vehicle.cargo[4] > 0) artefacts = obj->vehicle.cargo[4] / 10;
    else if (obj->vehicle.driver && obj->vehicle.driver->person.cargoKind == 4) artefacts = 1;
  }

  // One chain, so at most one of these special links is undone, the first that matches.
  if (RuleDoubleLaser(obj) && WorldRuleHooks.clearDoubleLaserLinks) {
    WorldRuleHooks.clearDoubleLaserLinks(obj);
  } else if (RuleTimeLapser(obj) && WorldRuleHooks.removeLapserField) {
    WorldRuleHooks.removeLapserField(obj);
  } else if (obj->kind == kKindVehicle && obj->vehicle.remoteDriver) {
    UnlinkRemoteVehicle(obj);
  } else if (obj->kind == kKindPerson && obj->person.remoteCount > 0) {
    UnlinkRemoteVehiclesOf(obj);
  } else if (BuildingKind(obj) == kBTeleport && obj->building.teleportX != 0) {
    RemoveSpecialHex(obj->building.teleportX, obj->building.teleportY, kSpecialTeleportExit);
  } else if (obj->action == 52 && obj->actionTarget) {
    pjednotka target = obj->actionTarget;
    // The link is cut before the nested call, and placed is cleared so that the target is
    // destroyed without being taken off the map.
    obj->actionTarget = nullptr;
    target->placed = false;
    DestroyUnitCore(target, false);
  }
  // In the first half of action 45 the unit also has a footprint at the action's hex.
  // RemoveUnitFootprint works from the record, so position and direction are switched there for
  // the call and then restored, since the normal removal further down needs the real ones. With a
  // total of 9 the half is 4, so 3 done still qualifies.
  if (obj->action == 45 && obj->actionDone < obj->actionTotal / 2 && obj->placed) {
    const int32_t ox = obj->x, oy = obj->y;
    const uint8_t od = obj->dir;
    obj->x = obj->actionX;
    obj->y = obj->actionY;
    obj->dir = static_cast<uint8_t>(obj->actionDir);
    RemoveUnitFootprint(obj, false);
    obj->x = ox;
    obj->y = oy;
    obj->dir = od;
  }
  if (WorldRuleHooks.releaseLinkRecord) WorldRuleHooks.releaseLinkRecord(obj);

  // Crates take a shorter way out: they are unlinked from the crate list instead of having a table
  // slot cleared, and the person, vehicle and building steps do not apply.
  if (obj->kind == kKindCrate) {
    if (WorldRuleHooks.freeUnitPictures) WorldRuleHooks.freeUnitPictures(obj);
    if (WorldRuleHooks.redirectUnitReferences) RedirectDestroyed(obj);
    else ClearReferencesTo(obj);
    if (obj->placed) RemoveUnitFootprint(obj, false);
    UnlinkCrate(obj);
    FreeUnitRecord(obj);
    return;
  }

  UnitsChanged = true;
  if (WorldRuleHooks.unitGone) WorldRuleHooks.unitGone(obj);
  if (WorldRuleHooks.detachUnitLinks) WorldRuleHooks.detachUnitLinks(obj);
  if (obj->kind == kKindVehicle && obj->vehicle.chassisClass == 2) {
    for (int i = 1; i <= 9; ++i) {
      pjednotka part = obj->vehicle.parts[i];
      // The pointer is cleared before the part is destroyed, and a part entry that points back at
      // the vehicle is skipped, as it would otherwise start destroying the same unit again.
      obj->vehicle.parts[i] = nullptr;
      if (part && part != obj) DestroyUnitCore(part, false);
    }
  }

  if (obj->placed) {
    TakeUnitOffMapForDestroy(obj);
  } else if (obj->kind == kKindPerson && obj->person.container &&
             obj->person.container->kind == kKindVehicle) {
    // The vehicle's circle is withdrawn and its sight follows the missing driver, so that the
    // circle later taken away with it is the one on the map.
    pjednotka v = obj->person.container;
    v->vehicle.driver = nullptr;
    obj->person.container = nullptr;
    RecomputeVehicleStats(v);
  } else if (obj->kind == kKindVehicle && obj->vehicle.driver) {
    // An unplaced vehicle lets go of its driver, whose record lives on without a container.
    obj->vehicle.driver->person.container = nullptr;
    obj->vehicle.driver = nullptr;
  }
  if (WorldRuleHooks.stopUnitSounds) WorldRuleHooks.stopUnitSounds(obj);

  if (obj->kind == kKindPerson) {
    const int32_t c = obj->person.charge;
    if (c >= 1 && c <= SpecialHexCount) {
      const uint8_t k = SpecialHexes[c].kind;
      // Special hexes of kind 128 up to kSpecialRemoteCharge stay when the person goes; a charge
      // of another kind is removed.
      if (!(k >= 128 && k <= kSpecialRemoteCharge)) {
        if (WorldRuleHooks.removeMine) WorldRuleHooks.removeMine(c);
        else RemoveMine(c);
      }
    }
    // Catches the container link that is still set when a person was removed from inside a
    // vehicle.
    if (pjednotka host = obj->person.container) {
      if (host->kind == kKindVehicle && host->vehicle.driver == obj) host->vehicle.driver = nullptr;
      if (host->kind == kKindBuilding) LeaveBuildingList(host, obj);
      obj->person.container = nullptr;
    }
  }
  // Every other unit forgets this one, whether or not a behaviour layer redirects them first.
  RedirectDestroyed(obj);
  ClearReferencesTo(obj);
  // Read before the record is freed, because the factory and power updates below depend on it.
  const bool building = obj->kind == kKindBuilding;
  if (WorldRuleHooks.freeUnitPictures) WorldRuleHooks.freeUnitPictures(obj);
  FreeUnitStructure(obj);

  // Runs after the unit is gone, so the crate is not created while the old body still occupies the
  // hex.
  if (artefacts > 0 && CurrentMap && !IsHexOutsideMap(x, y)) {
    if (WorldRuleHooks.createArtefactCrate) {
      WorldRuleHooks.createArtefactCrate(x, y, artefacts);
    } else {
      TCrateCreate rec;
      rec.place = true;
      rec.x = x;
      rec.y = y;
      rec.amount = artefacts;
      rec.crateType = 4;
      CreateCrate(rec);
    }
  }
  if (building) {
    // Both run after the building's record has been freed, so it can no longer be counted.
    LinkFactoryExtensions(0);
    RecomputeBasePower(0);
  }
}

}  // namespace

// Public entry that adds the procedure head to errors. Force has no effect on the result.
void destroy_unit(pjednotka obj, bool CreateDeadUnit, bool Force) {
  (void)Force;
  try {
    DestroyUnitCore(obj, CreateDeadUnit);
  } catch (const std::exception& e) {
    const std::string what = e.what();
    // A search limited to position 0 is a prefix test: text that already starts with the head came
    // from a nested call and is passed on unchanged.
    if (what.rfind(kDestroyHead, 0) == 0) throw;
    throw std::runtime_error(kDestroyHead + what);
  }
}

void ClearWorldObjects() {
  // Cleared first, since a unit still marked as stepping would only be deferred and would survive
  // the loop below.
  SteppingUnitId = 0;
  DeferredDestroyId = 0;
  while (DeadBodyList) RemoveDeadBody(DeadBodyList);
  // Units go while bases, special hexes and the map still exist, because destroying them uses all
  // three. CreateDeadUnit is false so that no new records appear during the loop.
  for (int32_t id = 1; id <= UnitCount; ++id)
    if (UnitTable[id]) destroy_unit(UnitTable[id], false);
  while (CrateList) destroy_unit(CrateList->unit, true);
  while (MapObjectCount > 0) DestroyObstacle(MapObjects[MapObjectCount]);
  // Going from the last flag down means no entries have to be shifted.
  for (int32_t n = BattleFlagCount; n >= 1; --n) RemoveBattleFlag(n);
  BattleFlagNextId = 0;
  UnitCount = 0;
  ClearReturnedUnitIds();
  ResetBases();
  ResetSpecialHexes();
  // The map is freed last because the removals above still work on it.
  FreeHexMap(CurrentMap);
}

void ResetUnitObjects() {
  SteppingUnitId = 0;
  DeferredDestroyId = 0;
  while (DeadBodyList) RemoveDeadBody(DeadBodyList);
  while (MapObjectCount > 0) DestroyObstacle(MapObjects[MapObjectCount]);
  // Wipes the whole table at once, entry 0 included, instead of removing flags one by one.
  for (auto& f : BattleFlags) f = BattleFlagRecord{};
  BattleFlagCount = 0;
  BattleFlagNextId = 0;
  ResetBases();
  ResetSpecialHexes();
}

// ---- dead bodies -----------------------------------------------------------------------------

TDeadBody* CreateDeadBody(const TDeadBody& block) {
  // The list owns the copy, and RemoveDeadBody deletes it. Whatever variant, age, screen points
  // and next link the caller's block held are replaced.
  auto* b = new TDeadBody(block);
  b->variant = 1 + RandomStream19(4);
  SetDeadBodyScreenPoints(*b);
  b->age = 0;
  b->next = DeadBodyList;
  DeadBodyList = b;
  return b;
}

int32_t DeadBodyKindOfClass(int32_t c) { return (c == 13 || c == 20) ? 2 : (c == 14 || c == 18) ? 5 : 12; }

void SetDeadBodyScreenPoints(TDeadBody& b) {
  // a hex far off any map (a damaged file) has no screen point
  constexpr int32_t kFar = 1 << 16;
  // Zeroed before the range check, so a body too far away ends with zeros rather than stale
  // points.
  b.screenX = b.screenY = b.fromScreenX = b.fromScreenY = 0;
  if (b.x < -kFar || b.x > kFar || b.y < -kFar || b.y > kFar) return;
  // drawn where the hex is, and from the hex of an interrupted step
  const int32_t step = b.stepDir < 6 ? b.stepDir : 6;
  HexScreenPosition(b.x, b.y, b.screenX, b.screenY);
  HexScreenPosition(b.x - HexDX[step], b.y - HexDY[step], b.fromScreenX, b.fromScreenY);
}

TDeadBody* AddHumanCorpse(const tclovek* p) {
  // Other units and null give no body.
  if (!p || p->kind != kKindPerson) return nullptr;
  TDeadBody b;
  b.nation = p->nation;
  b.sex = p->person.sex;
  b.class_ = p->person.class_;
  b.side = p->side;
  b.x = p->x;
  b.y = p->y;
  b.dir = p->dir;
  b.stepDir = p->stepDir;
  b.colour1 = p->person.colors[0];
  b.colour2 = p->person.colors[1];
  std::copy(std::begin(p->person.colorCode), std::end(p->person.colorCode), std::begin(b.colourCode));
  b.colourDigit = p->person.colorDigit;
  b.bodyKind = DeadBodyKindOfClass(p->person.class_);
  return CreateDeadBody(b);
}

TDeadBody* AddVehicleWreck(const tclovek* u) {
  if (!u || (u->kind != kKindVehicle && u->kind != kKindBuilding)) return nullptr;
  TDeadBody b;
  b.nation = u->nation;
  b.side = u->side;
  // For a building the chassis field carries the building type.
  b.chassis = u->kind == kKindVehicle ? u->vehicle.chassis : u->building.btype;
  b.x = u->x;
  b.y = u->y;
  b.dir = u->dir;
  b.stepDir = u->stepDir;
  b.bodyKind = 12;
  return CreateDeadBody(b);
}

void RemoveDeadBody(TDeadBody* body) {
  // Walks the links rather than the nodes, so the head needs no special case. A body that is not
  // in the list is neither unlinked nor deleted.
  for (TDeadBody** p = &DeadBodyList; *p; p = &(*p)->next)
    if (*p == body) {
      *p = body->next;
      delete body;
      return;
    }
}

int32_t DeadBodyCount() {
  int32_t n = 0;
  for (TDeadBody* b = DeadBodyList; b; b = b->next) ++n;
  return n;
}

// ---- obstacles -------------------------------------------------------------------------------

namespace {

// Gives null for set 0 and for numbers outside the table, so callers test the pointer instead of
// the range.
const tdefenviroment* SetRow(int32_t set) {
  return (set >= 1 && decltype(defenviroments.sets)::Contains(set)) ? &defenviroments.sets[set] : nullptr;
}

}  // namespace

// Checks a request and fills in its kind and solid fields. On refusal the reason is left in
// CreationErrorText; on success that text is emptied.
bool CanCreateEnvironment(TEnvironmentCreate& rec) {
  if (!CurrentMap || IsHexOutsideMap(rec.x, rec.y)) {
    CreationErrorText = "Coordinates out of map!";
    return false;
  }
  const tdefenviroment* set = SetRow(rec.set);
  if (rec.set > 100 || (set && rec.element > set->count)) {
    CreationErrorText = "No object of this number!";
    return false;
  }
  if (!set || !set->defined) {
    CreationErrorText = "This set of elements is not defined!";
    return false;
  }
  rec.kind = set->type;
  rec.solid = set->obstacle ? 1 : 0;
  // Only solid elements need a hex free of units and other elements; the rest may share one.
  if (rec.solid) {
    const HexRecord& h = HexAt(rec.x, rec.y);
    if (h.environment) {
      CreationErrorText = "Cannot create on another enviroment element!";
      return false;
    }
    if (h.unit) {
      CreationErrorText = "Cannot create on a unit!";
      return false;
    }
  }
  CreationErrorText.clear();
  return true;
}

ObstacleRecord* CreateObstacle(const TEnvironmentCreate& rec) {
  auto* o = new ObstacleRecord{};
  o->x = rec.x;
  o->y = rec.y;
  // An undefined set falls back to set 1 instead of failing.
  const tdefenviroment* set = SetRow(rec.set);
  if (!set || !set->defined) {
    o->type = 1;
    set = SetRow(1);
  } else {
    o->type = rec.set;
  }
  // Element 0 or one past the set's count becomes 1: with a count of 5, element 7 gives variant 1.
  o->variant = (set && rec.element > set->count) || rec.element == 0 ? 1 : rec.element;
  o->cls = set ? set->type : 2;
  if (o->cls == 1) o->cls = 2;
  o->solid = set && set->obstacle ? 1 : 0;
  o->state = 1;
  // AddMapObject fails when the table is full, and the record then still belongs to this function,
  // so it is deleted here.
  if (!AddMapObject(o)) {
    delete o;
    return nullptr;
  }
  return o;
}

void DestroyObstacle(ObstacleRecord* o) {
  if (!o) return;
  // Sight sources are dropped while the obstacle's coordinates can still be read.
  if (WorldRuleHooks.removeSightSourcesAt) WorldRuleHooks.removeSightSourcesAt(o->x, o->y);
  RemoveMapObject(o);
  delete o;
}

void DestroyObstacleAt(int32_t x, int32_t y) {
  if (!CurrentMap || IsHexOutsideMap(x, y)) return;
  ObstacleRecord* o = HexAt(x, y).environment;
  const tdefenviroment* set = o ? SetRow(o->type) : nullptr;
  // Only elements whose set is marked as destroyable are removed; others stay.
  if (!set || !set->destroy) return;
  // The two sight refreshes enclose the removal, one with false before it and one with true after
  // it. Block flags and movement data follow, as they must see the hex without the obstacle.
  RefreshSightNearHex(nullptr, x, y, 0, false);
  DestroyObstacle(o);
  RefreshSightNearHex(nullptr, x, y, 0, true);
  RecomputeBlockFlagsInSquare(x, y, 3);
  RecomputeMoveDataInSquare(x, y, 3);
}

void ClearObstaclesAroundUnit(const tclovek* u) {
  if (!u) return;
  // Covers the hexes at distance 1 and 2; the unit's own hex is not touched.
  for (int r = 1; r <= 2; ++r)
    ForEachRingHex(u->x, u->y, r, [](int x, int y) { DestroyObstacleAt(x, y); });
}

// ---- battle flags ----------------------------------------------------------------------------

int32_t AddBattleFlag(int32_t side, int32_t x, int32_t y) {
  if (BattleFlagCount >= kMaxBattleFlags) return 0;
  // Raised before indexing, so the first flag lands in entry 1.
  BattleFlagRecord& f = BattleFlags[++BattleFlagCount];
  f = BattleFlagRecord{};
  f.x = x;
  f.y = y;
  f.side = static_cast<int16_t>(side);
  f.flagId = static_cast<int16_t>(++BattleFlagNextId);
  return f.flagId;
}

void InitBattleFlagPictures(int32_t n) {
  if (n >= 1 && n <= BattleFlagCount) BattleFlags[n].state = 0;
}

void RemoveBattleFlag(int32_t n) {
  if (n < 1 || n > BattleFlagCount) return;
  // Later flags move down one place, so with three flags removing the first puts the second in
  // entry 1 and the third in entry 2. Positions change, while flagId travels with the flag.
  for (int32_t i = n; i < BattleFlagCount; ++i) BattleFlags[i] = BattleFlags[i + 1];
  BattleFlags[BattleFlagCount--] = BattleFlagRecord{};
}

}  // namespace zk
