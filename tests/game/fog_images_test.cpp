// The remembered images under fog through both forms of the map state: a building's image comes
// back as it was remembered (its type, state and covered hexes, overlapping another image), a
// crate's with its kind, and a file read and written without a world drawn keeps its records.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/render/UFogObjects.h"
#include "engine/session/SMapEffectSections.h"
#include "engine/session/SMapState.h"
#include "engine/world/GameInit.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UMapBuilder.h"
#include "engine/world/UUnitTable.h"
#include "engine/world/U_Map.h"
#include "programs/game/GameStartup.h"

namespace zk {
namespace {

namespace stdfs = std::filesystem;

struct FogImageRecords : ::testing::Test {
  void SetUp() override {
    ResetRuleTables();
    SetGameDataFolder(stdfs::path(ZK_SOURCE_DIR) / "data/sample/Data1");
    LoadGameInit();
    ClearMapState();
    BuildFlatMap(20, 16);
    MapEffectHooks.collect = CollectFogImages;
  }
  void TearDown() override {
    MapEffectHooks.collect = nullptr;
    RefreshFogObjects();
    ClearMapState();
    SetGameDataFolder({});
    ResetRuleTables();
  }
};

int32_t SomeBuildingType() {
  for (int32_t t = 1; t <= 100; ++t)
    if (decltype(defbuildings.buildings)::Contains(t) && !defbuildings.buildings[t].name.empty()) return t;
  return 0;
}

TEST_F(FogImageRecords, ImagesComeBackFromBothForms) {
  const int32_t type = SomeBuildingType();
  ASSERT_GT(type, 0);
  const int32_t y = 8, x = CurrentMap->firstCol[y] + 6;
  for (bool binary : {false, true}) {
    TakeSavedFogImages();  // the display holds the (empty) records
    TCreationBlock block;
    block.x = x, block.y = y, block.dir = 2, block.side = 3, block.nation = 1, block.lives = 640;
    pjednotka b = NewUnitRecord(block, kKindBuilding, 0);
    b->building.btype = uint8_t(type);
    b->building.level = 2;
    b->action = 18, b->actionX = 4, b->actionY = 5;
    b->animState1 = 7, b->animState3 = 9;
    b->footprintKind = 0;
    b->footprint = new HexList{1, {{1, 0}}};
    AddBuildingFogObject(b);
    // an older crate image beside it, on the building's second hex from another image
    ASSERT_TRUE(AddSavedCrateImage(x + 2, y, 4, 25, 3));
    pjednotka other = NewDetachedBuildingRecord(block);
    other->building.btype = uint8_t(type);
    ASSERT_TRUE(AddSavedBuildingImage(other, {{int16_t(x + 1), int16_t(y)}, {int16_t(x + 2), int16_t(y)}}));
    ASSERT_EQ(FogObjectCount(), 3);

    const TMapImage image = WriteMapImage(binary);
    RefreshFogObjects();
    ReadMapImage(image, binary);
    TakeSavedFogImages();
    ASSERT_EQ(FogObjectCount(), 3) << binary;
    const TFogImage& first = FogObjectImages()[0];
    ASSERT_EQ(first.kind, 1);
    ASSERT_NE(first.copy, nullptr);
    EXPECT_EQ(first.copy->building.btype, type);
    EXPECT_EQ(first.copy->building.level, 2);
    EXPECT_EQ(first.copy->side, 3);
    EXPECT_EQ(first.copy->dir, 2);
    EXPECT_EQ(first.copy->lives, 640);
    EXPECT_EQ(first.copy->action, 18);
    EXPECT_EQ(first.copy->actionY, 5);
    EXPECT_EQ(first.copy->animState3, 9);
    EXPECT_EQ(first.copy->id, 0);
    EXPECT_EQ(first.hexes.pairs, (std::vector<HexOffset>{{int16_t(x), int16_t(y)}, {int16_t(x + 1), int16_t(y)}}));
    const TFogImage& crate = FogObjectImages()[1];
    EXPECT_EQ(crate.kind, 2);
    EXPECT_EQ(crate.x, x + 2);
    EXPECT_EQ(crate.dir, 4);
    EXPECT_EQ(crate.crateAmount, 25);
    EXPECT_EQ(crate.crateKind, 3);
    // the shared hexes count both images that cover them
    EXPECT_EQ(HexAt(x + 1, y).fogObjectMark, 2);
    EXPECT_EQ(HexAt(x + 2, y).fogObjectMark, 2);
    RefreshHexFog(x, y);
    EXPECT_EQ(HexAt(x + 1, y).fogObjectMark, 1) << binary;
    RefreshFogObjects();
    ClearMapState();
    BuildFlatMap(20, 16);
  }
}

TEST_F(FogImageRecords, AFileReadAndWrittenWithoutAWorldDrawnKeepsItsImages) {
  ReleaseFogImages();  // world drawing ended
  EffectRecords.fogObjects.assign(1, TFogObject{});
  EffectRecords.fogObjects[0].kind = 2;
  CollectFogImages();
  EXPECT_EQ(EffectRecords.fogObjects.size(), 1u);
}

}  // namespace
}  // namespace zk
