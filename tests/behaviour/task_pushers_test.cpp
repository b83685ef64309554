/*
 * Checks that units get tasks put on their queues for delivering cargo, approaching a distant goal
 * and making room in an area. Each test sets up units on a flat 30 by 30 map, calls the pusher and
 * reads its result and the head of the queue. The map must exist before units are entered in its
 * hexes, and it is reset before the base fixture is torn down.
 */
#include "engine/behaviour/TTaskNode.h"
#include "engine/behaviour/UCargo.h"
#include "engine/behaviour/UTaskPushers.h"
#include "engine/world/UMapBuilder.h"
#include "engine/world/U_Map.h"
#include "tests/behaviour/world_fixture.h"

namespace zk {
namespace {

using testworld::Tables;

class TaskPushers : public testworld::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    BuildFlatMap(30, 30);
  }
  void TearDown() override {
    ResetHexMap();
    WorldTest::TearDown();
  }
  static pjednotka OnMap(pjednotka u) {
    HexAt(u->x, u->y).unit = u;
    return u;
  }
};

TEST_F(TaskPushers, DeliveryGoesToTheNearestStore) {
  pjednotka e = Person(1, 2, 10, 10);
  EXPECT_FALSE(PushDeliverCargoTask(e, false)) << "carries nothing";
  EXPECT_EQ(e->tasks, nullptr);
  e->person.cargoKind = 1;
  e->person.cargoAmount = 10;
  EXPECT_FALSE(PushDeliverCargoTask(e, false)) << "no store";
  EXPECT_EQ(e->tasks, nullptr);
  Building(1, 0, 20, 10);
  // Seen from x 10 the three buildings are 10, 4 and 1 hexes away. The closest has side 2, so the
  // store at 14 wins over the one at 20.
  Building(1, 35, 14, 10);
  Building(2, 1, 11, 10);
  ASSERT_TRUE(PushDeliverCargoTask(e, false));
  EXPECT_EQ(e->tasks->code, 'V');
  EXPECT_EQ(e->tasks->x, 14);
  EXPECT_EQ(e->tasks->y, 10);

  e->person.cargoKind = kMaterialArtifact;
  EXPECT_FALSE(PushDeliverCargoTask(e, false)) << "artifacts are not delivered";
  EXPECT_TRUE(PushDeliverCargoTask(e, true));
  EXPECT_FALSE(PushDeliverCargoTask(Person(1, 1), true)) << "cannot carry";

  pjednotka truck = Vehicle(1, 3, 51, 12, 10);
  truck->vehicle.cargo[1] = 60;
  EXPECT_FALSE(PushDeliverCargoTask(truck, false));
  // 60 units alone were refused; 60 + 40 = 100 are accepted.
  truck->vehicle.cargo[3] = 40;
  EXPECT_TRUE(PushDeliverCargoTask(truck, false));
}

TEST_F(TaskPushers, ApproachOnlyWhenFar) {
  pjednotka u = Person(1, 1, 10, 10);
  EXPECT_FALSE(PushApproachTask(u));
  TTaskNode* t = AppendTask(u, 0);
  t->code = 'A';
  t->x = 12;
  t->y = 10;
  EXPECT_FALSE(PushApproachTask(u));
  // A distance of 2 counts as near enough, 3 does not.
  t->x = 13;
  ASSERT_TRUE(PushApproachTask(u));
  EXPECT_EQ(u->tasks->code, 'P');
  EXPECT_EQ(u->tasks->x, 13);
  EXPECT_FALSE(u->planActive) << "pushed with the unit's queue flag";
  pjednotka far = Person(2, 1, 20, 20);
  // t is still the 'A' task, now behind the pushed 'P'. Its target's position takes precedence
  // over its own x of 13.
  t->target = far;
  RemoveTask(u, u->tasks);
  ASSERT_TRUE(PushApproachTask(u));
  EXPECT_EQ(u->tasks->x, 20);
  EXPECT_EQ(u->tasks->y, 20);
}

TEST_F(TaskPushers, ClearingAnAreaAsksHeldFriends) {
  pjednotka builder = Person(1, 2, 5, 5);
  pjednotka heldFriend = OnMap(Person(1, 1, 11, 10));
  pjednotka freeFriend = OnMap(Person(1, 1, 9, 10));
  freeFriend->unitMode = false;
  pjednotka heldEnemy = OnMap(Person(2, 1, 10, 11));
  // Three hexes from the centre, so outside the radius of 2.
  pjednotka farFriend = OnMap(Person(1, 1, 13, 10));
  pjednotka moving = OnMap(Person(1, 1, 10, 9));
  AppendTask(moving, 1)->code = 'M';
  pjednotka tank = Vehicle(1, 3, 5, 12, 12);
  OnMap(tank);
  HexAt(11, 11).unit = tank;  // a vehicle on two hexes of the rings
  PushClearAreaTasks(builder, 10, 10, 2);
  ASSERT_NE(builder->tasks, nullptr);
  EXPECT_EQ(builder->tasks->code, '+');
  EXPECT_EQ(builder->tasks->param1, 2);
  ASSERT_NE(heldFriend->tasks, nullptr);
  EXPECT_EQ(heldFriend->tasks->code, '+');
  EXPECT_EQ(heldFriend->tasks->x, 10);
  EXPECT_EQ(freeFriend->tasks, nullptr);
  EXPECT_EQ(heldEnemy->tasks, nullptr);
  EXPECT_EQ(farFriend->tasks, nullptr);
  EXPECT_EQ(moving->tasks->code, 'M');
  // Met on two hexes, the tank must still be asked only once.
  EXPECT_EQ(TaskCount(tank), 1);
}

}  // namespace
}  // namespace zk
