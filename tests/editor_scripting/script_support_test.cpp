// The script support lists: buildings, sources, characters and base positions of a small map.
#include <gtest/gtest.h>

#include <cstring>

#include "editor/map/EdScriptSupport.h"
#include "engine/world/USpecialHexes.h"
#include "tests/world/units_fixture.h"

namespace zk::ed {
namespace {

using namespace zk::unitstest;

// Adds side and building names to the units world, because the lists print these names. The base
// SetUp has to be called by hand, as this override hides it, and without it there is no world to
// place units in.
class ScriptSupport : public zk::unitstest::UnitsWorld {
 protected:
  // Pads a number on the left to three places, as the lists do: 7 becomes "  7". Longer numbers
  // stay whole, and the size test keeps the unsigned subtraction from wrapping.
  static std::string W3(int v) {
    std::string s = std::to_string(v);
    return std::string(s.size() < 3 ? 3 - s.size() : 0, ' ') + s;
  }
  void SetUp() override {
    zk::unitstest::UnitsWorld::SetUp();
    defsides.sides[1].name = "West";
    defsides.sides[2].name = "East";
    defbuildings.buildings[kTDepot].name = "Depot";
    defbuildings.buildings[kTWarehouse].name = "Warehouse";
  }
};

TEST_F(ScriptSupport, BuildingsOfThePlayerSideOrOfEverySide) {
  pjednotka depot = Depot(10, 12, 1);
  std::strcpy(depot->ident, "base1");
  depot->nation = 1;
  pjednotka mine = Building(kTWarehouse, 20, 15, 2, 3);
  ASSERT_TRUE(depot && mine);
  // Nation 0 brings the "APE !!!" mark into the line, and clearing placed turns "placed" into
  // "hidden".
  mine->nation = 0;
  mine->placed = false;
  const std::string d = W3(10) + "," + W3(12) + ", 0 {" + W3(depot->id) + ": placed West Depot, base1 }\r";
  const std::string m = " 20, 15, 3 {" + W3(mine->id) + ": hidden East Warehouse, APE !!! }\r";
  // Side 1 lists only its own depot, while 0 stands for every side. Each entry ends with a
  // carriage return alone.
  EXPECT_EQ(ListOfBuildingsText(1), d);
  EXPECT_EQ(ListOfBuildingsText(0), d + m);
  // Base positions take placed buildings of the side only; twelve lists, each with its name.
  EXPECT_EQ(BasePositionsText(1),
            "  [ [mcs_depot_pos, [10, 12, 0]],\r  [mcs_armoury_pos],\r  [mcs_fact_pos],\r  [mcs_lab_pos],\r"
            "  [mcs_power_pos],\r  [mcs_defend_pos],\r  [mcs_ext_pos],\r  [mcs_oilmine_pos],\r  [mcs_sibmine_pos],\r"
            "  [mcs_teleport_pos],\r  [mcs_tower_pos],\r  [mcs_behemoth_pos] ];");
  EXPECT_EQ(BasePositionsText(2).find("[20, 15"), std::string::npos);
}

TEST_F(ScriptSupport, SourcesAreTheOilAndSiberiteHexes) {
  // The table counts from 1, so slot 0 stays unused and a count of 3 covers slots 1 to 3. The
  // teleport exit between the two sources must be passed over without ending the list.
  SpecialHexCount = 3;
  SpecialHexes[1] = {4, 7, kSpecialOil};
  SpecialHexes[2] = {5, 8, kSpecialTeleportExit};
  SpecialHexes[3] = {12, 9, kSpecialSiberite};
  EXPECT_EQ(ListOfSourcesText(), "  4,  7, { OIL }\r 12,  9, { SIBERITE }\r");
  SpecialHexCount = 0;
}

TEST_F(ScriptSupport, CharactersLeaveOutThoseInsideAndPadTheirIdentifiers) {
  pjednotka a = Person(5, 5, 1, 1);
  std::strcpy(a->ident, "ab");
  std::strcpy(a->person.name, "Anna");
  a->nation = 1;
  a->person.sex = 2;
  a->person.gallery = "us";
  a->person.face = 7;
  a->person.importance = 50;
  a->person.attr[1] = 11;
  a->person.attr[2] = 9;
  // Skills count from 1 to 4. The basic values are 1 to 4 and the current ones 2 to 5, so mixing
  // up the two lists would show.
  for (int s = 1; s <= 4; ++s) {
    a->person.basicSkill[s] = static_cast<uint8_t>(s);
    a->person.skill[s] = static_cast<uint8_t>(s + 1);
  }
  pjednotka inside = Person(8, 8, 2, 1);
  pjednotka depot = Depot(20, 20, 1);
  ASSERT_TRUE(a && inside && depot);
  // Being inside a building is what keeps this person out of the list; the link is taken off again
  // before the fixture clears up.
  inside->person.container = depot;
  EXPECT_EQ(ListOfCharactersText(),
            "[[ -7,'ab',           'ab'','F','U',00,'sol',[1,2,3,4],[2,3,4,5],'Anna', 50,[11, 9]]]");
  inside->person.container = nullptr;
}

}  // namespace
}  // namespace zk::ed
