// One working tick of healing, repairing, constructing, upgrading, researching, producing and
// training.
#include <string>
#include <vector>

#include "engine/world/UWorkSteps.h"
#include "tests/world/experience_fixture.h"

namespace zk::unitstest {
namespace {

// Adds workers and vehicles of a chosen side to the shared world. The tests set progress, lives or
// work values directly, call one step function, and then compare the lives, the experience and the
// recorded events.
class WorkStepsTest : public ExperienceWorld {
 protected:
  // Fixing the skills makes the work values predictable: a class 4 worker heals 12 a step and a
  // class 2 worker builds 10, which the tests assert before relying on them.
  static pjednotka Worker(int x, int y, int cls, int side = 1) {
    pjednotka p = Person(x, y, cls, side);
    SetSkills(p, 0, 0);
    return p;
  }

  // VehicleAt always fills in side 1, so the side is replaced before the check and the creation.
  // The vehicle has no driver.
  static pjednotka VehicleOf(int x, int y, int side, int control = 1) {
    TVehicleCreate r = VehicleAt(x, y, control);
    r.side = static_cast<uint8_t>(side);
    EXPECT_TRUE(CanCreateVehicle(r)) << CreationErrorText;
    return CreateVehicle(r);
  }
};

TEST_F(WorkStepsTest, HealingToFullPlaysTheExclamationOnce) {
  pjednotka h = Worker(5, 5, 4);
  pjednotka p = Worker(8, 8, 1);
  ASSERT_EQ(h->person.workValue, 12);
  h->idleTicks = 40;
  // One life is missing but the healer works 12. The first call stops at 1000 and still credits
  // the full 12 x 30 = 360; the second finds nothing to heal and adds neither experience nor an
  // exclamation.
  p->lives = 999;
  HealPerson(h, p);
  HealPerson(h, p);
  EXPECT_EQ(p->lives, 1000);
  ExpectOneWorkExclamation(14);
  EXPECT_EQ(h->person.experience[4], 12 * 30);
  EXPECT_EQ(UnitDataChanged, 1);
  EXPECT_EQ(h->idleTicks, 0);
}

TEST_F(WorkStepsTest, HealingAboveTheDyingLineGetsThePersonUp) {
  pjednotka h = Worker(5, 5, 4);
  pjednotka p = Worker(8, 8, 1);
  h->person.workValue = 100;
  p->lives = 200;
  p->dying = 1;
  p->action = 5;
  RecomputeHumanStats(p);
  // Sight is -1 while the person is dying, so the check after healing shows that the stats were
  // recomputed.
  ASSERT_EQ(p->sight, -1);
  HealPerson(h, p);
  EXPECT_EQ(p->lives, 300);
  EXPECT_EQ(p->dying, 0);
  EXPECT_EQ(p->action, 0);
  EXPECT_TRUE(p->actionFlag);
  EXPECT_EQ(p->actionDone, 1);
  EXPECT_EQ(p->lastHealer, h);
  EXPECT_GT(p->sight, 0);
  EXPECT_EQ(EventsNamed("clear").size(), 1u);
  // Healing 100 lives earns 100 x 30 = 3000, and getting the person up adds 1000 more.
  EXPECT_EQ(h->person.experience[4], 100 * 30 + 1000);
}

TEST_F(WorkStepsTest, FriendlyFireBalanceHoldsBackExperience) {
  pjednotka h = Worker(5, 5, 4);
  pjednotka p = Worker(8, 8, 1);
  p->lives = 500;
  p->pool = -30;
  // Each step adds 12 to the debt of -30: -18, then -6. The third would reach 6 but stops at 0 and
  // still teaches nothing; the fourth starts from 0 and earns 12 x 30 = 360.
  const int32_t pools[] = {-18, -6, 0, 0};
  const int32_t experience[] = {0, 0, 0, 360};
  for (int i = 0; i < 4; ++i) {
    HealPerson(h, p);
    EXPECT_EQ(p->pool, pools[i]) << i;
    EXPECT_EQ(h->person.experience[4], experience[i]) << i;
  }
  // An enemy is healed too, but the work raises that unit's own balance from 0 to 12 and the
  // healer's experience stays at 360.
  pjednotka enemy = Worker(12, 8, 1, 2);
  enemy->lives = 500;
  HealPerson(h, enemy);
  EXPECT_EQ(enemy->pool, 12);
  EXPECT_EQ(enemy->lives, 512);
  EXPECT_EQ(h->person.experience[4], 360);
}

TEST_F(WorkStepsTest, VehicleRepairDividesByTheChassisDefence) {
  struct Case {
    int work, defend, gained;
  } cases[] = {{300, 400, 0}, {800, 400, 2}, {245, 100, 2}, {500, 0, 0}};
  // Integer division throughout: 300 / 400 gives 0 lives, 800 / 400 gives 2, 245 / 100 gives 2.
  // Experience follows the work value, not the lives gained, so the first case still earns 300 x 7
  // / 10 = 210.
  for (const Case& c : cases) {
    defvehicles.chassis[1].defend = c.defend;
    pjednotka m = Worker(5, 5, 3);
    pjednotka v = VehicleOf(12, 12, 1);
    m->person.workValue = c.work;
    v->lives = 600;
    RepairVehicle(m, v);
    EXPECT_EQ(v->lives, 600 + c.gained) << c.work << "/" << c.defend;
    // No defence, no step at all; otherwise the mechanic learns by the work value.
    EXPECT_EQ(m->person.experience[3], c.defend > 0 ? c.work * 7 / 10 : 0) << c.defend;
    // Both units go before the next case, which places its own pair on the same hexes.
    destroy_unit(m, false);
    destroy_unit(v, false);
  }
}

TEST_F(WorkStepsTest, RepairedVehicleLeavesTheRed) {
  pjednotka m = Worker(5, 5, 3);
  pjednotka v = VehicleOf(12, 12, 1);
  m->person.workValue = 2000;
  m->mcId = 3;
  v->lives = 240;
  v->dying = 1;
  RepairVehicle(m, v);
  // 2000 / 100 adds 20 lives, enough to carry the vehicle over the dying line between 240 and 260.
  EXPECT_EQ(v->lives, 260);
  EXPECT_EQ(v->dying, 0);
  ASSERT_EQ(EventsNamed("script").size(), 1u);
  EXPECT_EQ(EventsNamed("script")[0].a, 59);
  EXPECT_EQ(EventsNamed("script")[0].b, v->id);
  EXPECT_EQ(EventsNamed("mc").size(), 1u);
  EXPECT_EQ(EventsNamed("clear").size(), 1u);
  // The vehicle has no driver but already belongs to the mechanic's side, so there is nothing to
  // capture.
  EXPECT_TRUE(EventsNamed("transfer").empty());
}

TEST_F(WorkStepsTest, RepairCapturesAnEnemyVehicleWithoutDriver) {
  pjednotka m = Worker(5, 5, 3);
  pjednotka v = VehicleOf(12, 12, 2);
  m->person.workValue = 300;
  v->lives = 600;
  RepairVehicle(m, v);
  ASSERT_EQ(EventsNamed("transfer").size(), 1u);
  EXPECT_EQ(v->side, 1);
  EXPECT_EQ(v->pool, 3);                    // enemy work goes to the balance
  EXPECT_EQ(m->person.experience[3], 0);    // and teaches nothing
}

TEST_F(WorkStepsTest, ConstructionSharesLivesByProgress) {
  for (bool upgrade : {false, true}) {
    // -1 means the type is built from nothing; a row number makes the same work count as an
    // upgrade of an existing building.
    defbuildings.buildings[kTDepot].upgradedFrom = upgrade ? kTWarehouse : -1;
    pjednotka w = Worker(5, 5, 2);
    pjednotka b = Depot(15, 15);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(BuildValue(w), 10);
    b->lives = upgrade ? 100 : 1;
    b->maxLives = upgrade ? 1000 : 1;
    b->actionDone = 0;
    b->actionTotal = 30;
    // Each step is 10 of 30, a third of 1000 lives. A new building shows 333, 667 and 1000, and
    // its maximum rises with it. An upgrade starts from 100 lives and shows 433 and 767, then is
    // held at the maximum of 1000, which stays fixed.
    const int32_t lives[2][3] = {{333, 667, 1000}, {433, 767, 1000}};
    for (int step = 0; step < 3; ++step) {
      ConstructionStep(w, b);
      EXPECT_EQ(b->actionDone, 10 * (step + 1));
      EXPECT_EQ(b->lives, lives[upgrade][step]) << upgrade << " " << step;
      EXPECT_EQ(b->maxLives, upgrade ? 1000 : lives[0][step]);
      EXPECT_EQ(b->building.livesAtStart, b->lives);
      EXPECT_EQ(EventsNamed("exclamation").size(), step == 2 ? 1u : 0u);
    }
    // A step on a finished building changes nothing: the exclamation, statistic and log entry stay
    // single, and experience stops at three steps of 10 x 20.
    ConstructionStep(w, b);
    EXPECT_EQ(b->lives, 1000);
    ExpectOneWorkExclamation(10);
    EXPECT_EQ(w->person.experience[2], 3 * 10 * 20);
    ASSERT_EQ(EventsNamed("stat").size(), 1u);
    EXPECT_EQ(EventsNamed("stat")[0].a, 1);
    ASSERT_EQ(EventsNamed("log").size(), 1u);
    EXPECT_EQ(EventsNamed("log")[0].a, b->id);
    EXPECT_EQ(EventsNamed("log")[0].b, 4);
    destroy_unit(w, false);
    destroy_unit(b, false);
    // Cleared so that the event counts of the next round start from zero.
    Events.clear();
  }
}

TEST_F(WorkStepsTest, ConstructionRatesOfBehemothsAndVehicles) {
  pjednotka mech = Worker(5, 5, 3);
  pjednotka tower = Building(kTTower, 20, 20);
  ASSERT_NE(tower, nullptr);
  // The kind is changed after placing, so the tower goes through the ordinary placement rules of
  // the fixture. Work on kind 37 then uses the mechanic's build value and teaches experience[3],
  // not experience[2].
  defbuildings.buildings[kTTower].kind = 37;  // a behemoth under construction
  tower->actionDone = 0;
  tower->actionTotal = 1000;
  ConstructionStep(mech, tower);
  EXPECT_EQ(tower->actionDone, MechanicBuildValue(mech));
  EXPECT_EQ(mech->person.experience[3], MechanicBuildValue(mech) * 10);
  EXPECT_EQ(mech->person.experience[2], 0);

  pjednotka v = Vehicle(12, 12);
  // Placed on the vehicle's own hex, the person becomes its driver, which the next assertion
  // confirms. The vehicle does the work, 30 a step, and the driver learns 30 x 4 = 120.
  pjednotka driver = Worker(12, 12, 3);
  ASSERT_EQ(v->vehicle.driver, driver);
  pjednotka depot = Depot(15, 25);
  ASSERT_NE(depot, nullptr);
  depot->actionDone = 0;
  depot->actionTotal = 1000;
  ConstructionStep(v, depot);
  EXPECT_EQ(depot->actionDone, 30);
  EXPECT_EQ(driver->person.experience[3], 30 * 4);
}

TEST_F(WorkStepsTest, UndamagedBuildingRisesToTheEngineersLevel) {
  struct Case {
    int level, engineering, after;
  } cases[] = {{9, 9, 9}, {9, 10, 10}, {10, 10, 10}, {1, 5, 2}};
  for (const Case& c : cases) {
    pjednotka w = Worker(5, 5, 2);
    pjednotka b = Depot(15, 15);
    w->person.skill[2] = static_cast<uint8_t>(c.engineering);
    b->building.level = static_cast<uint8_t>(c.level);
    b->lives = b->maxLives = 1000;
    RepairOrUpgradeBuilding(w, b);
    EXPECT_EQ(b->building.level, c.after) << c.level << " " << c.engineering;
    EXPECT_EQ(b->lives, 1000);
    const bool raised = c.after > c.level;
    EXPECT_EQ(EventsNamed("building refresh").size(), raised ? 1u : 0u);
    // Without a raise the step is a repair, and a repair teaches.
    EXPECT_EQ(w->person.experience[2] > 0, !raised);
    destroy_unit(w, false);
    destroy_unit(b, false);
    Events.clear();
  }
}

TEST_F(WorkStepsTest, BuildingRepair) {
  pjednotka w = Worker(5, 5, 2);
  pjednotka b = Depot(15, 15);
  b->lives = 500;
  b->maxLives = 1000;
  b->building.livesAtStart = 800;
  RepairOrUpgradeBuilding(w, b);
  // 350 / 100 is cut to 3. The experience below follows the build value instead, 10 x 20 = 200.
  EXPECT_EQ(b->lives, 503);  // 10 x 35 / 100
  // Repair leaves this value alone, whereas a construction step sets it to the current lives.
  EXPECT_EQ(b->building.livesAtStart, 800);
  EXPECT_EQ(w->person.experience[2], 200);

  pjednotka remote = Vehicle(22, 12, 1, 2);
  pjednotka controller = Worker(8, 8, 3);
  remote->vehicle.remoteDriver = controller;
  RepairOrUpgradeBuilding(remote, b);
  EXPECT_EQ(b->lives, 503 + VehicleWorkValue(remote) * 35 / 100);
  EXPECT_EQ(controller->person.experience[3], 0);  // only a driver learns

  // Defence is the divisor of the repair formula, so at 0 the step has to give up before dividing.
  defbuildings.buildings[kTDepot].defense = 0;
  const int32_t lives = b->lives;
  RepairOrUpgradeBuilding(w, b);
  EXPECT_EQ(b->lives, lives);
}

TEST_F(WorkStepsTest, ResearchRate) {
  struct Case {
    bool mp;
    int nation, advance;
  } cases[] = {{false, 1, 5}, {true, 1, 6}, {true, 2, 5}};
  for (const Case& c : cases) {
    Multiplayer = c.mp;
    pjednotka s = Worker(5, 5, 4);
    pjednotka lab = Building(kTLab, 15, 15);
    ASSERT_NE(lab, nullptr);
    s->nation = static_cast<uint8_t>(c.nation);
    lab->actionDone = 0;
    lab->actionTotal = 100;
    lab->idleTicks = 9;
    ResearchStep(s, lab);
    EXPECT_EQ(lab->actionDone, c.advance) << c.mp << " " << c.nation;
    EXPECT_EQ(s->person.experience[4], 5 * 13);
    EXPECT_EQ(lab->idleTicks, 0);
    destroy_unit(s, false);
    destroy_unit(lab, false);
  }
}

TEST_F(WorkStepsTest, FinishedResearchAndProduction) {
  pjednotka s = Worker(5, 5, 4);
  pjednotka lab = Building(kTLab, 15, 15);
  // Two points are missing and a step gives 5: the first call stops at exactly 100 and the second
  // adds no further exclamation or log entry.
  lab->actionDone = 98;
  lab->actionTotal = 100;
  ResearchStep(s, lab);
  ResearchStep(s, lab);
  EXPECT_EQ(lab->actionDone, 100);
  ExpectOneWorkExclamation(12);
  ASSERT_EQ(EventsNamed("log").size(), 1u);
  EXPECT_EQ(EventsNamed("log")[0].b, 3);

  for (bool silent : {true, false}) {
    Events.clear();
    pjednotka m = Worker(8, 8, 3);
    pjednotka f = Building(kTFactory, 15, 25);
    ASSERT_NE(f, nullptr);
    f->actionDone = 98;
    f->actionTotal = 100;
    ProductionStep(m, f, silent);
    EXPECT_EQ(f->actionDone, 100);
    EXPECT_EQ(m->person.experience[3], 5 * 15);
    // The silent form drops all three events, the exclamation, the statistic and the log entry,
    // but progress and experience are the same.
    EXPECT_EQ(Events.size(), silent ? 0u : 3u);
    if (!silent) {
      ExpectOneWorkExclamation(13);
      EXPECT_EQ(EventsNamed("stat")[0].a, 0);
      EXPECT_EQ(EventsNamed("log")[0].b, 5);
    }
    destroy_unit(m, false);
    destroy_unit(f, false);
  }
}

TEST_F(WorkStepsTest, TrainingCountsUnderMultiplayerRulesOnly) {
  pjednotka p = Worker(5, 5, 1);
  pjednotka b = Depot(15, 15);
  for (bool rules : {false, true}) {
    // This is a different switch from Multiplayer, which the research rate reads. The idle time is
    // cleared under both settings, while experience is given just with the rules on.
    MultiplayerRules = rules;
    p->idleTicks = 30;
    CreditWorkExperience(p, b);
    EXPECT_EQ(p->person.experience[1], rules ? 100 : 0);
    EXPECT_EQ(p->idleTicks, 0);
  }
}

}  // namespace
}  // namespace zk::unitstest
