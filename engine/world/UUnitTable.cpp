/*
 * Creates, numbers and frees the records of units. A new record gets its memory and tail, then the
 * caller's creation block, then defaults derived from that block, and is entered in the table
 * under a positive id or pushed on the crate list under a negative one. Ids come from a sorted
 * list of returned reservations before the highest count is raised. Freeing a record leaves the
 * table, the crate list and the id list alone, so callers must clear those themselves.
 */
#include "engine/world/UUnitTable.h"

#include <algorithm>
#include <vector>

#include <new>

#include "engine/world/RuleTables.h"
#include "engine/world/UUnitRegions.h"

namespace zk {

pjednotka UnitTable[kMaxUnits + 1] = {};
int32_t UnitCount = 0;
TCrateNode* CrateList = nullptr;
bool UnitsChanged = false;
TUnitRecordHooks UnitRecordHooks;

int32_t InitialNervousness() { return defmicrologic.nervousnessBase; }

namespace {

// The hex lists a record owns.
void FreeOwnedHexLists(tclovek& u) {
  // With any other footprintKind the hexes belong to someone else, so only the pointer is dropped.
  if (u.footprintKind == 0) delete u.footprint;
  u.footprint = nullptr;
  for (auto& link : u.laserLinks) {
    delete link.hexes;
    link.hexes = nullptr;
  }
  if (u.kind == kKindBuilding) {
    delete u.building.entrance;
    delete u.building.border;
    u.building.entrance = nullptr;
    u.building.border = nullptr;
  }
}

// Header values that differ from zero in every new record.
void SetHeaderDefaults(tclovek& u) {
  // Must run after CopyBlock, because the kind, position and direction are read here.
  u.planActive = true;
  u.unitMode = u.kind != kKindBuilding;
  u.modeX = u.x;
  u.modeY = u.y;
  u.taskA1 = -1;
  u.taskA2 = -1;
  u.taskFlags = 32;
  u.actionFlag = true;
  u.actionTotal = 1;
  u.actionDone = 1;
  u.moveX = u.x;
  u.moveY = u.y;
  u.stepDir = 6;
  u.moveDir = u.dir;
  u.state = 4;
  u.nervousness = InitialNervousness();
  u.turretDir = static_cast<int8_t>(u.dir * 6);
  u.hitBy = -1;
  u.hitBySide = -1;
  for (auto& e : u.unsuitable) e = -1;
  u.buildingChanged = u.kind == kKindBuilding;
  u.drawMark = -1000;
  for (auto& s : u.soundSlots) s = -1;
}

void CopyBlock(tclovek& u, const TCreationBlock& block, uint8_t kind) {
  SetShortString(u.ident, block.ident);
  u.placed = block.place;
  u.kind = kind;
  u.side = block.side;
  u.nation = block.nation;
  u.dir = block.dir;
  u.x = block.x;
  u.y = block.y;
  u.lives = block.lives;
}

// A zeroed record with the tail of its kind constructed; nullptr for an unknown kind.
pjednotka AllocateRecord(uint8_t kind) {
  if (kind < kKindPerson || kind > kKindCrate) return nullptr;
  // The constructor clears only the header, so the placement new below must construct the tail.
  // FreeUnitRecord later picks the destructor by kind, which therefore must not change.
  auto* u = new tclovek();
  switch (kind) {
    case kKindPerson: new (&u->person) TPersonTail{}; break;
    case kKindVehicle: new (&u->vehicle) TVehicleTail{}; break;
    case kKindBuilding: new (&u->building) TBuildingTail{}; break;
    default: break;  // a crate is the header alone
  }
  u->kind = kind;
  return u;
}

void InitBuildingTail(tclovek& u) {
  for (auto& v : u.building.ui) v = 1;
}

void InitVehicleTail(tclovek& u) { u.vehicle.vehB = 1; }

}  // namespace

namespace {

// Reserved identifiers given back with their slots still empty, lowest first.
std::vector<int32_t>& ReturnedUnitIds() {
  static std::vector<int32_t> ids;
  return ids;
}

// The next identifier for a new unit: one given back, else a new one; 0 when the table is full.
int32_t NextFreeUnitId() {
  std::vector<int32_t>& back = ReturnedUnitIds();
  while (!back.empty()) {
    const int32_t id = back.front();
    back.erase(back.begin());
    // An entry goes stale when a unit was created under that explicit id after it was returned; it
    // is dropped here and the next one tried.
    if (id >= 1 && id <= UnitCount && !UnitTable[id]) return id;
  }
  return UnitCount < kMaxUnits ? ++UnitCount : 0;
}

}  // namespace

int32_t ReserveUnitId() { return NextFreeUnitId(); }

void ReturnUnitId(int32_t id) {
  if (id < 1 || id > UnitCount || UnitTable[id]) return;
  std::vector<int32_t>& back = ReturnedUnitIds();
  // The list stays sorted and free of duplicates: returning 7, then 3, then 3 again leaves 3, 7,
  // and the next unit gets 3.
  const auto at = std::lower_bound(back.begin(), back.end(), id);
  if (at == back.end() || *at != id) back.insert(at, id);
}

void ClearReturnedUnitIds() { ReturnedUnitIds().clear(); }

std::vector<int32_t> ReturnedUnitIdList() { return ReturnedUnitIds(); }

pjednotka NewUnitRecord(const TCreationBlock& block, uint8_t kind, int32_t id) {
  UnitsChanged = true;
  if (id == 0) {
    id = NextFreeUnitId();
    if (id == 0) return nullptr;
  }
  if (id > kMaxUnits) return nullptr;  // callers guarantee 1..2000; refuse rather than overrun
  // Keeps UnitById able to find the unit. With a count of 10, creating id 15 raises it to 15, and
  // 11 to 14 stay unused unless requested explicitly or returned.
  if (id > UnitCount) UnitCount = id;
  if (id >= 0 && UnitTable[id] != nullptr) return nullptr;
  pjednotka u = AllocateRecord(kind);
  if (!u) return nullptr;
  u->id = static_cast<int16_t>(id);
  CopyBlock(*u, block, kind);
  SetHeaderDefaults(*u);
  if (kind == kKindVehicle) InitVehicleTail(*u);
  if (kind == kKindBuilding) InitBuildingTail(*u);
  if (id > 0) {
    UnitTable[id] = u;
    NoteUnitSlot(id);
  } else {
    CrateList = new TCrateNode{u, CrateList};
  }
  return u;
}

// ResetUnitTable cannot reach this record, so its holder must free it with FreeUnitRecord.
pjednotka NewDetachedBuildingRecord(const TCreationBlock& block) {
  pjednotka u = AllocateRecord(kKindBuilding);
  u->id = 0;
  CopyBlock(*u, block, kKindBuilding);
  SetHeaderDefaults(*u);
  InitBuildingTail(*u);
  // Replaces the default heading with the opposite one on a circle of 36: direction 4 gives 42 %
  // 36 = 6 instead of 24.
  u->turretDir = static_cast<int8_t>(((u->dir + 3) * 6) % 36);
  u->soundSlots[3] = 0;
  return u;
}

void FreeUnitRecord(pjednotka u) {
  if (!u) return;
  // The hooks run first, while the header and tail are still intact.
  if (UnitRecordHooks.freeTasks) UnitRecordHooks.freeTasks(u);
  if (UnitRecordHooks.freeOwnedExtras) UnitRecordHooks.freeOwnedExtras(u);
  // Must precede the tail's destructor, since a building's entrance and border pointers are in the
  // tail.
  FreeOwnedHexLists(*u);
  switch (u->kind) {
    // The record's own destructor is empty, so without this call the gallery string would leak.
    case kKindPerson: u->person.~TPersonTail(); break;
    case kKindVehicle: u->vehicle.~TVehicleTail(); break;
    case kKindBuilding: u->building.~TBuildingTail(); break;
    default: break;
  }
  u->id = 0;
  delete u;
}

bool UnlinkCrate(pjednotka crate) {
  // Walking the links rather than the nodes lets the head be removed like any other node.
  for (TCrateNode** p = &CrateList; *p; p = &(*p)->next) {
    if ((*p)->unit == crate) {
      TCrateNode* node = *p;
      *p = node->next;
      delete node;
      return true;
    }
  }
  return false;
}

void ResetUnitTable() {
  for (int id = 1; id <= kMaxUnits; ++id) {
    FreeUnitRecord(UnitTable[id]);
    UnitTable[id] = nullptr;
  }
  while (CrateList) {
    TCrateNode* node = CrateList;
    CrateList = node->next;
    FreeUnitRecord(node->unit);
    delete node;
  }
  UnitCount = 0;
  // Numbering restarts at 1, so ids returned in the old world must not carry over.
  ClearReturnedUnitIds();
  UnitsChanged = false;
  ClearUnitRegions();
}

}  // namespace zk

namespace zk {

// Every slot of the table and whether it is filled.
THookSlots UnitRecordHookSlots() {
  const auto& h = UnitRecordHooks;
  // A hook added to TUnitRecordHooks needs its own entry here to be listed.
  return {
      {"freeTasks", HookSet(h.freeTasks)},
      {"freeOwnedExtras", HookSet(h.freeOwnedExtras)},
  };
}

}  // namespace zk
