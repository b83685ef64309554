/*
 * Checks that dead bodies, fog images, projectiles and the other effect records come through a map
 * save and load in both the text and the binary form. The first test writes and reads back a whole
 * image, while the other two feed hand-written text to LoadErrorOf and then look at the world it
 * left. DeadBodyList and EffectRecords are globals, so a check sees the result of the latest load.
 */
#include <gtest/gtest.h>

#include "engine/session/SMapEffectSections.h"
#include "engine/world/UDestroy.h"
#include "engine/world/UMapBuilder.h"
#include "tests/session/map_state_fixture.h"

namespace zk::map_state_test {
namespace {

const std::string kEffectMapSize = "MAIN_DEFINITIONS SIZE 6 4 END_OF_MAIN_DEFINITIONS\n";

TEST_F(MapStateTest, EffectsSurviveBothFormsInTheirOrder) {
  for (bool binary : {false, true}) {
    ClearMapState();
    BuildFlatMap(8, 6);
    AddEffects();
    // where each body and its pool are drawn comes back with it
    auto points = [] {
      std::vector<std::array<int32_t, 4>> p;
      for (const TDeadBody* b = DeadBodyList; b; b = b->next) p.push_back({b->screenX, b->screenY, b->fromScreenX, b->fromScreenY});
      return p;
    };
    // The screen points are worked out again after stepDir changes, so that screenY and
    // fromScreenY differ. Were they equal, a reader that mixed them up would go unnoticed.
    DeadBodyList->stepDir = 2;
    SetDeadBodyScreenPoints(*DeadBodyList);
    const auto drawn = points();
    const TMapImage image = WriteMapImage(binary);
    ReadMapImage(image, binary);
    EXPECT_EQ(points(), drawn);
    EXPECT_NE(drawn[0][1], drawn[0][3]);
    EXPECT_EQ(WriteMapImage(binary).map, image.map);
    std::vector<int32_t> ages;
    for (const TDeadBody* b = DeadBodyList; b; b = b->next) ages.push_back(b->age);
    // AddEffects creates the bodies with ages 0, 10 and 20, and the newest heads the list, hence
    // 20, 10, 0.
    EXPECT_EQ(ages, (std::vector<int32_t>{20, 10, 0}));
    // The middle body is the one made with class 14; the other two have class 1.
    EXPECT_EQ(DeadBodyList->next->bodyKind, 5);
    ASSERT_EQ(EffectRecords.fogObjects.size(), 2u);
    EXPECT_EQ(EffectRecords.fogObjects[0].building.shape.size(), 2u);
    EXPECT_EQ(EffectRecords.fogObjects[0].building.turretWeapon, 3);
    EXPECT_EQ(EffectRecords.fogObjects[1].amount, 5);
    ASSERT_EQ(EffectRecords.projectiles.size(), 2u);
    EXPECT_TRUE(EffectRecords.projectiles[0].flag);
    EXPECT_FALSE(EffectRecords.projectiles[1].flag);
    EXPECT_EQ(EffectRecords.projectiles[0].values[3], 77);
    EXPECT_EQ(EffectRecords.groundSpots[1][0], 7);
    EXPECT_EQ(EffectRecords.laserBeams[0][9], 10);
  }
}

TEST_F(MapStateTest, EffectTablesKeepTheirCapacity) {
  std::string text = kEffectMapSize + "EXPLOSIONS\n";
  for (int i = 0; i < 120; ++i) text += "PARAMS " + std::to_string(i) + " 0 0 0 0 0\n";
  EXPECT_EQ(LoadErrorOf(text + "END_OF_EXPLOSIONS"), "");
  // Records 0 to 99 fill the table; the last twenty are read and dropped without an error.
  ASSERT_EQ(EffectRecords.explosions.size(), 100u);
  EXPECT_EQ(EffectRecords.explosions.back()[0], 99);

  EXPECT_EQ(LoadErrorOf(kEffectMapSize + "MISSILES ONE_MISSILE PARAMS 1 2 3 4 5 6 7 8 9 10 11 12 13 2 END_OF_ONE_MISSILE "
                                "END_OF_MISSILES"),
            "");
  EXPECT_FALSE(EffectRecords.projectiles.at(0).flag);
  EXPECT_EQ(LoadErrorOf(kEffectMapSize + "COLDMEAT MEAT_DEF COLOR_CODE ABCDEFGHIJK END_OF_MEAT_DEF END_OF_COLDMEAT CRATERS "
                                "PARAMS 1 2 3 4 END_OF_CRATERS"),
            "");
  // Eleven characters are given and the first eight are kept.
  EXPECT_STREQ(DeadBodyList->colourCode, "ABCDEFGH");
}

TEST_F(MapStateTest, EffectSectionErrors) {
  EXPECT_EQ(LoadErrorOf(kEffectMapSize + "FOGOBJ FOG_BUILDING DEFINITION END_OF_DEFINITION GAME_STATE END_OF_GAME_STATE "
                                "END_OF_FOGOBJ"),
            "Keyword 'END_OF_FOG_BUILDING' expected at line 2 of map");
  EXPECT_EQ(LoadErrorOf(kEffectMapSize + "FOGOBJ FOG_BUILDING GAME_STATE"), "Keyword 'DEFINITION' expected at line 2 of map");
  EXPECT_EQ(LoadErrorOf(kEffectMapSize + "FOGOBJ FOG_BUILDING DEFINITION END_OF_DEFINITION GAME_STATE FOG_SHAPE 1001"),
            "Value out of range: 1001 is not in 0 to 1000 at line 2 of map");
  EXPECT_EQ(LoadErrorOf(kEffectMapSize + "COLDMEAT SIDE 1 END_OF_COLDMEAT"), "Keyword 'MEAT_DEF' expected at line 2 of map");
  EXPECT_EQ(LoadErrorOf(kEffectMapSize + "MISSILES ONE_MISSILE SMOKE_ELEMENTS 101"),
            "Value out of range: 101 is not in 0 to 100 at line 2 of map");
  // The failed loads above leave no dead body behind.
  EXPECT_EQ(DeadBodyList, nullptr);
}

}  // namespace
}  // namespace zk::map_state_test
