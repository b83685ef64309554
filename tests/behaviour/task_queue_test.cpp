/*
 * Checks the linked list of tasks that hangs off a unit: how it is filled, replaced, advanced,
 * looped, pruned, moved and copied, and which fields of the unit change along with it. The tests
 * build queues from single-character codes and compare the whole list as a text, so order and
 * repeat flags are checked together. Units are never freed by a test; resetting the unit table
 * before and after each one does that, together with their queues.
 */
#include "engine/behaviour/TTaskNode.h"

#include "engine/world/RuleTables.h"
#include "engine/world/UDamage.h"

#include <gtest/gtest.h>

#include <string>

namespace zk {
namespace {

class TaskQueue : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetUnitTable();
    ResetRuleTables();
    // Set after the table reset, which would otherwise undo it. The value is one that
    // FinishHeadTask must write back into a unit's nervousness.
    defmicrologic.nervousnessBase = 17;
  }
  void TearDown() override {
    ResetUnitTable();
    ResetRuleTables();
  }

  pjednotka Make(uint8_t kind) {
    TCreationBlock block;
    block.x = 10;
    block.y = 10;
    block.lives = 1000;
    return NewUnitRecord(block, kind, 0);
  }

  // The queue as a text of codes; a looping task is written in upper-case brackets.
  static std::string Codes(const tclovek* u) {
    std::string s;
    for (const TTaskNode* t = u->tasks; t; t = t->next) {
      if (t->repeat) s += '[';
      s += static_cast<char>(t->code);
      if (t->repeat) s += ']';
    }
    return s;
  }

  // AppendTask hands back the new last node still blank, with the code ' ', so the fields are
  // filled in afterwards. The flag 1 makes every task added here set planActive.
  static void Add(pjednotka u, TTaskCode code, int32_t x = 0, int32_t y = 0, uint8_t repeat = 0) {
    TTaskNode* t = AppendTask(u, 1);
    t->code = code;
    t->x = x;
    t->y = y;
    t->repeat = repeat;
  }
};

TEST_F(TaskQueue, AppendSetsMarksAndFlags) {
  pjednotka person = Make(kKindPerson);
  pjednotka building = Make(kKindBuilding);
  person->state = 4;
  building->state = 4;
  person->noStop = 5;
  TTaskNode* first = AppendTask(person, 1);
  EXPECT_EQ(first->code, ' ');
  EXPECT_EQ(first->next, nullptr);
  EXPECT_EQ(person->state, 1) << "a first task is a new order";
  EXPECT_TRUE(person->planActive);
  EXPECT_EQ(person->noStop, 5);
  person->state = 2;
  AppendTask(person, 0);
  EXPECT_EQ(person->state, 2) << "only the first task marks new orders";
  EXPECT_FALSE(person->planActive);
  EXPECT_EQ(person->noStop, 0) << "an own task clears the second queue flag";
  // Even a first task leaves a building's state at 4, while the person's went from 4 to 1.
  AppendTask(building, 1);
  EXPECT_EQ(building->state, 4);
  EXPECT_EQ(TaskCount(person), 2);
}

TEST_F(TaskQueue, TheHealthTickWorksOnTheRealQueue) {
  InstallTaskQueueHooks();
  pjednotka u = Make(kKindPerson);
  Add(u, 'A');
  Add(u, 'M');
  EXPECT_EQ(DamageHooks.taskCode(u, 0), 'A');
  EXPECT_EQ(DamageHooks.taskCode(u, 1), 'M');
  // Asking past the end gives -1, and so does an empty queue.
  EXPECT_EQ(DamageHooks.taskCode(u, 2), -1);
  DamageHooks.prependTask(u, 'u', 1);
  EXPECT_EQ(Codes(u), "uAM");
  DamageHooks.finishHeadTask(u, true);
  EXPECT_EQ(Codes(u), "AM");
  DamageHooks.replaceTasks(u, 'U');
  EXPECT_EQ(Codes(u), "U");
  DamageHooks.clearTasks(u);
  EXPECT_EQ(DamageHooks.taskCode(u, 0), -1);
}

TEST_F(TaskQueue, ReplaceKeepsMovementModeInFront) {
  pjednotka u = Make(kKindPerson);
  Add(u, 'w');
  Add(u, 'M');
  u->plan = 0x1234;
  // A 'w' at the head survives the replacement and the new task follows it; the 'M' behind it is
  // dropped and the plan is zeroed. With 'M' at the head, as below, nothing is kept.
  ReplaceTasks(u, 1)->code = 'A';
  EXPECT_EQ(Codes(u), "wA");
  EXPECT_EQ(u->plan, 0);

  ClearTaskQueue(u);
  Add(u, 'M');
  ReplaceTasks(u, 1)->code = 'A';
  EXPECT_EQ(Codes(u), "A");
}

TEST_F(TaskQueue, ReplaceEndsTurretActions) {
  pjednotka u = Make(kKindVehicle);
  pjednotka other = Make(kKindPerson);
  // Actions 32 to 34 are cut short: action 0, one of two ticks done and no attack target. 35 lies
  // just outside that range and keeps its action and target. The task flag is cleared in all four
  // cases.
  for (int32_t action : {32, 33, 34, 35}) {
    u->action = action;
    u->actionTotal = 40;
    u->actionDone = 7;
    u->actionFlag = false;
    u->attackTarget = other;
    u->vehicle.taskFlag = true;
    ReplaceTasks(u, 1);
    EXPECT_FALSE(u->vehicle.taskFlag);
    if (action == 35) {
      EXPECT_EQ(u->action, 35);
      EXPECT_EQ(u->attackTarget, other);
    } else {
      EXPECT_EQ(u->action, 0);
      EXPECT_EQ(u->actionTotal, 2);
      EXPECT_EQ(u->actionDone, 1);
      EXPECT_TRUE(u->actionFlag);
      EXPECT_EQ(u->attackTarget, nullptr);
    }
  }
}

TEST_F(TaskQueue, FinishingLoopingHeads) {
  pjednotka u = Make(kKindVehicle);
  Add(u, 'M', 1, 1, 1);
  Add(u, 'a', 2, 2, 1);
  Add(u, 'a', 3, 3, 1);
  u->nervousness = 300;
  u->taskA1 = 4;
  u->taskA2 = 5;
  u->vehicle.taskFlag = true;
  // Unforced, a head with the repeat flag moves to the tail instead of being freed, so [M][a][a]
  // becomes [a][a][M]. The values that belonged to the old head are reset with it: nervousness
  // from 300 to the base 17, taskA1 and taskA2 to -1.
  FinishHeadTask(u, false);
  EXPECT_EQ(Codes(u), "[a][a][M]");
  EXPECT_EQ(u->nervousness, 17);
  EXPECT_EQ(u->taskA1, -1);
  EXPECT_EQ(u->taskA2, -1);
  EXPECT_FALSE(u->vehicle.taskFlag);

  // Codes that never loop are freed even with the repeat flag.
  for (TTaskCode code : {'x', '^', '_', '~'}) {
    ClearTaskQueue(u);
    Add(u, code, 0, 0, 1);
    Add(u, 'a', 0, 0, 1);
    FinishHeadTask(u, false);
    EXPECT_EQ(Codes(u), "[a]") << code;
  }

  // A single looping task stays; forced, it goes.
  ClearTaskQueue(u);
  Add(u, 'a', 0, 0, 1);
  FinishHeadTask(u, false);
  EXPECT_EQ(Codes(u), "[a]");
  FinishHeadTask(u, true);
  EXPECT_EQ(Codes(u), "");
  FinishHeadTask(u, false);  // empty queue: nothing
}

TEST_F(TaskQueue, PatrolLoopClosesAndOpens) {
  pjednotka u = Make(kKindPerson);
  Add(u, 'M', 5, 5);
  Add(u, 'M', 9, 9);
  Add(u, 'M', 5, 5);
  // The move being checked is already the last task in the queue. Its point equals that of the
  // first task, so everything from there to the end gets the repeat flag, and each 'M' in the loop
  // turns into 'a'.
  EXPECT_TRUE(CloseTaskLoop(u, 5, 5, 'M', true));
  EXPECT_EQ(Codes(u), "[a][a][a]");

  // A further move into a looping queue clears the loop, whether or not it matches a point.
  Add(u, 'M', 7, 7);
  // Only the repeat flags are taken back; the codes already turned into 'a' stay so, and the new
  // move remains a plain 'M'.
  EXPECT_FALSE(CloseTaskLoop(u, 7, 7, 'M', true));
  EXPECT_EQ(Codes(u), "aaaM");
  SetRepeatFlags(u);
  Add(u, 'M', 9, 9);
  EXPECT_FALSE(CloseTaskLoop(u, 9, 9, 'M', true));
  EXPECT_EQ(Codes(u), "aaaMM");

  // A match in the middle starts the loop there; a match just before the new move starts at the head.
  ClearTaskQueue(u);
  Add(u, 'A', 1, 1);
  Add(u, 'M', 5, 5);
  Add(u, 'M', 6, 6);
  Add(u, 'M', 5, 5);
  EXPECT_TRUE(CloseTaskLoop(u, 5, 5, 'M', true));
  EXPECT_EQ(Codes(u), "A[a][a][a]");
  ClearTaskQueue(u);
  Add(u, 'A', 1, 1);
  Add(u, 'M', 5, 5);
  Add(u, 'M', 5, 5);
  // The match is the second task and the new move the third. A loop of those two would join a
  // point to itself, so it is widened to the head, where 'A' is flagged but keeps its code.
  EXPECT_TRUE(CloseTaskLoop(u, 5, 5, 'M', true));
  EXPECT_EQ(Codes(u), "[A][a][a]");

  // No match, a single task, or another code: no loop; another code drops an existing loop.
  ClearTaskQueue(u);
  Add(u, 'M', 5, 5);
  EXPECT_FALSE(CloseTaskLoop(u, 5, 5, 'M', true));
  Add(u, 'M', 6, 6);
  EXPECT_FALSE(CloseTaskLoop(u, 7, 7, 'M', false));
  EXPECT_EQ(Codes(u), "MM");
  SetRepeatFlags(u);
  EXPECT_FALSE(CloseTaskLoop(u, 5, 5, 'E', true));
  EXPECT_EQ(Codes(u), "MM");

  // A match by the unit's current weapon-target identifier.
  pjednotka enemy = Make(kKindVehicle);
  ClearTaskQueue(u);
  Add(u, 'M', 5, 5);
  u->tasks->target = enemy;
  Add(u, 'M', 6, 6);
  Add(u, 'a', 8, 8);
  u->attackTargetId = enemy->id;
  // The coordinates 0, 0 match no task, so only the identifier can close this loop: the first
  // task's target has the id stored in attackTargetId.
  EXPECT_TRUE(CloseTaskLoop(u, 0, 0, 'a', true));
  EXPECT_EQ(Codes(u), "[a][a][a]");
}

TEST_F(TaskQueue, RemovingTasks) {
  pjednotka u = Make(kKindVehicle);
  pjednotka a = Make(kKindPerson);
  pjednotka b = Make(kKindPerson);
  Add(u, 'M');
  Add(u, 'h');
  u->tasks->next->target = a;
  Add(u, 'h');
  u->tasks->next->next->target = b;
  EXPECT_TRUE(HasTaskWithTarget(u, a, 'h'));
  EXPECT_FALSE(HasTaskWithTarget(u, a, 'M'));
  RemoveTaskWithTarget(u, a, 'h');
  EXPECT_FALSE(HasTaskWithTarget(u, a, 'h'));
  EXPECT_EQ(Codes(u), "Mh");

  // This node lives on the stack, so RemoveTask has to find a node in the list before it unlinks
  // or frees anything.
  TTaskNode stranger;
  RemoveTask(u, &stranger);  // not in the queue: nothing happens
  EXPECT_EQ(TaskCount(u), 2);
  u->vehicle.taskFlag = true;
  RemoveTask(u, u->tasks->next);
  EXPECT_TRUE(u->vehicle.taskFlag) << "only a change of the head clears the head-path flag";
  RemoveTask(u, u->tasks);
  EXPECT_FALSE(u->vehicle.taskFlag);
  EXPECT_EQ(u->tasks, nullptr);
}

TEST_F(TaskQueue, RepeatFlagsOfAPersonInsideABuilding) {
  pjednotka person = Make(kKindPerson);
  pjednotka building = Make(kKindBuilding);
  Add(person, 'M');
  // While the person has a container, SetRepeatFlags leaves the queue as it is.
  person->person.container = building;
  SetRepeatFlags(person);
  EXPECT_EQ(Codes(person), "M");
  person->person.container = nullptr;
  SetRepeatFlags(person);
  EXPECT_EQ(Codes(person), "[M]");
  ClearRepeatFlags(person);
  EXPECT_EQ(Codes(person), "M");
}

TEST_F(TaskQueue, MovingAndCopyingQueues) {
  pjednotka person = Make(kKindPerson);
  pjednotka vehicle = Make(kKindVehicle);
  Add(person, 'M', 1, 2, 1);
  Add(person, 'A', 3, 4, 1);
  person->tasks->param1 = 7;
  person->tasks->param2 = 8;
  person->tasks->target = vehicle;
  Add(vehicle, 'w');
  person->planActive = false;
  vehicle->noStop = 3;
  // The tasks are appended behind the 'w' already there, and their repeat flags are not carried
  // over. Since the source's planActive is false they count as own tasks, which also clears noStop
  // on the receiver.
  MoveTaskQueue(person, vehicle);
  EXPECT_EQ(Codes(person), "");
  EXPECT_EQ(Codes(vehicle), "wMA");
  EXPECT_FALSE(vehicle->planActive) << "moved with the source's queue flag";
  EXPECT_EQ(vehicle->noStop, 0);
  const TTaskNode* m = vehicle->tasks->next;
  EXPECT_EQ(m->x, 1);
  EXPECT_EQ(m->y, 2);
  EXPECT_EQ(m->param1, 7);
  EXPECT_EQ(m->param2, 8);
  EXPECT_EQ(m->target, vehicle);

  CopyTaskQueue(vehicle, person, true);
  EXPECT_EQ(Codes(person), "wMA");
  EXPECT_EQ(Codes(vehicle), "wMA");
  CopyTaskQueue(vehicle, person, false);
  EXPECT_EQ(Codes(person), "wMAwMA");
  // A missing source leaves the receiver's six tasks alone, although true asks for them to be
  // replaced.
  CopyTaskQueue(nullptr, person, true);
  CopyTaskQueue(person, nullptr, true);
  EXPECT_EQ(TaskCount(person), 6);

  // Onto itself: a clean copy, never an endless one.
  SetRepeatFlags(vehicle);
  CopyTaskQueue(vehicle, vehicle, false);
  EXPECT_EQ(Codes(vehicle), "[w][M][A]wMA");
  // Replacing a queue with itself needs the tasks read before the old ones are cleared, or the
  // result would be empty. The copies carry no repeat flags.
  CopyTaskQueue(vehicle, vehicle, true);
  EXPECT_EQ(Codes(vehicle), "wMAwMA");
  MoveTaskQueue(vehicle, vehicle);
  EXPECT_EQ(Codes(vehicle), "wMAwMA");
  // Without a target the source is still emptied, looping tasks included.
  vehicle->tasks->repeat = 1;
  MoveTaskQueue(vehicle, nullptr);
  EXPECT_EQ(Codes(vehicle), "");
  MoveTaskQueue(nullptr, person);
  EXPECT_EQ(Codes(person), "wMAwMA");
}

TEST_F(TaskQueue, FreedUnitsFreeTheirQueues) {
  pjednotka u = Make(kKindPerson);
  Add(u, 'M');
  Add(u, 'A');
  ClearTaskQueue(nullptr);
  // The sanitizer build reports a leak when the record's tasks are not freed with it.
  ResetUnitTable();
  EXPECT_EQ(UnitCount, 0);
}

}  // namespace
}  // namespace zk
