/*
 * Checks which order a click gives a unit by default and whether a given order is possible for it.
 * ChooseDefaultAction and CanDoAction take a hex by reference and may move it, while the variants
 * ending in On take a target unit or none. The fixture builds a flat map of 30 by 30 and answers
 * the fog image queries from one list that a test fills. In most tests the first flag of the CanDo
 * functions is true; where it is false, some refusals by side no longer apply.
 */
#include "engine/behaviour/UOrderTypes.h"
#include "engine/behaviour/UUnitPredicates.h"
#include "engine/world/UMapBuilder.h"
#include "engine/world/U_Map.h"
#include "tests/behaviour/world_fixture.h"

#include <vector>

namespace zk {
namespace {

using testworld::Tables;

// The hook lambdas capture nothing, so they reach the test's images through this function. The
// static list outlives each test and is therefore emptied in both SetUp and TearDown.
std::vector<TFogImageView>& Images() {
  static std::vector<TFogImageView> images;
  return images;
}

class OrderTypes : public testworld::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    BuildFlatMap(30, 30);
    Images().clear();
    // Both hooks read the list at the moment of the call, so a test can fill or extend Images()
    // after SetUp and the next query sees the change.
    WorldQueryHooks.fogImageCount = [] { return static_cast<int32_t>(Images().size()); };
    WorldQueryHooks.fogImageAt = [](int32_t i, TFogImageView& image) {
      image = Images()[static_cast<size_t>(i)];
      return true;
    };
  }
  void TearDown() override {
    Images().clear();
    ResetHexMap();
    WorldTest::TearDown();
  }
  // A hex refers to this record by address, so a test that places it takes the pointer off the hex
  // again before the fixture object goes away.
  ObstacleRecord tree_{};
};

// The same click means different things to different actors: the vehicle with weapon kind 12
// attacks the object, the soldier gets a move. That move is only the default answer, as
// CanDoAction refuses it on this hex and accepts it on the free hex beside it.
TEST_F(OrderTypes, ClickOnADestroyableEnvironmentObject) {
  defenviroments.sets[3].destroy = true;
  tree_.x = 12;
  tree_.y = 12;
  tree_.type = 3;
  HexAt(12, 12).environment = &tree_;
  pjednotka clearer = Vehicle(1, 3, 7);
  clearer->weaponKind = 12;
  pjednotka soldier = Person(1, 1);
  // The hex goes in as variables because both functions take it by reference and can replace it.
  int32_t c = 12, r = 12;
  EXPECT_EQ(ChooseDefaultAction(clearer, nullptr, c, r, false), kOrderAttack);
  EXPECT_EQ(ChooseDefaultAction(soldier, nullptr, c, r, false), kOrderMove);
  EXPECT_FALSE(CanDoAction(soldier, nullptr, c, r, kOrderMove, true, false));
  EXPECT_TRUE(CanDoAction(soldier, nullptr, c, r, kOrderHiddenCamera, true, false));
  int32_t free_c = 13, free_r = 12;
  EXPECT_TRUE(CanDoAction(soldier, nullptr, free_c, free_r, kOrderMove, true, false));
  // Column -5 lies off the map, so the move is refused; r alone being in range is not enough.
  int32_t off_c = -5, off_r = 12;
  EXPECT_FALSE(CanDoAction(soldier, nullptr, off_c, off_r, kOrderMove, true, false));
  HexAt(12, 12).environment = nullptr;
}

// The default depends on side and lives: a friend at 600 is healed, a friend at 1000 only walked
// to, an enemy at 600 attacked. With the first flag false, Heal is accepted on the enemy as well.
TEST_F(OrderTypes, ScientistHealsFriendsAndFightsEnemies) {
  pjednotka sci = Person(1, 4);
  pjednotka friendSoldier = Person(1, 1, 11, 10);
  pjednotka enemySoldier = Person(2, 1, 12, 10);
  friendSoldier->lives = 600;
  enemySoldier->lives = 600;
  EXPECT_EQ(ChooseDefaultActionOn(sci, friendSoldier, false), kOrderHeal);
  EXPECT_EQ(ChooseDefaultActionOn(sci, enemySoldier, false), kOrderAttack);
  EXPECT_TRUE(CanDoActionOn(sci, enemySoldier, kOrderHeal, false, false)) << "the panel's Heal needs no friendship";
  EXPECT_FALSE(CanDoActionOn(sci, enemySoldier, kOrderHeal, true, false));
  friendSoldier->lives = 1000;
  EXPECT_EQ(ChooseDefaultActionOn(sci, friendSoldier, false), kOrderMove);
}

// The lives of an empty enemy vehicle decide between boarding and repair: 700 still boards, 250
// repairs. One person inside turns the same 700 lives into an attack.
TEST_F(OrderTypes, MechanicRepairsAnEmptyEnemyVehicle) {
  pjednotka mech = Person(1, 3);
  pjednotka empty = Vehicle(2, 1, 5, 11, 10);
  empty->lives = 700;
  EXPECT_EQ(ChooseDefaultActionOn(mech, empty, false), kOrderBoardVehicle) << "still fit to drive: boards it";
  empty->lives = 250;
  EXPECT_EQ(ChooseDefaultActionOn(mech, empty, false), kOrderRepairVehicle) << "repairing captures it";
  pjednotka occupied = Vehicle(2, 1, 5, 12, 10);
  occupied->lives = 700;
  PutInside(Person(2, 1), occupied);
  EXPECT_EQ(ChooseDefaultActionOn(mech, occupied, false), kOrderAttack);
}

// The base mark protects the building of kind 4 from capture but not the one of kind 0. Clearing
// the mark makes kind 4 capturable too, so the refusal comes from the mark and not from the kind
// alone.
TEST_F(OrderTypes, CaptureOnlyStoresOfABase) {
  pjednotka engineer = Person(1, 2);
  pjednotka armoury = Building(2, 4, 15, 15);
  armoury->building.base = 1;
  pjednotka depot = Building(2, 0, 20, 20);
  depot->building.base = 1;
  EXPECT_FALSE(CanDoActionOn(engineer, armoury, kOrderCapture, true, false));
  EXPECT_TRUE(CanDoActionOn(engineer, depot, kOrderCapture, true, false));
  EXPECT_EQ(ChooseDefaultActionOn(engineer, armoury, false), kOrderAttack);
  EXPECT_EQ(ChooseDefaultActionOn(engineer, depot, false), kOrderEnterBuilding);
  armoury->building.base = 0;
  EXPECT_TRUE(CanDoActionOn(engineer, armoury, kOrderCapture, true, false));
  // An occupant is enough to refuse the capture that the same depot allowed a few lines earlier.
  PutInside(Person(2, 1), depot);
  EXPECT_FALSE(CanDoActionOn(engineer, depot, kOrderCapture, true, false)) << "occupied";
  EXPECT_FALSE(CanDoActionOn(Person(1, 1), armoury, kOrderCapture, true, false)) << "engineers only";
}

// The link order is the one that may be asked with a null actor; the answer then rests on the
// tower, which must have someone inside. With an actor, it must be a vehicle, and its side counts
// only while the first flag is true.
TEST_F(OrderTypes, LinkTestWithoutActor) {
  pjednotka tower = Building(1, 36);
  pjednotka mech = Person(1, 3);
  mech->person.skill[3] = 4;
  PutInside(mech, tower);
  EXPECT_TRUE(CanDoActionOn(nullptr, tower, kOrderLinkToController, true, false));
  EXPECT_FALSE(CanDoActionOn(nullptr, Building(1, 36), kOrderLinkToController, true, false)) << "empty tower";
  pjednotka remote = Vehicle(1, 2);
  EXPECT_TRUE(CanDoActionOn(remote, tower, kOrderLinkToController, true, false));
  EXPECT_FALSE(CanDoActionOn(Person(1, 1), tower, kOrderLinkToController, true, false)) << "only vehicles link";
  pjednotka enemyRemote = Vehicle(2, 2);
  EXPECT_FALSE(CanDoActionOn(enemyRemote, tower, kOrderLinkToController, true, false));
  EXPECT_TRUE(CanDoActionOn(enemyRemote, tower, kOrderLinkToController, false, false));
  EXPECT_FALSE(CanDoActionOn(nullptr, tower, kOrderMove, true, false)) << "every other type needs an actor";
}

// Between persons, cargo goes to another side only: the ally of side 3 is accepted, the person of
// side 1 is refused and merely walked to. A vehicle of the carrier's own side is accepted all the
// same.
TEST_F(OrderTypes, GivingCargoToAnotherSideOnly) {
  // The relation is set in both directions, since the table keeps one entry for each ordered pair
  // of sides.
  Tables().attitude[1][3] = Tables().attitude[3][1] = 1;
  pjednotka carrier = Person(1, 2);
  carrier->person.cargoKind = 1;
  carrier->person.cargoAmount = 10;
  pjednotka ally = Person(3, 2, 11, 10);
  pjednotka own = Person(1, 2, 12, 10);
  EXPECT_TRUE(CanDoActionOn(carrier, ally, kOrderGiveCargo, true, false));
  EXPECT_FALSE(CanDoActionOn(carrier, own, kOrderGiveCargo, true, false));
  EXPECT_EQ(ChooseDefaultActionOn(carrier, ally, false), kOrderGiveCargo);
  EXPECT_EQ(ChooseDefaultActionOn(carrier, own, false), kOrderMove);
  pjednotka truck = Vehicle(1, 3, 32, 13, 10);
  EXPECT_TRUE(CanDoActionOn(carrier, truck, kOrderGiveCargo, true, false));
}

// Covers targets and actors without a usable order. The two questions differ for a unit inside a
// building: attacking it is refused, yet the default is a move and not kOrderNone.
TEST_F(OrderTypes, TargetsThatCannotBeChosen) {
  pjednotka soldier = Person(1, 1);
  EXPECT_EQ(ChooseDefaultActionOn(soldier, soldier, false), kOrderNone);
  EXPECT_FALSE(CanDoActionOn(soldier, soldier, kOrderMove, true, false));
  pjednotka inside = Person(2, 1);
  PutInside(inside, Building(2, 5, 20, 20));
  EXPECT_FALSE(CanDoActionOn(soldier, inside, kOrderAttack, true, false)) << "not on the map";
  EXPECT_EQ(ChooseDefaultActionOn(soldier, inside, false), kOrderMove);
  // From here on the soldier is off the map and gets no order at all, which is why the checks
  // further down create new persons.
  soldier->placed = false;
  EXPECT_EQ(ChooseDefaultActionOn(soldier, nullptr, false), kOrderNone);
  EXPECT_EQ(ChooseDefaultActionOn(Building(1, 0), nullptr, false), kOrderNone) << "an empty building";

  pjednotka hidden = Person(2, 1, 14, 14);
  Tables().recordByte[2] = 1;
  Tables().tech[2][16] = true;
  hidden->action = kActionInvisible;
  EXPECT_EQ(ChooseDefaultActionOn(Person(1, 1), hidden, false), kOrderApproachInvisible);
  // These types are refused even with both flags false, so passing the looser form of the question
  // does not open them.
  for (int32_t type : std::vector<int32_t>{kOrderBuild, kOrderApproachInvisible, 36, kOrderTeleportExitByScientist, kOrderPlaceBehemoth, 52})
    EXPECT_FALSE(CanDoActionOn(Person(1, 1), hidden, type, false, false)) << type;
}

// A click on any hex of a remembered building stands for the building as a whole, so the functions
// move the hex to the image's own position. The expected c values show when that happens and when
// it does not.
TEST_F(OrderTypes, RememberedBuildings) {
  pjednotka fogCopy = Unit(kKindBuilding, 2, 0, 0);  // the remembered unit
  fogCopy->building.btype = static_cast<uint8_t>(testworld::TypeOfKind(5));
  HexList shape;
  // The clicked hex (11, 10) belongs to the shape but is not the image's position (10, 10), so a
  // moved hex can be told from an untouched one.
  shape.pairs = {{10, 10}, {11, 10}, {10, 11}};
  shape.count = 3;
  TFogImageView image;
  image.kind = 1;
  image.x = 10;
  image.y = 10;
  // The image holds the address of a local list, so it is valid within this test only; TearDown
  // drops it from Images().
  image.shape = &shape;
  image.unit = fogCopy;
  Images() = {image};
  pjednotka engineer = Person(1, 2, 20, 20);
  int32_t c = 11, r = 10;
  EXPECT_FALSE(CanDoAction(engineer, nullptr, c, r, kOrderAttackRemembered, true, false)) << "no fog mark";
  HexAt(11, 10).fogObjectMark = 1;
  EXPECT_TRUE(CanDoAction(engineer, nullptr, c, r, kOrderAttackRemembered, true, false));
  EXPECT_EQ(c, 10);
  EXPECT_EQ(r, 10);
  // A call that finds the image leaves c at 10, so c goes back to 11 before each further click.
  c = 11;
  EXPECT_EQ(ChooseDefaultAction(engineer, nullptr, c, r, false), kOrderEngineerToRemembered);
  EXPECT_EQ(c, 10);
  c = 11;
  EXPECT_EQ(ChooseDefaultAction(Person(1, 1, 20, 21), nullptr, c, r, false), kOrderAttackRemembered);
  fogCopy->building.btype = static_cast<uint8_t>(testworld::TypeOfKind(31));
  c = 11;
  EXPECT_FALSE(CanDoAction(engineer, nullptr, c, r, kOrderEngineerToRemembered, true, false)) << "breastwork";
  EXPECT_EQ(c, 10) << "the hex moves to the image in both cases";
  // Without hostility the order is refused before the hex moves: c stays 11, unlike the refusal
  // for kind 31 above, which left it at 10.
  Tables().attitude[1][2] = 0;
  c = 11;
  EXPECT_FALSE(CanDoAction(engineer, nullptr, c, r, kOrderAttackRemembered, true, false)) << "not hostile";
  EXPECT_EQ(c, 11);

  // The crate lies on the clicked hex itself and needs no shape. The remembered order is possible,
  // yet the default answer is the ordinary kOrderPickUpCrate.
  TFogImageView crate;
  crate.kind = 2;
  crate.x = 11;
  crate.y = 10;
  Images().push_back(crate);
  EXPECT_TRUE(CanDoAction(engineer, nullptr, c, r, kOrderCollectRemembered, true, false));
  EXPECT_EQ(ChooseDefaultAction(engineer, nullptr, c, r, false), kOrderPickUpCrate);
}

}  // namespace
}  // namespace zk
