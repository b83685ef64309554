/*
 * Checks yes-or-no questions about units, along with a few lookups and the removal of a unit from
 * its container. A test builds a handful of units, changes a field or a global table entry and
 * asks again, so a changed answer points at the condition just touched. The tables reached through
 * Tables() and the units are shared by the whole test, so an entry set early still holds for later
 * expectations and the statements cannot be freely reordered. Two of the calls also write:
 * HasActiveHealer can drop a link, and CanTrainAs can change the class passed to it.
 */
#include "engine/behaviour/TTaskNode.h"
#include "engine/behaviour/UCargo.h"
#include "engine/behaviour/UUnitPredicates.h"
#include "tests/behaviour/world_fixture.h"

#include <stdexcept>
#include <vector>

namespace zk {
namespace {

using testworld::Tables;

// The tests do not undo their table changes at the end, so each one relies on the fixture for a
// fresh start.
class Predicates : public testworld::WorldTest {};

TEST_F(Predicates, LivesThresholdsAndStimulants) {
  pjednotka p = Person(2, 1);
  // The limit lies between 250 and 251: a person needs more than 250 lives to count as able
  // without drugs.
  p->lives = 250;
  EXPECT_FALSE(IsAble(p));
  p->lives = 251;
  EXPECT_TRUE(IsAble(p));

  p->nation = 2;
  p->lives = 1;
  EXPECT_FALSE(IsAble(p));
  // The first index is the side and the second the technology. With this entry set, a person with
  // a single life left becomes able.
  Tables().tech[2][5] = true;
  EXPECT_TRUE(IsAble(p));
  EXPECT_TRUE(IsUnitUsable(p));
  // Being stunned outweighs the drugs. The counter goes back to 0 below so that the next refusal
  // can come from the nation alone.
  p->person.stunTicks = 10;
  EXPECT_FALSE(IsAble(p)) << "asleep";
  p->person.stunTicks = 0;
  p->nation = 3;
  EXPECT_FALSE(IsAble(p)) << "only nations 0 and 2 take the drugs";
  p->nation = 0;
  p->lives = 0;
  EXPECT_FALSE(IsAble(p));
}

TEST_F(Predicates, PushedVehicleIsUsable) {
  // The second argument of Vehicle is the kind of control: 1 needs a driver inside, 2 a remote
  // driver, 3 nobody, and 4 is a ridden animal.
  pjednotka v = Vehicle(1, 1);
  pjednotka driver = Person(1, 3);
  PutInside(driver, v);
  EXPECT_TRUE(IsUnitUsable(v));
  // The driver is still aboard, so the missing fuel alone makes the vehicle unusable, and the same
  // state makes it pushable.
  v->vehicle.outOfFuel = true;
  EXPECT_FALSE(IsUnitUsable(v));
  EXPECT_TRUE(IsPushableVehicle(v));
  pjednotka pusher = Person(1, 3, 11, 10);
  // Nothing is written on the vehicle: the pusher is found through its own action and target, so
  // both have to be set.
  pusher->action = kActionPushing;
  pusher->actionTarget = v;
  EXPECT_EQ(FindVehiclePusher(v), pusher);
  EXPECT_TRUE(IsUnitUsable(v));
  EXPECT_FALSE(IsPushableVehicle(v)) << "already pushed";
  EXPECT_FALSE(IsUnitCombatReady(v)) << "a pusher does not make it ready to fight";
  // Action and target stay as they were; being off the map is enough for the pusher to stop
  // counting.
  pusher->placed = false;
  EXPECT_EQ(FindVehiclePusher(v), nullptr);
}

TEST_F(Predicates, RemoteVehicleNeedsAPoweredTower) {
  pjednotka tower = Building(1, 36);
  // The tower draws its power from base 3, which is why the entry basePower[3] decides below
  // whether the remote vehicle can be used.
  tower->building.base = 3;
  pjednotka mechanic = Person(1, 3);
  mechanic->person.skill[3] = 5;
  PutInside(mechanic, tower);
  pjednotka v = Vehicle(1, 2);
  v->vehicle.remoteDriver = mechanic;
  EXPECT_FALSE(IsUnitUsable(v));
  EXPECT_FALSE(IsUnitCommandableLocally(v));
  Tables().basePower[3] = true;
  EXPECT_TRUE(IsUnitUsable(v));
  EXPECT_TRUE(IsUnitCommandableLocally(v));
  Tables().localSide = 2;
  EXPECT_FALSE(IsUnitCommandableLocally(v)) << "another side's vehicle";

  // A manual vehicle without driver cannot be commanded; a computer vehicle needs nobody.
  Tables().localSide = 1;
  EXPECT_FALSE(IsUnitCommandableLocally(Vehicle(1, 1)));
  EXPECT_TRUE(IsUnitCommandableLocally(Vehicle(1, 3)));
}

TEST_F(Predicates, SidesAndHostility) {
  pjednotka eon = Building(0, 38);
  // A building of kind 38 on side 0 is a friend to sides 0 to 8 alike, with no attitude set up for
  // it here.
  for (int side = 0; side <= 8; ++side) {
    pjednotka p = Person(side, 1);
    EXPECT_TRUE(IsFriendSide(p, eon)) << side;
    EXPECT_FALSE(IsHostileUnit(p, eon)) << side;
    EXPECT_FALSE(IsEnemyOfSide(side, eon)) << side;
  }

  // A nature creature attacking side 3 is an enemy of side 3 only.
  pjednotka ape = Person(0, 12);
  pjednotka victim = Person(3, 1);
  // The side of the attacked unit makes the creature an enemy, so side 3 is affected and side 2 is
  // not.
  ape->attackTarget = victim;
  EXPECT_TRUE(IsEnemyOfSide(3, ape));
  EXPECT_FALSE(IsEnemyOfSide(2, ape));
  EXPECT_TRUE(IsHostileUnit(victim, ape));
  // The mastodont is on side 3 like the victim, so without the exception for chassis 31 the attack
  // would make the ape hostile to it too.
  pjednotka mastodont = Vehicle(3, 4);
  mastodont->vehicle.chassis = 31;
  EXPECT_FALSE(IsHostileUnit(mastodont, ape)) << "a mastodont ignores nature";

  // An empty manual vehicle of an enemy side is not hostile; with its driver it is.
  pjednotka soldier = Person(1, 1);
  pjednotka tank = Vehicle(2, 1);
  EXPECT_FALSE(IsHostileUnit(soldier, tank));
  PutInside(Person(2, 1), tank);
  EXPECT_TRUE(IsHostileUnit(soldier, tank));
  EXPECT_TRUE(IsHostileUnit(soldier, Vehicle(2, 3)));
  // The row is the asking side and the column the other one. The driver is still in the tank, so
  // hostility ends through the attitude alone.
  Tables().attitude[1][2] = 0;
  EXPECT_FALSE(IsHostileUnit(soldier, tank));
  EXPECT_TRUE(IsNeutralTo(soldier, tank));
}

// The view of one unit's sides answers for every unit as the single questions do, whatever the
// attitudes, for the units the single questions treat apart: nature attacking, an empty manual
// vehicle, a building of kind 38, a side number above 8.
TEST_F(Predicates, HostilityViewAgreesWithTheSingleQuestions) {
  pjednotka victim = Person(3, 1);
  pjednotka ape = Person(0, 12);
  ape->attackTarget = victim;
  pjednotka crewed = Vehicle(2, 1);
  PutInside(Person(2, 1), crewed);
  pjednotka odd = Person(1, 1);
  // Side 12 lies outside the attitude rows filled below, which run from 0 to 8. The unit is both
  // asker and asked, so either position meets the odd number.
  odd->side = 12;
  const std::vector<pjednotka> others = {ape,   Person(0, 1), Person(1, 1), Person(2, 1), victim, Vehicle(2, 1),
                                         crewed, Vehicle(4, 3), Building(0, 38), Building(5, 1), odd};
  pjednotka mastodont = Vehicle(3, 4);
  mastodont->vehicle.chassis = 31;
  const std::vector<pjednotka> askers = {Person(1, 1), victim, mastodont, Person(0, 1), odd};
  for (int attitudes = 0; attitudes < 3; ++attitudes) {
    // A side's attitude to itself is 1. Any other pair takes each of the values 0, 1 and 2 once
    // over the three passes: for a = 1 and b = 2 the sums 13, 14 and 15 give 1, 2 and 0.
    for (int a = 0; a <= 8; ++a)
      for (int b = 0; b <= 8; ++b) Tables().attitude[a][b] = a == b ? 1 : (a * 3 + b * 5 + attitudes) % 3;
    for (pjednotka asker : askers) {
      // The view is built after the table has been filled for this pass, and one view then answers
      // for the whole list of others.
      const THostilityView view(asker);
      for (pjednotka other : others) {
        EXPECT_EQ(view.Hostile(other), IsHostileUnit(asker, other)) << attitudes << " " << asker->id << " " << other->id;
        EXPECT_EQ(view.Friend(other), IsFriendSide(asker, other)) << attitudes << " " << asker->id << " " << other->id;
      }
    }
  }
}

TEST_F(Predicates, Invisibility) {
  pjednotka p = Person(2, 1);
  EXPECT_FALSE(CanBecomeInvisible(p));
  // This entry alone is not enough; side 2 also needs technology 16.
  Tables().recordByte[2] = 1;
  EXPECT_FALSE(CanBecomeInvisible(p));
  Tables().tech[2][16] = true;
  EXPECT_TRUE(CanBecomeInvisible(p));
  EXPECT_FALSE(IsInvisibleNow(p));
  p->action = kActionInvisible;
  EXPECT_TRUE(IsInvisibleNow(p));
  EXPECT_FALSE(IsUnitShownToLocalSide(p));
  EXPECT_FALSE(CanUnitAttack(p));
  Tables().localSide = 2;
  EXPECT_TRUE(IsUnitShownToLocalSide(p)) << "own units are always shown";

  // The ape shares side 2 and its technology with p, so its class is what refuses it, even with
  // the invisible action already set.
  pjednotka ape = Person(2, 12);
  ape->action = kActionInvisible;
  EXPECT_FALSE(CanBecomeInvisible(ape)) << "apemen never hide";
  pjednotka q = Person(3, 1);
  // The test gives side 3 no technology, so the permission here comes from the 'I' task with
  // param1 at 1.
  AppendTask(q, 1)->code = 'I';
  q->tasks->param1 = 1;
  EXPECT_TRUE(CanBecomeInvisible(q));
  // The index is the local side, 2 at this point. For another side's unit this mark decides
  // whether it is shown.
  q->seenBy[2] = 1;
  EXPECT_TRUE(IsUnitShownToLocalSide(q));
  q->seenBy[2] = 0;
  EXPECT_FALSE(IsUnitShownToLocalSide(q));
}

TEST_F(Predicates, TrainingAnApemanTurnsTheClass) {
  pjednotka ape = Person(1, 12);
  pjednotka barracks = Building(1, 5);
  barracks->nation = 3;
  // The class is passed in and out: an apeman asking for class 1 comes back with 15, even when the
  // answer is no. It must therefore be set again before the next question.
  int32_t cls = 1;
  EXPECT_FALSE(CanTrainAs(ape, barracks, cls));
  EXPECT_EQ(cls, 15);
  Tables().tech[1][11] = true;
  cls = 1;
  EXPECT_TRUE(CanTrainAs(ape, barracks, cls));
  EXPECT_EQ(cls, 15);
  // Side 1 still has the technology, so the refusal follows from the nation of the building.
  barracks->nation = 1;
  cls = 1;
  EXPECT_FALSE(CanTrainAs(ape, barracks, cls)) << "nation 1 has no apeman soldiers";

  pjednotka soldier = Person(1, 15);
  cls = 1;
  EXPECT_FALSE(CanTrainAs(soldier, barracks, cls));
  EXPECT_EQ(cls, 1);

  pjednotka engineer = Person(1, 2);
  pjednotka lab = Building(1, 6);
  cls = 4;
  EXPECT_TRUE(CanTrainAs(engineer, lab, cls));
  cls = 3;
  EXPECT_FALSE(CanTrainAs(engineer, lab, cls)) << "mechanics train in workshops and factories";
  cls = 5;
  lab->nation = 1;
  EXPECT_FALSE(CanTrainAs(engineer, Building(1, 4), cls));
  Tables().tech[1][12] = true;
  pjednotka armoury = Building(1, 4);
  armoury->nation = 1;
  EXPECT_TRUE(CanTrainAs(engineer, armoury, cls));
  cls = 2;
  EXPECT_FALSE(CanTrainAs(engineer, armoury, cls)) << "the same class";
}

TEST_F(Predicates, SideLookupsWantExactlyOne) {
  // Zero stands both for no teleport and for more than one, so a caller cannot tell the two apart.
  EXPECT_EQ(GetSideTeleportId(2), 0);
  pjednotka t1 = Building(2, 34);
  EXPECT_EQ(GetSideTeleportId(2), t1->id);
  Building(2, 34);
  EXPECT_EQ(GetSideTeleportId(2), 0);
  pjednotka sci = Person(4, 4);
  sci->nation = 3;
  EXPECT_EQ(GetSideRussianScientistId(4), sci->id);
  pjednotka sci2 = Person(4, 4);
  sci2->nation = 3;
  // If this one counted there would be two scientists, and the lookup would answer 0.
  sci2->placed = false;
  EXPECT_EQ(GetSideRussianScientistId(4), sci->id) << "unplaced units do not count";

  pjednotka p = Person(1, 2, 10, 10);
  Building(1, 1, 20, 10);
  pjednotka nearA = Building(1, 0, 13, 10);
  Building(1, 35, 7, 10);
  // At distance 1 this is the closest store, but it belongs to side 2 and is passed over. Of the
  // two at distance 3, nearA was created first and so has the lower identifier.
  Building(2, 0, 11, 10);
  EXPECT_EQ(FindNearestStore(p), nearA) << "distance 3 twice: the lower identifier wins";
}

TEST_F(Predicates, RemoteControllerOfATower) {
  pjednotka tower = Building(1, 36);
  pjednotka a = Person(1, 3);
  pjednotka b = Person(1, 3);
  a->person.skill[3] = 6;
  b->person.skill[3] = 8;
  // The two lookups differ on the same crew: a has skill 6 and controls nothing, b has skill 8 and
  // controls two. One returns a and the other b, so they are not interchangeable.
  b->person.remoteCount = 2;
  PutInside(a, tower);
  PutInside(b, tower);
  EXPECT_EQ(GetRemoteController(tower), a);
  EXPECT_EQ(FindRemoteOperator(tower), b);
  a->person.remoteCount = 6;
  EXPECT_EQ(GetRemoteController(tower), b) << "a is at its limit";
  EXPECT_EQ(GetRemoteController(Person(1, 3)), nullptr) << "not in a control position";
  EXPECT_EQ(GetRemoteController(nullptr), nullptr);
}

TEST_F(Predicates, AttackAbility) {
  pjednotka turret = Building(1, 33);
  turret->building.turretWeapon = 5;
  turret->building.base = 2;
  EXPECT_FALSE(CanUnitAttack(turret));
  Tables().basePower[2] = true;
  EXPECT_TRUE(CanUnitAttack(turret));
  turret->building.turretWeapon = 49;
  EXPECT_FALSE(CanUnitAttack(turret)) << "the time lapser does not fight";

  pjednotka bunker = Building(1, 32);
  bunker->building.turretWeapon = 5;
  // Base 2 already has power from the turret's case, so what the bunker lacks is an occupant.
  bunker->building.base = 2;
  EXPECT_FALSE(CanUnitAttack(bunker));
  PutInside(Person(1, 1), bunker);
  EXPECT_TRUE(CanUnitAttack(bunker));
  EXPECT_FALSE(CanUnitAttack(Building(1, 0)));

  pjednotka barracks = Building(1, 5);
  pjednotka s = Person(1, 1);
  PutInside(s, barracks);
  EXPECT_TRUE(CanUnitAttack(s));
  EXPECT_TRUE(CanUnitAttack(barracks));
  pjednotka depot = Building(1, 0);
  pjednotka e = Person(1, 2);
  PutInside(e, depot);
  EXPECT_FALSE(CanUnitAttack(e));

  // The third argument is the weapon: with 12 the vehicle carries cargo and cannot attack, with 5
  // it can.
  pjednotka cargo = Vehicle(1, 3, 12);
  EXPECT_FALSE(CanUnitAttack(cargo));
  EXPECT_TRUE(CanUnitAttack(Vehicle(1, 3, 5)));
}

TEST_F(Predicates, BoardingAndCrews) {
  pjednotka v = Vehicle(1, 1);
  pjednotka mech = Person(1, 3);
  EXPECT_TRUE(CanBoardVehicle(v, mech));
  EXPECT_TRUE(IsVehicleFreeToBoard(v));
  v->vehicle.driverTick = 101;
  EXPECT_FALSE(CanBoardVehicle(v, mech));
  // Boarding opens once driverTick is no more than 100 ticks ahead: 101 - 1 = 100.
  Tables().tick = 1;
  EXPECT_TRUE(CanBoardVehicle(v, mech));
  EXPECT_FALSE(CanBoardVehicle(v, Person(1, 12))) << "apemen do not drive";
  pjednotka rider = Vehicle(1, 4);
  EXPECT_FALSE(CanBoardVehicle(rider, mech));
  EXPECT_TRUE(CanBoardVehicle(rider, Person(1, 11)));
  rider->side = 0;
  EXPECT_FALSE(CanBoardVehicle(rider, Person(1, 11)));
  PutInside(mech, v);
  EXPECT_TRUE(HasDriver(v));
  EXPECT_FALSE(IsDriverlessVehicle(v));
  EXPECT_FALSE(CanVehicleTakeHuman(v, Person(1, 1)));

  // Leaving: the later occupants move up; an empty building loses its moves and exits.
  pjednotka b = Building(1, 5);
  pjednotka p1 = Person(1, 1), p2 = Person(1, 1), p3 = Person(1, 1);
  PutInside(p1, b);
  PutInside(p2, b);
  PutInside(p3, b);
  AppendTask(b, 1)->code = 'M';
  AppendTask(b, 1)->code = 'j';
  AppendTask(b, 1)->code = 'e';
  // Two occupants remain, so the three tasks stay and the list closes up without a gap.
  TakeUnitOutOfContainer(b, p1);
  EXPECT_EQ(b->building.insideCount, 2);
  EXPECT_EQ(b->building.inside[0], p2);
  EXPECT_EQ(b->building.inside[1], p3);
  EXPECT_EQ(p1->person.container, nullptr);
  EXPECT_EQ(TaskCount(b), 3);
  // Removing someone who is not inside throws and leaves the count as it was.
  EXPECT_THROW(TakeUnitOutOfContainer(b, p1), std::runtime_error);
  EXPECT_EQ(b->building.insideCount, 2);
  TakeUnitOutOfContainer(b, p2);
  TakeUnitOutOfContainer(b, p3);
  // With the last occupant gone, 'M' and 'e' are dropped while 'j' survives.
  ASSERT_EQ(TaskCount(b), 1);
  EXPECT_EQ(b->tasks->code, 'j');
  TakeUnitOutOfContainer(v, mech);
  EXPECT_EQ(v->vehicle.driver, nullptr);
}

TEST_F(Predicates, HealerLinkAndTameAndRunAway) {
  pjednotka h = Person(1, 1);
  pjednotka doc = Person(1, 4);
  h->lastHealer = doc;
  h->lives = 400;
  doc->action = kActionHealing;
  doc->actionTarget = h;
  EXPECT_TRUE(HasActiveHealer(h));
  h->lives = 600;
  // The question itself clears the link, so lowering the lives again would not bring the healer
  // back.
  EXPECT_FALSE(HasActiveHealer(h));
  EXPECT_EQ(h->lastHealer, nullptr);

  pjednotka sci = Person(1, 4);
  pjednotka ape = Person(0, 12);
  // Without an animal the question concerns the tamer alone, and needs no technology yet.
  EXPECT_TRUE(CanTame(sci, nullptr));
  EXPECT_FALSE(CanTame(sci, ape));
  Tables().tech[1][1] = true;
  EXPECT_TRUE(CanTame(sci, ape));
  ape->lives = 250;
  EXPECT_FALSE(CanTame(sci, ape));
  pjednotka warrior = Person(1, 11);
  pjednotka tiger = Person(0, 14);
  EXPECT_TRUE(CanTame(warrior, tiger));
  tiger->person.tamer = warrior;
  EXPECT_FALSE(CanTame(warrior, tiger));

  pjednotka enemy = Person(2, 1);
  pjednotka e = Person(1, 2);
  e->lives = 400;
  e->hitBy = enemy->id;
  EXPECT_FALSE(ShouldRunAway(e));
  // Being hurt by an enemy is not enough; side 1 must also have option 153 switched on.
  Tables().options[1][153] = true;
  EXPECT_TRUE(ShouldRunAway(e));
  e->lives = 501;
  EXPECT_FALSE(ShouldRunAway(e));
  e->lives = 400;
  Tables().localSide = 2;
  EXPECT_FALSE(ShouldRunAway(e)) << "single player: only the player's own units";
  Tables().multiplayer = true;
  EXPECT_TRUE(ShouldRunAway(e));
  e->hitBy = Person(1, 1)->id;
  EXPECT_FALSE(ShouldRunAway(e)) << "hit by its own side";
}

TEST_F(Predicates, CargoTests) {
  pjednotka e = Person(1, 2);
  pjednotka ape = Person(1, 16);
  pjednotka s = Person(1, 1);
  pjednotka truck = Vehicle(1, 3, 32);
  EXPECT_TRUE(CanCarryCargo(e));
  EXPECT_TRUE(CanCarryCargo(ape));
  EXPECT_FALSE(CanCarryCargo(s));
  EXPECT_TRUE(CanCarryCargo(truck));
  EXPECT_TRUE(CanLoadCargo(e, 10));
  EXPECT_FALSE(CanLoadCargo(e, 11));
  e->person.cargoKind = 4;
  e->person.cargoAmount = 10;
  EXPECT_FALSE(CanLoadCargo(e, 1));
  EXPECT_FALSE(HasCargoToUnload(e, false));
  EXPECT_TRUE(HasCargoToUnload(e, true));
  EXPECT_TRUE(HasCargoOfKind(e, 4));
  // Cargo of kind 4 does not count as something to unload when the second argument is false, as
  // with the engineer above.
  truck->vehicle.cargo[4] = 20;
  EXPECT_FALSE(HasCargoToUnload(truck, false));
  truck->vehicle.cargo[2] = 70;
  EXPECT_TRUE(HasCargoToUnload(truck, false));
  // The truck holds 20 + 70 = 90, so 10 more fill it to 100 and 11 no longer fit.
  EXPECT_TRUE(CanLoadCargo(truck, 10));
  EXPECT_FALSE(CanLoadCargo(truck, 11));
  EXPECT_FALSE(HasCargoOfKind(truck, 1));
  EXPECT_TRUE(HasCargoOfKind(truck, 2));
}

TEST_F(Predicates, WarningStateAndTypeLookups) {
  pjednotka p = Person(1, 1);
  EXPECT_EQ(GetUnitWarningState(p), 0);
  p->idleTicks = 31;
  EXPECT_EQ(GetUnitWarningState(p), 1) << "held";
  p->unitMode = false;
  EXPECT_EQ(GetUnitWarningState(p), 2);
  p->action = 9;
  EXPECT_EQ(GetUnitWarningState(p), 0);
  // Action 9 had silenced the warning; option 150 of side 1 brings it back for the same action.
  Tables().options[1][150] = true;
  EXPECT_EQ(GetUnitWarningState(p), 2);
  EXPECT_EQ(GetUnitWarningState(nullptr), 0);

  EXPECT_EQ(GetBuildingKind(testworld::TypeOfKind(33)), 33);
  EXPECT_EQ(GetBuildingKind(0), -1);
  EXPECT_EQ(GetBuildingKind(255), -1);
  EXPECT_EQ(FindBuildingType(36, 1), testworld::TypeOfKind(36));
  EXPECT_EQ(FindBuildingType(36, 2), 0);
  EXPECT_EQ(GetHumanClassType(Person(1, 30)), 0) << "a class without a row";
}

}  // namespace
}  // namespace zk
