// Order texts become task queues on every machine alike; a player commands only the own side;
// capture; the start of steps and interactions.
#include "engine/behaviour/TCommandString.h"
#include "engine/behaviour/TTaskNode.h"
#include "engine/behaviour/UBoarding.h"
#include "engine/behaviour/UCommandQueue.h"
#include "engine/behaviour/UOrderExecution.h"
#include "engine/behaviour/UStartAction.h"
#include "engine/behaviour/UTaskInterpreter.h"
#include "engine/behaviour/UUnitLink.h"
#include "engine/foundation/UGameState.h"
#include "engine/world/UDestroy.h"
#include "engine/world/UMoveData.h"
#include "tests/behaviour/path_fixture.h"
#include "tests/behaviour/world_fixture.h"

#include <cmath>
#include <string>
#include <vector>

namespace zk {
namespace {

using testworld::Tables;

// One entry for each raised event: its number first, then its arguments. The list is global
// because the hook is a plain function, so it keeps its content between tests until someone clears
// it.
std::vector<std::vector<int32_t>> OrderTestEvents;

// The arguments are copied, so an entry stays readable after the call. A capture, for example, is
// stored as {13, new id, old id, former side, captor's id}.
void RecordOrderTestEvent(int32_t event, const int32_t* args, int32_t count) {
  std::vector<int32_t> e{event};
  e.insert(e.end(), args, args + count);
  OrderTestEvents.push_back(e);
}

// Builds an order as text with the real writer, so each test runs the writing and the reading
// together. The parameter unit is the target's identifier and 0 where there is none. The ids must
// fit into the record's units array.
std::string OrderText(char flag, uint8_t code, const std::vector<int32_t>& ids, int32_t x = 0, int32_t y = 0,
                  int32_t unit = 0, int32_t par = 0) {
  TCommandRecord r;
  r.flag = flag;
  r.code = code;
  r.count = static_cast<int32_t>(ids.size());
  for (size_t i = 0; i < ids.size(); ++i) r.units[i] = ids[i];
  r.x = x;
  r.y = y;
  r.unit = unit;
  r.par = par;
  TCommandString out;
  // An EXPECT and not an ASSERT, because a fatal assertion returns without a value and this
  // function returns a string.
  EXPECT_TRUE(WriteCommandString(r, out)) << code;
  return out.Text();
}

// Gives the queue from the head on, one character for each task, so "wM" means a walk now and a
// move after it. An empty queue gives an empty string.
std::string QueueCodes(const tclovek* u) {
  std::string s;
  for (const TTaskNode* t = u->tasks; t; t = t->next) s.push_back(static_cast<char>(t->code));
  return s;
}

class Orders : public testworld::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    ResetOrderExecution();
    ResetOrderHooks();
    OrderTestEvents.clear();
    // The recorder goes in after ResetOrderHooks, which would otherwise take it out again.
    OrderHooks.raiseScriptEvent = RecordOrderTestEvent;
    MultiPlayers.clear();
  }
  void TearDown() override {
    ResetOrderHooks();
    ResetOrderExecution();
    MultiPlayers.clear();
    WorldTest::TearDown();
  }
  // An order that was carried out raises event 48 with its code as argument, so its absence shows
  // that an order was dropped. Reading e[0] needs no check, as each entry starts with the event
  // number.
  static bool CommandEventRaised() {
    for (const auto& e : OrderTestEvents)
      if (e[0] == 48) return true;
    return false;
  }
};

// The flag '>' replaces the waiting orders and '+' adds one at the end. The 'w' at the head
// survives both: after two replacing moves the queue is "wM" with the second target, and the added
// move makes it "wMM".
TEST_F(Orders, ReplacingMoveKeepsTheWalkInFrontAndTheSecondReplaceWins) {
  pjednotka p = Person(1, 1);
  PrependTask(p, 1)->code = 'w';
  ExecuteCommandString(OrderText('>', 'M', {p->id}, 10, 20), kOrderFromGame);
  EXPECT_EQ(QueueCodes(p), "wM");
  EXPECT_EQ(p->tasks->next->x, 10);
  EXPECT_EQ(p->tasks->next->y, 20);
  ExecuteCommandString(OrderText('>', 'M', {p->id}, 3, 4), kOrderFromGame);
  EXPECT_EQ(QueueCodes(p), "wM");
  EXPECT_EQ(p->tasks->next->x, 3);
  ExecuteCommandString(OrderText('+', 'M', {p->id}, 5, 6), kOrderFromGame);
  EXPECT_EQ(QueueCodes(p), "wMM");
  ASSERT_FALSE(OrderTestEvents.empty());
  EXPECT_EQ(OrderTestEvents.back(), (std::vector<int32_t>{48, 'M'}));
}

// The first unit of the list decides: behind a person, the two buildings are left out of a move,
// but a building that leads the list gets the move itself. The 'j' order reaches all three.
TEST_F(Orders, ProductionBuildingsLeaveListsOfOrdersNotTheirOwn) {
  pjednotka p = Person(1, 1);
  pjednotka w1 = Building(1, 2, 20, 20), w2 = Building(1, 2, 30, 30);
  ExecuteCommandString(OrderText('>', 'M', {p->id, w1->id, w2->id}, 7, 7), kOrderFromGame);
  EXPECT_EQ(QueueCodes(p), "M");
  EXPECT_EQ(QueueCodes(w1), "");
  EXPECT_EQ(QueueCodes(w2), "");
  // A list that starts with a workshop keeps it.
  ExecuteCommandString(OrderText('>', 'M', {w1->id, p->id}, 7, 7), kOrderFromGame);
  EXPECT_EQ(QueueCodes(w1), "M");
  // The construct order keeps all three (the person gets its placeholder task).
  TCommandRecord r;
  // The order is added, not replaced, so the person and w1 still hold their earlier move and only
  // the last code is compared. The queue of w2 was empty and must be exactly "j".
  r.flag = '+';
  r.code = 'j';
  r.count = 3;
  r.units[0] = p->id;
  r.units[1] = w1->id;
  r.units[2] = w2->id;
  r.comb = {1, 2, 3, 4};
  TCommandString out;
  ASSERT_TRUE(WriteCommandString(r, out));
  ExecuteCommandString(out.View(), kOrderFromGame);
  EXPECT_EQ(QueueCodes(p).back(), '[');
  EXPECT_EQ(QueueCodes(w1).back(), 'j');
  ASSERT_EQ(QueueCodes(w2), "j");
  // The four comb values travel in two numbers, low byte first: 1 and 2 become 1 + 2 * 256 = 513,
  // while 3 and 4 become 4 * 256 + 3 = 1027.
  EXPECT_EQ(w2->tasks->param1, 1 + 2 * 256);
  EXPECT_EQ(w2->tasks->param2, 4 * 256 + 3);
}

TEST_F(Orders, AttackOnAMissingTargetHasNoEffectAndNoEvent) {
  pjednotka p = Person(1, 1);
  pjednotka enemy = Person(2, 1, 12, 12);
  const int32_t gone = enemy->id;
  // The record and its identifier remain, only the unit is off the map. The same text is run again
  // once it is placed, so the placing alone makes the difference.
  enemy->placed = false;
  ExecuteCommandString(OrderText('>', 'A', {p->id}, 0, 0, gone), kOrderFromGame);
  EXPECT_EQ(QueueCodes(p), "");
  EXPECT_FALSE(CommandEventRaised());
  enemy->placed = true;
  ExecuteCommandString(OrderText('>', 'A', {p->id}, 0, 0, gone), kOrderFromGame);
  ASSERT_EQ(QueueCodes(p), "A");
  EXPECT_EQ(p->tasks->target, enemy);
  EXPECT_TRUE(CommandEventRaised());
}

// The par value names the side that made the selection. With local side 1, the order with par 2
// leaves the counter at 0 and the one with par 1 raises it to 1.
TEST_F(Orders, SelectionCounterChangesOnlyOnTheMachineOfThatSide) {
  pjednotka p = Person(1, 1);
  Tables().localSide = 1;
  ExecuteCommandString(OrderText('>', '1', {p->id}, 0, 0, 0, 2), kOrderFromGame);
  EXPECT_EQ(p->selectionCount, 0);
  ExecuteCommandString(OrderText('>', '1', {p->id}, 0, 0, 0, 1), kOrderFromGame);
  EXPECT_EQ(p->selectionCount, 1);
}

// The second argument of ExecuteCommandString is the sender: a position in MultiPlayers counted
// from 1, or kOrderFromGame. A refused order changes nothing, raises no event and adds one to the
// refusal counter.
TEST_F(Orders, AForgedOrderFromAnotherPlayerIsDroppedAndTheGameGoesOn) {
  Tables().multiplayer = true;
  MultiPlayers = {TMultiPlayerInfo{1, "first"}, TMultiPlayerInfo{2, "second"}};
  pjednotka mine = Person(1, 1), theirs = Person(2, 1, 20, 20);
  // Player 2 orders a unit of side 1, and a list mixing both sides.
  ExecuteCommandString(OrderText('>', 'M', {mine->id}, 5, 5), 2);
  // One foreign unit spoils the whole list: the sender's own unit gets no order either.
  ExecuteCommandString(OrderText('>', 'M', {theirs->id, mine->id}, 5, 5), 2);
  EXPECT_EQ(QueueCodes(mine), "");
  EXPECT_EQ(QueueCodes(theirs), "");
  EXPECT_EQ(RefusedCommandCount(), 2);
  EXPECT_FALSE(CommandEventRaised());
  // Relations and options of another side, a check value for another slot.
  TCommandString text;
  ASSERT_TRUE(WriteSideRelation(0, 1, 2, 2, text));
  // The entry starts at 1, so it would show if the refused order, which asks for 2, had been
  // carried out.
  SideAttitudes[1][2] = 1;
  ExecuteCommandString(text.View(), 2);
  EXPECT_EQ(SideAttitudes[1][2], 1);
  // Slots count from 0 while senders count from 1, so slot 0 belongs to player 1 and player 2 may
  // report for slot 1 only.
  ASSERT_TRUE(WriteCheckReport(0, 10, 0, 77, text));
  ExecuteCommandString(text.View(), 2);
  EXPECT_EQ(CheckRecords(), nullptr);
  EXPECT_EQ(RefusedCommandCount(), 4);
  // The rightful orders still work: each player's own units, own relation, own slot; the game's.
  ExecuteCommandString(OrderText('>', 'M', {theirs->id}, 5, 5), 2);
  ExecuteCommandString(OrderText('>', 'M', {mine->id}, 6, 6), 1);
  EXPECT_EQ(QueueCodes(theirs), "M");
  EXPECT_EQ(QueueCodes(mine), "M");
  ASSERT_TRUE(WriteSideRelation(0, 2, 1, 2, text));
  ExecuteCommandString(text.View(), 2);
  EXPECT_EQ(SideAttitudes[2][1], 2);
  ASSERT_TRUE(WriteCheckReport(0, 10, 1, 77, text));
  ExecuteCommandString(text.View(), 2);
  ASSERT_NE(CheckRecords(), nullptr);
  EXPECT_EQ(CheckRecords()->reported[1], 1);
  // Orders of the game itself are not bound to a side: one list stops units of both sides, and the
  // refusal counter stays at 4.
  ExecuteCommandString(OrderText('>', 'S', {mine->id, theirs->id}), kOrderFromGame);
  EXPECT_EQ(QueueCodes(mine), "");
  EXPECT_EQ(RefusedCommandCount(), 4);
  // SideAttitudes is global, so the entries changed here are set back to 0 for the tests that
  // follow.
  SideAttitudes[1][2] = SideAttitudes[2][1] = 0;
}

TEST_F(Orders, ADialogueSkipOfAPlayerReachesTheScriptOnEveryMachine) {
  // Static, so the lambda can count without capturing; that also makes it outlive the test, hence
  // the separate reset to 0.
  static int32_t skips;
  skips = 0;
  OrderHooks.dialogueSkipped = [] { ++skips; };
  Tables().multiplayer = true;
  // Sender 2 is the second entry, whose side is 0. The same text counts as a skip from sender 1
  // and as a refused order from sender 2.
  MultiPlayers = {TMultiPlayerInfo{1, "player"}, TMultiPlayerInfo{0, "watcher"}};
  TCommandString text;
  ASSERT_TRUE(WriteDialogueSkip(40, text));
  ExecuteCommandString(text.View(), 1);
  EXPECT_EQ(skips, 1);
  EXPECT_FALSE(CommandEventRaised());
  // A player without a side skips nothing.
  ExecuteCommandString(text.View(), 2);
  EXPECT_EQ(skips, 1);
  EXPECT_EQ(RefusedCommandCount(), 1);
}

// A check record collects one value per player for a tick. Both slots report 5 for tick 100, so
// the record is complete and equal and is freed, leaving nothing pending.
TEST_F(Orders, CheckReportsFreeAnEqualRecordAndMarkAnExpiredOne) {
  MultiPlayers = {TMultiPlayerInfo{1, "a"}, TMultiPlayerInfo{2, "b"}};
  TCommandString text;
  ASSERT_TRUE(WriteCheckReport(0, 100, 0, 5, text));
  ExecuteCommandString(text.View(), kOrderFromGame);
  ASSERT_TRUE(WriteCheckReport(0, 100, 1, 5, text));
  ExecuteCommandString(text.View(), kOrderFromGame);
  EXPECT_EQ(CheckRecords(), nullptr);
  EXPECT_EQ(PendingCheck(), nullptr);
  // Only slot 0 reports this time, and tick 100 is already 2101 ticks past, so the incomplete
  // record becomes the pending check.
  Tables().tick = 2201;
  ASSERT_TRUE(WriteCheckReport(0, 100, 0, 5, text));
  ExecuteCommandString(text.View(), kOrderFromGame);
  ASSERT_NE(PendingCheck(), nullptr);
  EXPECT_EQ(PendingCheck()->checkTick, 100);
}

// Capture moves the unit to a new place in the unit table, and the old place becomes empty.
// Attackers lose both the task and the target that named it, and its own queue is emptied, as
// those orders came from the former side.
TEST_F(Orders, CaptureGivesANewIdentifierRemovesTasksAndTellsTheScript) {
  pjednotka captor = Person(1, 1);
  pjednotka vehicle = Vehicle(2, 1);
  pjednotka attacker = Person(1, 1, 14, 14);
  const int32_t oldId = vehicle->id;
  ReplaceTasks(attacker, 1)->code = 'A';
  attacker->tasks->target = vehicle;
  attacker->attackTarget = vehicle;
  ReplaceTasks(vehicle, 1)->code = 'M';
  TransferUnitToSide(captor, vehicle);
  EXPECT_EQ(vehicle->side, 1);
  // The units here have identifiers 1, 2 and 3 in order of creation, so the captured vehicle goes
  // from 2 to the next free one, 4.
  EXPECT_EQ(vehicle->id, oldId + 2);
  EXPECT_EQ(UnitTable[oldId], nullptr);
  EXPECT_EQ(UnitById(vehicle->id), vehicle);
  EXPECT_EQ(QueueCodes(attacker), "");
  EXPECT_EQ(attacker->attackTarget, nullptr);
  EXPECT_EQ(QueueCodes(vehicle), "");
  EXPECT_EQ(vehicle->unsuitable[4], -1);
  ASSERT_EQ(OrderTestEvents.size(), 1u);
  // The event carries the new identifier before the old one, then the former side 2 and the
  // captor, so a script can follow the unit across the change.
  EXPECT_EQ(OrderTestEvents[0], (std::vector<int32_t>{13, vehicle->id, oldId, 2, captor->id}));
}

TEST_F(Orders, CaptureInAFullTableKeepsTheIdentifier) {
  pjednotka captor = Person(1, 1);
  pjednotka vehicle = Vehicle(2, 1);
  // The full table is only pretended by raising the counter; the true value is put back below,
  // before the fixture clears the world. With no free place the side still changes, but the
  // vehicle stays under identifier 2 and the count does not grow.
  const int32_t savedCount = UnitCount;
  UnitCount = kMaxUnits;
  TransferUnitToSide(captor, vehicle);
  EXPECT_EQ(vehicle->side, 1);
  EXPECT_EQ(vehicle->id, 2);
  EXPECT_EQ(UnitTable[2], vehicle);
  EXPECT_EQ(UnitCount, kMaxUnits);
  UnitCount = savedCount;
  // Boarding one's own side's vehicle is no capture.
  OrderTestEvents.clear();
  TransferUnitToSide(captor, vehicle);
  EXPECT_TRUE(OrderTestEvents.empty());
}

// Needs no world, as the time follows from skill and building kind alone. For kind 4 the step lies
// between skill 8 with 50 ticks and skill 9 with 29, and skill 15 gains nothing more.
TEST(EnterBuildingTime, SkillTableByBuildingKind) {
  struct {
    int32_t skill, kind, ticks;
  } cases[] = {{0, 0, 54}, {10, 1, 56}, {8, 3, 50}, {2, 5, 51}, {9, 4, 29}, {10, 36, 29}, {15, 4, 29}, {8, 4, 50}};
  for (auto c : cases) EXPECT_EQ(EnterBuildingTime(c.skill, c.kind), c.ticks) << c.skill << " " << c.kind;
}

}  // namespace

namespace pathtest {
namespace {

// Here Person takes x, y, class and side, unlike the world fixture above, where the side comes
// first. The two waiting times differ, 17 and 23, so a test can tell which one was used.
class ActionStart : public PathWorld {
 protected:
  void SetUp() override {
    PathWorld::SetUp();
    ResetOrderHooks();
    defmicrologic.nervousnessBase = 10;
    defmicrologic.nervousnessIncr = 150;
    defmicrologic.waitSomeone = 17;
    defmicrologic.waitCannot = 23;
  }
};

// A step is requested as its direction plus 1, and the started step is expected one higher still:
// 1 becomes 2 and 4 becomes 5. The entry cost is read from the map, so the expected times follow
// the terrain data.
TEST_F(ActionStart, CrawlingCostsThreeTimesAheadAndHalfAgainBack) {
  pjednotka p = Person(10, 10);
  p->footprintKind = 2;
  p->person.crawl = true;
  p->speed = 7;
  p->dir = 0;
  const int cost = HexEntryCost(10 + HexDX[0], 10 + HexDY[0], 0);
  ASSERT_GT(cost, 0);
  p->action = 1;  // direction 0 = straight ahead
  StartAction(p);
  EXPECT_EQ(p->action, 2);
  // The time is 7 times the weighted cost divided by the speed, rounded up. At speed 7 that is
  // exactly 3 * cost; at speed 1, used further down, it is 7 times the weighted cost.
  EXPECT_EQ(p->actionTotal, (7 * (3 * cost) - 1) / 7 + 1);
  EXPECT_TRUE(p->moveFlag);
  // Backwards: 1.5 times, a half going to the even neighbour.
  pjednotka q = Person(20, 20);
  q->footprintKind = 2;
  q->person.crawl = true;
  q->speed = 1;
  q->action = 4;  // direction 3 = straight back
  StartAction(q);
  EXPECT_EQ(q->action, 5);
  // The flat map costs the same everywhere.
  const int h = static_cast<int>(std::nearbyint(1.5 * cost));
  // Rounding to the even neighbour matters for odd costs: a cost of 3 gives 4.5 and counts as 4, a
  // cost of 5 gives 7.5 and counts as 8.
  EXPECT_EQ(q->actionTotal, 7 * h);
}

// A speed of 0 gives the fixed time of 65535 ticks, so no division by the speed takes place.
TEST_F(ActionStart, ASpeedOfZeroTakesTheLongestTime) {
  pjednotka p = Person(10, 10);
  p->speed = 0;
  p->action = 2;
  StartAction(p);
  EXPECT_EQ(p->actionTotal, 65535);
}

// The second person stands in direction 1, which is the step that action 2 asks for. The first try
// waits 17 ticks, keeps the move and raises the nervousness from 10 to 10 + 150 = 160.
TEST_F(ActionStart, ABlockedStepWaitsAndGivesUpWhenTooNervous) {
  pjednotka p = Person(10, 10);
  Person(10 + HexDX[1], 10 + HexDY[1]);
  p->speed = 7;
  ReplaceTasks(p, 1)->code = 'M';
  p->nervousness = 10;
  p->action = 2;
  StartAction(p);
  EXPECT_EQ(p->action, kActionWait);
  EXPECT_EQ(p->actionTotal, 17);
  EXPECT_EQ(p->state, 2);
  EXPECT_EQ(p->nervousness, 160);
  EXPECT_EQ(QueueCodes(p), "M");
  // At 300 the walker gives up: the move is removed and the nervousness returns to its base of 10,
  // so the next order starts calm.
  p->nervousness = 300;
  p->action = 2;
  StartAction(p);
  EXPECT_EQ(QueueCodes(p), "");
  EXPECT_EQ(p->nervousness, 10);
}

TEST_F(ActionStart, ABulldozerStoppedByWaterFellsATreeAroundIt) {
  Cells water;
  for (int y = 7; y <= 13; ++y)
    for (int x = 17; x <= 19; ++x) water.push_back({x, y});
  BuildMapWithWater(30, 30, water);
  defenviroments.sets[1].destroy = true;
  ObstacleRecord tree{};
  tree.x = 13;
  tree.y = 10;
  tree.type = 1;
  HexAt(13, 10).environment = &tree;
  // Nothing lies two hexes ahead, so the tree two hexes behind is the choice, taken with a
  // chance of 30 in 100 at each try.
  int felled = 0, givenUp = 0;
  // Both outcomes must turn up within the 20 tries. At 30 in 100, no tree at all has a chance of
  // 0.7 to the 20th power, about 0.0008, and twenty trees in a row are far rarer still.
  for (int i = 0; i < 20; ++i) {
    pjednotka v = Vehicle(15, 10, 1);
    v->weaponKind = 12;
    ReplaceTasks(v, 1)->code = 'M';
    RemoveUnitFootprint(v, false);  // lifted, as while it travels
    v->action = 2;
    StartAction(v);
    EXPECT_EQ(v->action, 0);
    const std::string codes = QueueCodes(v);
    // Character 124 is the code of the felling task. It goes in front of the move, so the vehicle
    // resumes its way afterwards; when it gives up, the move is removed as well.
    if (codes == std::string(1, static_cast<char>(124)) + "M") {
      ++felled;
      EXPECT_EQ(v->tasks->x, 13);
      EXPECT_EQ(v->tasks->y, 10);
    } else {
      EXPECT_EQ(codes, "");
      ++givenUp;
    }
    ClearTaskQueue(v);
    // Each try needs a new vehicle on the same hexes, so the last one is cleared of its tasks and
    // destroyed first.
    destroy_unit(v, false, true);
  }
  EXPECT_GT(felled, 0);
  EXPECT_GT(givenUp, 0);
  // The tree is a local record, so the map must let go of it before the test returns.
  HexAt(13, 10).environment = nullptr;
}

// The building type is an index into the definitions, and type 1 is given kind 4 here. Skill 9
// with kind 4 is the 29-tick row of the table test above, now reached through StartEnterBuilding.
TEST_F(ActionStart, EnteringABuildingAtSkillNineTakes29Ticks) {
  pjednotka p = Person(10, 10);
  p->person.skill[2] = 9;
  pjednotka b = PlaceNew(kKindBuilding, 12, 10, 1, 1);
  b->building.btype = 1;
  defbuildings.buildings[1].kind = 4;
  StartEnterBuilding(p, b);
  EXPECT_EQ(p->action, kActionEnterBuilding);
  EXPECT_EQ(p->actionTotal, 29);
  EXPECT_EQ(p->actionTarget, b);
  EXPECT_EQ(p->state, 4);
}


// The walker's plan leads through three standing units. The two of its own side share one record
// with the walker as requester, and references counts these two holders; the enemy holds none.
TEST_F(ActionStart, HeldUnitsOnAPathShareOneLinkAndAnEnemyIsNotAsked) {
  WorldQueryHooks.attitude = [](int32_t a, int32_t b) { return a == b ? 1 : 2; };
  pjednotka walker = Person(10, 10);
  // Three steps in direction 1 (nibble 2 each).
  walker->plan = 0x222;
  pjednotka a = Person(10 + HexDX[1], 10 + HexDY[1]);
  pjednotka b = Person(10 + 2 * HexDX[1], 10 + 2 * HexDY[1]);
  pjednotka enemy = Person(10 + 3 * HexDX[1], 10 + 3 * HexDY[1], 1, 2);
  a->state = b->state = enemy->state = 3;
  ClearPathAhead(walker);
  ASSERT_NE(HeldLink(a), nullptr);
  EXPECT_EQ(HeldLink(a), HeldLink(b));
  EXPECT_EQ(HeldLink(a)->references, 2);
  EXPECT_EQ(HeldLink(a)->count, 3);
  EXPECT_EQ(HeldLink(a)->requester, walker);
  EXPECT_EQ(HeldLink(enemy), nullptr);
  // A unit that already holds a link gets no second one.
  TUnitLink* first = HeldLink(a);
  pjednotka other = Person(20, 20);
  other->plan = 0x2;
  ClearPathAhead(other);
  EXPECT_EQ(HeldLink(a), first);
  // The make-way exchange: the blocked walker's requester goes away, both release, the record is freed.
  DetachUnitLinks(walker);
  EXPECT_EQ(first->requester, nullptr);
  // The references fall from 2 to 1 and then to 0. The record may be read through first up to the
  // second release and no longer, so the last checks look at the holders.
  ReleaseLink(a);
  EXPECT_EQ(first->references, 1);
  ReleaseLink(b);
  EXPECT_EQ(HeldLink(a), nullptr);
  EXPECT_EQ(HeldLink(b), nullptr);
}


// A person takes an enemy's empty vehicle: it is captured under a new identifier and carries the
// person's remaining tasks; when the driver gets out, attackers of the vehicle go for the driver,
// a task 'r' stays aimed at the vehicle, and the driver takes the vehicle's queue along.
TEST_F(ActionStart, BoardingCapturesAnEnemysVehicleAndLeavingHandsTheTasksOver) {
  // This fixture neither clears the event list nor installs the recorder, so the test does both
  // itself; SetUp has just reset the hooks.
  OrderTestEvents.clear();
  OrderHooks.raiseScriptEvent = RecordOrderTestEvent;
  pjednotka p = Person(10, 10, 1, 2);
  pjednotka v = Vehicle(14, 14);
  pjednotka attacker = Person(20, 20, 1, 3);
  const int32_t oldId = v->id;
  Order(attacker, 'A', 14, 14, v);
  Order(p, 'E', 14, 14, v);
  // The move stands behind the boarding task. Boarding uses up the 'E', and what remains, "M",
  // passes to the vehicle, while the person's queue becomes empty.
  AppendTask(p, 1)->code = 'M';
  BoardVehicle(p, v);
  EXPECT_EQ(v->side, 2);
  EXPECT_NE(v->id, oldId);
  EXPECT_EQ(UnitTable[oldId], nullptr);
  EXPECT_EQ(v->vehicle.driver, p);
  EXPECT_EQ(p->person.container, v);
  EXPECT_NE(HexAt(10, 10).unit, p);
  EXPECT_EQ(QueueCodes(v), "M");
  EXPECT_EQ(p->tasks, nullptr);
  EXPECT_EQ(QueueCodes(attacker), "");
  ASSERT_EQ(OrderTestEvents.size(), 1u);
  EXPECT_EQ(OrderTestEvents[0], (std::vector<int32_t>{13, v->id, oldId, 1, p->id}));

  pjednotka shooter = Person(22, 22, 1, 3);
  shooter->attackTarget = v;
  pjednotka fetcher = Person(24, 24, 1, 2);
  Order(fetcher, 'r', 14, 14, v);
  PrependTask(v, 1)->code = 'U';  // the getting out, done as the driver leaves
  int32_t x = 0, y = 0;
  // The exit is looked up before the driver leaves, while the map is still as EjectOccupant will
  // find it, so both must arrive at the same hex.
  ASSERT_TRUE(FindExitHex(v, x, y));
  EjectOccupant(v);
  EXPECT_EQ(p->person.container, nullptr);
  EXPECT_EQ(v->vehicle.driver, nullptr);
  EXPECT_EQ(p->x, x);
  EXPECT_EQ(p->y, y);
  EXPECT_EQ(HexAt(x, y).unit, p);
  // Leaving splits those aimed at the vehicle: the shooter turns to the driver, the fetcher's 'r'
  // keeps the vehicle. The finished 'U' is dropped, so the driver walks off with "M" alone.
  EXPECT_EQ(shooter->attackTarget, p);
  EXPECT_EQ(fetcher->tasks->target, v);
  EXPECT_EQ(QueueCodes(p), "M");
  EXPECT_EQ(v->tasks, nullptr);
  // Boarding a vehicle of one's own side keeps its identifier and tells the script nothing.
  OrderTestEvents.clear();
  const int32_t id = v->id;
  MoveTo(p, 12, 12);
  p->person.container = nullptr;
  BoardVehicle(p, v);
  EXPECT_EQ(v->id, id);
  EXPECT_TRUE(OrderTestEvents.empty());
}

// A unit that stops serving lets go of its link: the record goes with its last holder.
TEST_F(ActionStart, AUnitThatStopsServingReleasesItsLink) {
  pjednotka requester = PlaceNew(kKindBuilding, 10, 10, 1, 1);
  pjednotka holder = Person(12, 12);
  TUnitLink* link = AddUnitLinkRecord(requester);
  // AddUnitLinkRecord is followed by setting the count and the holder by hand, as no path was
  // cleared here. The count must match the number of holders, for the record is freed when it
  // reaches 0.
  link->references = 1;
  holder->serveFor = link;
  Order(holder, '>', 12, 12);
  EXPECT_FALSE(CanDoHeadTask(holder));  // the building has no work that needs the room
  EXPECT_EQ(HeldLink(holder), nullptr);
  EXPECT_EQ(requester->request, nullptr);  // freed with its last reference
}

// The unit's own facing is preferred: facing 2 with all sides free gives 2. With all six
// neighbours taken the result is false, but d is still written, here with 5, the direction
// opposite to 2, so it counts only when the result is true.
TEST_F(ActionStart, FreeDirectionAndExitHex) {
  pjednotka p = Person(10, 10);
  p->dir = 2;
  int32_t d = -1;
  EXPECT_TRUE(FindFreeDirection(p, d));
  EXPECT_EQ(d, 2);
  for (int k = 0; k < 6; ++k) Person(10 + HexDX[k], 10 + HexDY[k]);
  EXPECT_FALSE(FindFreeDirection(p, d));
  EXPECT_EQ(d, 5);
  // Around a vehicle facing direction 3 on even ground, the halved candidate nearest direction 3
  // wins (direction 2, halved, plus 1).
  pjednotka v = PlaceNew(kKindVehicle, 20, 20, 1, 1, 3);
  int32_t x = 0, y = 0;
  ASSERT_TRUE(FindExitHex(v, x, y));
  // The exit lies two steps from the centre, first in direction 2 and then in direction 1, because
  // the hexes next to the centre belong to the vehicle's own body.
  EXPECT_EQ(x, 20 + HexDX[2] + HexDX[1]);
  EXPECT_EQ(y, 20 + HexDY[2] + HexDY[1]);
}

}  // namespace
}  // namespace pathtest
}  // namespace zk
