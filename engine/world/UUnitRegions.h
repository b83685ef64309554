// The units of the table filed by hex region: square regions of 8 x 8 hexes in the map's sheared
// coordinates, so that a question about the units near a hex looks at the regions around it and
// not at the whole table. The index only narrows the search: every caller still tests each unit it
// is handed with the unit's real position, and visits them in an order of its own.
//
// Within a region the units are filed by side (0 to 8, and one list for any higher number), so
// that a question that only wants units of some sides passes the other sides' lists over.
//
// The index follows the table: a record entered or taken out of a slot (NoteUnitSlot), and a unit
// whose hex or side changed (NoteUnitHex, NoteUnitSide), are refiled at once; SyncUnitRegions
// compares every slot with its filing and refiles what differs, which the unit loop runs every
// tick, so that a change made where no note is taken is caught there. A unit outside the regions'
// grid (a negative column or row included) is kept in a list of its own, of every side, that every
// question visits.
#pragma once
#include <bit>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "engine/world/UUnitTable.h"
#include "engine/world/U_Map.h"

namespace zk {

inline constexpr int32_t kUnitRegionShift = 3;  // regions of 8 x 8 hexes
inline constexpr int32_t kUnitRegionSize = 1 << kUnitRegionShift;

// The index is used while this is set; cleared, every search scans the whole table as before
// (the reference the index is compared with).
extern bool UnitRegionsOn;

void NoteUnitSlot(int32_t id);
void NoteUnitHex(const tclovek* u);
inline void NoteUnitSide(const tclovek* u) { NoteUnitHex(u); }
// A unit tried at a row of hexes, with nothing else filed in between, is filed once, at the last:
// UnitLeftItsFiling tells, at each hex tried, whether the hex lies outside the list the unit is
// filed in (or the unit is not filed); NoteUnitHexAfterTries, told whether any did, files it as
// noting every hex of the row would have (having left, it ends at its list's end even when the
// row ends in the list it began in).
bool UnitLeftItsFiling(const tclovek* u);
void NoteUnitHexAfterTries(const tclovek* u, bool left);
// With newBounds false the bounds below are kept as they are: a note lowers them at once, so kept
// bounds can only lie below the truth (a scripted priority taken away since), which the target
// search takes as a looser bound.
void SyncUnitRegions(bool newBounds = true);
void ClearUnitRegions();

// The least scripted target priority (`unsuitable`, 0 and up) any unit of the table holds for a
// side, or kNoScriptedPriority when none does: a bound for the target search. Found
// anew by SyncUnitRegions; a place that gives a unit a scripted priority notes it at once.
inline constexpr int32_t kNoScriptedPriority = 1 << 30;
int32_t LeastScriptedPriority(int32_t side);
void NoteScriptedPriority(int32_t side, int32_t priority);

// The least terrain height of a hex of the current map as SyncUnitRegions found it (0 before),
// a bound for the reach of weapons: the hexes' heights do not change once a map is made.
int32_t LeastMapHeight();

// The least hex distance from (x, y) to any hex of region (rx, ry).
int32_t UnitRegionLeastDistance(int32_t x, int32_t y, int32_t rx, int32_t ry);

// The side lists of the regions: bit s for side s (0 to 8), bit 9 for any higher side number.
inline constexpr int32_t kUnitRegionSideLists = 10;
inline constexpr uint32_t kAllUnitSides = (1u << kUnitRegionSideLists) - 1;
inline constexpr int32_t UnitRegionSideList(int32_t side) { return side >= 0 && side <= 8 ? side : 9; }

// The regions around (x, y) in rings: ring k holds the regions k regions away from the region of
// (x, y) (ring 0 also holds the list of units outside the grid). `ring(leastDistance)` is asked
// before each ring with the least hex distance a unit of that ring or a later one can have; it
// returns false to stop. `region(ids, count)` is called for every side list of `sides` of every
// region of the ring that may hold a unit within `radius` hexes (and for the list outside the grid,
// whatever the sides). A `region` that takes a third argument is handed the least hex distance a
// unit of the region can have (0 for the list outside the grid), to pass over a region it needs
// nothing of.
template <typename RingTest, typename RegionVisit>
void VisitUnitRegionRings(int32_t x, int32_t y, int32_t radius, uint32_t sides, RingTest&& ring, RegionVisit&& region);
template <typename RingTest, typename RegionVisit>
void VisitUnitRegionRings(int32_t x, int32_t y, int32_t radius, RingTest&& ring, RegionVisit&& region) {
  VisitUnitRegionRings(x, y, radius, kAllUnitSides, ring, region);
}

// The identifiers of the units filed within `radius` hexes of (x, y), or possibly so (a superset:
// test each), in ascending order.
void CollectUnitsNear(int32_t x, int32_t y, int32_t radius, std::vector<int32_t>& ids);
// For a scan of the table in identifier order that only acts on units within `radius` hexes of
// (x, y): those identifiers (CollectUnitsNear), or 1 .. UnitCount while the index is off or when
// the regions within the radius hold half the table or more (the caller skips empty slots).
void UnitIdsToScan(int32_t x, int32_t y, int32_t radius, std::vector<int32_t>& ids);

// Sets of table identifiers, one bit each, for a scan in identifier order that only acts on units
// of some property: it walks a set in place of the run 1 .. UnitCount. A set holds every unit that
// has its property now and possibly more (the scan still tests each unit it is handed): the place
// that gives a unit the property notes it at once, a refiled unit is entered with the properties
// it has, and SyncUnitRegions makes every set anew from the records. The sets are ready from a
// sync to the next clearing of the index (a world being loaded fills its records without notes).
inline constexpr int32_t kUnitIdWords = kMaxUnits / 64 + 1;
struct TUnitIdSet {
  uint64_t words[kUnitIdWords] = {};
  void Add(int32_t id) { words[id >> 6] |= uint64_t{1} << (id & 63); }
  bool Has(int32_t id) const { return (words[id >> 6] >> (id & 63)) & 1; }
  TUnitIdSet& operator|=(const TUnitIdSet& o) {
    for (int32_t w = 0; w < kUnitIdWords; ++w) words[w] |= o.words[w];
    return *this;
  }
  TUnitIdSet& operator&=(const TUnitIdSet& o) {
    for (int32_t w = 0; w < kUnitIdWords; ++w) words[w] &= o.words[w];
    return *this;
  }
  // The identifiers 1 .. UnitCount of the set, ascending.
  void ToIds(std::vector<int32_t>& ids) const;
};
// UnitRegionsOn, and the sets below made by a sync since the index was last cleared.
bool UnitIdSetsReady();
// The units with seenBy[group] above 0 (group 0 to 8).
const TUnitIdSet& UnitsSeenByGroup(int32_t group);
// The units of the side lists `sides` (bits as for VisitUnitRegionRings).
TUnitIdSet UnitsOfSides(uint32_t sides);
// The units whose action is the construction of a building (action 18).
const TUnitIdSet& UnitsUnderConstruction();
const TUnitIdSet& BuildingUnits();
// After a seenBy count of u rose from 0.
void NoteUnitSeen(const tclovek* u, int32_t group);

// The raw index, for the ring walk above.
namespace unit_regions {
inline constexpr int32_t kColumns = (kMaxHexCols + kUnitRegionSize - 1) / kUnitRegionSize + 1;
inline constexpr int32_t kRows = (kMaxHexRows + kUnitRegionSize - 1) / kUnitRegionSize;
// The side lists of region (rx, ry), and in `filed` the bits of those that hold a unit.
const std::vector<int32_t>* RegionLists(int32_t rx, int32_t ry, uint32_t& filed);
const std::vector<int32_t>& OutsideGrid();
}  // namespace unit_regions

template <typename RingTest, typename RegionVisit>
void VisitUnitRegionRings(int32_t x, int32_t y, int32_t radius, uint32_t sides, RingTest&& ring, RegionVisit&& region) {
  using namespace unit_regions;
  const int32_t cx = x >> kUnitRegionShift, cy = y >> kUnitRegionShift;
  const int32_t rings = radius <= 0 ? 0 : (radius - 1) / kUnitRegionSize + 1;
  for (int32_t k = 0; k <= rings; ++k) {
    // A region k rings away is at least (k - 1) * size + 1 hexes away along one axis.
    if (!ring(k == 0 ? 0 : (k - 1) * kUnitRegionSize + 1)) return;
    if (k == 0) {
      const std::vector<int32_t>& outside = OutsideGrid();
      if (!outside.empty()) {
        if constexpr (std::is_invocable_v<RegionVisit&, const int32_t*, int32_t, int32_t>)
          region(outside.data(), static_cast<int32_t>(outside.size()), 0);
        else
          region(outside.data(), static_cast<int32_t>(outside.size()));
      }
    }
    for (int32_t ry = cy - k; ry <= cy + k; ++ry) {
      if (ry < 0 || ry >= kRows) continue;
      const bool edgeRow = ry == cy - k || ry == cy + k;
      for (int32_t rx = cx - k; rx <= cx + k; rx += (edgeRow || k == 0) ? 1 : 2 * k) {
        if (rx < 0 || rx >= kColumns) continue;
        uint32_t filed = 0;
        const std::vector<int32_t>* lists = RegionLists(rx, ry, filed);
        filed &= sides;
        if (!filed) continue;
        const int32_t least = UnitRegionLeastDistance(x, y, rx, ry);
        if (least > radius) continue;
        for (; filed; filed &= filed - 1) {
          const std::vector<int32_t>& ids = lists[std::countr_zero(filed)];
          if constexpr (std::is_invocable_v<RegionVisit&, const int32_t*, int32_t, int32_t>)
            region(ids.data(), static_cast<int32_t>(ids.size()), least);
          else
            region(ids.data(), static_cast<int32_t>(ids.size()));
        }
      }
    }
  }
}

}  // namespace zk
