/*
 * Checks what destroying a unit does to everything tied to it: its hexes, the people inside, its
 * cargo, its driver link and its place in UnitTable. destroy_unit is at the centre of most tests,
 * and its path depends on globals that a test sets first, such as SteppingUnitId and the
 * multiplayer hooks. The rest covers battle flags, dead bodies and the emptying of the whole
 * world. Ids needed after a unit is gone are saved before the call.
 */
#include "engine/world/USpecialHexes.h"
#include "units_fixture.h"

namespace zk::unitstest {
namespace {

class DestroyTest : public UnitsWorld {
 protected:
  // Puts the person inside by hand: off the map first, then linked both ways. The order of entry
  // matters, since the occupants leave in directions 0, 1 and 2 by their place in the list.
  static void PutInside(pjednotka b, pjednotka p) {
    TakeUnitOffMap(p, true);
    b->building.inside[b->building.insideCount++] = p;
    p->person.container = b;
  }
};

TEST_F(DestroyTest, OccupantsStepOutBesideTheBuilding) {
  pjednotka b = Building(kTDepot, 15, 15, 1, 0, 0);
  ASSERT_NE(b, nullptr);
  pjednotka a = Person(25, 5);
  pjednotka c = Person(25, 7);
  pjednotka d = Person(25, 9);
  // The loss on leaving takes 150 lives to 0 and no lower, and the person still gets a hex.
  c->lives = 150;
  PutInside(b, a);
  PutInside(b, c);
  PutInside(b, d);
  Person(17, 17);  // the hex beside the building in direction 2, the third occupant's
  const int32_t blockedId = d->id;
  destroy_unit(b, false);
  EXPECT_EQ(HexAt(15, 15).unit, nullptr);
  EXPECT_EQ(a->x, 15);
  EXPECT_EQ(a->y, 13);
  EXPECT_EQ(a->lives, 800);
  EXPECT_EQ(HexAt(15, 13).unit, a);
  EXPECT_EQ(a->person.container, nullptr);
  EXPECT_EQ(c->lives, 0);
  EXPECT_EQ(HexAt(17, 15).unit, c);
  EXPECT_EQ(UnitTable[blockedId], nullptr);  // nowhere to stand: destroyed
}

TEST_F(DestroyTest, ArtefactsLeaveACrate) {
  pjednotka v = Vehicle(12, 12);
  v->vehicle.cargo[4] = 25;
  destroy_unit(v, true);
  ASSERT_NE(CrateList, nullptr);
  EXPECT_EQ(CrateList->unit->crateType, 4);
  EXPECT_EQ(CrateList->unit->animState2, 2);
  EXPECT_EQ(HexAt(12, 12).unit, CrateList->unit);
}

TEST_F(DestroyTest, DriverAndVehicleForgetEachOther) {
  pjednotka v = Vehicle(12, 12);
  thumancreate r = HumanAt(12, 12);
  ASSERT_TRUE(CanCreateHuman(r));
  pjednotka p = CreateHuman(r, false);
  ASSERT_EQ(v->vehicle.driver, p);
  destroy_unit(p, false);
  EXPECT_EQ(v->vehicle.driver, nullptr);
  EXPECT_EQ(HexAt(12, 12).unit, v);
  pjednotka q = Person(20, 20);
  v->vehicle.driver = q;
  q->person.container = v;
  // A driver inside has no footprint, so the link made by hand needs this step too. The driver
  // outlives the vehicle but stands on no hex afterwards.
  TakeUnitOffMap(q, true);
  destroy_unit(v, false);
  EXPECT_EQ(q->person.container, nullptr);
  EXPECT_FALSE(q->placed);
}

TEST_F(DestroyTest, SteppingUnitIsOnlyMarked) {
  pjednotka p = Person(10, 10);
  // While the unit is the one being stepped, destroy_unit writes its id to DeferredDestroyId and
  // leaves it in the table; once SteppingUnitId is 0 the same call removes it.
  SteppingUnitId = p->id;
  destroy_unit(p, true);
  EXPECT_EQ(DeferredDestroyId, p->id);
  EXPECT_EQ(UnitTable[p->id], p);
  SteppingUnitId = 0;
  destroy_unit(p, true);
  EXPECT_EQ(HexAt(10, 10).unit, nullptr);
}

TEST_F(DestroyTest, DeadUnitRecordsAndReservedIdentifiersInMultiplayer) {
  WorldRuleHooks.sessionReady = [] { return true; };
  WorldRuleHooks.multiplayer = [] { return true; };
  WorldRuleHooks.localSide = [] { return 1; };
  pjednotka own = Person(10, 10, 1, 1);
  pjednotka other = Person(12, 12, 1, 2);
  SetShortString(own->person.name, "Hal");
  const int32_t ownId = own->id;
  destroy_unit(own, true);
  // The two persons hold 1 and 2, so the dead record of the local side's unit gets 3, with the old
  // id in noStop. For the other side's unit, number 4 is used up without a record.
  ASSERT_EQ(UnitCount, 3);
  ASSERT_NE(UnitTable[3], nullptr);
  EXPECT_TRUE(UnitTable[3]->deadUnit);
  EXPECT_EQ(UnitTable[3]->noStop, ownId);
  EXPECT_STREQ(UnitTable[3]->person.name, "Hal");
  destroy_unit(other, true);
  EXPECT_EQ(UnitCount, 4);
  EXPECT_EQ(UnitTable[4], nullptr);
  destroy_unit(UnitTable[3], true);
  EXPECT_EQ(UnitTable[3], nullptr);
}

TEST_F(DestroyTest, BattleFlagsKeepTheirIdentifiers) {
  EXPECT_EQ(AddBattleFlag(1, 5, 5), 1);
  EXPECT_EQ(AddBattleFlag(2, 6, 6), 2);
  EXPECT_EQ(AddBattleFlag(3, 7, 7), 3);
  RemoveBattleFlag(2);
  EXPECT_EQ(BattleFlagCount, 2);
  // The last flag moves into the gap at 2 but keeps identifier 3, so an identifier is not an
  // index. The next flag gets 4 though the table then holds three.
  EXPECT_EQ(BattleFlags[2].flagId, 3);
  EXPECT_EQ(BattleFlags[2].side, 3);
  EXPECT_EQ(BattleFlags[2].factorHuman, 56);
  EXPECT_EQ(AddBattleFlag(4, 8, 8), 4);
  while (BattleFlagCount < kMaxBattleFlags) AddBattleFlag(1, 1, 1);
  EXPECT_EQ(AddBattleFlag(1, 1, 1), 0);
}

TEST_F(DestroyTest, ClearingTheWorldEmptiesEveryTable) {
  tdefenviroment& set = defenviroments.sets[1];
  set.defined = true;
  set.type = 2;
  set.count = 1;
  Depot(8, 8);
  pjednotka f = Building(kTFactory, 16, 16);
  pjednotka inside = Person(24, 6, 3);
  PutInside(f, inside);
  Vehicle(12, 20);
  pjednotka gone = Person(20, 10);
  Person(22, 12);
  TCrateCreate c;
  c.place = true;
  c.x = c.y = 14;
  c.amount = 3;
  CreateCrate(c);
  TEnvironmentCreate e;
  e.x = 20;
  e.y = 24;
  e.set = 1;
  e.element = 1;
  CreateObstacle(e);
  AddBattleFlag(1, 10, 10);
  AddSpecialHex(24, 20, kSpecialOil, -1);
  // The corpse is made from the person's record, so this has to come before destroy_unit.
  AddHumanCorpse(gone);
  destroy_unit(gone, true);
  LayDelayedCharge(inside);
  ClearWorldObjects();
  for (int id = 0; id <= kMaxUnits; ++id) ASSERT_EQ(UnitTable[id], nullptr) << id;
  EXPECT_EQ(UnitCount, 0);
  EXPECT_EQ(CrateList, nullptr);
  EXPECT_EQ(BaseCount, 0);
  EXPECT_EQ(PoolCount, 0);
  EXPECT_EQ(DeadBodyList, nullptr);
  EXPECT_EQ(MapObjectCount, 0);
  EXPECT_EQ(BattleFlagCount, 0);
  EXPECT_EQ(SpecialHexCount, 0);
  EXPECT_EQ(CurrentMap, nullptr);
}

TEST_F(DestroyTest, DeadBodiesByClass) {
  pjednotka p = Person(10, 10, 1);
  p->person.class_ = 14;
  TDeadBody* b = AddHumanCorpse(p);
  EXPECT_EQ(b->bodyKind, 5);
  EXPECT_GE(b->variant, 1);
  EXPECT_LE(b->variant, 4);
  pjednotka v = Vehicle(20, 20);
  TDeadBody* w = AddVehicleWreck(v);
  EXPECT_EQ(w->bodyKind, 12);
  EXPECT_EQ(w->chassis, 1);
  EXPECT_EQ(DeadBodyList, w);
  EXPECT_EQ(DeadBodyCount(), 2);
  RemoveDeadBody(b);
  EXPECT_EQ(DeadBodyCount(), 1);
}

// A body lies where its hex is on the screen, with the hex's height; a unit that died in a step
// also keeps the screen position of the hex it stepped from.
TEST_F(DestroyTest, DeadBodiesKeepTheirScreenPositions) {
  NodeAt(2 * 10 - 10 + 1, 10 + 10 + 1)->height = 8;  // the centre node of hex (10, 10)
  NodeAt(2 * 9 - 10 + 1, 9 + 10 + 1)->height = 4;    // and of hex (9, 10)
  pjednotka p = Person(10, 10, 1);
  p->stepDir = 1;  // stepping from (9, 10)
  const TDeadBody* b = AddHumanCorpse(p);
  // The position is (28x - 14y, 18y - height): (10, 10) gives 140 and 172, and (9, 10), the hex
  // the person left, gives 112 and 176.
  EXPECT_EQ(b->screenX, 28 * 10 - 14 * 10);
  EXPECT_EQ(b->screenY, 18 * 10 - 8);
  EXPECT_EQ(b->fromScreenX, 28 * 9 - 14 * 10);
  EXPECT_EQ(b->fromScreenY, 18 * 10 - 4);
  pjednotka v = Vehicle(20, 20);
  const TDeadBody* w = AddVehicleWreck(v);  // not stepping: both are the hex's own
  EXPECT_EQ(w->screenX, 28 * 20 - 14 * 20);
  EXPECT_EQ(w->fromScreenX, w->screenX);
  EXPECT_EQ(w->fromScreenY, w->screenY);
}

}  // namespace
}  // namespace zk::unitstest
