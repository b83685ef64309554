/*
 * Sends idle units to places of a guarded area that their side has not seen for a while. At
 * creation the area of the parent registry becomes a rectangle of cell ages, where 0 means outside
 * the area. The tick works only in step with the registry's refresh: it ages the map, reports a
 * registered enemy if there is one, and otherwise draws an old cell for each idle unit. Without
 * its registry the commander ends itself.
 */
#include <algorithm>

#include "engine/behaviour/UUnitPredicates.h"
#include "engine/behaviour/UWorldQueries.h"
#include "engine/commanders/UMcFight.h"
#include "engine/commanders/UMcGyver.h"
#include "engine/commanders/UMcOrders.h"
#include "engine/commanders/UMcRegistry.h"
#include "engine/foundation/URandom.h"
#include "engine/world/UAreas.h"
#include "engine/world/UHexGeometry.h"

namespace zk {
namespace mcpatrol {

// [option, value] lists and the plain switch 11; other entries are ignored.
void ApplyOptions(TMcPatrolData& p, const std::vector<TMcArg>& options) {
  for (const TMcArg& o : options) {
    if (!o.isList) {
      if (o.value == kMcPatAggressive || o.value == -kMcPatAggressive) p.aggressive = o.value > 0;
      continue;
    }
    if (o.items.size() < 2) continue;
    // The retreat options get the first look; the fuel limit is tested only when they refuse the
    // entry.
    if (!ApplyMcRetreatOption(p, o.items[0].value, o.items[1]) && o.items[0].value == kMcOutOfFuel)
      p.outOfFuel = o.items[1].value;
  }
}

}  // namespace mcpatrol

void BuildMcPatrolMap(TMcPatrolData& p, const TMcArea& area) {
  p.map.reset();
  if (area.form == 1) {
    TMcPatrolMap m;
    // An unknown area or one without cells still stores a map, but an empty one, from which
    // DrawMcPatrolCell draws nothing.
    if (area.index >= 1 && area.index <= AreaCount && Areas[area.index] && Areas[area.index]->cells) {
      const TAreaBitmap& b = *Areas[area.index]->cells;
      m.x0 = b.x0;
      m.y0 = b.y0;
      m.width = std::clamp(b.width, 0, kMcPatrolMapMaxWidth);
      m.height = std::max(b.height, 0);
      m.ages.assign(static_cast<size_t>(m.width) * static_cast<size_t>(m.height), 0);
      for (int32_t r = 0; r < m.height; ++r)
        for (int32_t c = 0; c < m.width; ++c)
          if (HexOnMap(m.x0 + c, m.y0 + r) && b.Contains(m.x0 + c, m.y0 + r))
            m.ages[static_cast<size_t>(r * m.width + c)] = 1;
    }
    p.map = std::move(m);
  } else if (area.form == 2) {
    int32_t left = 0, top = 0, right = -1, bottom = -1;
    bool any = false;
    // The first pass over the map finds the rectangle around the circle; the second, below, marks
    // the cells inside the radius. A circle that touches no map hex leaves the map empty.
    ForEachMapHex([&](int x, int y) {
      if (HexDistance(area.x, area.y, x, y) > area.radius) return;
      if (!any) {
        left = right = x;
        top = bottom = y;
        any = true;
      }
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    });
    TMcPatrolMap m;
    if (any) {
      m.x0 = left;
      m.y0 = top;
      // The width limit cuts columns off on the right, so those hexes are never patrolled.
      m.width = std::min(right - left + 1, kMcPatrolMapMaxWidth);
      m.height = bottom - top + 1;
      m.ages.assign(static_cast<size_t>(m.width) * static_cast<size_t>(m.height), 0);
      for (int32_t r = 0; r < m.height; ++r)
        for (int32_t c = 0; c < m.width; ++c)
          if (HexOnMap(m.x0 + c, m.y0 + r) && HexDistance(area.x, area.y, m.x0 + c, m.y0 + r) <= area.radius)
            m.ages[static_cast<size_t>(r * m.width + c)] = 1;
    }
    p.map = std::move(m);
  }
}

void AgeMcPatrolMap(TMcPatrolMap& map, int32_t side) {
  const int32_t slot = SightGroupOf(side);
  for (int32_t r = 0; r < map.height; ++r)
    for (int32_t c = 0; c < map.width; ++c) {
      uint8_t& age = map.ages[static_cast<size_t>(r * map.width + c)];
      // Age 0 must stay 0, since it is what keeps a cell outside the area.
      if (age == 0 || !HexOnMap(map.x0 + c, map.y0 + r)) continue;
      const bool seen = slot >= 0 && slot <= 8 && HexAt(map.x0 + c, map.y0 + r).sightCount[slot] >= 1;
      // A cell in sight goes back to 1, the others grow older by one per refresh and stop at 255
      // so that the byte can't wrap to 0.
      if (seen)
        age = 1;
      else if (age < 255)
        ++age;
    }
}

// Looks for a cell of age 10 or more and lowers the wanted age by one on each sixth draw: draws 1
// to 5 ask for 10, draw 6 for 9, draw 12 for 8. A fresh map, with ages of 1 at most, can first
// match on draw 54. Draw 60 asks for 0 and takes whatever cell it hits, so the loop always ends.
bool DrawMcPatrolCell(const TMcPatrolMap& map, int32_t& x, int32_t& y) {
  // An empty rectangle has no cell to draw: no draw below 0 is made.
  if (map.width <= 0 || map.height <= 0) return false;
  int32_t t = 10, k = 0, cx = 0, cy = 0;
  for (;;) {
    cx = RandomStream12(map.width);
    cy = RandomStream12(map.height);
    ++k;
    if (k > 5) --t;
    if (map.ages[static_cast<size_t>(cy * map.width + cx)] >= t) break;
    if (k > 5) k = 0;
    if (t <= 0) break;
  }
  x = map.x0 + cx;
  y = map.y0 + cy;
  return true;
}

void CreateMcPatrol(int slot, const std::vector<int32_t>& units, int32_t registryId, const std::vector<TMcArg>& options) {
  auto p = std::make_shared<TMcPatrolData>();
  TMcRegistryData* reg = LinkMcChild(slot, *p, registryId);
  if (reg) ++reg->patrolCount;
  p->units = McChildUnits(*p, units, true);
  mcpatrol::ApplyOptions(*p, options);
  // Without a registry there is no area, and the patrol stays without a map.
  if (reg) BuildMcPatrolMap(*p, reg->areaToGuard);
  McTable.slots[slot].patrol = p;
}

void McPatrolTick(int slot) {
  TMcPatrolData* p = McPatrolOf(slot);
  if (!p) return;
  TMcRegistryData* reg = McRegistryOf(p->registryId);
  if (!reg) {
    FinishMc(slot, kMcDoneKilled);
    return;
  }
  // McRegistryTick sets the count to 1 when it refreshes, so this passes once per refresh and the
  // result list read below is a current one.
  if (reg->refreshCount != 1) return;
  std::vector<pjednotka> active;
  for (int32_t n : p->units) {
    pjednotka u = UnitById(n);
    if (u && u->placed && u->side == reg->side && IsUnitCombatReady(u) && active.size() < kUnitIdArrayCapacity)
      active.push_back(u);
  }
  // The map ages before the alarm check, so it stays up to date while enemies are registered.
  if (p->map) AgeMcPatrolMap(*p->map, p->side);
  for (int32_t n : reg->result)
    if (UnitById(n)) {
      // One enemy that still exists is enough: the event goes out and the units get no new goals
      // in this step.
      McEvent(38, reg->id, n);
      return;
    }
  for (pjednotka u : active) {
    if (IsVehicleUnit(u) && p->outOfFuel != -1 && u->vehicle.fuel < p->outOfFuel) McEvent(37, reg->id, u->id);
    if (u->tasks || !p->map || (reg->areaToGuard.form != 1 && reg->areaToGuard.form != 2)) continue;
    // A drawn hex that isn't free is drawn again, up to 100 times; after that the unit stays idle
    // until the next refresh.
    for (int i = 0; i < 100; ++i) {
      int32_t x = 0, y = 0;
      if (!DrawMcPatrolCell(*p->map, x, y)) break;
      if (!McHexFree(x, y)) continue;
      McSendTask(u, p->aggressive ? 'a' : 'M', true, nullptr, x, y);
      break;
    }
  }
}

void FreeMcPatrol(int slot) {
  TMcRecord& r = McTable.slots[slot];
  // Unlinking needs the record, so it comes before the reset.
  if (r.patrol) UnlinkMcChild(*r.patrol, &TMcRegistryData::patrolCount);
  r.patrol.reset();
}

}  // namespace zk
