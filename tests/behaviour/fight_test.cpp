// Two sides' soldiers in sight of each other fight through the unit loop, the order queue and
// the explosions until one side is dead; the same world gives the same fight twice.
#include <string>
#include <vector>

#include "engine/behaviour/TCommandString.h"
#include "engine/behaviour/UCommandQueue.h"
#include "engine/behaviour/UUnitLoop.h"
#include "engine/behaviour/UWeaponSteps.h"
#include "engine/behaviour/UWorldQueries.h"
#include "engine/world/UDamage.h"
#include "engine/world/UExplosions.h"
#include "engine/world/USight.h"
#include "engine/world/UWorldWiring.h"
#include "tests/world/units_fixture.h"

namespace zk::unitstest {
namespace {

int32_t FightTick = 0;

struct TFightResult {
  int32_t ticks = 0;
  int32_t alive[3] = {};
  std::vector<int32_t> lives;   // by identifier
  std::vector<int32_t> deaths;  // the tick each soldier fell, by identifier (0 standing)
  bool operator==(const TFightResult&) const = default;
};

class Fight : public UnitsWorld {
 protected:
  void SetUp() override {
    UnitsWorld::SetUp();
    FightTick = 0;
    WorldRuleHooks.currentTick = [] { return FightTick; };
    ResetWorldQueryHooks();
    WorldQueryHooks.currentTick = [] { return FightTick; };
    WorldQueryHooks.localSide = [] { return 1; };
    WorldQueryHooks.attitude = [](int32_t a, int32_t b) { return a == b ? 1 : (a == 0 || b == 0) ? 0 : 2; };
    InstallWorldModelHooks();
    ResetUnitLoopHooks();
    ResetUnitLoopState();
    ClearCommandQueue();
    // A soldier's automatic rifle: nine firing ticks a burst (three shots), 20 ticks of reload.
    tdefattack& a = defhuman.classes[1].attacks[1];
    a.anim[2] = 1;
    a.frequency1 = 9;
    a.frequency2 = 20;
  }
  void TearDown() override {
    ClearCommandQueue();
    ResetUnitLoopHooks();
    ResetUnitLoopState();
    ResetWorldQueryHooks();
    UnitsWorld::TearDown();
  }

  static std::string AttackOrder(int32_t attacker, int32_t target) {
    TCommandRecord r;
    r.flag = '>';
    r.code = 'A';
    r.count = 1;
    r.units[0] = attacker;
    r.unit = target;
    TCommandString out;
    EXPECT_TRUE(WriteCommandString(r, out));
    return out.Text();
  }

  // One game tick as the session runs it: the due orders, then the units and what follows them.
  static void GameTickOnce() {
    ExecuteQueuedCommands();
    ++FightTick;
    RunUnitsTick();
    TickExplosions();
    TickUnitHealth();
    TickDeadBodies();
    TickTimedSight();
  }

  static int32_t Standing(int32_t side) {
    int32_t n = 0;
    for (int32_t id = 1; id <= UnitCount; ++id) {
      const tclovek* u = UnitTable[id];
      if (u && u->placed && u->side == side && u->kind == kKindPerson && u->lives > 0) ++n;
    }
    return n;
  }

  // Four soldiers a side in two lines four hexes apart that face each other; every soldier is
  // ordered to attack the one across; whoever loses an opponent finds the next target itself.
  static TFightResult RunFight() {
    std::vector<pjednotka> one, two;
    for (int i = 0; i < 4; ++i) {
      one.push_back(Person(10, 8 + 2 * i, 1, 1));
      two.push_back(Person(14, 8 + 2 * i, 1, 2));
    }
    // Side 2 is a little tougher, so that the fight has one winner.
    for (pjednotka p : two) p->armour += 2;
    for (pjednotka p : one) p->dir = static_cast<uint8_t>(HexDirectionTo(p->x, p->y, two[0]->x, p->y));
    for (pjednotka p : two) p->dir = static_cast<uint8_t>(HexDirectionTo(p->x, p->y, one[0]->x, p->y));
    for (int i = 0; i < 4; ++i) {
      SendCommandString(AttackOrder(one[i]->id, two[i]->id), kOrderFromGame);
      SendCommandString(AttackOrder(two[i]->id, one[i]->id), kOrderFromGame);
    }

    TFightResult r;
    r.deaths.assign(UnitCount + 1, 0);
    while (Standing(1) > 0 && Standing(2) > 0 && FightTick < 3000) {
      GameTickOnce();
      for (int32_t id = 1; id <= UnitCount; ++id) {
        const tclovek* u = UnitTable[id];
        if (r.deaths[id] == 0 && (!u || !u->placed || u->lives <= 0)) r.deaths[id] = FightTick;
      }
    }
    r.ticks = FightTick;
    r.alive[1] = Standing(1);
    r.alive[2] = Standing(2);
    for (int32_t id = 0; id <= UnitCount; ++id) r.lives.push_back(UnitTable[id] ? UnitTable[id]->lives : -1);
    return r;
  }
};

TEST_F(Fight, SoldiersInSightFightUntilOneSideIsDeadAndTwoRunsAgree) {
  const TFightResult first = RunFight();
  EXPECT_LT(first.ticks, 3000) << "the fight never ended";
  // The tougher side wins, and every one of its soldiers was hit on the way.
  EXPECT_EQ(first.alive[1], 0);
  EXPECT_GT(first.alive[2], 0);
  for (size_t id = 1; id < first.lives.size(); ++id)
    if (UnitTable[id] && UnitTable[id]->side == 2) { EXPECT_LT(first.lives[id], 1000) << id; }

  TearDown();
  SetUp();
  const TFightResult second = RunFight();
  EXPECT_EQ(second, first);
}

}  // namespace
}  // namespace zk::unitstest
