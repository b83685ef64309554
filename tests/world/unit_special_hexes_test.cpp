/*
 * Checks that the special hex table and the numbers pointing into it stay in step. A hex holds the
 * number of its entry as a mark, and a person holds the number of a charge, both counted from 1 in
 * one packed table. Charges go in at the front and sources behind them, so adding a charge or
 * removing an entry shifts the numbers, and marks and charge references must shift too. Status
 * markers take table room but leave no mark on their hex.
 */
#include "engine/world/USpecialHexes.h"
#include "units_fixture.h"

namespace zk::unitstest {
namespace {

class SpecialHexesTest : public UnitsWorld {
 protected:
  // Writes an entry straight into the table and leaves the hex unmarked, as for a status marker.
  // Nothing here checks for room, so the caller keeps the count below kMaxSpecialHexes.
  static void AppendMarker(int x, int y, uint8_t kind) {
    SpecialHexEntry& e = SpecialHexes[++SpecialHexCount];
    e = SpecialHexEntry{};
    e.x = x;
    e.y = y;
    e.kind = kind;
  }
  static int Mark(int x, int y) { return HexAt(x, y).specialHex; }
};

TEST_F(SpecialHexesTest, AddingRefusesOccupiedHexesAndAFullTable) {
  Person(10, 10);
  EXPECT_FALSE(AddSpecialHex(10, 10, kSpecialOil, -1));
  ASSERT_TRUE(AddSpecialHex(11, 10, kSpecialOil, -1));
  EXPECT_FALSE(AddSpecialHex(11, 10, kSpecialSiberite, -1));  // the hex has an entry
  EXPECT_EQ(Mark(11, 10), 1);

  ResetSpecialHexes();
  // These 200 entries count as permanent and the rest of the table is markers. Both charge calls
  // fail on the full table, while AddSpecialHex drops the markers and becomes entry 200 + 1.
  for (int i = 0; i < 200; ++i) SpecialHexes[++SpecialHexCount].kind = kSpecialOil;
  while (SpecialHexCount < kMaxSpecialHexes) AppendMarker(3, 3, 13);
  EXPECT_EQ(AddMine(12, 12, 1, kSpecialDelayedCharge), 0);
  EXPECT_EQ(AddTimedCharge(12, 12, 1), 0);
  EXPECT_TRUE(AddSpecialHex(12, 12, kSpecialOil, -1));  // the markers are trimmed first
  EXPECT_EQ(SpecialHexCount, 201);
}

TEST_F(SpecialHexesTest, EveryPermanentEntryKeepsAMarkThatLeadsToIt) {
  int n = 0;
  for (int y = 3; y < 27 && n < kMaxMarkedSpecialHexes; ++y)
    for (int x = (y + 1) / 2 + 2; x < (y + 1) / 2 + 27 && n < kMaxMarkedSpecialHexes; ++x, ++n)
      ASSERT_TRUE(AddSpecialHex(x, y, kSpecialOil, -1));
  // Row 27 lies below the filled rows, so this hex is free and the refusal comes from the limit on
  // marked entries.
  EXPECT_FALSE(AddSpecialHex(20, 27, kSpecialOil, -1));
  EXPECT_EQ(AddMine(20, 27, 1, kSpecialDelayedCharge), 0);
  for (int i = 1; i <= SpecialHexCount; ++i)
    EXPECT_EQ(Mark(SpecialHexes[i].x, SpecialHexes[i].y), i);
}

TEST_F(SpecialHexesTest, RemovingRenumbersTheMarksButNotOverAPermanentEntry) {
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(AddSpecialHex(10 + i, 10, kSpecialOil, -1));
  AppendMarker(14, 10, 13);  // a status marker over the source of entry 5
  AppendMarker(20, 20, 13);
  // Entry 2 goes, so sources 3, 4 and 5 become 2, 3 and 4 and the markers 5 and 6. The marker on
  // (14, 10) must not replace that hex's mark 4 with its own number 5.
  RemoveSpecialHex(11, 10, kSpecialOil);
  EXPECT_EQ(SpecialHexCount, 6);
  EXPECT_EQ(Mark(11, 10), 0);
  EXPECT_EQ(Mark(12, 10), 2);
  EXPECT_EQ(Mark(13, 10), 3);
  EXPECT_EQ(Mark(14, 10), 4);
  EXPECT_EQ(Mark(20, 20), 0);
  EXPECT_EQ(Mark(10, 10), 1);
}

TEST_F(SpecialHexesTest, ChargesAndTheirReferences) {
  ASSERT_EQ(AddMine(10, 10, 1, kSpecialDelayedCharge), 1);
  EXPECT_EQ(AddMine(10, 10, 1, kSpecialDelayedCharge), 0);  // a leading charge is there
  ASSERT_TRUE(AddSpecialHex(12, 12, kSpecialOil, -1));
  ASSERT_EQ(AddMine(14, 14, 1, kSpecialDelayedCharge), 1);
  EXPECT_EQ(Mark(12, 12), 3);
  pjednotka a = Person(16, 16);
  pjednotka b = Person(18, 18);
  a->person.charge = 3;
  b->person.charge = 2;
  ASSERT_EQ(AddMine(20, 20, 2, kSpecialDelayedCharge), 1);
  EXPECT_EQ(a->person.charge, 4);
  EXPECT_EQ(b->person.charge, 3);
  EXPECT_EQ(SpecialHexes[1].known[0], 1);
  EXPECT_EQ(SpecialHexes[1].known[2], 1);
  EXPECT_EQ(SpecialHexes[1].known[1], 0);
  // The table is now three charges, then the oil source as entry 4. Removing entry 2 turns
  // references 4 and 3 into 3 and 2; the second removal hits b's own charge, which clears b's
  // reference to 0.
  RemoveMine(2);
  EXPECT_EQ(a->person.charge, 3);
  EXPECT_EQ(b->person.charge, 2);
  RemoveMine(2);
  EXPECT_EQ(b->person.charge, 0);
  EXPECT_EQ(a->person.charge, 2);
  const int32_t count = SpecialHexCount;
  RemoveMine(SpecialHexCount);  // the oil source
  EXPECT_EQ(SpecialHexCount, count);
  EXPECT_EQ(Mark(12, 12), 2);

  // A charge behind a source is not found by the duplicate test.
  ResetSpecialHexes();
  ASSERT_TRUE(AddSpecialHex(22, 22, kSpecialOil, -1));
  SpecialHexEntry charge;
  charge.x = charge.y = 10;
  charge.kind = kSpecialDelayedCharge;
  SpecialHexes[++SpecialHexCount] = charge;
  EXPECT_EQ(AddMine(10, 10, 1, kSpecialDelayedCharge), 1);

  pjednotka c = Person(12, 20);
  LayRemoteCharge(c);
  EXPECT_EQ(c->person.charge, 1);
  EXPECT_EQ(SpecialHexes[1].owner, c->id);
  EXPECT_EQ(SpecialHexes[1].kind, kSpecialRemoteCharge);
  const int32_t before = SpecialHexCount;
  LayRemoteCharge(c);
  EXPECT_EQ(SpecialHexCount, before);
}

TEST_F(SpecialHexesTest, NearestSourceWithinFourHexesKnownToTheSide) {
  ASSERT_TRUE(AddSpecialHex(14, 10, kSpecialOil, 2));
  ASSERT_TRUE(AddSpecialHex(16, 10, kSpecialOil, 1));
  int32_t x = 11, y = 10;
  EXPECT_FALSE(NearestOilSource(x, y, 1));  // 5 hexes to the side's source
  x = 12;
  EXPECT_TRUE(NearestOilSource(x, y, 1));
  EXPECT_EQ(x, 16);
  // The side -1 accepts a source whichever side knows it, so the one 3 hexes away is found. The
  // coordinates passed in are overwritten with the source's.
  x = 11;
  EXPECT_TRUE(NearestOilSource(x, y, -1));
  EXPECT_EQ(x, 14);
  x = 12;
  EXPECT_FALSE(NearestSiberiteSource(x, y, -1));
}

TEST_F(SpecialHexesTest, PowerMarkersOfAFactory) {
  Depot(10, 10);
  pjednotka f = Building(kTFactory, 16, 16);
  pjednotka plant = Building(kTOilPlant, 14, 10);
  ASSERT_NE(f, nullptr);
  ASSERT_NE(plant, nullptr);
  pjednotka m = Person(20, 10, 3);
  // The mechanic is put inside by hand, so the list, its count and the container pointer are all
  // set to agree.
  TakeUnitOffMap(m, true);
  f->building.inside[0] = m;
  f->building.insideCount = 1;
  m->person.container = f;
  f->action = 23;
  for (auto& c : f->building.construct) c = 1;
  defbuildings.buildings[kTOilPlant].power = -35;
  RecomputeBasePower(0);
  ASSERT_EQ(Bases[1].pool->percent, 70);
  ASSERT_EQ(SpecialHexCount, 1);
  EXPECT_EQ(SpecialHexes[1].kind, 4);
  EXPECT_EQ(SpecialHexes[1].x, 16);
  EXPECT_EQ(Mark(16, 16), 0);
  EXPECT_FALSE(f->building.powerWarning);
  // With the plant's output down from 35 to 25 the marker's kind goes from 4 to 5 and the warning
  // is set. The count stays 1, so the old marker is replaced.
  defbuildings.buildings[kTOilPlant].power = -25;
  RecomputeBasePower(0);
  ASSERT_EQ(SpecialHexCount, 1);
  EXPECT_EQ(SpecialHexes[1].kind, 5);
  EXPECT_TRUE(f->building.powerWarning);
}

}  // namespace
}  // namespace zk::unitstest
