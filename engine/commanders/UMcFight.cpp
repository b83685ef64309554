/*
 * Gives the commander kinds of the fight and care group their common ground: typed access to a
 * slot's record, the link between a child and its registry, bounded unit lists, draws of free
 * hexes and the release by kind. The getters turn a slot into a record or null, and the list
 * operations choose what to do from that result. A child keeps only its registry's identifier and
 * looks the record up when it needs it. Attack and patrol hold plain unit lists, while defend,
 * withdraw and repair hold candidates; new numbers enter either sort at the front.
 */
#include "engine/commanders/UMcFight.h"

#include <algorithm>

#include "engine/behaviour/TTaskNode.h"
#include "engine/commanders/UMcGyver.h"
#include "engine/commanders/UMcOrders.h"
#include "engine/commanders/UMcRegistry.h"
#include "engine/foundation/URandom.h"
#include "engine/world/UAreas.h"
#include "engine/world/UHexGeometry.h"

namespace zk {
namespace mcfight {

// Erases the first match only, which is enough because MoveToFront never inserts a number twice.
bool RemoveNumber(std::vector<int32_t>& list, int32_t n) {
  const auto it = std::find(list.begin(), list.end(), n);
  if (it == list.end()) return false;
  list.erase(it);
  return true;
}

// Moved to the front: removed when present, then pushed. A full list takes no new number.
bool MoveToFront(std::vector<int32_t>& list, int32_t n) {
  RemoveNumber(list, n);
  // Tested after the removal, so a number already in a full list has freed its own place and can
  // still move to the front.
  if (static_cast<int>(list.size()) >= kMcListCapacity) return false;
  list.insert(list.begin(), n);
  return true;
}

// RandomHexNear: a uniformly chosen hex of the ring at a drawn distance.
void DrawHexNear(int32_t x, int32_t y, int32_t r, int32_t& ox, int32_t& oy) {
  // A negative radius counts as 0. With r = 3 the distance is 0 to 3, each equally likely, so a
  // hex near the centre comes up more often than one on the outer ring.
  const int32_t d = RandomStream12(std::max(r, 0) + 1);
  ox = x;
  oy = y;
  if (d == 0) return;
  const int32_t k = RandomStream12(6);
  const int32_t e = RandomStream12(d);
  // d steps in direction k reach a corner of the ring, and e steps two directions further on walk
  // along its side. Since e stays below d, the next corner belongs to the next k: for d = 2 the 6
  // * 2 pairs give the 12 hexes once each.
  ox += d * HexDX[k] + e * HexDX[(k + 2) % 6];
  oy += d * HexDY[k] + e * HexDY[(k + 2) % 6];
}

// RandomHexInArea, with a bound on the draws for an area without a marked cell.
bool DrawHexInArea(int32_t area, int32_t& ox, int32_t& oy) {
  if (area < 1 || area > AreaCount || !Areas[area] || !Areas[area]->cells) return false;
  const TAreaBitmap& b = *Areas[area]->cells;
  if (b.width <= 0 || b.height <= 0) return false;
  for (int i = 0; i < 10000; ++i) {
    const int32_t c = RandomStream12(b.width);
    const int32_t r = RandomStream12(b.height);
    // Cells are drawn from the bounding rectangle and unmarked ones rejected, which keeps the
    // marked cells equally likely whatever the area's shape.
    if (b.Contains(b.x0 + c, b.y0 + r)) {
      ox = b.x0 + c;
      oy = b.y0 + r;
      return true;
    }
  }
  return false;
}

}  // namespace mcfight

// The range is tested before McKind and the table are touched, so a slot of -1 gives null. The
// table keeps ownership of the record.
TMcDefendData* McDefendOf(int slot) {
  return slot >= 0 && slot < kMcSlotCount && McKind(slot) == kMcDefend ? McTable.slots[slot].defend.get() : nullptr;
}
TMcAttackData* McAttackOf(int slot) {
  return slot >= 0 && slot < kMcSlotCount && McKind(slot) == kMcAttack ? McTable.slots[slot].attack.get() : nullptr;
}
TMcPatrolData* McPatrolOf(int slot) {
  return slot >= 0 && slot < kMcSlotCount && McKind(slot) == kMcPatrol ? McTable.slots[slot].patrol.get() : nullptr;
}
TMcRepairData* McRepairOf(int slot) {
  return slot >= 0 && slot < kMcSlotCount && McKind(slot) == kMcRepair ? McTable.slots[slot].repair.get() : nullptr;
}
TMcWithdrawData* McWithdrawOf(int slot) {
  return slot >= 0 && slot < kMcSlotCount && McKind(slot) == kMcWithdraw ? McTable.slots[slot].withdraw.get()
                                                                         : nullptr;
}

TMcRegistryData* McRegistryOf(int32_t registryId) {
  const int slot = McSlotOf(registryId);
  return slot >= 0 && McKind(slot) == kMcRegistry ? McTable.slots[slot].registry.get() : nullptr;
}

// Does not raise the registry's child count; the caller gets the record for that. Without a
// registry the side is 0 and the link stays unlinked, so a later UnlinkMcChild does nothing.
TMcRegistryData* LinkMcChild(int slot, TMcChildLink& link, int32_t registryId) {
  TMcRegistryData* reg = McRegistryOf(registryId);
  link.id = McId(slot);
  link.registryId = registryId;
  link.linked = reg != nullptr;
  link.side = reg ? reg->side : 0;
  return reg;
}

std::vector<int32_t> McChildUnits(const TMcChildLink& link, const std::vector<int32_t>& units, bool owned) {
  std::vector<int32_t> out;
  for (int32_t n : units) {
    const pjednotka u = n >= 1 && n <= kMaxUnits ? UnitById(n) : nullptr;
    if (!u || !u->placed || u->side != link.side || (owned && !IsInMcUnitList(link.id, n))) continue;
    if (std::find(out.begin(), out.end(), n) != out.end() || static_cast<int>(out.size()) >= kMcListCapacity) continue;
    // Cleared only after the filters above, so a unit that is left out keeps its orders.
    if (owned) ClearTaskQueue(u);
    out.push_back(n);
  }
  return out;
}

void McRetreatMove(const tclovek* u, const TMcArea& area) {
  if (area.form == 1) McSendToArea(u, area.index, true);
  if (area.form == 2) McSendTask(u, 'M', true, nullptr, area.x, area.y);
}

bool McHexFree(int32_t x, int32_t y) {
  // Must come first, because HexAt is read only for a hex on the map.
  if (!HexOnMap(x, y)) return false;
  const HexRecord& h = HexAt(x, y);
  return !h.unit && !h.environment && (h.blockFlags & 8) == 0;
}

bool McRandomFreeHex(const TMcArea& area, int32_t& x, int32_t& y) {
  if (area.form != 1 && area.form != 2) return false;
  for (int i = 0; i < 100; ++i) {
    int32_t hx = -1, hy = -1;
    if (area.form == 1) {
      // No marked cell was found, so further rounds are pointless. The circle draw has no such
      // failure, but may leave the map, which McHexFree rejects.
      if (!mcfight::DrawHexInArea(area.index, hx, hy)) return false;
    } else {
      mcfight::DrawHexNear(area.x, area.y, area.radius, hx, hy);
    }
    if (McHexFree(hx, hy)) {
      x = hx;
      y = hy;
      return true;
    }
  }
  return false;
}

// The member pointer selects which counter of the registry drops. Clearing the flag first makes a
// second call harmless: the count goes down once per child.
void UnlinkMcChild(TMcChildLink& link, int32_t TMcRegistryData::*count) {
  if (!link.linked) return;
  link.linked = false;
  if (TMcRegistryData* reg = McRegistryOf(link.registryId)) --(reg->*count);
}

void FreeMcFightData(int slot) {
  switch (McKind(slot)) {
    case kMcDefend: FreeMcDefend(slot); break;
    case kMcAttack: FreeMcAttack(slot); break;
    case kMcPatrol: FreeMcPatrol(slot); break;
    case kMcRepair: FreeMcRepairData(slot); break;
    case kMcWithdraw: FreeMcWithdrawData(slot); break;
    default: break;
  }
}

void KillMcRegistryChildren(const TMcRegistryData* registry) {
  if (!registry) return;
  for (int s = 0; s < McHighestSlotCount(); ++s) {
    TMcRecord& r = McTable.slots[s];
    TMcChildLink* link = nullptr;
    if (McKind(s) == kMcDefend && r.defend) link = r.defend.get();
    if (McKind(s) == kMcAttack && r.attack) link = r.attack.get();
    if (McKind(s) == kMcPatrol && r.patrol) link = r.patrol.get();
    if (!link || !link->linked || link->registryId != registry->id) continue;
    link->linked = false;
    // The link is cleared before KillMc, so an UnlinkMcChild during the release leaves the going
    // registry's counts alone. The identifier is taken before the kill because the event still
    // needs it afterwards.
    const int32_t id = McId(s);
    KillMc(id);
    McEvent(24, id, kMcDoneKilledByReg);
  }
}

void McFightForgetUnit(int slot, int32_t unitId) {
  if (TMcAttackData* a = McAttackOf(slot)) mcfight::RemoveNumber(a->units, unitId);
  if (TMcPatrolData* p = McPatrolOf(slot)) mcfight::RemoveNumber(p->units, unitId);
}

void McFightNoteUnit(int slot, int32_t unitId) {
  std::vector<int32_t>* list = nullptr;
  if (TMcAttackData* a = McAttackOf(slot)) list = &a->units;
  if (TMcPatrolData* p = McPatrolOf(slot)) list = &p->units;
  // A unit already listed keeps its place; only a new one goes to the front.
  if (list && std::find(list->begin(), list->end(), unitId) == list->end()) mcfight::MoveToFront(*list, unitId);
}

namespace mcfight {

std::vector<int32_t>* CandidatesOf(int slot, int32_t category) {
  if (TMcDefendData* d = McDefendOf(slot)) return &d->candidates;
  if (TMcWithdrawData* w = McWithdrawOf(slot)) return &w->candidates;
  if (TMcRepairData* r = McRepairOf(slot)) return category >= 0 && category <= 2 ? &r->lists[category] : nullptr;
  return nullptr;
}

}  // namespace mcfight

bool McCandidateAdd(int slot, int32_t unitId, int32_t category) {
  // A full candidate list refuses the unit; another repair category adds nothing.
  std::vector<int32_t>* list = mcfight::CandidatesOf(slot, category);
  // Without a list, a repair commander still answers true, while a kind without candidates answers
  // false.
  if (!list) return McKind(slot) == kMcRepair;
  return mcfight::MoveToFront(*list, unitId);
}

bool McCandidateRemove(int slot, int32_t unitId, int32_t category) {
  std::vector<int32_t>* list = mcfight::CandidatesOf(slot, category);
  bool found = list && mcfight::RemoveNumber(*list, unitId);
  // The array removal stands left of the || so that it runs even when the unit was already found
  // among the candidates.
  if (TMcWithdrawData* w = McWithdrawOf(slot)) found = IntArrayRemove(w->withdrawn, unitId) || found;
  return found;
}

std::vector<int32_t> McCandidateList(int slot, int32_t category) {
  std::vector<int32_t> out;
  if (const std::vector<int32_t>* list = mcfight::CandidatesOf(slot, category))
    for (int32_t n : *list)
      if (static_cast<int>(out.size()) < kMcListCapacity) out.push_back(n);
  return out;
}

}  // namespace zk
