/*
 * Tests the wound model: what one hit costs, how lives are lost, and what the ticks do to the
 * wounded, the ruined and the dead. The fixture replaces the model's outgoing calls with recorders
 * that append to the shared calls record, and its questions with lambdas that read plain globals
 * such as godMode or taskCodes. A test places units, sets their fields directly, then goes in
 * through Hit for a whole hit, DamageUnitLives for the loss alone, or Ticks for the passing of
 * time. SetUp clears the recorders and those globals, so a test sets just what differs.
 */
#include <string>
#include <vector>

#include "engine/foundation/UGameState.h"
#include "engine/world/UDamage.h"
#include "units_fixture.h"

namespace zk::unitstest {
namespace {

// What the wound model told the other subsystems, in order.
struct Calls {
  std::vector<std::pair<int32_t, int32_t>> events;        // event, unit id
  std::vector<std::vector<int32_t>> exclamations;         // kind, flag, held
  std::vector<std::pair<int32_t, int32_t>> experience;    // victim id, amount
  std::vector<std::vector<int32_t>> explosions;           // tick, kind, d1, d2, d3, x, y
  std::vector<std::pair<int32_t, int32_t>> orders;        // unit id, code
  std::vector<int32_t> cleared, finished, fallen, down, hints;
  std::vector<std::vector<int32_t>> sentAway;             // id, distance, dir
};
Calls calls;
int32_t tick = 0;
bool godMode = false, stopAction = false, autoEnemy = false;
bool runAway = false;
std::string taskCodes;  // the task queue codes every unit reports
int32_t researchedTech = 0;

class DamageTest : public UnitsWorld {
 protected:
  void SetUp() override {
    UnitsWorld::SetUp();
    calls = Calls{};
    tick = 1;
    godMode = stopAction = autoEnemy = runAway = false;
    taskCodes.clear();
    researchedTech = 0;
    ResetSideRelations();  // sides 1 to 8 are enemies
    Params[36] = 50;
    Params[40] = 10;
    Params[47] = 3;
    // The reset must come before the assignments below, or it would drop the recorders again.
    ResetDamageHooks();
    WorldRuleHooks.currentTick = [] { return tick; };
    WorldRuleHooks.researched = [](int32_t, int32_t t) { return t == researchedTech; };
    DamageHooks.godMode = [] { return godMode; };
    DamageHooks.stopAction = [] { return stopAction; };
    DamageHooks.autoEnemy = [] { return autoEnemy; };
    DamageHooks.raiseScriptEvent = [](int32_t e, int32_t id) { calls.events.push_back({e, id}); };
    DamageHooks.playExclamation = [](int32_t kind, pjednotka, int32_t situation, int32_t flag,
                                     bool held) {
      EXPECT_EQ(situation, 7);
      calls.exclamations.push_back({kind, flag, held ? 1 : 0});
    };
    DamageHooks.addDamageExperience = [](pjednotka, pjednotka v, int32_t a) {
      calls.experience.push_back({v->id, a});
    };
    DamageHooks.scheduleHitFrom = [](int32_t t, int32_t kind, pjednotka, const int32_t d[3],
                                     int32_t x, int32_t y, int32_t) {
      calls.explosions.push_back({t, kind, d[0], d[1], d[2], x, y});
    };
    // This recorder and prependTask write to the same list, so a test sees which order a unit got
    // but not which of the two calls gave it.
    DamageHooks.replaceTasks = [](pjednotka u, uint8_t code) {
      calls.orders.push_back({u->id, code});
    };
    DamageHooks.prependTask = [](pjednotka u, uint8_t code, uint8_t) {
      calls.orders.push_back({u->id, code});
    };
    DamageHooks.clearTasks = [](pjednotka u) { calls.cleared.push_back(u->id); };
    DamageHooks.finishHeadTask = [](pjednotka u, bool) { calls.finished.push_back(u->id); };
    DamageHooks.fallOver = [](pjednotka u) { calls.fallen.push_back(u->id); };
    DamageHooks.unitWentDown = [](pjednotka u) { calls.down.push_back(u->id); };
    DamageHooks.addHint = [](int32_t text, int32_t ms, int32_t kind, int32_t, int32_t) {
      EXPECT_EQ(ms, 30000);
      EXPECT_EQ(kind, 2);
      calls.hints.push_back(text);
    };
    DamageHooks.shouldRunAway = [](const tclovek*) { return runAway; };
    // Answers like a queue read by position: one character per task and -1 past the end. The same
    // queue is reported for whichever unit is asked about.
    DamageHooks.taskCode = [](const tclovek*, int32_t i) {
      return i < static_cast<int32_t>(taskCodes.size()) ? int32_t{taskCodes[i]} : -1;
    };
    DamageHooks.sendUnitAway = [](pjednotka u, int32_t distance, int32_t dir) {
      calls.sentAway.push_back({u->id, distance, dir});
    };
  }

  void TearDown() override {
    ResetDamageHooks();
    ResetSideRelations();
    UnitsWorld::TearDown();
  }

  // A person with the given lives and armour 1 standing at (x, y).
  static pjednotka Victim(int32_t x = 10, int32_t y = 10, int32_t lives = 1000,
                          int32_t armour = 1) {
    pjednotka p = Person(x, y);
    p->lives = lives;
    p->armour = armour;
    return p;
  }

  // A manual vehicle with a driver created in it.
  static pjednotka DrivenVehicle(int32_t x, int32_t y) {
    // The vehicle must stand there first, because the person is created on the same hex and
    // becomes its driver.
    pjednotka v = Vehicle(x, y);
    thumancreate r = HumanAt(x, y);
    EXPECT_TRUE(CanCreateHuman(r)) << CreationErrorText;
    CreateHuman(r, false);
    return v;
  }

  // The victim's kind picks the value: d1 for persons and ridden animals, d2 for other vehicles,
  // d3 for buildings and crates. d1 also hurts the crew of a driven vehicle. With armour 1 and
  // strength 1 each point costs ten lives.
  static void Hit(pjednotka v, int32_t d1, int32_t d2, int32_t d3, double strength = 1,
                  pjednotka attacker = nullptr, int32_t side = -1) {
    const int32_t damage[3] = {d1, d2, d3};
    vyhodnot_zraneni(damage, v, side, strength, attacker, 1);
  }

  // The clock moves before the pass, so Ticks(1) at tick 1 runs the pass at tick 2. Tests that
  // need an exact tick set it and call TickUnitHealth themselves.
  static void Ticks(int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
      ++tick;
      TickUnitHealth();
    }
  }
};

// ---- one hit ----------------------------------------------------------------------------------

TEST_F(DamageTest, ArmourCrawlingAndTheMinimumOfOne) {
  // The loss is damage x strength x 10 / armour, rounded at the end with halves going to the even
  // number, and at least 1. Crawling multiplies the armour by 1.5: 1000 / 15 = 66.7 gives 67.
  // Strength 0.5 on damage 25 gives 125 / 2 = 62.5, so 62; rounding 12.5 to 12 first would give
  // 60. Armour 0 yields the minimum, not a huge loss.
  struct Case {
    const char* name;
    int32_t damage;
    double strength;
    int32_t armour;
    bool crawl;
    int32_t loss;
  } cases[] = {
      {"plain", 100, 1, 10, false, 100},
      {"crawling counts armour one and a half times", 100, 1, 10, true, 67},
      {"half goes to even", 25, 1, 4, false, 62},
      {"half goes to even, upwards", 3, 1, 4, false, 8},
      {"strength scales before armour", 25, 0.5, 2, false, 62},
      {"crawling with a fraction", 25, 1, 5, true, 33},
      {"too little for the armour", 1, 1, 100, false, 1},
      {"no armour takes only the minimum", 500, 1, 0, false, 1},
      {"zero damage still takes one", 0, 1, 1, false, 1},
  };
  for (const Case& c : cases) {
    pjednotka p = Victim(10, 10, 1000, c.armour);
    p->person.crawl = c.crawl;
    Hit(p, c.damage, 0, 0, c.strength);
    EXPECT_EQ(1000 - p->lives, c.loss) << c.name;
    // Frees hex (10, 10) for the victim of the next case.
    destroy_unit(p, false);
  }
}

TEST_F(DamageTest, EachKindTakesItsOwnDamageValue) {
  pjednotka p = Victim();
  pjednotka v = Vehicle(14, 14);
  pjednotka ridden = Vehicle(20, 8);
  ridden->vehicle.chassisClass = 3;
  pjednotka b = Building(kTLab, 22, 22);
  ASSERT_NE(b, nullptr);
  for (pjednotka u : {v, ridden, b}) u->armour = 1;
  for (pjednotka u : {p, v, ridden, b}) Hit(u, 10, 20, 30);
  EXPECT_EQ(p->lives, 900);
  EXPECT_EQ(v->lives, 800);
  EXPECT_EQ(ridden->lives, 900);  // ridden animals are hit like persons
  EXPECT_EQ(b->lives, 700);
  EXPECT_EQ(b->building.livesAtStart, 700);
  EXPECT_EQ(p->animState2, 250);
  EXPECT_EQ(p->hitBy, -1);
}

TEST_F(DamageTest, BattleFlagsOfTheVictimsSide) {
  // The factor is the percentage of the damage let through. It holds up to the range and fades out
  // at twice the range: at distance 6 with range 4 it is halfway between 50 and 100, so 75 of 100
  // lives are lost. Two flags of 50 leave 25. Factor 4 on a loss of 10 gives 0.4, which is raised
  // to 1.
  struct Case {
    const char* name;
    std::vector<std::vector<int32_t>> flags;  // side, x offset, factor, range
    int32_t damage, loss;
  } cases[] = {
      {"inside the range", {{1, 3, 50, 4}}, 10, 50},
      {"fading between range and twice the range", {{1, 6, 50, 4}}, 10, 75},
      {"at twice the range", {{1, 8, 50, 4}}, 10, 100},
      {"beyond twice the range", {{1, 9, 50, 4}}, 10, 100},
      {"another side's flag", {{2, 1, 50, 4}}, 10, 100},
      {"two flags multiply", {{1, 1, 50, 4}, {1, 2, 50, 4}}, 10, 25},
      {"a flag that takes everything leaves the minimum", {{1, 0, 0, 4}}, 100, 1},
      {"one damage behind a flag", {{1, 0, 4, 17}}, 1, 1},
  };
  for (const Case& c : cases) {
    pjednotka p = Victim(10, 10);
    for (const auto& f : c.flags) {
      AddBattleFlag(f[0], 10 + f[1], 10);
      // A new flag goes to the end of the table, which counts from 1, so BattleFlagCount is its
      // index.
      BattleFlags[BattleFlagCount].factorHuman = static_cast<int16_t>(f[2]);
      BattleFlags[BattleFlagCount].range = static_cast<int16_t>(f[3]);
    }
    Hit(p, c.damage, 0, 0);
    EXPECT_EQ(1000 - p->lives, c.loss) << c.name;
    while (BattleFlagCount) RemoveBattleFlag(BattleFlagCount);
    destroy_unit(p, false);
  }
}

TEST_F(DamageTest, TheTauFieldProtectsLyingWounded) {
  researchedTech = 30;
  pjednotka p = Victim(10, 10, 200);
  p->dying = 5;
  p->nation = 3;
  Hit(p, 15, 0, 0);  // 150, of which parameter 36 (50 %) is taken
  EXPECT_EQ(p->lives, 125);
  // With nation 1 the protection is gone although the technology is still researched: the full 50
  // comes off 125.
  p->nation = 1;
  Hit(p, 5, 0, 0);
  EXPECT_EQ(p->lives, 75);
}

TEST_F(DamageTest, StunningBlowsKnockOutAndTakeNoLives) {
  pjednotka attacker = Person(5, 5, 1, 2);
  attacker->weaponKind = 3;
  attacker->person.activeAttack = 2;
  // The blow is worth 1000, enough to bring any of these to the red line at 250: 1000 is far above
  // it, 251 just above and 1 already below. The knock-out is therefore certain and not a matter of
  // chance.
  for (int32_t lives : {1000, 251, 1}) {
    pjednotka p = Victim(10, 10, lives);
    p->person.stunTicks = 0;
    Hit(p, 100, 0, 0, 1, attacker, 2);
    EXPECT_EQ(p->lives, lives);
    EXPECT_EQ(p->person.stunTicks, 3 * 35) << lives;  // the blow reaches the red line: knocked out
    destroy_unit(p, false);
  }
  // A small blow on a healthy person knocks out by chance only; never takes lives.
  int32_t knocked = 0;
  for (int i = 0; i < 200; ++i) {
    pjednotka p = Victim(10, 10, 1000);
    DamageUnitLives(p, 75, 2, true);  // x = 1 - 75/750: knocked out below 190 of 1000
    EXPECT_EQ(p->lives, 1000);
    if (p->person.stunTicks > 0) ++knocked;
    destroy_unit(p, false);
  }
  // The chance is 1 - 0.9 x 0.9 = 0.19, so about 38 of 200 are knocked out, with a standard
  // deviation of about 5.5. The limits lie four or more deviations away, so a failure by bad luck
  // is very rare.
  EXPECT_GT(knocked, 15);
  EXPECT_LT(knocked, 65);
}

TEST_F(DamageTest, AStunningBlowLeavesOtherKindsAlone) {
  pjednotka v = Vehicle(14, 14);
  // The snapshot runs from the vehicle part to the end of the record, so a stun value written into
  // any byte there would show in the comparison.
  std::vector<uint8_t> before(reinterpret_cast<const uint8_t*>(&v->vehicle),
                              reinterpret_cast<const uint8_t*>(v) + sizeof(tclovek));
  DamageUnitLives(v, 2000, 2, true);
  std::vector<uint8_t> after(reinterpret_cast<const uint8_t*>(&v->vehicle),
                             reinterpret_cast<const uint8_t*>(v) + sizeof(tclovek));
  EXPECT_EQ(v->lives, 1000);
  EXPECT_EQ(before, after);
}

TEST_F(DamageTest, CratesLoseLayersAndBurst) {
  TCrateCreate r;
  r.place = true;
  r.x = 8;
  r.y = 8;
  r.amount = 3;
  ASSERT_TRUE(CanCreateCrate(r));
  pjednotka c = CreateCrate(r);
  c->armour = 1;
  Hit(c, 0, 0, 50);  // 500: two layers of 200 are used up, 100 left of the third
  EXPECT_EQ(c->animState2, 1);
  EXPECT_EQ(c->lives, 100);
  Hit(c, 0, 0, 50);
  EXPECT_EQ(CrateList, nullptr);  // the last layer went: destroyed

  r.crateType = 2;
  r.x = 12;
  ASSERT_TRUE(CanCreateCrate(r));
  pjednotka oil = CreateCrate(r);
  oil->armour = 1;
  // The burst is recorded with an absolute tick, 40 + 4 = 44. The crate has dying at -1 at once,
  // although its explosion is still to come.
  tick = 40;
  Hit(oil, 0, 0, 50);
  ASSERT_EQ(calls.explosions.size(), 1u);
  EXPECT_EQ(calls.explosions[0], (std::vector<int32_t>{44, 27, 1200, 900, 900, 12, 8}));
  EXPECT_EQ(oil->dying, -1);
  Hit(oil, 0, 0, 50);  // a bursting crate takes no further hits
  EXPECT_EQ(calls.explosions.size(), 1u);

  r.crateType = 4;
  r.x = 16;
  ASSERT_TRUE(CanCreateCrate(r));
  pjednotka artefact = CreateCrate(r);
  // Even 5000 takes nothing from this crate type, while the plain crate above lost two layers to
  // 50.
  Hit(artefact, 0, 0, 5000);
  EXPECT_EQ(artefact->lives, 200);
}

TEST_F(DamageTest, TheCrewOfADrivenVehicle) {
  pjednotka v = DrivenVehicle(12, 12);
  pjednotka driver = v->vehicle.driver;
  ASSERT_NE(driver, nullptr);
  v->armour = 10;
  driver->armour = 5;
  // The driver is hurt through d1 and loses 100 / 10 x 150 / 3 / 5 = 100, where 10 is the
  // vehicle's armour and 5 his own. The vehicle is hurt through d2 and loses 10 x 10 / 10 = 10.
  Hit(v, 100, 10, 0);  // round(100 / 10 x 150 / 3 / 5)
  EXPECT_EQ(driver->lives, 900);
  EXPECT_EQ(v->lives, 990);
  pjednotka soldier = Person(5, 5, 1, 2);
  soldier->weaponKind = 3;
  soldier->person.activeAttack = 1;
  // With this attacker the vehicle's armour does not shield the driver: 1000 / 5 / 4 = 50, so 900
  // falls to 850.
  Hit(v, 100, 10, 0, 1, soldier, 2);  // round(100 x 10 / 5 / 4)
  EXPECT_EQ(driver->lives, 850);
  // A driver with armour 0 loses nothing, unlike a person hit directly, who loses at least 1.
  driver->armour = 0;
  Hit(v, 100, 10, 0);
  EXPECT_EQ(driver->lives, 850);
}

TEST_F(DamageTest, ExperienceFactors) {
  struct Case {
    const char* name;
    int32_t classType;
    double factor;
  } persons[] = {{"tiger", 8, 1.0}, {"soldier", 1, 1.1}, {"noble", 5, 1.1}, {"apeman", 6, 0.9},
                 {"critter", 7, 0.2}, {"other", 9, 0.5}};
  pjednotka p = Victim();
  for (const Case& c : persons) {
    // The factor is looked up through the victim's class, so changing the type of class 1 changes
    // p without a new person.
    defhuman.classes[1].classType = c.classType;
    EXPECT_DOUBLE_EQ(DamageExperienceFactor(p), c.factor) << c.name;
  }
  pjednotka v = Vehicle(14, 14);
  v->range = 8;
  EXPECT_DOUBLE_EQ(DamageExperienceFactor(v), 1.0);
  // A vehicle with range counts 1.0; at range 0 the weapon number decides, 0.8 for 31 and 0.4 for
  // 12.
  v->range = 0;
  v->vehicle.weapon = 31;
  EXPECT_DOUBLE_EQ(DamageExperienceFactor(v), 0.8);
  v->vehicle.weapon = 12;
  EXPECT_DOUBLE_EQ(DamageExperienceFactor(v), 0.4);
  pjednotka depot = Depot(22, 22);
  ASSERT_NE(depot, nullptr);
  EXPECT_DOUBLE_EQ(DamageExperienceFactor(depot), 0.8);
  pjednotka lab = Building(kTLab, 16, 25);
  ASSERT_NE(lab, nullptr);
  EXPECT_DOUBLE_EQ(DamageExperienceFactor(lab), 0.6);
}

TEST_F(DamageTest, ExperienceForDamageDealt) {
  pjednotka attacker = Person(5, 5, 1, 2);
  pjednotka p = Victim();  // a soldier: factor 1.1
  Hit(p, 100, 0, 0, 0.5, attacker, 2);
  ASSERT_EQ(calls.experience.size(), 1u);
  // 100 x strength 0.5 x factor 1.1 = 55.
  EXPECT_EQ(calls.experience[0].second, 55);
  p->lives = 250;  // a red victim earns a third
  Hit(p, 100, 0, 0, 1, attacker, 2);
  // 100 x 1.1 / 3 = 36.7, rounded to 37.
  EXPECT_EQ(calls.experience[1].second, 37);
  p->pool = 10;  // a positive friendly-damage balance earns nothing
  Hit(p, 100, 0, 0, 1, attacker, 2);
  EXPECT_EQ(calls.experience.size(), 2u);
  p->pool = 0;
  // The attacker's attitude to the victim's side is enough to make the hit friendly; the opposite
  // direction stays hostile.
  SideAttitudes[2][1] = 1;  // nor does hitting a friend
  Hit(p, 100, 0, 0, 1, attacker, 2);
  EXPECT_EQ(calls.experience.size(), 2u);
  // The whole 1000 of the hit is booked, though the victim has had no lives left to lose since the
  // hit on 250.
  EXPECT_EQ(p->pool, -1000);  // which lowers the balance
}

TEST_F(DamageTest, AutoEnmityBetweenNeutralSides) {
  // 0 is neutral, 1 friend and 2 enemy. One hit with autoEnemy on turns both directions to enemy;
  // without it the same hit changes nothing.
  SideAttitudes[1][2] = SideAttitudes[2][1] = 0;
  pjednotka attacker = Person(5, 5, 1, 2);
  pjednotka p = Victim();
  Hit(p, 10, 0, 0, 1, attacker, 2);
  EXPECT_EQ(SideAttitudes[1][2], 0);
  autoEnemy = true;
  Hit(p, 10, 0, 0, 1, attacker, 2);
  EXPECT_EQ(SideAttitudes[1][2], 2);
  EXPECT_EQ(SideAttitudes[2][1], 2);
  EXPECT_EQ(p->hitBy, attacker->id);
  EXPECT_EQ(p->hitTime, tick);
  EXPECT_EQ(p->hitBySide, 2);
}

TEST_F(DamageTest, AHeavyHitLosesTheCargo) {
  pjednotka v = Vehicle(14, 14);
  v->armour = 1;
  for (int i = 1; i <= 4; ++i) v->vehicle.cargo[i] = 10;
  pjednotka carrier = Victim(10, 10);
  carrier->person.cargoKind = 2;
  pjednotka bearer = Victim(20, 20);
  bearer->person.cargoKind = 4;
  // Cargo slots 1 to 3 are emptied and slot 4 stays; likewise a person loses kind 2 but keeps kind
  // 4. The value 101 goes in as d2 for the vehicle and d1 for the persons.
  Hit(v, 0, 101, 0);
  Hit(carrier, 101, 0, 0);
  Hit(bearer, 101, 0, 0);
  EXPECT_EQ(v->vehicle.cargo[1] + v->vehicle.cargo[2] + v->vehicle.cargo[3], 0);
  EXPECT_EQ(v->vehicle.cargo[4], 10);
  EXPECT_EQ(carrier->person.cargoKind, 0);
  EXPECT_EQ(bearer->person.cargoKind, 4);
}

// ---- loss of lives ----------------------------------------------------------------------------

TEST_F(DamageTest, CrossingTheRedLineCallsOut) {
  pjednotka p = Victim(10, 10, 260);
  DamageUnitLives(p, 20, 0, false);
  EXPECT_EQ(p->lives, 240);
  EXPECT_EQ(calls.exclamations, (std::vector<std::vector<int32_t>>{{18, 1, 1}}));
}

TEST_F(DamageTest, GodModeAndTheBalance) {
  pjednotka p = Victim();
  godMode = true;
  DamageUnitLives(p, 300, 0, false);
  EXPECT_EQ(p->lives, 1000);
  godMode = false;
  p->pool = 50;
  DamageUnitLives(p, 30, 2, false);  // a non-friend only consumes a positive balance
  // 50 - 30 = 20. The next 30 stops at 0 instead of going to -10: a non-friend can use up a
  // balance but not turn it negative.
  EXPECT_EQ(p->pool, 20);
  DamageUnitLives(p, 30, 2, false);
  EXPECT_EQ(p->pool, 0);
  DamageUnitLives(p, 30, 0, false);
  EXPECT_EQ(p->pool, 0);
  DamageUnitLives(p, 5000, 0, false);
  EXPECT_EQ(p->lives, 0);
}

TEST_F(DamageTest, RunningAwayDropsAnAttackQueue) {
  // The attack is dropped when one loss takes the lives from above 500 to below it and no other
  // kind of task is queued. 600 - 200 = 400 crosses the mark, 900 - 200 = 700 does not.
  struct Case {
    const char* tasks;
    int32_t lives, amount;
    bool finished;
  } cases[] = {
      {"A|A", 600, 200, true},
      {"AM", 600, 200, false},   // another task follows
      {"|", 500, 200, false},    // already at or below 500 before the hit
      {"A", 900, 200, false},    // still above 500
      {"", 600, 200, false},
  };
  runAway = true;
  for (const Case& c : cases) {
    calls.finished.clear();
    taskCodes = c.tasks;
    pjednotka p = Victim(10, 10, c.lives);
    DamageUnitLives(p, c.amount, 0, false);
    EXPECT_EQ(calls.finished.size(), c.finished ? 1u : 0u) << c.tasks << " " << c.lives;
    destroy_unit(p, false);
  }
}

// ---- the health tick --------------------------------------------------------------------------

TEST_F(DamageTest, RegenerationAboveHalfHealth) {
  // Nothing happens at tick 39; at tick 40 one life comes back, but not at 500 or below and not
  // past 1000.
  struct Case {
    int32_t lives, after;
  } cases[] = {{501, 502}, {500, 500}, {999, 1000}, {1000, 1000}};
  for (const Case& c : cases) {
    pjednotka p = Victim(10, 10, c.lives);
    tick = 39;
    TickUnitHealth();
    EXPECT_EQ(p->lives, c.lives);
    tick = 40;
    TickUnitHealth();
    EXPECT_EQ(p->lives, c.after) << c.lives;
    destroy_unit(p, false);
  }
}

TEST_F(DamageTest, FallingBleedingAndDeath) {
  pjednotka p = Victim(10, 10, 200);  // stamina 10: bleeding interval 20
  tick = 100;
  TickUnitHealth();
  // The first pass over a badly wounded person does the whole fall at once: event 1, tasks
  // cleared, fallen, reported down. From then on dying counts the ticks spent lying.
  EXPECT_EQ(calls.events, (std::vector<std::pair<int32_t, int32_t>>{{1, p->id}}));
  EXPECT_EQ(calls.cleared, std::vector<int32_t>{p->id});
  EXPECT_EQ(calls.fallen, std::vector<int32_t>{p->id});
  EXPECT_EQ(calls.down, std::vector<int32_t>{p->id});
  EXPECT_GT(p->dying, 0);

  p->dying = 19;
  Ticks(1);  // counter 20: two lives
  EXPECT_EQ(p->lives, 198);
  Ticks(19);
  EXPECT_EQ(p->lives, 198);
  // Without the stop these 20 ticks would take the counter past 40 and cost two more lives.
  stopAction = true;
  Ticks(20);
  EXPECT_EQ(p->lives, 198);
  stopAction = false;

  p->lives = 2;
  p->dying = 19;
  Ticks(1);  // counter 20: fewer than 3 lives go to 0, still lying
  EXPECT_EQ(p->lives, 0);
  EXPECT_EQ(p->dying, 20);
  Ticks(20);  // counter 40, more than 36 ticks down: dead
  EXPECT_EQ(p->dying, -1);
  Ticks(5);
  EXPECT_EQ(p->dying, -1);
  EXPECT_EQ(p->lives, 0);
}

TEST_F(DamageTest, ProtectedWoundedBleedOnEveryOtherStep) {
  researchedTech = 30;  // parameter 36 = 50: every second bleeding step
  pjednotka p = Victim(10, 10, 200);
  p->nation = 3;
  p->dying = 19;
  Ticks(1);  // 20 / 20 = 1: spared
  EXPECT_EQ(p->lives, 200);
  Ticks(20);  // 40 / 20 = 2
  EXPECT_EQ(p->lives, 198);
  Params[36] = 0;  // no loss at all, and no division by zero
  // Forty ticks reach two more bleeding steps, at counters 60 and 80, and both cost nothing.
  Ticks(40);
  EXPECT_EQ(p->lives, 198);
}

TEST_F(DamageTest, NoStaminaBleedsEverySecondTick) {
  pjednotka p = Victim(10, 10, 200);
  // attr[1] is the stamina that sets the bleeding interval. The default 10 gives 20 ticks; 0 gives
  // 2 and not an interval of zero, so lives go at counters 2 and 4.
  p->person.attr[1] = 0;
  p->dying = 1;
  Ticks(1);  // counter 2
  EXPECT_EQ(p->lives, 198);
  Ticks(1);
  EXPECT_EQ(p->lives, 198);
  Ticks(1);
  EXPECT_EQ(p->lives, 196);
}

TEST_F(DamageTest, KnockedOutPersonsSleepAndRise) {
  pjednotka p = Victim();
  p->person.stunTicks = 10;
  Ticks(1);
  EXPECT_EQ(calls.events, (std::vector<std::pair<int32_t, int32_t>>{{4, p->id}}));
  EXPECT_EQ(p->dying, 1);
  Ticks(3);
  EXPECT_EQ(p->dying, 4);
  p->person.stunTicks = 0;
  // A running action shows that rising ends it; the hex check below shows that the person stands
  // on the map again.
  p->action = 7;
  Ticks(1);
  EXPECT_EQ(p->dying, 0);
  EXPECT_EQ(p->action, 0);
  EXPECT_EQ(p->actionDone, 1);
  EXPECT_TRUE(p->actionFlag);
  EXPECT_EQ(calls.events.back(), (std::pair<int32_t, int32_t>{59, p->id}));
  EXPECT_EQ(HexAt(10, 10).unit, p);
}

TEST_F(DamageTest, WoundedInsideAVehicleAreOrderedOut) {
  pjednotka v = DrivenVehicle(12, 12);
  pjednotka driver = v->vehicle.driver;
  ASSERT_NE(driver, nullptr);
  // With so few lives a person on the map would fall. Inside a vehicle the order 'U' is given
  // instead and the fall is held back.
  driver->lives = 100;
  Ticks(1);
  EXPECT_EQ(calls.orders, (std::vector<std::pair<int32_t, int32_t>>{{driver->id, 'U'}}));
  EXPECT_EQ(driver->dying, 0);
  EXPECT_TRUE(calls.fallen.empty());
}

TEST_F(DamageTest, VehiclesBurnDown) {
  defvehicles.chassis[1].defend = 40;  // 3 lives every 21 ticks
  pjednotka v = Vehicle(14, 14);
  v->lives = 30;
  Ticks(1);
  EXPECT_EQ(v->dying, 1);
  EXPECT_EQ(calls.events, (std::vector<std::pair<int32_t, int32_t>>{{1, v->id}}));
  EXPECT_EQ(calls.cleared, std::vector<int32_t>{v->id});
  EXPECT_EQ(HexAt(14, 14).unit, v);
  Ticks(19);
  EXPECT_EQ(v->lives, 30);
  Ticks(1);  // counter 21
  EXPECT_EQ(v->lives, 27);
  Ticks(21);
  EXPECT_EQ(v->lives, 24);
  v->lives = 2;
  // The counter goes from 42 to 63, the next burning step. Taking 3 lives from 2 stops at 0 and
  // makes a wreck at once, without the extra ticks a dying person still lies.
  Ticks(21);
  EXPECT_EQ(v->lives, 0);
  EXPECT_EQ(v->dying, -1);
  Ticks(3);  // the wreck counts down for the dying-units pass
  EXPECT_EQ(v->dying, -4);
}

TEST_F(DamageTest, TheDriverLeavesABurningVehicle) {
  pjednotka v = DrivenVehicle(14, 14);
  pjednotka driver = v->vehicle.driver;
  ASSERT_NE(driver, nullptr);
  v->lives = 200;
  Ticks(1);  // going red
  Ticks(1);  // burning
  const std::pair<int32_t, int32_t> out{driver->id, 'U'};
  // Each of the two ticks gave the order once, so the list holds the same pair twice.
  EXPECT_EQ(calls.orders, (std::vector<std::pair<int32_t, int32_t>>{out, out}));
}

TEST_F(DamageTest, SpontaneousTeleportTowardsTheNearestDepot) {
  researchedTech = 37;
  pjednotka depot = Depot(22, 14);
  ASSERT_NE(depot, nullptr);
  pjednotka v = Vehicle(14, 14);
  v->nation = 3;
  v->lives = 200;
  Ticks(1);
  ASSERT_EQ(calls.sentAway.size(), 1u);
  // The depot is 8 hexes away in the same row, so the distance 10 is not measured to it; the depot
  // supplies the direction.
  EXPECT_EQ(calls.sentAway[0], (std::vector<int32_t>{v->id, 10, HexDirectionTo(14, 14, 22, 14)}));
  EXPECT_EQ(calls.events.back(), (std::pair<int32_t, int32_t>{45, v->id}));
}

TEST_F(DamageTest, BuildingsGoRedBurnAndRecover) {
  pjednotka b = Building(kTLab, 15, 15);
  ASSERT_NE(b, nullptr);
  b->armour = 10;  // 4 lives every 6 ticks
  b->action = 0;
  b->lives = 100;
  Ticks(1);
  EXPECT_EQ(b->action, 29);
  EXPECT_EQ(b->building.suspend, 0);
  EXPECT_EQ(b->actionTotal, 2);
  // The counter of a building stands at 2 after its first tick, where a vehicle's stands at 1, so
  // four more ticks reach the step at 6.
  EXPECT_EQ(b->dying, 2);
  EXPECT_EQ(calls.events, (std::vector<std::pair<int32_t, int32_t>>{{1, b->id}}));
  Ticks(4);  // counter 6
  EXPECT_EQ(b->lives, 96);
  // Lives above the red line end the burning on the next tick and set the counter back to 0, so
  // the later fire starts its count afresh.
  b->lives = 300;  // repaired
  Ticks(1);
  EXPECT_EQ(b->dying, 0);
  EXPECT_EQ(b->action, 0);
  EXPECT_EQ(b->actionTotal, 1);
  EXPECT_EQ(calls.events.back(), (std::pair<int32_t, int32_t>{59, b->id}));
  b->lives = 4;
  Ticks(1);  // red again, the counter is 2
  Ticks(4);
  EXPECT_EQ(b->lives, 0);
  EXPECT_EQ(b->dying, -1);
}

TEST_F(DamageTest, ARedDepotOfTheLocalSideGivesAHint) {
  LocalPlayerSide = 1;
  pjednotka depot = Depot(15, 15);
  ASSERT_NE(depot, nullptr);
  // 250 itself already counts as red.
  depot->lives = 250;
  Ticks(1);
  LocalPlayerSide = 0;
  EXPECT_EQ(calls.hints, std::vector<int32_t>{387});
}

TEST_F(DamageTest, OccupantsLeaveARuin) {
  pjednotka b = Building(kTLab, 15, 15);
  ASSERT_NE(b, nullptr);
  pjednotka p = Person(25, 25);
  // The person is put into the building by hand: off the map first, then into the inside list and
  // given the container, so that both links agree.
  TakeUnitOffMap(p, true);
  b->building.inside[b->building.insideCount++] = p;
  p->person.container = b;
  b->lives = 0;
  taskCodes = "u";  // already leaving: no second task
  Ticks(1);
  EXPECT_TRUE(calls.orders.empty());
  // The ruin takes 20 lives a tick. From the 10 set below that would give -10, so the floor of 1
  // applies.
  EXPECT_EQ(p->lives, 980);
  taskCodes.clear();
  p->lives = 10;
  Ticks(1);
  ASSERT_FALSE(calls.orders.empty());
  EXPECT_EQ(calls.orders.front(), (std::pair<int32_t, int32_t>{p->id, 'u'}));
  EXPECT_EQ(p->lives, 1);  // never below one
}

TEST_F(DamageTest, BrokenDownRiddenVehicleStepsBack) {
  pjednotka v = Vehicle(14, 14);
  v->dir = 0;
  StepBackAfterBreakdown(v);  // direction 4
  EXPECT_EQ(v->dir, 4);
  EXPECT_EQ(v->x, 14 + HexDX[4]);
  EXPECT_EQ(v->y, 14 + HexDY[4]);
  EXPECT_EQ(HexAt(v->x, v->y).unit, v);
}

TEST_F(DamageTest, DeadBodiesAgeAndGoOneATick) {
  TDeadBody block;
  TDeadBody* a = CreateDeadBody(block);
  TDeadBody* b = CreateDeadBody(block);  // the list is newest first: b, a
  b->age = kDeadBodyMaxAge;
  // Both bodies are at the limit, so a pass that removed more than one would empty the list at
  // once.
  a->age = kDeadBodyMaxAge;
  TickDeadBodies();  // b goes; a is not reached this tick
  EXPECT_EQ(DeadBodyCount(), 1);
  EXPECT_EQ(DeadBodyList, a);
  EXPECT_EQ(a->age, kDeadBodyMaxAge);
  TickDeadBodies();
  EXPECT_EQ(DeadBodyCount(), 0);
}

}  // namespace
}  // namespace zk::unitstest
