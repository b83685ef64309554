// The children of a registry: the defend commander against five enemies, the attack
// commander's search, marks and end, the patrol commander's age map, and the saved blocks of the
// fighting and care commanders.
#include "engine/commanders/UMcFight.h"
#include "engine/commanders/UMcRegistry.h"
#include "tests/commanders/commander_fixture.h"

namespace zk::mctest {
namespace {

// Runs registries and their child commanders step by step and reads the orders and events they
// leave. A registry watches an area and registers the enemies in it at each refresh; defend,
// attack and patrol commanders act on that register and end when their registry is killed. Units
// are built with chosen strengths, so the number that must be sent can be worked out by hand. The
// orders are taken from the queue and not carried out, so units stay where they were put between
// steps. The last tests write the whole commander section and read it back.
TMcArg OptOf(int32_t option, TMcArg value) { return TMcArg::List({TMcArg::Int(option), std::move(value)}); }
TMcArg CircleOf(int32_t x, int32_t y, int32_t r) { return TMcArg::List({TMcArg::Int(x), TMcArg::Int(y), TMcArg::Int(r)}); }

class McFight : public CommanderWorld {
 protected:
  // The attitudes are set both ways, 1 within a side and 2 between the sides, which makes side 2
  // the enemy in the tests below.
  void SetUp() override {
    CommanderWorld::SetUp();
    SideAttitudes[1][1] = SideAttitudes[2][2] = 1;
    SideAttitudes[1][2] = SideAttitudes[2][1] = 2;
    ArmSoldiers();
  }
  // A soldier whose strength is armour (its other values are the neutral ones); side 2 is seen
  // by side 1.
  static pjednotka Fighter(int x, int y, int side, int armour) {
    // Only armour differs between fighters, so armour 60 against 20 means three times the
    // strength. The registry's side is 1, so seenBy[1] is what lets it notice an enemy without
    // ignoring fog.
    pjednotka p = Walker(x, y, 1, side);
    p->seenBy[1] = side == 2 ? 1 : 0;
    p->armour = armour;
    p->speed = 20;
    p->sight = 10;
    p->range = 10;
    p->damageVs[1] = p->damageVs[2] = p->damageVs[3] = 1;
    return p;
  }
  static int NewRegistry(const std::vector<TMcArg>& options) {
    // The slot is allocated, then started with its kind, and only then filled. AllocMcSlot returns
    // an id, and its remainder by 256 is the slot.
    const int slot = AllocMcSlot() % 256;
    StartMcSlot(slot, kMcRegistry, kMcRegistryPriority);
    CreateMcRegistry(slot, 1, options);
    return slot;
  }
  // Attack and patrol commanders own their units from the start. A defend commander gets them only
  // as candidates, which stay with their present commander until they are needed, so SetMcUnits
  // must not be called for it.
  static int NewChild(uint8_t kind, int registry, const std::vector<int32_t>& units, const std::vector<TMcArg>& options,
                      int8_t priority = 10) {
    const int slot = AllocMcSlot() % 256;
    StartMcSlot(slot, kind, priority);
    if (kind != kMcDefend) SetMcUnits(slot, units, false);
    if (kind == kMcDefend) CreateMcDefend(slot, units, McId(registry), options);
    if (kind == kMcAttack) CreateMcAttack(slot, units, McId(registry), options);
    if (kind == kMcPatrol) CreateMcPatrol(slot, units, McId(registry), options);
    return slot;
  }
  // One RunMcs is one step of the commanders alone; the world does not tick.
  static void Steps(int n) {
    for (int i = 0; i < n; ++i) RunMcs();
  }
};

// Taken units are counted in enemy strengths: three defenders make 9 against 5, which is below
// twice, and the fourth makes 12, which is above. So the fourth is called and the last two are
// left alone.
TEST_F(McFight, ADefenderTakesOnlyWhatItNeedsAgainstFiveEnemiesAndReturnsItWhenTheyAreGone) {
  std::vector<pjednotka> enemies;
  for (int i = 0; i < 5; ++i) enemies.push_back(Fighter(20 + i, 20, 2, 20));
  std::vector<int32_t> defenders;
  for (int i = 0; i < 6; ++i) defenders.push_back(Fighter(4 + i, 4, 1, 60)->id);
  // The lender has priority 1 and the defender 10, so the defender may take its units, and the
  // lender is remembered for the return.
  const int lender = NewMc(kMcCustom, 1, defenders);
  const int reg = NewRegistry({OptOf(kMcRegAreaToGuard, CircleOf(22, 20, 6))});
  const int def = NewChild(kMcDefend, reg, defenders, {});
  const int32_t regId = McId(reg), defId = McId(def);
  Steps(1);
  // Three times as strong each, four defenders are more than twice the five enemies.
  const int32_t total = McTable.slots[reg].registry->enemyStrength.total;
  // Without this check a strength of 0 would go unnoticed, because the expected event is built
  // from the same value.
  ASSERT_GT(total, 0);
  // Event 32 carries the registry, the number of enemies and their total strength. Event 33
  // reports a unit taken and 34 a unit given back, in the order of the candidates.
  std::vector<TMcEventRecord> expected = {{32, {regId, 5, total}}};
  for (int i = 0; i < 4; ++i) expected.push_back({33, {defId, defenders[static_cast<size_t>(i)]}});
  EXPECT_EQ(McEventLog(), expected);
  const auto attacks = OrdersOf(TakeOrders(), 'a');
  ASSERT_EQ(attacks.size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(UnitById(defenders[static_cast<size_t>(i)])->mcId, defId);
  EXPECT_EQ(UnitById(defenders[4])->mcId, McId(lender));
  // The enemies leave the map: at the next refresh nothing is registered and the defender gives
  // every unit back to the commander that lent it.
  for (pjednotka e : enemies) e->placed = false;
  McEventLog().clear();
  // No refresh time was given, so the default one applies; 35 steps reach the next refresh.
  Steps(35);
  expected = {{32, {regId, 0, 0}}};
  for (int i = 0; i < 4; ++i) expected.push_back({34, {defId, defenders[static_cast<size_t>(i)]}});
  EXPECT_EQ(McEventLog(), expected);
  for (int32_t n : defenders) EXPECT_EQ(UnitById(n)->mcId, McId(lender));
  // Its registry killed, the defender ends with McDone (-2).
  McEventLog().clear();
  KillMc(regId);
  EXPECT_EQ(McEventLog(), (std::vector<TMcEventRecord>{{24, {defId, kMcDoneKilledByReg}}}));
  EXPECT_FALSE(IsMcAlive(defId));
}

// The hurt unit has 400 lives, below its limit of 500, so it is moved towards the retreat circle
// and not sent to attack. The other is held at priority 20, above the defender's 10, so it stays
// with its holder and gets no order.
TEST_F(McFight, AWoundedDefenderRetreatsAndAStrongerCommandersUnitIsNotTouched) {
  Fighter(20, 20, 2, 20);
  pjednotka hurt = Fighter(4, 4, 1, 60), held = Fighter(6, 4, 1, 60);
  hurt->lives = 400;
  const int holder = NewMc(kMcCustom, 20, {held->id});
  const int reg = NewRegistry({OptOf(kMcRegAreaToGuard, CircleOf(20, 20, 4))});
  NewChild(kMcDefend, reg, {hurt->id, held->id},
           {OptOf(kMcRetreatLivesPeople, TMcArg::Int(500)), OptOf(kMcRetreatAreaPeople, CircleOf(1, 1, 2))});
  Steps(1);
  const auto orders = TakeOrders();
  const auto moves = OrdersOf(orders, 'M');
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].first, hurt->id);
  EXPECT_TRUE(OrdersOf(orders, 'a').empty());
  EXPECT_EQ(held->mcId, McId(holder));
}

// The enemy is needed to make the defender act at all. The vehicle has nobody in it, so this step
// only sends the mechanic aboard, and no attack order may go out before that is done.
TEST_F(McFight, AMechanicOnFootIsSentIntoTheDriverlessVehicle) {
  Fighter(20, 20, 2, 20);
  pjednotka tank = Vehicle(6, 6);
  tank->vehicle.control = 1;
  tank->range = 8;
  tank->weaponKind = 1;
  pjednotka mechanic = Walker(4, 4, 3);
  const int reg = NewRegistry({OptOf(kMcRegAreaToGuard, CircleOf(20, 20, 4))});
  const int def = NewChild(kMcDefend, reg, {tank->id, mechanic->id}, {});
  Steps(1);
  const auto orders = TakeOrders();
  const auto boards = OrdersOf(orders, 'E');
  ASSERT_EQ(boards.size(), 1u);
  EXPECT_EQ(boards[0], (std::pair<int32_t, int32_t>{mechanic->id, tank->id}));
  EXPECT_TRUE(OrdersOf(orders, 'a').empty());
  EXPECT_EQ(mechanic->mcId, McId(def));
}

TEST_F(McFight, AnEngineerBecomesASoldierInTheArmouryWithFreePlaces) {
  Fighter(14, 10, 2, 20);
  pjednotka armoury = PlacedBuilding(4, 10, 10);
  // Being inside is recorded on both sides, in the person's container and in the building's list,
  // and such a person is not placed on the map. Two people inside still leave room for the
  // engineer.
  for (int i = 0; i < 2; ++i) {
    pjednotka inside = Person(10, 10);
    inside->placed = false;
    inside->person.container = armoury;
    armoury->building.inside[armoury->building.insideCount++] = inside;
  }
  pjednotka engineer = Walker(4, 4, 2);
  const int reg = NewRegistry({OptOf(kMcRegAreaToGuard, CircleOf(14, 10, 3))});
  NewChild(kMcDefend, reg, {armoury->id, engineer->id}, {});
  Steps(1);
  const auto orders = TakeOrders();
  // Entering and changing class are ordered in the same step. The second number of the 'P' order
  // is the new class, 1 for a soldier.
  const auto enters = OrdersOf(orders, kOrderEnterBuilding);
  ASSERT_EQ(enters.size(), 1u);
  EXPECT_EQ(enters[0], (std::pair<int32_t, int32_t>{engineer->id, armoury->id}));
  const auto changes = OrdersOf(orders, 'P');
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0], (std::pair<int32_t, int32_t>{engineer->id, 1}));
}

// Walking 10 hexes at speed 10 costs 100. The cost divides by speed, so a speed of 0 has to give a
// very high cost rather than a division by zero; such a person is then the last choice.
TEST_F(McFight, APersonCostsByWalkingOrDrivingAndAStillPersonDividesByNothing) {
  TMcDefendData d;
  d.side = 1;
  pjednotka walker = Walker(2, 2);
  walker->speed = 10;
  EXPECT_EQ(McdPersonCost(d, walker, 12, 2, 0).cost, 100);
  pjednotka still = Walker(4, 4);
  still->speed = 0;
  const TMcdCost c = McdPersonCost(d, still, 14, 4, 0);
  EXPECT_GT(c.cost, 100000);
  // Inside a vehicle that cannot move, the person walks.
  pjednotka v = Vehicle(6, 6);
  v->speed = 0;
  walker->person.container = v;
  EXPECT_EQ(McdPersonCost(d, walker, 16, 6, 0).mode, 0);
  v->speed = 20;
  // The way is counted from the vehicle at (6, 6), not from the walker's own place, so it is 20
  // hexes. At speed 20 the cost is 20 * 130 / 20 + 50 = 180, and mode 2 stands for driving where 0
  // was walking.
  const TMcdCost drive = McdPersonCost(d, walker, 26, 6, 0);
  EXPECT_EQ(drive.mode, 2);
  EXPECT_EQ(drive.cost, 20 * 130 / 20 + 50);
  // The container was set on the person's side only, so it is taken off again before the test
  // ends.
  walker->person.container = nullptr;
}

// With an empty register the attacker sends its units to points inside the guarded circle. Once
// enemies are registered it stops searching and gives each a mark for its side.
TEST_F(McFight, AnAttackerSearchesUntilEnemiesComeMarksThemAndEndsWhenTheyAreGone) {
  std::vector<int32_t> own = {Fighter(4, 4, 1, 60)->id, Fighter(5, 4, 1, 60)->id};
  const int reg = NewRegistry({OptOf(kMcRegAreaToGuard, CircleOf(15, 15, 5)), OptOf(kMcRegRefreshTime, TMcArg::Int(10))});
  const int att = NewChild(kMcAttack, reg, own, {});
  const int32_t regId = McId(reg), attId = McId(att);
  Steps(1);
  auto orders = TakeOrders();
  ASSERT_EQ(OrdersOf(orders, 'a').size(), 2u);
  for (const TCommandRecord& r : orders) EXPECT_LE(HexDistance(15, 15, r.x, r.y), 5);
  EXPECT_TRUE(McAttackOf(att)->searching);
  // An armed enemy and an unarmed one: the one that cannot fight gets the higher mark.
  pjednotka armed = Fighter(15, 15, 2, 20), unarmed = PlacedBuilding(10, 17, 15, 2);
  // The building was never marked as seen and is not a person, so the registry takes it in only
  // when it ignores fog and counts buildings.
  McTable.slots[reg].registry->ignoreFog = true;
  McTable.slots[reg].registry->buildings = true;
  // The refresh time is 10, so these steps bring exactly one refresh with the new enemies.
  Steps(10);
  EXPECT_FALSE(McAttackOf(att)->searching);
  EXPECT_GT(unarmed->unsuitable[1], armed->unsuitable[1]);
  EXPECT_EQ(unarmed->unsuitable[1], 100);
  orders = TakeOrders();
  ASSERT_EQ(OrdersOf(orders, 'a').size(), 2u);
  // Killing the attacker resets its marks; a second attacker ends once nothing is registered.
  KillMc(attId);
  EXPECT_EQ(armed->unsuitable[1], -1);
  EXPECT_EQ(unarmed->unsuitable[1], -1);
  const int second = NewChild(kMcAttack, reg, own, {});
  // A searching attacker goes on with an empty register, as the first step showed. Clearing the
  // flag puts it in the state after a search, where an empty register ends it.
  McAttackOf(second)->searching = false;
  armed->placed = unarmed->placed = false;
  McEventLog().clear();
  Steps(10);
  EXPECT_TRUE(SawEvent(36, {regId, 2}));
  EXPECT_FALSE(IsMcAlive(McId(second)));
}

// Nothing is registered and the search flag is off, which ended the attacker in the test above;
// kMcNoStop keeps this one alive. Fuel 10 is below the limit of 20. With a refresh time of 5, the
// three reports in 11 steps fit refreshes at steps 1, 6 and 11.
TEST_F(McFight, AnAttackerWithNoStopKeepsRunningAndReportsLowFuel) {
  pjednotka tank = Vehicle(4, 4);
  tank->vehicle.control = 3;
  tank->vehicle.fuel = 10;
  const int reg = NewRegistry({OptOf(kMcRegRefreshTime, TMcArg::Int(5))});
  const int att = NewChild(kMcAttack, reg, {tank->id}, {TMcArg::Int(kMcNoStop), OptOf(kMcOutOfFuel, TMcArg::Int(20))});
  McAttackOf(att)->searching = false;
  Steps(11);
  int fuelEvents = 0;
  for (const auto& e : McEventLog()) fuelEvents += e.event == 35 && e.args == std::vector<int32_t>{McId(reg), tank->id};
  EXPECT_EQ(fuelEvents, 3);
  EXPECT_TRUE(IsMcAlive(McId(att)));
  KillMc(McId(reg));
  EXPECT_TRUE(SawEvent(24, {McId(att), kMcDoneKilledByReg}));
}

// A radius of 2 gives a box of 5 by 5 cells, of which 1 + 6 + 12 = 19 lie in the circle. Those
// start at age 1, and the corners outside hold 0, which keeps them apart from real cells.
TEST_F(McFight, ThePatrolMapAgesUnseenHexesAndResetsSeenOnes) {
  TMcPatrolData p;
  BuildMcPatrolMap(p, TMcArea{2, 0, 10, 10, 2});
  ASSERT_TRUE(p.map);
  TMcPatrolMap& m = *p.map;
  EXPECT_EQ(m.width, 5);
  EXPECT_EQ(m.height, 5);
  // The ages lie row by row from the corner (x0, y0).
  auto age = [&m](int x, int y) { return int(m.ages[static_cast<size_t>((y - m.y0) * m.width + (x - m.x0))]); };
  EXPECT_EQ(age(10, 10), 1);
  int inside = 0;
  for (uint8_t a : m.ages) inside += a != 0;
  EXPECT_EQ(inside, 19);
  // Sight is counted by sight group, so the side has to be turned into its group before indexing
  // sightCount.
  const int32_t slot = SightGroupOf(1);
  for (int i = 0; i < 300; ++i) {
    // The centre is unseen once in every 50 rounds, at 25, 75 and so on, and the next seen round
    // sets it back to 1. Its neighbour is not seen in any of the 300 rounds and has to stop at
    // 255, the most a byte holds, instead of wrapping to a small age.
    HexAt(10, 10).sightCount[slot] = i % 50 == 25 ? 0 : 1;
    AgeMcPatrolMap(m, 1);
  }
  EXPECT_EQ(age(10, 10), 1);
  EXPECT_EQ(age(11, 10), 255);
  // A circle off the map has no cell: no draw is made.
  TMcPatrolData off;
  BuildMcPatrolMap(off, TMcArea{2, 0, -50, -50, 2});
  ASSERT_TRUE(off.map);
  EXPECT_EQ(off.map->width, 0);
  const int32_t seed = RandomSeeds[12];
  int32_t x = 0, y = 0;
  EXPECT_FALSE(DrawMcPatrolCell(*off.map, x, y));
  // The unchanged seed shows that a failed draw takes nothing from the random sequence.
  EXPECT_EQ(RandomSeeds[12], seed);
  // Old cells are drawn first.
  std::fill(m.ages.begin(), m.ages.end(), uint8_t{1});
  m.ages[0] = 200;
  EXPECT_TRUE(DrawMcPatrolCell(m, x, y));
  EXPECT_EQ(x, m.x0);
  EXPECT_EQ(y, m.y0);
}

TEST_F(McFight, APatrolSendsIdleUnitsAndStopsToReportAnEnemy) {
  pjednotka idle = Fighter(4, 4, 1, 60), busy = Fighter(5, 4, 1, 60);
  const int reg = NewRegistry({OptOf(kMcRegAreaToGuard, CircleOf(15, 15, 3))});
  const int pat = NewChild(kMcPatrol, reg, {idle->id, busy->id}, {TMcArg::Int(kMcPatAggressive)});
  // A unit that already has a task is not idle, so the patrol leaves it alone and sends only the
  // other one.
  AppendTask(busy, 0)->code = 'M';
  Steps(1);
  auto attacks = OrdersOf(TakeOrders(), 'a');
  ASSERT_EQ(attacks.size(), 1u);
  EXPECT_EQ(attacks[0].first, idle->id);
  pjednotka e = Fighter(15, 15, 2, 20);
  McEventLog().clear();
  Steps(35);
  // Event 38 passes the registry and the enemy that was met. No order is given in any of these
  // steps.
  EXPECT_EQ(McEventLog(), (std::vector<TMcEventRecord>{{32, {McId(reg), 1, McTable.slots[reg].registry->enemyStrength.total}},
                                                       {38, {McId(reg), e->id}}}));
  EXPECT_TRUE(TakeOrders().empty());
  KillMc(McId(pat));
  EXPECT_EQ(McTable.slots[reg].registry->patrolCount, 0);
}

// ---- saved blocks ----

TEST_F(McFight, EveryKindComesBackFromBothFormsOfTheSave) {
  // Options are set to values other than the defaults, and some fields are filled by hand, so that
  // a block which is dropped and built anew on loading would be noticed.
  pjednotka a = Fighter(4, 4, 1, 60), b = Fighter(6, 4, 1, 60), c = Fighter(8, 4, 1, 60);
  const int reg = NewRegistry({OptOf(kMcRegAreaToGuard, CircleOf(15, 15, 2))});
  const int def = NewChild(kMcDefend, reg, {a->id}, {OptOf(kMcDefAdvantage, TMcArg::Int(150)), TMcArg::Int(-3)});
  const int att = NewChild(kMcAttack, reg, {b->id}, {TMcArg::Int(kMcMurder), OptOf(kMcOutOfFuel, TMcArg::Int(7))});
  const int pat = NewChild(kMcPatrol, reg, {c->id}, {TMcArg::Int(kMcPatAggressive)});
  // A new map holds only 0 and 1, so this age survives only if the cells themselves are saved.
  McPatrolOf(pat)->map->ages[3] = 0xAB;
  const int rep = AllocMcSlot() % 256;
  StartMcSlot(rep, kMcRepair, 3);
  CreateMcRepair(rep, {a->id, b->id}, {c->id});
  SetMcRepairOptions(*McRepairOf(rep), {OptOf(kMcrHumArea, TMcArg::Int(2)), TMcArg::Int(kMcrAreaOnly),
                                        OptOf(kMcrVehLimit, TMcArg::Int(700)), OptOf(kMcrCapbArea, TMcArg::Int(5))});
  McRepairOf(rep)->lists[2] = {b->id};
  const int wd = AllocMcSlot() % 256;
  StartMcSlot(wd, kMcWithdraw, 4);
  CreateMcWithdraw(wd, {a->id, c->id}, McId(rep));
  SetMcWithdrawOptions(*McWithdrawOf(wd), {OptOf(kMcwHumLo, TMcArg::Int(300)), OptOf(kMcwVehArea, CircleOf(3, 4, 5))});
  IntArrayAdd(McWithdrawOf(wd)->withdrawn, c->id);
  // Copies are taken before the loop, because reading a section replaces what the accessors
  // return.
  const TMcDefendData d0 = *McDefendOf(def);
  const TMcAttackData a0 = *McAttackOf(att);
  const TMcPatrolData p0 = *McPatrolOf(pat);
  const TMcRepairData r0 = *McRepairOf(rep);
  const TMcWithdrawData w0 = *McWithdrawOf(wd);
  // The text form goes first, and the binary form is written from what the text form restored, so
  // a loss in the first pass also shows in the second.
  for (bool binary : {false, true}) {
    ReadMcSection(WriteMcSection(binary), binary);
    const TMcDefendData& d = *McDefendOf(def);
    EXPECT_EQ(d.candidates, d0.candidates);
    EXPECT_EQ(d.advantage, 150);
    EXPECT_FALSE(d.changeToSoldiers);
    EXPECT_TRUE(d.linked);
    const TMcAttackData& at = *McAttackOf(att);
    EXPECT_EQ(at.units, a0.units);
    EXPECT_TRUE(at.murder);
    EXPECT_TRUE(at.searching);
    EXPECT_EQ(at.outOfFuel, 7);
    const TMcPatrolData& p = *McPatrolOf(pat);
    EXPECT_TRUE(p.aggressive);
    ASSERT_TRUE(p.map);
    EXPECT_EQ(*p.map, *p0.map);
    EXPECT_EQ(p.units, p0.units);
    const TMcRepairData& r = *McRepairOf(rep);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(r.lists[i], r0.lists[i]);
    EXPECT_EQ(r.healingArea, 2);
    // The repair area was not given and stays at -1. The safety of 7, the people limit of 600 and,
    // further down, the upper limit of 800 are likewise values that no option set.
    EXPECT_EQ(r.repairArea, -1);
    EXPECT_EQ(r.areaOnly, 1);
    EXPECT_EQ(r.safety, 7);
    EXPECT_EQ(r.vehicleLimit, 700);
    EXPECT_EQ(r.peopleLimit, 600);
    EXPECT_EQ(r.bldCaptureArea, 5);
    EXPECT_EQ(r.id, r0.id);
    const TMcWithdrawData& w = *McWithdrawOf(wd);
    EXPECT_EQ(w.candidates, w0.candidates);
    EXPECT_EQ(w.withdrawn, w0.withdrawn);
    EXPECT_EQ(w.peopleLo, 300);
    EXPECT_EQ(w.peopleHi, 800);
    EXPECT_EQ(w.vehicleArea, w0.vehicleArea);
    EXPECT_EQ(w.peopleArea, w0.peopleArea);
    EXPECT_EQ(w.repairId, McId(rep));
    // Loading links the defender to its registry again without counting it twice, so the count is
    // still 1 after the second pass.
    EXPECT_EQ(McTable.slots[reg].registry->defendCount, 1);
  }
}

// Head and tail are the same in all three cases, so they differ only in the block between: an area
// form of 999, a unit number of 5000, and a flag line. Each has to throw instead of leaving a
// half-read commander.
TEST_F(McFight, ADamagedBlockIsALoadError) {
  const std::string head = "MC_COMMANDS\nIDENT 1 6\nSPECS\n";
  const std::string tail = "END_OF_SPECS\nLAST\nEND_OF_MC_COMMANDS\n";
  const char* cases[] = {
      "AREAS\n0 0 999 1\n",
      "UNITS 1\n5000\n",
      "ENOUGH T\n",
  };
  for (const char* c : cases) {
    const std::string text = head + c + tail;
    EXPECT_THROW(ReadMcSection(std::vector<uint8_t>(text.begin(), text.end()), false), std::exception) << c;
  }
}

}  // namespace
}  // namespace zk::mctest
