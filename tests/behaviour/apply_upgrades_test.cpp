// Researched technologies reaching the units of a side.
#include "engine/behaviour/UTimeLapser.h"
#include "engine/behaviour/UUnitStep.h"
#include "engine/behaviour/UUpgrades.h"
#include "engine/foundation/UGameState.h"
#include "tests/behaviour/path_fixture.h"

#include <array>

namespace zk::pathtest {
namespace {

std::array<bool, 73> UpgradeTechs{};

class ApplyUpgrades : public PathWorld {
 protected:
  void SetUp() override {
    PathWorld::SetUp();
    UpgradeTechs = {};
    WorldQueryHooks.researched = [](int32_t side, int32_t tech) { return side == 1 && UpgradeTechs[tech]; };
    // Parameter 5 changes persons (and re-places them) with technology 40; parameter 38, the
    // lapser strength, doubles with technology 41 and stays the same with technology 42.
    SetRow(5, {10, 20, 20, 20}, {0, 40, 0, 0});
    defupgrades[5].uhp = true;
    defupgrades[5].los = true;
    SetRow(38, {100, 200, 200, 200}, {0, 41, 42, 0});
    defvehicles.weapons[49].hasAttack = true;
    defvehicles.weapons[49].attack.range = 2;
  }
  static void SetRow(int n, std::array<int32_t, 4> levels, std::array<int32_t, 4> techs) {
    for (int i = 0; i <= 3; ++i) {
      defupgrades[n].levels[i] = levels[i];
      defupgrades[n].tech[i] = techs[i];
    }
  }
  static bool Recomputed(const tclovek* u) { return u->speed != -7; }
};

TEST_F(ApplyUpgrades, PersonsOfTheSideAreRecomputedAndReplaced) {
  pjednotka outside = Person(5, 5);
  pjednotka inside = Person(8, 8);
  pjednotka building = PlaceNew(kKindBuilding, 12, 12, 1, 1);
  RemoveUnitFootprint(inside, false);
  inside->person.container = building;
  pjednotka enemy = Person(20, 20, 1, 2);
  for (pjednotka u : {outside, inside, enemy}) u->speed = -7;
  UpgradeTechs[40] = true;
  ApplyTechnologyUpgrades(40, 1);
  EXPECT_TRUE(Recomputed(outside));
  EXPECT_EQ(HexAt(5, 5).unit, outside);  // back on the map
  EXPECT_TRUE(Recomputed(inside));
  EXPECT_NE(HexAt(8, 8).unit, inside);   // stays inside
  EXPECT_FALSE(Recomputed(enemy));
  // A technology that no row names does nothing.
  outside->speed = -7;
  ApplyTechnologyUpgrades(7, 1);
  EXPECT_FALSE(Recomputed(outside));
}

TEST_F(ApplyUpgrades, TheLapserFieldFollowsItsStrength) {
  pjednotka v = Vehicle(15, 15);
  v->vehicle.control = 3;
  v->vehicle.weapon = 49;
  MoveLapserField(v);
  EXPECT_EQ(HexAt(13, 15).lapserField, 2500);
  UpgradeTechs[41] = true;
  ApplyTechnologyUpgrades(41, 1);
  EXPECT_EQ(HexAt(13, 15).lapserField, 5000);
  // A level equal to the one before, for a side that has it, changes nothing: no rebuild.
  HexAt(20, 20).lapserField = 7;
  UpgradeTechs[42] = true;
  ApplyTechnologyUpgrades(42, 1);
  EXPECT_EQ(HexAt(20, 20).lapserField, 7);
  // Lost again (a script took it), the level drops back and the field is rebuilt.
  UpgradeTechs[41] = UpgradeTechs[42] = false;
  ApplyTechnologyUpgrades(41, 1);
  EXPECT_EQ(HexAt(13, 15).lapserField, 2500);
  EXPECT_EQ(HexAt(20, 20).lapserField, 0);
}

TEST_F(ApplyUpgrades, AFinishedResearchOfAnUpgradeTechnologyReachesTheUnits) {
  WorldQueryHooks.researched = nullptr;  // the game state's technology table answers
  SetRow(38, {100, 200, 200, 200}, {0, 50, 0, 0});
  pjednotka v = Vehicle(15, 15);
  v->vehicle.control = 3;
  v->vehicle.weapon = 49;
  MoveLapserField(v);
  pjednotka lab = PlaceNew(kKindBuilding, 5, 5, 1, 1);
  lab->building.research = 50;
  SetUnitAction(lab, 26, 10, 10);
  FinishUnitAction(lab);
  EXPECT_NE(TechStates[50][1].researched, 0);
  EXPECT_EQ(HexAt(13, 15).lapserField, 5000);
  TechStates[50][1] = TTechState{};
}

}  // namespace
}  // namespace zk::pathtest
