#include "engine/world/UUnitRegions.h"

#include <algorithm>
#include <bit>
#include <iterator>

namespace zk {

bool UnitRegionsOn = true;

namespace {

using unit_regions::kColumns;
using unit_regions::kRows;

constexpr int32_t kNowhere = -1;
constexpr int32_t kOutside = kColumns * kRows * kUnitRegionSideLists;

struct TFiling {
  const tclovek* unit = nullptr;
  int32_t x = 0, y = 0, side = 0;
  int32_t region = kNowhere;  // the list: the region's side list, or the list outside the grid
  int32_t slot = 0;  // the place of the identifier in its region's list
};

struct TUnitRegions {
  std::vector<int32_t> regions[kOutside + 1];
  uint16_t filedSides[kColumns * kRows] = {};  // per region: bit s while its side list s holds a unit
  TFiling filing[kMaxUnits + 1];
  int32_t highest = 0;  // no identifier above this one is filed
  const HexGrid* heightsOf = nullptr;
  int32_t leastHeight = 0;
  int32_t leastScripted[9] = {kNoScriptedPriority, kNoScriptedPriority, kNoScriptedPriority,
                              kNoScriptedPriority, kNoScriptedPriority, kNoScriptedPriority,
                              kNoScriptedPriority, kNoScriptedPriority, kNoScriptedPriority};
  // The identifier sets.
  TUnitIdSet seenBy[9];
  TUnitIdSet sideLists[kUnitRegionSideLists];
  TUnitIdSet underConstruction;
  TUnitIdSet buildings;
  bool setsReady = false;
};

constexpr int32_t kActionBuildingConstruction = 18;

TUnitRegions& Index() {
  static TUnitRegions* index = new TUnitRegions;
  return *index;
}

int32_t ListOfUnit(const tclovek* u) {
  const int32_t rx = u->x >> kUnitRegionShift, ry = u->y >> kUnitRegionShift;
  if (u->x < 0 || u->y < 0 || rx >= kColumns || ry >= kRows) return kOutside;
  return (ry * kColumns + rx) * kUnitRegionSideLists + UnitRegionSideList(u->side);
}

void Unfile(TUnitRegions& index, int32_t id) {
  TFiling& f = index.filing[id];
  if (f.region != kNowhere) {
    std::vector<int32_t>& list = index.regions[f.region];
    const int32_t last = list.back();
    list[static_cast<size_t>(f.slot)] = last;
    index.filing[last].slot = f.slot;
    list.pop_back();
    if (list.empty() && f.region < kOutside)
      index.filedSides[f.region / kUnitRegionSideLists] &= static_cast<uint16_t>(~(1u << (f.region % kUnitRegionSideLists)));
  }
  f = TFiling{};
}

// Enters the unit of slot id in the sets of the properties it has.
void EnterInSets(TUnitRegions& index, int32_t id, const tclovek* u) {
  for (int32_t g = 0; g < 9; ++g)
    if (u->seenBy[g] != 0) index.seenBy[g].Add(id);
  index.sideLists[UnitRegionSideList(u->side)].Add(id);
  if (u->action == kActionBuildingConstruction) index.underConstruction.Add(id);
  if (u->kind == kKindBuilding) index.buildings.Add(id);
}

void Refile(TUnitRegions& index, int32_t id, const tclovek* u) {
  TFiling& f = index.filing[id];
  if (u) EnterInSets(index, id, u);
  const int32_t region = u ? ListOfUnit(u) : kNowhere;
  if (f.unit == u && f.region == region) {
    if (u) {
      f.x = u->x;
      f.y = u->y;
      f.side = u->side;
    }
    return;
  }
  Unfile(index, id);
  if (!u) return;
  f.unit = u;
  f.x = u->x;
  f.y = u->y;
  f.side = u->side;
  f.region = region;
  if (region != kNowhere) {
    std::vector<int32_t>& list = index.regions[region];
    f.slot = static_cast<int32_t>(list.size());
    list.push_back(id);
    if (region < kOutside) index.filedSides[region / kUnitRegionSideLists] |= static_cast<uint16_t>(1u << (region % kUnitRegionSideLists));
  }
  if (id > index.highest) index.highest = id;
}

bool InTable(const tclovek* u) { return u && u->id >= 1 && u->id <= kMaxUnits && UnitTable[u->id] == u; }

}  // namespace

void NoteUnitSlot(int32_t id) {
  if (id >= 1 && id <= kMaxUnits) Refile(Index(), id, UnitTable[id]);
}

void NoteUnitHex(const tclovek* u) {
  if (InTable(u)) Refile(Index(), u->id, u);
}

bool UnitLeftItsFiling(const tclovek* u) {
  if (!InTable(u)) return false;
  const TFiling& f = Index().filing[u->id];
  return f.unit != u || f.region != ListOfUnit(u);
}

void NoteUnitHexAfterTries(const tclovek* u, bool left) {
  if (!InTable(u)) return;
  TUnitRegions& index = Index();
  // Each hex of the row outside the first list was entered at the end of its list and left
  // again before anything else was filed: only the first leaving and the last entry remain.
  if (left) Unfile(index, u->id);
  Refile(index, u->id, u);
}

void SyncUnitRegions(bool newBounds) {
  TUnitRegions& index = Index();
  const int32_t top = std::max(index.highest, UnitCount);
  int32_t least[9];
  std::fill(std::begin(least), std::end(least), kNoScriptedPriority);
  // The sets are made anew with the bounds; in between, a refiled unit is entered in them.
  if (newBounds) {
    for (TUnitIdSet& set : index.seenBy) set = TUnitIdSet{};
    for (TUnitIdSet& set : index.sideLists) set = TUnitIdSet{};
    index.underConstruction = index.buildings = TUnitIdSet{};
  }
  for (int32_t id = 1; id <= top; ++id) {
    const tclovek* u = id <= UnitCount ? UnitTable[id] : nullptr;
    // The records are far apart in memory: ask for the fields read here a few records on.
    if (newBounds && id + 8 <= UnitCount)
      if (const tclovek* ahead = UnitTable[id + 8]) {
        __builtin_prefetch(&ahead->x);
        __builtin_prefetch(&ahead->action);
        __builtin_prefetch(&ahead->seenBy);
      }
    const TFiling& f = index.filing[id];
    if (f.unit != u || (u && (f.x != u->x || f.y != u->y || f.side != u->side))) Refile(index, id, u);
    else if (u && newBounds) EnterInSets(index, id, u);
    if (!u || !newBounds) continue;
    for (int32_t s = 0; s < 9; ++s)
      if (u->unsuitable[s] >= 0 && u->unsuitable[s] < least[s]) least[s] = u->unsuitable[s];
  }
  index.setsReady = true;
  if (newBounds) std::copy(std::begin(least), std::end(least), index.leastScripted);
  index.highest = UnitCount;
  if (index.heightsOf != CurrentMap) {
    index.heightsOf = CurrentMap;
    int32_t lowest = 255;
    if (CurrentMap) ForEachMapHex([&lowest](int x, int y) { lowest = std::min<int32_t>(lowest, HexAt(x, y).height); });
    index.leastHeight = CurrentMap ? lowest : 0;
  }
}

int32_t LeastMapHeight() { return Index().leastHeight; }

int32_t LeastScriptedPriority(int32_t side) {
  return side >= 0 && side < 9 ? Index().leastScripted[side] : 0;
}

void NoteScriptedPriority(int32_t side, int32_t priority) {
  if (side < 0 || side >= 9 || priority < 0) return;
  int32_t& least = Index().leastScripted[side];
  if (priority < least) least = priority;
}

void ClearUnitRegions() {
  TUnitRegions& index = Index();
  for (auto& list : index.regions) list.clear();
  std::fill(std::begin(index.filedSides), std::end(index.filedSides), uint16_t{0});
  for (auto& f : index.filing) f = TFiling{};
  index.highest = 0;
  index.setsReady = false;
  index.heightsOf = nullptr;
  index.leastHeight = 0;
  std::fill(std::begin(index.leastScripted), std::end(index.leastScripted), kNoScriptedPriority);
}

int32_t UnitRegionLeastDistance(int32_t x, int32_t y, int32_t rx, int32_t ry) {
  // The hex distance of an offset (dc, dr) is max(|dc|, |dr|, |dc - dr|); each of the three is at
  // least its least value over the region.
  const int32_t c0 = rx * kUnitRegionSize - x, c1 = c0 + kUnitRegionSize - 1;
  const int32_t r0 = ry * kUnitRegionSize - y, r1 = r0 + kUnitRegionSize - 1;
  auto least = [](int32_t lo, int32_t hi) { return lo > 0 ? lo : hi < 0 ? -hi : 0; };
  return std::max({least(c0, c1), least(r0, r1), least(c0 - r1, c1 - r0)});
}

void CollectUnitsNear(int32_t x, int32_t y, int32_t radius, std::vector<int32_t>& ids) {
  // One bit per identifier puts them in order without a sort.
  constexpr int32_t kWords = kMaxUnits / 64 + 1;
  uint64_t bits[kWords] = {};
  VisitUnitRegionRings(
      x, y, radius, [](int32_t) { return true; },
      [&bits](const int32_t* list, int32_t n) {
        for (int32_t i = 0; i < n; ++i) bits[list[i] >> 6] |= uint64_t{1} << (list[i] & 63);
      });
  ids.clear();
  for (int32_t w = 0; w < kWords; ++w)
    for (uint64_t word = bits[w]; word; word &= word - 1) ids.push_back(w * 64 + std::countr_zero(word));
}

void UnitIdsToScan(int32_t x, int32_t y, int32_t radius, std::vector<int32_t>& ids) {
  // Regions that hold most of the table are no narrowing: the plain run of identifiers is cheaper
  // to make than their sorted list.
  if (UnitRegionsOn) {
    int32_t filed = 0;
    VisitUnitRegionRings(
        x, y, radius, [&filed](int32_t) { return filed * 2 < UnitCount; },
        [&filed](const int32_t*, int32_t n) { filed += n; });
    if (filed * 2 < UnitCount) return CollectUnitsNear(x, y, radius, ids);
  }
  ids.resize(static_cast<size_t>(UnitCount));
  for (int32_t id = 1; id <= UnitCount; ++id) ids[static_cast<size_t>(id - 1)] = id;
}

void TUnitIdSet::ToIds(std::vector<int32_t>& ids) const {
  ids.clear();
  const int32_t lastWord = UnitCount >> 6;
  for (int32_t w = 0; w <= lastWord && w < kUnitIdWords; ++w)
    for (uint64_t word = words[w]; word; word &= word - 1) {
      const int32_t id = w * 64 + std::countr_zero(word);
      if (id > UnitCount) return;
      ids.push_back(id);
    }
}

bool UnitIdSetsReady() { return UnitRegionsOn && Index().setsReady; }

const TUnitIdSet& UnitsSeenByGroup(int32_t group) { return Index().seenBy[group >= 0 && group < 9 ? group : 0]; }

TUnitIdSet UnitsOfSides(uint32_t sides) {
  TUnitIdSet set;
  for (sides &= kAllUnitSides; sides; sides &= sides - 1) set |= Index().sideLists[std::countr_zero(sides)];
  return set;
}

const TUnitIdSet& UnitsUnderConstruction() { return Index().underConstruction; }
const TUnitIdSet& BuildingUnits() { return Index().buildings; }

void NoteUnitSeen(const tclovek* u, int32_t group) {
  if (u && u->id >= 1 && u->id <= kMaxUnits && group >= 0 && group < 9 && UnitTable[u->id] == u)
    Index().seenBy[group].Add(u->id);
}

void NoteUnitAction(const tclovek* u) {
  if (u && u->action == kActionBuildingConstruction && u->id >= 1 && u->id <= kMaxUnits && UnitTable[u->id] == u)
    Index().underConstruction.Add(u->id);
}

namespace unit_regions {
const std::vector<int32_t>* RegionLists(int32_t rx, int32_t ry, uint32_t& filed) {
  TUnitRegions& index = Index();
  const int32_t region = ry * kColumns + rx;
  filed = index.filedSides[region];
  return &index.regions[region * kUnitRegionSideLists];
}
const std::vector<int32_t>& OutsideGrid() { return Index().regions[kOutside]; }
}  // namespace unit_regions

}  // namespace zk
