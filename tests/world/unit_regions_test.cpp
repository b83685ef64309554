// The units' region index: a question about the units near a hex is answered with every unit of
// the table within the distance (and possibly more, never fewer), in identifier order, while units
// are made, move with a note, move without one until the next sync, and go.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "engine/world/UHexGeometry.h"
#include "engine/world/UMapBuilder.h"
#include "engine/world/UUnitRegions.h"
#include "engine/world/UUnitTable.h"
#include "engine/world/UWorldState.h"

namespace zk {
namespace {

class UnitRegions : public testing::Test {
 protected:
  void SetUp() override {
    ResetWorldModel();
    BuildFlatMap(60, 60);
  }
  void TearDown() override { ResetWorldModel(); }

  static pjednotka Unit(int32_t x, int32_t y) {
    TCreationBlock b;
    b.x = x;
    b.y = y;
    return NewUnitRecord(b, kKindPerson, 0);
  }

  // Every unit within the radius is listed, the list is ascending, and each listed unit exists.
  static void ExpectCovered(int32_t x, int32_t y, int32_t radius) {
    std::vector<int32_t> ids;
    CollectUnitsNear(x, y, radius, ids);
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
    for (int32_t id = 1; id <= UnitCount; ++id) {
      const tclovek* u = UnitTable[id];
      const bool listed = std::binary_search(ids.begin(), ids.end(), id);
      if (!u) {
        EXPECT_FALSE(listed) << id;
      } else if (HexDistance(x, y, u->x, u->y) <= radius) {
        EXPECT_TRUE(listed) << id << " near " << x << "," << y;
      }
    }
  }
};

TEST_F(UnitRegions, LeastDistanceOfARegionIsNeverAboveAHexOfIt) {
  for (int32_t x : {0, 5, 7, 8, 30, 61})
    for (int32_t y : {0, 3, 8, 15, 40})
      for (int32_t rx = 0; rx < 10; ++rx)
        for (int32_t ry = 0; ry < 8; ++ry) {
          int32_t least = 1 << 20;
          for (int32_t c = 0; c < kUnitRegionSize; ++c)
            for (int32_t r = 0; r < kUnitRegionSize; ++r)
              least = std::min(least, HexDistance(x, y, rx * kUnitRegionSize + c, ry * kUnitRegionSize + r));
          EXPECT_LE(UnitRegionLeastDistance(x, y, rx, ry), least) << x << "," << y << " region " << rx << "," << ry;
        }
}

TEST_F(UnitRegions, FollowsUnitsThatAreMadeMovedAndGone) {
  std::mt19937 rnd(7);
  std::vector<pjednotka> units;
  for (int i = 0; i < 300; ++i) units.push_back(Unit(static_cast<int32_t>(rnd() % 90), static_cast<int32_t>(rnd() % 60)));
  // A unit off the grid's columns and one at a negative column are still found.
  units.push_back(Unit(-3, 10));
  units.push_back(Unit(400, 10));
  for (int32_t radius : {0, 1, 7, 8, 9, 37}) {
    ExpectCovered(20, 20, radius);
    ExpectCovered(0, 0, radius);
    ExpectCovered(-2, 10, radius);
  }
  // Moves with a note are followed at once.
  for (int i = 0; i < 100; ++i) {
    pjednotka u = units[rnd() % units.size()];
    u->x = static_cast<int32_t>(rnd() % 90);
    u->y = static_cast<int32_t>(rnd() % 60);
    NoteUnitHex(u);
  }
  ExpectCovered(33, 17, 12);
  // Moves without a note are caught by the sync; a slot emptied and taken again too.
  for (int i = 0; i < 100; ++i) {
    pjednotka u = units[rnd() % units.size()];
    u->x = static_cast<int32_t>(rnd() % 90);
    u->y = static_cast<int32_t>(rnd() % 60);
  }
  const int32_t gone = units[5]->id;
  FreeUnitRecord(UnitTable[gone]);
  UnitTable[gone] = nullptr;
  SyncUnitRegions();
  ExpectCovered(45, 30, 20);
  ExpectCovered(10, 50, 37);
  TCreationBlock b;
  b.x = 12;
  b.y = 12;
  ASSERT_NE(NewUnitRecord(b, kKindPerson, gone), nullptr);
  ExpectCovered(12, 12, 0);
}

TEST_F(UnitRegions, ScanListIsTheNearUnitsOrTheWholeRunWhenTheyAreMost) {
  // 40 units in a far corner, 10 around (50, 50).
  for (int32_t i = 0; i < 40; ++i) Unit(i % 8, i / 8);
  for (int32_t i = 0; i < 10; ++i) Unit(48 + i % 4, 48 + i / 4);
  struct TCase {
    int32_t x, y, radius;
    bool wholeRun;
  } cases[] = {{50, 50, 3, false}, {50, 50, 0, false}, {3, 3, 2, true}, {50, 50, 200, true}};
  for (const TCase& c : cases) {
    std::vector<int32_t> ids;
    UnitIdsToScan(c.x, c.y, c.radius, ids);
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    for (int32_t id = 1; id <= UnitCount; ++id)
      if (HexDistance(c.x, c.y, UnitTable[id]->x, UnitTable[id]->y) <= c.radius) {
        EXPECT_TRUE(std::binary_search(ids.begin(), ids.end(), id)) << id;
      }
    EXPECT_EQ(ids.size() == static_cast<size_t>(UnitCount), c.wholeRun) << c.x << "," << c.y << " radius " << c.radius;
  }
}

TEST_F(UnitRegions, RingsComeNearestFirstAndStopWhenAsked) {
  for (int32_t x = 0; x < 60; x += 3) Unit(x, 30);
  std::vector<int32_t> bounds;
  int32_t visited = 0;
  VisitUnitRegionRings(
      29, 30, 37,
      [&](int32_t least) {
        bounds.push_back(least);
        return least < 9;
      },
      [&](const int32_t*, int32_t n) { visited += n; });
  EXPECT_TRUE(std::is_sorted(bounds.begin(), bounds.end()));
  EXPECT_EQ(bounds.front(), 0);
  EXPECT_EQ(bounds.back(), 9);
  // Rings 0 and 1 are the regions 16..39 of the row: the units at 18, 21, ..., 39.
  EXPECT_EQ(visited, 8);
}

// A visit that asks for it is handed each region's least distance, never above the distance of a
// unit in it.
TEST_F(UnitRegions, ARegionsLeastDistanceIsHandedWithItsUnits) {
  std::mt19937 rnd(5);
  for (int i = 0; i < 150; ++i) Unit(static_cast<int32_t>(rnd() % 60), static_cast<int32_t>(rnd() % 60));
  int32_t handed = 0;
  VisitUnitRegionRings(
      27, 33, 30, [](int32_t) { return true; },
      [&](const int32_t* ids, int32_t n, int32_t least) {
        for (int32_t i = 0; i < n; ++i) {
          const tclovek* u = UnitTable[ids[i]];
          EXPECT_LE(least, HexDistance(27, 33, u->x, u->y)) << ids[i];
        }
        handed += n;
      });
  EXPECT_GT(handed, 50);
}

// A visit for some sides hands every unit of those sides near the hex, a unit whose side changed
// included (at once with a note, after the sync without one), and passes the other sides' lists
// over; a side number above 8 has the list of bit 9.
TEST_F(UnitRegions, VisitForSomeSidesFollowsSideChanges) {
  std::mt19937 rnd(3);
  std::vector<pjednotka> units;
  for (int i = 0; i < 200; ++i) {
    pjednotka u = Unit(static_cast<int32_t>(rnd() % 60), static_cast<int32_t>(rnd() % 60));
    u->side = static_cast<uint8_t>(rnd() % 11);
    NoteUnitSide(u);
    units.push_back(u);
  }
  auto expectSides = [](uint32_t sides) {
    std::vector<int32_t> handed;
    VisitUnitRegionRings(
        30, 30, 25, sides, [](int32_t) { return true; },
        [&](const int32_t* ids, int32_t n) { handed.insert(handed.end(), ids, ids + n); });
    std::sort(handed.begin(), handed.end());
    for (int32_t id = 1; id <= UnitCount; ++id) {
      const tclovek* u = UnitTable[id];
      const bool wanted = (sides >> UnitRegionSideList(u->side)) & 1;
      const bool handedOver = std::binary_search(handed.begin(), handed.end(), id);
      if (wanted && HexDistance(30, 30, u->x, u->y) <= 25) {
        EXPECT_TRUE(handedOver) << id << " side " << int(u->side);
      }
      if (!wanted) { EXPECT_FALSE(handedOver) << id << " side " << int(u->side); }
    }
  };
  for (uint32_t sides : {1u << 0, (1u << 2) | (1u << 5), 1u << 9, kAllUnitSides}) expectSides(sides);
  for (int i = 0; i < 60; ++i) {
    pjednotka u = units[rnd() % units.size()];
    u->side = static_cast<uint8_t>(rnd() % 11);
    if (i % 2 == 0) NoteUnitSide(u);
  }
  SyncUnitRegions();
  for (uint32_t sides : {1u << 1, (1u << 3) | (1u << 9), kAllUnitSides}) expectSides(sides);
  pjednotka turned = units[7];
  turned->side = turned->side == 4 ? 6 : 4;
  NoteUnitSide(turned);
  expectSides(1u << 4);
  expectSides(1u << 6);
}

// The identifier sets hold every unit with their property: exactly after a sync that finds new
// bounds, and at least those units after the notes of a unit seen, an action of construction, a
// side change and a slot taken again, and after a sync that keeps the bounds. They are not ready
// before the first sync and after the index is cleared.
TEST_F(UnitRegions, IdentifierSetsHoldEveryUnitWithTheirProperty) {
  std::mt19937 rnd(11);
  for (int i = 0; i < 150; ++i) {
    TCreationBlock b;
    b.x = static_cast<int32_t>(rnd() % 60);
    b.y = static_cast<int32_t>(rnd() % 60);
    b.side = static_cast<uint8_t>(rnd() % 11);
    pjednotka u = NewUnitRecord(b, i % 5 == 0 ? kKindBuilding : kKindPerson, 0);
    if (i % 3 == 0) u->seenBy[rnd() % 9] = 1;
    if (i % 7 == 0) u->action = 18;
  }
  EXPECT_FALSE(UnitIdSetsReady());
  struct TProperty {
    const char* name;
    bool (*has)(const tclovek*);
    TUnitIdSet (*set)();
  };
  const TProperty properties[] = {
      {"seen by 4", [](const tclovek* u) { return u->seenBy[4] != 0; }, [] { return UnitsSeenByGroup(4); }},
      {"seen by 0", [](const tclovek* u) { return u->seenBy[0] != 0; }, [] { return UnitsSeenByGroup(0); }},
      {"side 3 or above 8", [](const tclovek* u) { return u->side == 3 || u->side > 8; },
       [] { return UnitsOfSides((1u << 3) | (1u << 9)); }},
      {"under construction", [](const tclovek* u) { return u->action == 18; }, [] { return UnitsUnderConstruction(); }},
      {"building", [](const tclovek* u) { return u->kind == kKindBuilding; }, [] { return BuildingUnits(); }},
  };
  auto expectSets = [&](bool exact) {
    for (const TProperty& p : properties) {
      const TUnitIdSet set = p.set();
      std::vector<int32_t> ids;
      set.ToIds(ids);
      EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end())) << p.name;
      for (int32_t id = 1; id <= UnitCount; ++id) {
        const tclovek* u = UnitTable[id];
        if (u && p.has(u)) { EXPECT_TRUE(set.Has(id)) << p.name << " " << id; }
        if (exact && (!u || !p.has(u))) { EXPECT_FALSE(set.Has(id)) << p.name << " " << id; }
      }
      for (const int32_t id : ids) EXPECT_TRUE(id >= 1 && id <= UnitCount) << p.name;
    }
  };
  SyncUnitRegions();
  ASSERT_TRUE(UnitIdSetsReady());
  expectSets(true);
  for (int i = 0; i < 40; ++i) {
    pjednotka u = UnitTable[1 + rnd() % UnitCount];
    switch (i % 4) {
      case 0: {
        const int32_t group = static_cast<int32_t>(rnd() % 9);
        ++u->seenBy[group];
        NoteUnitSeen(u, group);
        break;
      }
      case 1: SetUnitAction(u, 18, 0, 10); break;
      case 2:
        u->side = static_cast<uint8_t>(rnd() % 11);
        NoteUnitSide(u);
        break;
      default: {
        const int32_t id = u->id;
        FreeUnitRecord(u);
        UnitTable[id] = nullptr;
        NoteUnitSlot(id);
        TCreationBlock b;
        b.side = 3;
        pjednotka again = NewUnitRecord(b, kKindBuilding, id);
        ++again->seenBy[4];
        NoteUnitSeen(again, 4);
      }
    }
  }
  expectSets(false);
  SyncUnitRegions(false);
  expectSets(false);
  SyncUnitRegions();
  expectSets(true);
  ClearUnitRegions();
  EXPECT_FALSE(UnitIdSetsReady());
}

}  // namespace
}  // namespace zk
