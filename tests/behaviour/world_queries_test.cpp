// Without hooks the base questions read the world's own bases and pools.
#include "engine/behaviour/UWorldQueries.h"
#include "engine/world/UBases.h"

#include <gtest/gtest.h>

namespace zk {
namespace {

TEST(WorldQueries, BasePowerAndStoresComeFromTheWorldsPools) {
  ResetWorldQueryHooks();
  ResetBases();
  EXPECT_FALSE(BaseHasPower(1));  // no such base
  EXPECT_EQ(BaseStore(1, 1), 0);

  Pools[1] = new MaterialPool();
  Pools[1]->cans = 40;
  Pools[1]->oil = 7;
  Pools[1]->siberite = 3;
  Bases[1].pool = Pools[1];
  BaseCount = 1;
  PoolCount = 1;
  EXPECT_TRUE(BaseHasPower(1));
  EXPECT_EQ(BaseStore(1, 1), 40);
  EXPECT_EQ(BaseStore(1, 2), 7);
  EXPECT_EQ(BaseStore(1, 3), 3);
  EXPECT_EQ(BaseStore(1, 4), 0);
  EXPECT_FALSE(BaseHasPower(2));
  Pools[1]->percent = 0;  // every plant of the pool is down
  EXPECT_FALSE(BaseHasPower(1));

  // A hook still answers first.
  WorldQueryHooks.baseStore = [](int32_t, int32_t) { return 99; };
  EXPECT_EQ(BaseStore(1, 1), 99);
  ResetWorldQueryHooks();
  ResetBases();
}

}  // namespace
}  // namespace zk
