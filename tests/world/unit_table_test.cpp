/*
 * Checks how unit records are handed out, numbered and released, and how a whole world is torn
 * down. Requests go through NewUnitRecord, which files units in the shared UnitTable by identifier
 * and crates in CrateList; UnitCount follows the highest identifier handed out, not the number of
 * records. Table, list and counters are global, so the fixture resets them around its tests, while
 * the two plain tests near the end call the resets themselves. Leaks of lists owned by a record
 * show up in a build with a sanitizer, not through an expectation.
 */
#include "engine/world/UUnitTable.h"

#include <gtest/gtest.h>

#include "engine/world/RuleTables.h"
#include "engine/world/UAreas.h"
#include "engine/world/UMapBuilder.h"
#include "engine/world/UWorldState.h"

namespace zk {
namespace {

// Each test starts with an empty table, which is why the first automatic identifier can be
// expected to be 1.
class UnitTableTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetUnitTable(); }
  void TearDown() override { ResetUnitTable(); }

  // The identifier text is longer than the 12 characters a record keeps, so records made from this
  // block go through the cut. Kind and identifier are not part of the block; they are arguments of
  // NewUnitRecord.
  static TCreationBlock Block(uint8_t dir = 0) {
    TCreationBlock b;
    b.x = 10;
    b.y = 12;
    b.dir = dir;
    b.side = 3;
    b.nation = 2;
    b.lives = 1000;
    SetShortString(b.ident, "a_long_identifier");
    return b;
  }
};

TEST_F(UnitTableTest, AutomaticIdentifiersAndInitialValues) {
  pjednotka a = NewUnitRecord(Block(), kKindPerson, 0);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->id, 1);
  EXPECT_EQ(UnitTable[1], a);
  EXPECT_EQ(UnitCount, 1);
  EXPECT_TRUE(UnitsChanged);
  EXPECT_STREQ(a->ident, "a_long_ident");  // cut to 12 characters
  EXPECT_EQ(a->side, 3);
  EXPECT_EQ(a->modeX, 10);
  EXPECT_EQ(a->moveY, 12);
  EXPECT_EQ(a->stepDir, 6);
  EXPECT_EQ(a->state, 4);
  EXPECT_EQ(a->hitBy, -1);
  EXPECT_EQ(a->hitBySide, -1);
  EXPECT_EQ(a->unsuitable[8], -1);
  EXPECT_EQ(a->soundSlots[0], -1);
  EXPECT_EQ(a->drawMark, -1000);
  EXPECT_EQ(a->taskA1, -1);
  EXPECT_EQ(a->taskFlags, 32);
  EXPECT_TRUE(a->planActive);
  EXPECT_TRUE(a->unitMode);
  EXPECT_FALSE(a->buildingChanged);
  EXPECT_EQ(a->actionTotal, 1);
  EXPECT_TRUE(a->person.gallery.empty());
  EXPECT_EQ(a->person.skill[1], 0);

  // The same block with another kind flips the two flags: a building starts with unitMode off and
  // buildingChanged on.
  pjednotka b = NewUnitRecord(Block(), kKindBuilding, 0);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->id, 2);
  EXPECT_FALSE(b->unitMode);
  EXPECT_TRUE(b->buildingChanged);
  EXPECT_EQ(b->building.ui[0], 1);
  EXPECT_EQ(UnitById(2), b);
  // Lookup gives null both for a number not handed out yet and for 0, which as an argument of
  // NewUnitRecord asks for an automatic number.
  EXPECT_EQ(UnitById(3), nullptr);
  EXPECT_EQ(UnitById(0), nullptr);
}

TEST_F(UnitTableTest, GivenIdentifierRaisesCount) {
  for (int i = 0; i < 10; ++i) ASSERT_NE(NewUnitRecord(Block(), kKindPerson, 0), nullptr);
  pjednotka u = NewUnitRecord(Block(), kKindVehicle, 50);
  ASSERT_NE(u, nullptr);
  // Eleven records exist here, yet the count is 50, so a loop up to UnitCount has to expect empty
  // slots such as 11 to 49. Automatic numbering continues at 51 and does not go back to fill them.
  EXPECT_EQ(UnitCount, 50);
  for (int i = 11; i < 50; ++i) EXPECT_EQ(UnitTable[i], nullptr);
  pjednotka next = NewUnitRecord(Block(), kKindPerson, 0);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->id, 51);
}

TEST_F(UnitTableTest, TakenSlotIsRefused) {
  pjednotka first = NewUnitRecord(Block(), kKindPerson, 7);
  ASSERT_NE(first, nullptr);
  first->lives = 333;
  EXPECT_EQ(NewUnitRecord(Block(), kKindVehicle, 7), nullptr);
  EXPECT_EQ(UnitTable[7], first);
  EXPECT_EQ(first->lives, 333);
  EXPECT_EQ(first->kind, kKindPerson);
}

TEST_F(UnitTableTest, FullTableRefusesAutomaticButTakesFreeGivenIdentifier) {
  for (int i = 1; i <= kMaxUnits; ++i) {
    // One slot stays free while the last identifier is in use, so the count already equals
    // kMaxUnits although a record is missing.
    if (i == 1234) continue;
    ASSERT_NE(NewUnitRecord(Block(), kKindPerson, i), nullptr);
  }
  EXPECT_EQ(UnitCount, kMaxUnits);
  UnitsChanged = false;
  EXPECT_EQ(NewUnitRecord(Block(), kKindPerson, 0), nullptr);
  // Even a refused automatic request sets the flag, so it doesn't prove that a record was added.
  EXPECT_TRUE(UnitsChanged);
  EXPECT_EQ(UnitCount, kMaxUnits);
  pjednotka u = NewUnitRecord(Block(), kKindPerson, 1234);
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->id, 1234);
  // An identifier beyond the table is refused and never written.
  EXPECT_EQ(NewUnitRecord(Block(), kKindPerson, kMaxUnits + 1), nullptr);
  EXPECT_EQ(UnitCount, kMaxUnits);
}

TEST_F(UnitTableTest, CratesLiveOnlyInCrateList) {
  pjednotka c1 = NewUnitRecord(Block(), kKindCrate, -1);
  pjednotka c2 = NewUnitRecord(Block(), kKindCrate, -1);
  ASSERT_NE(c1, nullptr);
  ASSERT_NE(c2, nullptr);
  EXPECT_EQ(UnitCount, 0);
  for (int i = 0; i <= kMaxUnits; ++i) EXPECT_EQ(UnitTable[i], nullptr);
  ASSERT_NE(CrateList, nullptr);
  EXPECT_EQ(CrateList->unit, c2);  // newest first
  EXPECT_EQ(CrateList->next->unit, c1);
  // The crate is taken out of the list before its record is freed; the other way round the list
  // would hold a pointer to freed memory.
  EXPECT_TRUE(UnlinkCrate(c2));
  FreeUnitRecord(c2);
  EXPECT_EQ(CrateList->unit, c1);
  EXPECT_EQ(CrateList->next, nullptr);
}

TEST_F(UnitTableTest, UnknownKindIsRefused) {
  EXPECT_EQ(NewUnitRecord(Block(), 5, 0), nullptr);
  EXPECT_EQ(NewUnitRecord(Block(), 0, 3), nullptr);
  EXPECT_EQ(UnitTable[3], nullptr);
}

TEST_F(UnitTableTest, TurretDirections) {
  pjednotka v = NewUnitRecord(Block(2), kKindVehicle, 0);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->turretDir, 12);
  EXPECT_EQ(v->moveDir, 2);
  EXPECT_EQ(v->vehicle.vehB, 1);
  // A detached record gets identifier 0 and no slot, and the count stays at 1 for the vehicle. A
  // table reset can't reach it, so the caller frees it.
  pjednotka d = NewDetachedBuildingRecord(Block(2));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->id, 0);
  EXPECT_EQ(d->turretDir, 30);
  EXPECT_EQ(d->soundSlots[3], 0);
  EXPECT_EQ(d->soundSlots[2], -1);
  EXPECT_EQ(UnitCount, 1);
  FreeUnitRecord(d);
}

}  // namespace
}  // namespace zk

namespace zk {
namespace {

TEST(UnitRecordOwnership, NervousnessAndOwnedListsAndHooks) {
  ResetUnitTable();
  defmicrologic.nervousnessBase = 77;
  // The hook lambdas capture nothing, so the counters are static; they are set to zero by hand
  // because a static keeps its value when the test is repeated in one process.
  static int freedTasks = 0;
  static int freedExtras = 0;
  freedTasks = freedExtras = 0;
  UnitRecordHooks.freeTasks = [](pjednotka) { ++freedTasks; };
  UnitRecordHooks.freeOwnedExtras = [](pjednotka) { ++freedExtras; };
  TCreationBlock b;
  pjednotka bld = NewUnitRecord(b, kKindBuilding, 0);
  EXPECT_EQ(bld->nervousness, 77);
  // With footprintKind 0 the footprint list belongs to the record and goes with it, like the
  // entrance, border and laser link lists below.
  bld->footprintKind = 0;
  bld->footprint = new HexList{2, {{0, 0}, {1, 0}}};
  bld->building.entrance = new HexList{1, {{2, 0}}};
  bld->building.border = new HexList{1, {{3, 0}}};
  bld->laserLinks[2].hexes = new HexList{1, {{4, 0}}};
  pjednotka p = NewUnitRecord(b, kKindPerson, 0);
  p->person.gallery = std::string(200, 'g');  // a long text, freed with the record
  NewUnitRecord(b, kKindCrate, -1);
  ResetUnitTable();  // the sanitizer build checks that nothing is left behind
  // Three calls: the building, the person and the crate, so the hooks also run for records outside
  // the table.
  EXPECT_EQ(freedTasks, 3);
  EXPECT_EQ(freedExtras, 3);
  EXPECT_EQ(CrateList, nullptr);
  EXPECT_EQ(UnitCount, 0);
  UnitRecordHooks = TUnitRecordHooks{};
  ResetRuleTables();
}

TEST(WorldReset, LargestWorldTwiceLeavesNothingBehind) {
  // The second round builds on whatever the first reset left, so a stale pointer or count would
  // surface there.
  for (int round = 0; round < 2; ++round) {
    BuildFlatMap(161, 200);
    TCreationBlock b;
    int made = 0;
    ForEachMapHex([&](int x, int y) {
      // Takes about one hex in five: 161 x 200 is 32200 hexes, giving some 6440 places, which has
      // to be at least kMaxUnits for the count below to hold.
      if (made >= kMaxUnits || (x + y) % 5 != 0) return;
      b.x = x;
      b.y = y;
      pjednotka u = NewUnitRecord(b, made % 2 ? kKindPerson : kKindVehicle, 0);
      ASSERT_NE(u, nullptr);
      u->footprintKind = 0;
      u->footprint = new HexList{1, {{0, 0}}};
      HexAt(x, y).unit = u;
      ++made;
    });
    EXPECT_EQ(UnitCount, kMaxUnits);
    // Crates use no slots, so they can still be made with the table full.
    for (int i = 0; i < 20; ++i) NewUnitRecord(b, kKindCrate, -1);
    AddArea("area", 0, 1, true, '1', new TAreaBitmap{3, 3, 2, 2, std::vector<uint8_t>(4, 1)});
    ResetWorldModel();
    EXPECT_EQ(CurrentMap, nullptr);
    EXPECT_EQ(UnitCount, 0);
    EXPECT_EQ(AreaCount, 0);
    EXPECT_EQ(CrateList, nullptr);
    for (int i = 0; i <= kMaxUnits; ++i) ASSERT_EQ(UnitTable[i], nullptr);
  }
}

}  // namespace
}  // namespace zk
