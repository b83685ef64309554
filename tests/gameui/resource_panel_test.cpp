// The resource panel's rows: a row for every pool of the side in pool order, the pool of the
// building in hand marked, and the tool tip's columns.
#include <gtest/gtest.h>

#include "engine/gameui/UResourcePanel.h"
#include "tests/gameui/commanding_fixture.h"

namespace zk {
namespace {

class ResourcePanelTest : public testcommand::CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    ResetBases();
  }
  void TearDown() override {
    for (int32_t i = 1; i <= 3; ++i) Bases[i] = BaseRecord{};
    for (MaterialPool& p : pools) p = MaterialPool{};
    for (int32_t i = 1; i <= 3; ++i) Pools[i] = nullptr;
    BaseCount = PoolCount = 0;
    CommandTest::TearDown();
  }
  // Three pools: sides 1, 2 and 1, a base on each.
  void ThreePools() {
    const uint8_t sides[3] = {1, 2, 1};
    for (int32_t i = 1; i <= 3; ++i) {
      pools[size_t(i - 1)].side = sides[i - 1];
      Pools[i] = &pools[size_t(i - 1)];
      Bases[i].side = sides[i - 1];
      Bases[i].pool = Pools[i];
    }
    BaseCount = PoolCount = 3;
  }
  MaterialPool pools[3];
};

TEST_F(ResourcePanelTest, NoBaseGivesNoRowsAndABuildingOfTheSecondBaseMarksTheSecondRow) {
  pjednotka depot = Building(1, 0, 20, 20);
  TResourceRows rows = ResourcePanelRows(1, depot);
  EXPECT_TRUE(rows.pools.empty());
  EXPECT_EQ(rows.marked, -1);
  ThreePools();
  depot->building.base = 3;
  rows = ResourcePanelRows(1, depot);
  EXPECT_EQ(rows.pools, (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(rows.marked, 1);
  EXPECT_EQ(ResourcePanelRows(1, nullptr).marked, -1);
  EXPECT_EQ(ResourcePanelRows(2, depot).pools, (std::vector<int32_t>{2}));
  EXPECT_EQ(ResourcePanelRows(2, depot).marked, -1) << "the building's pool is another side's";
}

TEST(ResourceHintText, TheColumnsBordersLieHalfwayBetweenTheColumns) {
  struct Case {
    int32_t x, text;
  };
  // Columns at 10, 60, 110 and 160: borders at 35, 85 and 135.
  for (const Case& c : {Case{0, 799}, Case{34, 799}, Case{35, 798}, Case{84, 798}, Case{85, 797}, Case{135, 800},
                        Case{400, 800}})
    EXPECT_EQ(ResourceHintText(c.x, 10, 60, 110, 160), c.text) << c.x;
}

}  // namespace
}  // namespace zk
