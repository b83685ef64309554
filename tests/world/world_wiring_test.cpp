// The world's rule modules joined: a scheduled blast wounds through the wound model.
#include "engine/world/UCreation.h"
#include "engine/world/UDamage.h"
#include "engine/world/UExplosions.h"
#include "engine/world/UWorldWiring.h"
#include "units_fixture.h"

namespace zk::unitstest {
namespace {

class WorldWiring : public UnitsWorld {
 protected:
  // The base set-up runs first, since it resets the world rule hooks and would remove the tick
  // hook set below. CreationHooks is copied because the base class doesn't reset it.
  void SetUp() override {
    UnitsWorld::SetUp();
    savedCreation_ = CreationHooks;
    ResetDamageHooks();
    ResetExplosionHooks();
    WorldRuleHooks.currentTick = [] { return 1; };
  }
  void TearDown() override {
    // Pending blasts are dropped before the hooks and the world go, so none is left for a later
    // test.
    ResetExplosions();
    ResetDamageHooks();
    ResetExplosionHooks();
    CreationHooks = savedCreation_;
    UnitsWorld::TearDown();
  }
  TCreationHooks savedCreation_;
};

TEST_F(WorldWiring, ABlastWoundsThroughTheWoundModel) {
  pjednotka victim = Person(15, 15, 1, 2);
  const int32_t damage[3] = {300, 300, 300};

  // Unjoined, the blast reaches nobody's lives.
  ScheduleExplosion(1, 12, nullptr, damage, 15, 15, 0, -1, 1);
  TickExplosions();
  EXPECT_EQ(victim->lives, 1000);

  InstallWorldModelHooks();
  EXPECT_NE(DamageHooks.addDamageExperience, nullptr);
  EXPECT_NE(DamageHooks.scheduleHitFrom, nullptr);
  ScheduleExplosion(1, 12, nullptr, damage, 15, 15, 0, -1, 1);
  TickExplosions();
  EXPECT_LT(victim->lives, 1000);
  EXPECT_GT(victim->lives, 0);
}

}  // namespace
}  // namespace zk::unitstest
