// Wild apemen: the survey, the smoothing of fear and comfort, the taming meter, fleeing and the
// taming itself.
#include <cstring>

#include "engine/behaviour/TTaskNode.h"
#include "engine/behaviour/UUnitStep.h"
#include "engine/behaviour/UWildAnimals.h"
#include "engine/behaviour/UWorldQueries.h"
#include "engine/world/UMoveData.h"
#include "tests/world/units_fixture.h"

namespace zk::unitstest {
namespace {

// State shared between a test and its hooks. The clock lambda reads tick from here, and the script
// event lambda overwrites event, eventA and eventB, so a test sees just the last event raised.
struct TWildWorld {
  int32_t tick = 0;
  int32_t event = 0, eventA = 0, eventB = 0;
};
// The hook lambdas capture nothing, so they reach the state through this function. Its static
// outlives a single test, which is why SetUp assigns a fresh value.
TWildWorld& WildWorld() {
  static TWildWorld w;
  return w;
}

// Drives wild creatures by hand: a test sets the clock, calls a step function once per tick and
// reads back the meter, the levels and the recorded event.
class WildAnimalsTest : public UnitsWorld {
 protected:
  void SetUp() override {
    UnitsWorld::SetUp();
    ResetWorldQueryHooks();
    ResetWildAnimalHooks();
    WildWorld() = TWildWorld{};
    WorldQueryHooks.currentTick = [] { return WildWorld().tick; };
    WildAnimalHooks.raiseScriptEvent2 = [](int32_t e, int32_t a, int32_t b) {
      WildWorld().event = e;
      WildWorld().eventA = a;
      WildWorld().eventB = b;
    };
    DefineClass(12, 6);
    defupgrades[42].levels[0] = 100;
  }
  // Hooks go first and the base world last, the reverse of SetUp, so no lambda of this file stays
  // installed for later tests.
  void TearDown() override {
    ResetWildAnimalHooks();
    ResetWorldQueryHooks();
    UnitsWorld::TearDown();
  }

  // Side 0 marks the apeman as untamed; the taming loop below runs until that changes.
  static pjednotka Apeman(int x, int y, int aggressivity) {
    pjednotka a = Person(x, y, 12, 0);
    a->person.aggressivity = aggressivity;
    return a;
  }
  // Runs the apeman's steps for n ticks.
  static void Run(pjednotka a, int n) {
    // The tick advances after the step and carries on between calls, so ten ticks contain exactly
    // one survey wherever the run starts.
    for (int i = 0; i < n; ++i, ++WildWorld().tick) ApemanStep(a);
  }
};

// The larger coordinate becomes 8 and the other shrinks in proportion, truncated toward zero: 6 x
// 8 / 30 = 1.6 gives 1. A vector whose larger coordinate is already 8 stays as it is.
TEST_F(WildAnimalsTest, AFleeVectorIsCutToEightACoordinate) {
  int32_t vx = 30, vy = -6;
  ScaleFleeVector(vx, vy);
  EXPECT_EQ(vx, 8);
  EXPECT_EQ(vy, -1);
  vx = 5, vy = -8;
  ScaleFleeVector(vx, vy);
  EXPECT_EQ(vx, 5);
  EXPECT_EQ(vy, -8);
}

TEST_F(WildAnimalsTest, AnApemanFleesFromAVehicleAndFromPeopleByHalf) {
  pjednotka a = Apeman(15, 15, 0);
  pjednotka v = Vehicle(17, 15);
  int32_t vx = 0, vy = 0;
  FleeVector(a, {v}, vx, vy);
  EXPECT_EQ(vx, -14);  // two hexes: weight 7 per hex of offset
  EXPECT_EQ(vy, 0);
  pjednotka p = Person(15, 18, 1, 1);
  // The vector is set anew by each call, not added to: vx goes from -14 back to 0.
  FleeVector(a, {p}, vx, vy);
  EXPECT_EQ(vx, 0);
  EXPECT_EQ(vy, -9);  // 3 x 6, halved
  // Both threats add up to (-14, -9). Scaling by 8/14 gives -8, and -72 / 14 truncates to -5.
  FleeVector(a, {v, p}, vx, vy);
  ScaleFleeVector(vx, vy);
  EXPECT_EQ(vx, -8);
  EXPECT_EQ(vy, -5);
}

TEST_F(WildAnimalsTest, AFleeTargetThatCannotBeEnteredIsShiftedAtRandom) {
  pjednotka a = Apeman(15, 15, 0);
  pjednotka v = Vehicle(17, 15);
  // The test map has no movement data: no hex can be entered.
  ASSERT_LT(HexEntryCost(7, 15, HexAt(7, 15).slope & 7), 1);
  // All three pieces of random state are saved so that the same two draws can be replayed below
  // and compared with the result.
  int32_t seeds[RandomStreamCount + 1];
  std::memcpy(seeds, RandomSeeds, sizeof seeds);
  const uint32_t shared = RuntimeRandom.Seed;
  const int current = CurrentStream;
  int32_t x = 0, y = 0;
  // The vehicle two hexes to the right gives -14, cut to -8, so the unshifted target is 15 - 8 =
  // 7, the hex shown above to be closed.
  FleeTarget(a, {v}, x, y);
  EXPECT_TRUE(a->placed);
  EXPECT_EQ(HexAt(15, 15).unit, a);

  std::memcpy(RandomSeeds, seeds, sizeof seeds);
  RuntimeRandom.Seed = shared;
  CurrentStream = current;
  // The draw for x must come before the one for y, since each draw moves the stream on.
  int ex = 7 + RandomStream6(25) - 12;
  int ey = 15 + RandomStream6(25) - 12;
  // The shift can leave the map, for example 7 - 12 = -5, so the expected hex needs clamping too.
  ClampHexToMap(ex, ey);
  EXPECT_EQ(x, ex);
  EXPECT_EQ(y, ey);
}

// Fear up to aggressivity plus the meter's tolerance counts as zero. Above that a rise passes at
// once, while a fall is gradual: from 100 toward 0 it loses 11. Comfort is gradual upward as well:
// from 50 toward 100 it gains 6.
TEST_F(WildAnimalsTest, FearAndComfortAreSmoothed) {
  pjednotka a = Apeman(10, 10, 20);
  a->person.tameMeter = 6000;  // tolerates 10 more
  int32_t fear = 30, comfort = 0;
  SmoothApemanLevels(a, fear, comfort);
  EXPECT_EQ(fear, 0);  // 30 is not above 20 + 10
  fear = 31;
  SmoothApemanLevels(a, fear, comfort);
  EXPECT_EQ(fear, 31);
  a->person.fearLevel = 100;
  a->person.comfortLevel = 50;
  fear = 0;
  comfort = 100;
  SmoothApemanLevels(a, fear, comfort);
  EXPECT_EQ(fear, 89);
  EXPECT_EQ(comfort, 56);
}

TEST_F(WildAnimalsTest, ALoneApemanStaysAndItsMeterRunsDown) {
  pjednotka a = Apeman(10, 10, 50);
  a->person.tameMeter = 1000;
  // A survey falls on ticks where tick plus id divides by ten: id 3 gives tick 7, and 7 + 3 = 10.
  WildWorld().tick = 10 - a->id % 10;  // the first tick is a survey tick
  // Each survey takes 200 off the meter. The sixth round checks that it stops at zero instead of
  // going negative.
  for (int32_t expected : {800, 600, 400, 200, 0, 0}) {
    Run(a, 10);
    EXPECT_EQ(a->person.tameMeter, expected);
    EXPECT_EQ(a->person.wildState, 0);
  }
  EXPECT_EQ(a->tasks, nullptr);
}

TEST_F(WildAnimalsTest, AScientistTamesAnApeman) {
  pjednotka a = Apeman(10, 10, 0);
  pjednotka s = Person(12, 10, 4, 1);
  s->action = 35;
  AppendTask(s, 1)->code = 'T';
  s->planActive = true;
  EXPECT_EQ(FindTamingTarget(s, nullptr), a);

  WildWorld().tick = 10 - a->id % 10;
  Run(a, 10);
  EXPECT_EQ(a->person.wildState, 2);
  // Fear -15 and comfort 10 are approached from 0: -2 and 2 after the first survey.
  EXPECT_EQ(a->person.fearLevel, -2);
  EXPECT_EQ(a->person.comfortLevel, 2);
  // The gain grows with comfort minus fear, so the negative fear helps: 2 - (-2) = 4, which gives
  // 80.
  EXPECT_EQ(a->person.tameMeter, (2 + 2) * 2000 / 100);

  int surveys = 1;
  // The cap of 1000 surveys turns a taming that never completes into a failed check instead of an
  // endless loop.
  while (a->side == 0 && surveys < 1000) {
    const int32_t before = a->person.tameMeter;
    Run(a, 10);
    ++surveys;
    // The survey that completes the taming is left out, because growth is promised just while the
    // apeman is still wild.
    if (a->side == 0) {
      EXPECT_GT(a->person.tameMeter, before);
    }
  }
  EXPECT_EQ(a->side, 1);
  EXPECT_EQ(a->person.tamer, s);
  EXPECT_EQ(a->modeY, s->id);
  EXPECT_EQ(WildWorld().event, 17);
  EXPECT_EQ(WildWorld().eventA, a->id);
  EXPECT_EQ(WildWorld().eventB, s->id);
  EXPECT_TRUE(a->placed);
  // At the end comfort and fear near 10 and -15: 30000 / (25 x 2000 / 100) = 60 surveys and some.
  EXPECT_GT(surveys, 60);
  EXPECT_LT(surveys, 120);
}

// The apeman at x = 21 is 11 hexes away, out of reach despite a sight of 20. A current target
// within reach is kept even when another is closer; one out of reach gives way to the nearest. A
// soldier finds no target at all.
TEST_F(WildAnimalsTest, TheTamingTargetIsTheNearestCreatureOfTheRightKind) {
  pjednotka s = Person(10, 10, 4, 1);
  s->sight = 20;  // reach is capped at 9 hexes
  pjednotka far = Apeman(21, 10, 0);
  EXPECT_EQ(FindTamingTarget(s, nullptr), nullptr);
  pjednotka near = Apeman(14, 10, 0);
  pjednotka nearer = Apeman(12, 10, 0);
  EXPECT_EQ(FindTamingTarget(s, nullptr), nearer);
  EXPECT_EQ(FindTamingTarget(s, near), near);
  EXPECT_EQ(FindTamingTarget(s, far), nearer);
  pjednotka soldier = Person(13, 13, 1, 1);
  EXPECT_EQ(FindTamingTarget(soldier, nullptr), nullptr);
}

// Integer division matters: 90 / 7 is 12, so the soldier three hexes away adds 150 / 12 = 12. The
// vehicle next to the tiger adds 40, for 52 together.
TEST_F(WildAnimalsTest, ATigerFearsByDistance) {
  DefineClass(14, 8);
  pjednotka tiger = Person(10, 10, 14, 0);
  Person(13, 10, 1, 1);
  EXPECT_EQ(TigerSurvey(tiger).fear, 150 / (90 / 7));
  Vehicle(11, 10);
  EXPECT_EQ(TigerSurvey(tiger).fear, 150 / (90 / 7) + 400 / 10);
}

TEST_F(WildAnimalsTest, ADesertWarriorTamesATigerThatThenTakesUpItsFight) {
  DefineClass(14, 8);
  DefineClass(11, 5);
  pjednotka tiger = Person(10, 10, 14, 0);
  tiger->nation = 0;
  tiger->person.aggressivity = 50;
  pjednotka warrior = Person(12, 10, 11, 1);
  warrior->action = 35;
  warrior->actionTarget = tiger;
  EXPECT_EQ(FindTamingTarget(warrior, nullptr), tiger);

  WildWorld().tick = 10 - tiger->id % 10;
  int surveys = 0;
  for (; !tiger->person.tamer && surveys < 100; ++surveys) {
    for (int i = 0; i < 10; ++i, ++WildWorld().tick) WildCreatureStep(tiger);
    if (!tiger->person.tamer) {
      EXPECT_EQ(tiger->person.wildState, 2);
      EXPECT_EQ(tiger->person.tameMeter, (surveys + 1) * (50 + 40) * 15);
    }
  }
  // Each survey adds 90 x 15 = 1350. After 22 the meter holds 29700, short of 30000, so the 23rd
  // completes the taming.
  EXPECT_EQ(surveys, 30000 / ((50 + 40) * 15) + 1);
  EXPECT_EQ(tiger->person.tamer, warrior);
  EXPECT_EQ(tiger->side, 0);  // a tiger keeps its side
  EXPECT_EQ(WildWorld().event, 19);
  // Once tamed, the tiger is refused even when passed in as the current target.
  EXPECT_EQ(FindTamingTarget(warrior, tiger), nullptr);

  pjednotka enemy = Person(14, 14, 1, 2);
  // The warrior stops taming and gets an attack target; one survey later the tiger must hold an
  // attack task on the same enemy.
  warrior->action = 0;
  warrior->attackTarget = enemy;
  for (int i = 0; i < 10; ++i, ++WildWorld().tick) WildCreatureStep(tiger);
  ASSERT_NE(tiger->tasks, nullptr);
  EXPECT_EQ(tiger->tasks->code, 'A');
  EXPECT_EQ(tiger->tasks->target, enemy);
  EXPECT_EQ(tiger->modeY, warrior->id);
}

TEST_F(WildAnimalsTest, AMountFleesStrangersAndJoinsTheSideOfItsTamer) {
  DefineClass(11, 5);
  pjednotka mount = Vehicle(10, 10, 31);
  pjednotka a = Person(13, 10, 1, 2);
  pjednotka b = Person(13, 11, 1, 2);
  pjednotka warrior = Person(10, 13, 11, 1);  // not taming yet: it does not count
  mount->side = 0;
  mount->nation = 0;
  ASSERT_EQ(mount->vehicle.driver, nullptr);
  WildWorld().tick = 10 - mount->id % 10;
  // Two soldiers of a side are more than it bears: it runs.
  EXPECT_EQ(MountSurvey(mount).fear, 30);
  WildCreatureStep(mount);
  ASSERT_NE(mount->tasks, nullptr);
  EXPECT_EQ(mount->tasks->code, 'M');
  // The flight order and both soldiers must go, or the mount would still be running from them
  // while the warrior tames it.
  ClearTaskQueue(mount);
  destroy_unit(a, false, true);
  destroy_unit(b, false, true);

  // The desert warrior tames it; the unit step runs the survey every tenth tick.
  warrior->action = 35;
  warrior->actionTarget = mount;
  // Starting close to 30000 lets the taming finish within the loop's 100 ticks, which is ten
  // surveys.
  mount->vehicle.cargo[kMountMeterSlot] = 29000;
  int32_t surveys = 0;
  for (int32_t i = 0; i < 100 && mount->side == 0; ++i, ++WildWorld().tick) {
    // Counted before the step, because the survey inside StepUnit already sets the taming slot on
    // that same tick.
    if ((WildWorld().tick + mount->id) % 10 == 0) ++surveys;
    StepUnit(mount);
    if (mount->side == 0) { EXPECT_EQ(mount->vehicle.cargo[kMountTamingSlot], surveys > 0 ? 1 : 0); }
  }
  EXPECT_EQ(mount->side, 1);
  EXPECT_GT(surveys, 1);
  // Both cargo slots served as taming state and must be empty again once the mount has joined a
  // side.
  EXPECT_EQ(mount->vehicle.cargo[kMountMeterSlot], 0);
  EXPECT_EQ(mount->vehicle.cargo[kMountTamingSlot], 0);
  EXPECT_EQ(WildWorld().event, 18);
  EXPECT_EQ(WildWorld().eventB, warrior->id);
  EXPECT_EQ(mount->modeX, mount->x);
}

}  // namespace
}  // namespace zk::unitstest
