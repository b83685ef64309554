// The repair commander's needs, planning, picking and step, and the withdraw commander's
// hysteresis with the repair commander's urgent list.
#include "engine/commanders/UMcFight.h"
#include "tests/commanders/commander_fixture.h"

namespace zk::mctest {
namespace {

// Sets up two hostile sides and takes a repair and a withdraw commander through their work:
// weighing damage, planning workers, claiming units and giving orders. Two tests call the need and
// planning functions directly; others create commanders and let RunMcs reach an acting step, the
// ninth call for repair and the fifth for withdraw. The two commanders meet in the repair
// commander's list 2, the urgent list, where the withdraw commander puts units it pulls out and
// from which it takes them once healed. The repair commander therefore has to be created before
// the withdraw commander that names it.
class McRepair : public CommanderWorld {
 protected:
  void SetUp() override {
    CommanderWorld::SetUp();
    SideAttitudes[1][1] = 1;
    SideAttitudes[2][2] = 1;
    SideAttitudes[1][2] = SideAttitudes[2][1] = 2;
    // Long after the start, so that units never hit count as not hit lately.
    McTestTick() = 1000;
  }
  static int NewRepair(const std::vector<int32_t>& repairers, const std::vector<int32_t>& watched,
                       const std::vector<TMcArg>& options = {}) {
    const int slot = AllocMcSlot() % 256;
    StartMcSlot(slot, kMcRepair, 5);
    CreateMcRepair(slot, repairers, watched);
    // The setter returns how many options it could not use, so 0 asserts that the test's own
    // options are well formed.
    EXPECT_EQ(SetMcRepairOptions(*McRepairOf(slot), options), 0);
    return slot;
  }
  // A repairId of 0 runs the commander without a repair commander. The options are set after
  // creation, so they override areas taken over from the repair commander.
  static int NewWithdraw(const std::vector<int32_t>& units, int32_t repairId, const std::vector<TMcArg>& options = {}) {
    const int slot = AllocMcSlot() % 256;
    StartMcSlot(slot, kMcWithdraw, 7);
    CreateMcWithdraw(slot, units, repairId);
    EXPECT_EQ(SetMcWithdrawOptions(*McWithdrawOf(slot), options), 0);
    return slot;
  }
  // Runs the commanders until the step of the kind acted once more (every ninth or fifth call).
  static void Steps(int n) {
    for (int i = 0; i < n; ++i) RunMcs();
  }
  static int Count(int32_t event) {
    int n = 0;
    for (const auto& e : McEventLog()) n += e.event == event;
    return n;
  }
};

TEST_F(McRepair, NeedsFollowTheLivesBands) {
  TMcRepairData r;
  r.side = 1;
  struct TCase {
    uint8_t kind;
    int32_t lives;
    bool stimDrugs;  // makes a person wounded but able
    int side;
    int32_t need;
  };
  // Need can grow faster than damage: a vehicle with 600 lives needs 400, just what it lacks, but
  // one with 100 lives needs 1200 for a lack of 900. A person with 200 lives needs 1000 while
  // still able and 1100 when not.
  const TCase cases[] = {
      {kKindPerson, 900, false, 1, 67},   {kKindPerson, 400, false, 1, 650},  {kKindPerson, 200, true, 1, 1000},
      {kKindPerson, 200, false, 1, 1100}, {kKindPerson, 1001, false, 1, 0},   {kKindPerson, 400, false, 2, 0},
      {kKindVehicle, 1000, false, 1, 0},  {kKindVehicle, 600, false, 1, 400}, {kKindVehicle, 100, false, 1, 1200},
      {kKindBuilding, 250, false, 1, 1000}, {kKindBuilding, 500, false, 1, 500},
  };
  for (const TCase& c : cases) {
    // Written in each round, also back to 0, so that the research of one row does not carry over
    // into the next.
    TechStates[5][1].researched = c.stimDrugs ? 1 : 0;
    // The row's index in the table picks y, so no two of these units share a field.
    pjednotka u = PlaceNew(c.kind, 3, 3 + static_cast<int>(&c - cases), c.side, 1);
    u->lives = c.lives;
    u->nation = 2;
    const int32_t need = c.kind == kKindPerson ? McrPersonNeed(r, u) : c.kind == kKindVehicle ? McrVehicleNeed(r, u)
                                                                                           : McrBuildingNeed(r, u);
    EXPECT_EQ(need, c.need) << "kind " << int(c.kind) << " lives " << c.lives;
  }
  // A vehicle of another side counts only when it is manual and driverless.
  pjednotka v = PlaceNew(kKindVehicle, 20, 20, 2, 1);
  v->lives = 300;
  v->vehicle.control = 1;
  EXPECT_EQ(McrVehicleNeed(r, v), 500);
  v->vehicle.control = 3;
  EXPECT_EQ(McrVehicleNeed(r, v), 0);
  // Area only: a person too damaged to move is looked after only inside the healing area.
  r.areaOnly = 1;
  pjednotka p = Walker(10, 10);
  p->lives = 200;
  // r was given no healing area, so nobody can be inside it and the need drops to 0.
  EXPECT_EQ(McrPersonNeed(r, p), 0);
}

TEST_F(McRepair, PlanningAddsWorkersWhereTheLoadIsHighest) {
  struct TCase {
    TMcrWorkerCounts max;
    int32_t ps, vs, bs;
    TMcrWorkerCounts expected;
  };
  // The fields are people, engineers, mechanics, scientists and cranes. People is the sum of the
  // three trades, so one of each makes 3, while a crane is a vehicle and leaves it at 0. In the
  // third row the weights are 5000 for persons, 4000 for buildings and 3000 for vehicles.
  const TCase cases[] = {
      // 1925 needs a scientist; its loads 1925 and 962 add a second and a third.
      {{3, 0, 0, 3, 0}, 1925, 0, 0, {3, 0, 0, 3, 0}},
      // 562 takes one crane (load 281).
      {{1, 0, 0, 0, 3}, 0, 0, 562, {0, 0, 0, 0, 1}},
      // Nothing pressing, but a sum without a worker weighs 10 x sum + 1000: one of each.
      {{4, 1, 1, 1, 0}, 400, 200, 300, {3, 1, 1, 1, 0}},
      // Engineers without cranes, two per 400 of load.
      {{5, 5, 0, 0, 0}, 0, 0, 1500, {4, 4, 0, 0, 0}},
  };
  for (const TCase& c : cases) {
    const TMcrWorkerCounts got = McrPlanWorkerCounts(c.max, c.ps, c.vs, c.bs, false);
    EXPECT_EQ(got.people, c.expected.people);
    EXPECT_EQ(got.engineers, c.expected.engineers);
    EXPECT_EQ(got.mechanics, c.expected.mechanics);
    EXPECT_EQ(got.scientists, c.expected.scientists);
    EXPECT_EQ(got.cranes, c.expected.cranes);
  }
  // With the urgent list in use any sum above 0 presses.
  EXPECT_EQ(McrPlanWorkerCounts({1, 0, 1, 0, 0}, 0, 10, 0, true).mechanics, 1);
}

TEST_F(McRepair, ThreeScientistsAllHealTheOneDamagedPerson) {
  pjednotka s1 = Walker(5, 5, 4), s2 = Walker(8, 5, 4), s3 = Walker(12, 5, 4);
  pjednotka hurt = Walker(6, 6);
  hurt->lives = 200;
  const int slot = NewRepair({s1->id, s2->id, s3->id}, {hurt->id});
  // Damage alone starts nothing: eight calls pass without an order, and the ninth is the first
  // that acts.
  Steps(8);
  EXPECT_TRUE(TakeOrders().empty());
  Steps(1);
  const auto orders = TakeOrders();
  const auto heals = OrdersOf(orders, 'L');
  ASSERT_EQ(heals.size(), 3u);
  for (const auto& h : heals) EXPECT_EQ(h.second, hurt->id);
  // The patient is claimed along with the healers, which is why event 51 is counted four times for
  // three scientists.
  for (pjednotka u : {s1, s2, s3, hurt}) EXPECT_EQ(u->mcId, McId(slot)) << u->id;
  EXPECT_EQ(Count(51), 4);
  // Healed, nothing is damaged: the next acting step claims nothing and returns every unit.
  hurt->lives = 1000;
  Steps(9);
  EXPECT_EQ(Count(52), 4);
  for (pjednotka u : {s1, s2, s3, hurt}) EXPECT_EQ(u->mcId, 0);
}

TEST_F(McRepair, OneCraneRepairsTheBuildingAndTheSoldierStays) {
  pjednotka c[3];
  for (int i = 0; i < 3; ++i) {
    c[i] = Vehicle(4 + 3 * i, 12);
    // Weapon 13 makes the vehicle a crane, and control 3 lets it work without a driver.
    c[i]->vehicle.weapon = 13;
    c[i]->vehicle.control = 3;
  }
  pjednotka soldier = Walker(20, 20);
  pjednotka b = PlacedBuilding(10, 8, 16);
  b->lives = 500;
  const int slot = NewRepair({c[0]->id, c[1]->id, c[2]->id, soldier->id}, {b->id});
  Steps(9);
  const auto repairs = OrdersOf(TakeOrders(), 'r');
  // The building's need of 500 is too small for a second crane. Which of the three goes is left
  // open, so the test reads the crane from the order.
  ASSERT_EQ(repairs.size(), 1u);
  EXPECT_EQ(repairs[0].second, b->id);
  EXPECT_TRUE(IsInMcUnitList(McId(slot), repairs[0].first));
  EXPECT_FALSE(IsInMcUnitList(McId(slot), soldier->id));
}

TEST_F(McRepair, ASavedVehicleIsNewsOnlyWhenItWasNotWatched) {
  pjednotka mechanic = Walker(5, 5, 3), watched = Vehicle(8, 8), other = Vehicle(12, 12);
  const int slot = NewRepair({mechanic->id}, {watched->id});
  // No step has run that could claim the mechanic, so his commander is set by hand. The notices
  // are given just the two units and have to find the commander through him.
  mechanic->mcId = McId(slot);
  NotifyMcRepairSavedVehicle(mechanic, watched);
  EXPECT_TRUE(McEventLog().empty());
  NotifyMcRepairSavedVehicle(mechanic, other);
  NotifyMcRepairCapture(mechanic, other);
  EXPECT_EQ(McEventLog(), (std::vector<TMcEventRecord>{{54, {McId(slot), other->id}}, {53, {McId(slot), other->id}}}));
}

TEST_F(McRepair, AreaOnlyWithoutAHealingAreaLooksAfterNoPerson) {
  pjednotka s = Walker(5, 5, 4), hurt = Walker(6, 6), urgent = Walker(7, 7);
  hurt->lives = urgent->lives = 400;
  const int slot = NewRepair({s->id}, {hurt->id}, {TMcArg::Int(kMcrAreaOnly)});
  // List 2 is the urgent list; even a person placed there gets no care without a healing area.
  AddUnitToMc(slot, urgent, 2);
  Steps(9);
  EXPECT_TRUE(TakeOrders().empty());
  EXPECT_EQ(Count(51), 0);
}

TEST_F(McRepair, MalformedOptionsAreCountedAndSkipped) {
  TMcRepairData r;
  // The bare 7, the option without its value and the empty list are counted. The two pairs behind
  // them still apply: {1, 3} sets the healing area and {-3, 0} clears the area-only flag.
  const std::vector<TMcArg> options = {
      TMcArg::Int(7), TMcArg::List({TMcArg::Int(4)}), TMcArg::List({}),
      TMcArg::List({TMcArg::Int(1), TMcArg::Int(3)}), TMcArg::List({TMcArg::Int(-3), TMcArg::Int(0)})};
  // Set beforehand, so that the 0 found afterwards shows that the negative option took effect.
  r.areaOnly = 1;
  EXPECT_EQ(SetMcRepairOptions(r, options), 3);
  EXPECT_EQ(r.healingArea, 3);
  EXPECT_EQ(r.areaOnly, 0);
  TMcWithdrawData w;
  // The bare 4 and the pair {3, 1} are counted, while {4, 300} sets the lower limit for people.
  EXPECT_EQ(SetMcWithdrawOptions(w, {TMcArg::Int(4), TMcArg::List({TMcArg::Int(4), TMcArg::Int(300)}),
                                     TMcArg::List({TMcArg::Int(3), TMcArg::Int(1)})}),
            2);
  EXPECT_EQ(w.peopleLo, 300);
}

TEST_F(McRepair, WithdrawKeepsAUnitBetweenTheLowerAndTheUpperLimit) {
  pjednotka p = Walker(5, 5), edge = Walker(9, 9), v = Vehicle(15, 15);
  v->vehicle.control = 3;
  const int repair = NewRepair({}, {});
  const int slot = NewWithdraw({p->id, edge->id, v->id}, McId(repair), {TMcArg::List({TMcArg::Int(kMcwHumArea), TMcArg::Int(3)})});
  const TMcWithdrawData& w = *McWithdrawOf(slot);
  // This refers to the live list, so each round sees what the acting step put in or took out.
  const std::vector<int32_t>& urgent = McRepairOf(repair)->lists[2];
  struct TStep {
    int32_t personLives, vehicleLives;
    bool personWithdrawn, vehicleWithdrawn;
  };
  // The person is withdrawn below 400 lives and let go at 800; the vehicle goes at 399 and is held
  // until 1000. Between the limits the earlier state stays: at 700 the person is still withdrawn,
  // yet at 400, after his release, he remains free.
  const TStep steps[] = {
      {399, 399, true, true}, {700, 999, true, true}, {800, 999, false, true}, {800, 1000, false, false}, {400, 1000, false, false},
  };
  // Exactly 400 is not below the lower limit, so this person must stay out of the withdrawn list
  // in each round.
  edge->lives = 400;
  for (const TStep& s : steps) {
    p->lives = s.personLives;
    v->lives = s.vehicleLives;
    Steps(5);
    EXPECT_EQ(IntArrayContains(w.withdrawn, p->id), s.personWithdrawn) << s.personLives;
    EXPECT_EQ(IntArrayContains(w.withdrawn, v->id), s.vehicleWithdrawn) << s.vehicleLives;
    EXPECT_EQ(std::find(urgent.begin(), urgent.end(), p->id) != urgent.end(), s.personWithdrawn);
    // While withdrawn, the person belongs to the withdraw commander, even though the repair
    // commander's urgent list holds him too.
    EXPECT_EQ(p->mcId == McId(slot), s.personWithdrawn);
    EXPECT_FALSE(IntArrayContains(w.withdrawn, edge->id));
  }
  EXPECT_TRUE(SawEvent(55, {McId(slot), p->id}));
  EXPECT_TRUE(SawEvent(56, {McId(slot), p->id}));
}

TEST_F(McRepair, WithdrawnUnitsGoIntoTheirAreaAndLeaveWhatHoldsThem) {
  pjednotka walker = Walker(5, 5), rider = Walker(20, 20);
  pjednotka car = Vehicle(20, 20);
  car->vehicle.control = 1;
  car->vehicle.driver = rider;
  rider->person.container = car;
  walker->lives = rider->lives = 300;
  // The rider cannot act by itself inside its vehicle; the corpse area keeps it withdrawable.
  const TMcArg circle = TMcArg::List({TMcArg::Int(20), TMcArg::Int(20), TMcArg::Int(3)});
  const int slot = NewWithdraw({walker->id, rider->id}, 0,
                               {TMcArg::List({TMcArg::Int(kMcwHumArea), circle}),
                                TMcArg::List({TMcArg::Int(kMcwCorpseArea), circle})});
  Steps(5);
  const auto orders = TakeOrders();
  const auto moves = OrdersOf(orders, 'M');
  // The rider is already at the centre of the circle, so the walker alone has to be sent there.
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].first, walker->id);
  EXPECT_EQ(orders.front().x, 20);
  const auto outs = OrdersOf(orders, 'U');
  ASSERT_EQ(outs.size(), 1u);
  // The order to let the rider out goes to the vehicle, not to the rider.
  EXPECT_EQ(outs[0].first, car->id);
  EXPECT_EQ(walker->mcId, McId(slot));
}

TEST_F(McRepair, AFullWithdrawnListHandsNoUnitToTheRepairCommander) {
  const int repair = NewRepair({}, {});
  std::vector<int32_t> ids;
  // This makes one person more than the withdrawn list holds. They stand at x up to 28 and y up to
  // 8, well inside the circle of radius 60 given below, and their 100 to 104 lives lie far below
  // the lower limit.
  for (int i = 0; i < 201; ++i) {
    pjednotka p = Person(1 + i % 28, 1 + i / 28);
    p->lives = 100 + i % 5;
    ids.push_back(p->id);
  }
  const int slot = NewWithdraw(ids, McId(repair), {TMcArg::List({TMcArg::Int(8), TMcArg::List({TMcArg::Int(1), TMcArg::Int(1), TMcArg::Int(60)})})});
  Steps(5);
  const std::vector<int32_t>& urgent = McRepairOf(repair)->lists[2];
  EXPECT_EQ(McWithdrawOf(slot)->withdrawn.count, 200);
  EXPECT_EQ(urgent.size(), 200u);
  // The last person found no place in the withdrawn list, so he must not appear in the urgent list
  // either; the two lists have to agree.
  EXPECT_TRUE(std::find(urgent.begin(), urgent.end(), ids.back()) == urgent.end());
  // Healed, every one leaves the urgent list again.
  for (int32_t n : ids) UnitById(n)->lives = 1000;
  // At 1000 lives the persons are past the upper limit of 800, so a single acting step releases
  // them.
  Steps(5);
  EXPECT_TRUE(urgent.empty());
}

TEST_F(McRepair, AWithdrawCommanderTakesItsAreasFromTheRepairCommander) {
  const int repair = NewRepair({}, {}, {TMcArg::List({TMcArg::Int(kMcrHumArea), TMcArg::Int(3)}),
                                       TMcArg::List({TMcArg::Int(kMcrRepvArea), TMcArg::Int(4)})});
  const int slot = NewWithdraw({}, McId(repair), {TMcArg::List({TMcArg::Int(kMcwVehArea), TMcArg::Int(9)})});
  const TMcWithdrawData& w = *McWithdrawOf(slot);
  // The people area comes from the repair commander and the corpse area from its kMcrRepvArea,
  // here 4. The vehicle area was given as an option, so 9 wins over anything taken over.
  EXPECT_EQ(w.peopleArea, (TMcArea{1, 3, 0, 0, 0}));
  EXPECT_EQ(w.vehicleArea, (TMcArea{1, 9, 0, 0, 0}));
  EXPECT_EQ(w.corpseArea, (TMcArea{1, 4, 0, 0, 0}));
  // Once the repair commander is gone the link is dropped at the next acting step.
  KillMc(McId(repair));
  Steps(5);
  EXPECT_EQ(w.repairId, 0);
}

}  // namespace
}  // namespace zk::mctest
