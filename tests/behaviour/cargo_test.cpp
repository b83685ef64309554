// Cargo tests, dropping cargo as crates, artifact crates and the scattering of salvage.
#include "engine/behaviour/UCargo.h"
#include "engine/behaviour/UOrderExecution.h"
#include "engine/behaviour/UTaskInterpreter.h"
#include "engine/world/UCreation.h"
#include "tests/behaviour/path_fixture.h"

#include <tuple>
#include <vector>

namespace zk::pathtest {
namespace {

// Runs the cargo code on a test map and checks what is left: units and crates are placed, a drop,
// a load query or a salvage call follows, and crates are read back from the hexes or from
// CrateList. Script events raised on the way land in CargoEvents, which SetUp empties and feeds
// through a hook, so a test sees its own events alone. Crate sizes count tens of cargo, and a
// crate is full at 5.
std::vector<std::vector<int32_t>> CargoEvents;

class Cargo : public PathWorld {
 protected:
  void SetUp() override {
    PathWorld::SetUp();
    ResetOrderHooks();
    CargoEvents.clear();
    OrderHooks.raiseScriptEvent = [](int32_t event, const int32_t* args, int32_t count) {
      // The event number goes first and its arguments follow, so a row {43, id, 2} is event 43
      // with two arguments.
      std::vector<int32_t> e{event};
      e.insert(e.end(), args, args + count);
      CargoEvents.push_back(e);
    };
  }
  void TearDown() override {
    ResetOrderHooks();
    PathWorld::TearDown();
  }

  // Amounts go into the slots from 1 up, because slot 0 holds the total. The loop does not check
  // the length of the list; the tests pass four amounts.
  static pjednotka CargoVehicle(int x, int y, std::initializer_list<int32_t> amounts) {
    pjednotka v = Vehicle(x, y);
    v->vehicle.weapon = 12;
    int j = 1;
    for (int32_t a : amounts) v->vehicle.cargo[j++] = a;
    // The recount has to follow the loop, or cargo[0] would not match the slots just filled.
    RecountCargo(v);
    return v;
  }
  static pjednotka CrateAt(int x, int y) {
    // The map check comes first so that HexAt is not asked for a hex off the map.
    pjednotka c = HexOnMap(x, y) ? HexAt(x, y).unit : nullptr;
    return c && c->kind == kKindCrate ? c : nullptr;
  }
  static pjednotka PutCrate(int x, int y, int material, int size) {
    TCrateCreate rec;
    rec.place = true;
    rec.x = x;
    rec.y = y;
    // The amount is given in tens: size 3 is a crate that holds 30 and has room for 20 more.
    rec.amount = size;
    rec.crateType = static_cast<uint8_t>(material);
    return CreateCrate(rec);
  }
  // (material, size) of the crates on the hexes, nothing for a hex without one.
  static std::vector<std::pair<int, int>> CratesOn(const Cells& hexes) {
    // Hexes without a crate leave no gap, so the result shows the order of the crates but not
    // which hex was skipped.
    std::vector<std::pair<int, int>> found;
    for (auto [x, y] : hexes)
      if (pjednotka c = CrateAt(x, y)) found.push_back({c->crateType, c->animState2});
    return found;
  }
  // Every crate in the order of creation.
  static std::vector<std::pair<int, int>> AllCrates() {
    std::vector<std::pair<int, int>> found;
    // CrateList starts with the newest crate, so inserting each one at the front turns the list
    // round.
    for (TCrateNode* n = CrateList; n; n = n->next) found.insert(found.begin(), {n->unit->crateType, n->unit->animState2});
    return found;
  }
};

TEST_F(Cargo, AVehicleDropsWholeTensBehindItself) {
  // A vehicle at (15, 15) facing 0 drops two hexes behind it, then beside that hex.
  const Cells behind = {{15, 17}, {16, 17}, {14, 16}, {17, 17}, {13, 15}};
  struct Case {
    std::vector<int32_t> cargo;
    std::vector<std::pair<int, int>> crates;
    int32_t total;
  };
  // 120 of material 2 are twelve tens, hence crates of 5, 5 and 2. A slot with a whole ten ends up
  // empty, while a lone 5 drops nothing and stays aboard.
  const Case cases[] = {
      {{45, 0, 0, 0}, {{1, 4}}, 0},  // the 5 beyond the tens go into no crate
      {{0, 120, 0, 0}, {{2, 5}, {2, 5}, {2, 2}}, 0},
      {{0, 0, 5, 0}, {}, 5},
      {{30, 0, 20, 0}, {{1, 3}, {3, 2}}, 0},
  };
  for (const Case& c : cases) {
    ResetWorldModel();
    BuildFlatMap(30, 30);
    pjednotka v = CargoVehicle(15, 15, {c.cargo[0], c.cargo[1], c.cargo[2], c.cargo[3]});
    // Any non-null value will do here; it lets the check below show that the drop clears the
    // field.
    v->transport = v;
    DropCargo(v);
    EXPECT_EQ(CratesOn(behind), c.crates) << c.cargo[0] << " " << c.cargo[1] << " " << c.cargo[2];
    EXPECT_EQ(v->vehicle.cargo[0], c.total);
    EXPECT_EQ(v->transport, nullptr);
  }
}

TEST_F(Cargo, AVehicleTopsUpACrateOfItsMaterialAndPassesOthers) {
  pjednotka cans = PutCrate(15, 17, 1, 3);
  PutCrate(16, 17, 4, 1);  // an artifact crate takes nothing
  pjednotka v = CargoVehicle(15, 15, {40, 0, 0, 0});
  DropCargo(v);
  EXPECT_EQ(cans->animState2, 5);  // 20 fill it, the other 20 go on
  // The artifact crate on (16, 17) is passed over, so the remaining 20 become a crate of size 2 on
  // the third hex of the drop order.
  EXPECT_EQ(CratesOn({{14, 16}}), (std::vector<std::pair<int, int>>{{1, 2}}));
  EXPECT_EQ(CrateAt(14, 16)->action, v->id);  // the crate remembers who dropped it
  EXPECT_EQ(v->vehicle.cargo[0], 0);
}

TEST_F(Cargo, AnEngineerDropsItsLoadInFrontOfItself) {
  struct Case {
    int crateMaterial, crateSize;
    int filledSize;                       // the size of the crate in front afterwards
    std::vector<std::pair<int, int>> next;  // the crate on the next neighbour
  };
  // The load is one ten of material 2. It fits a crate of size 4, but a full crate or one of
  // another material sends it to the next neighbour.
  const Case cases[] = {
      {2, 4, 5, {}},
      {2, 5, 5, {{2, 1}}},
      {1, 2, 2, {{2, 1}}},
  };
  for (const Case& c : cases) {
    ResetWorldModel();
    BuildFlatMap(30, 30);
    pjednotka e = Person(10, 10, 2);
    e->person.cargoKind = 2;
    e->person.cargoAmount = 10;
    pjednotka front = PutCrate(10, 9, c.crateMaterial, c.crateSize);
    DropCargo(e);
    EXPECT_EQ(front->animState2, c.filledSize) << c.crateMaterial << " " << c.crateSize;
    EXPECT_EQ(CratesOn({{11, 10}}), c.next);
    EXPECT_EQ(e->person.cargoKind, 0);
  }
}

TEST_F(Cargo, ArtifactCratesTellTheScript) {
  pjednotka v = CargoVehicle(15, 15, {0, 0, 0, 20});
  DropCargo(v);
  // The whole list is compared, so exactly one event may be raised. Its last argument matches the
  // two tens dropped.
  EXPECT_EQ(CargoEvents, (std::vector<std::vector<int32_t>>{{43, v->id, 2}}));
  pjednotka c = CreateArtifactCrateAt(5, 5, 3);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->crateType, 4);
  EXPECT_EQ(c->animState2, 3);
  EXPECT_EQ(c->animState3, -1);
  EXPECT_EQ(CreateArtifactCrateAt(5, 5, 1), nullptr);  // the hex is taken
}

TEST_F(Cargo, TheUnloadTaskDropsTheCargo) {
  defhuman.classes[2].classType = 2;
  pjednotka e = Person(10, 10, 2);
  e->person.cargoKind = 3;
  e->person.cargoAmount = 10;
  // The target (0, 0) plays no part in the result: the crate lies in front of the engineer, on
  // (10, 9).
  Order(e, 'm', 0, 0);
  ExecuteHeadTask(e);
  EXPECT_EQ(CratesOn({{10, 9}}), (std::vector<std::pair<int, int>>{{3, 1}}));
  EXPECT_EQ(e->tasks, nullptr);
}

TEST_F(Cargo, CargoTests) {
  defhuman.classes[2].classType = 2;
  pjednotka e = Person(3, 3, 2);
  pjednotka soldier = Person(5, 5, 1);
  pjednotka v = CargoVehicle(15, 15, {95, 0, 0, 0});
  EXPECT_TRUE(CanLoadCargo(e, 10));
  EXPECT_FALSE(CanLoadCargo(e, 11));
  EXPECT_FALSE(CanLoadCargo(soldier, 1));
  EXPECT_TRUE(CanLoadCargo(v, 5));
  // Slot 1 now holds 96 and no recount follows, so the refusal shows that the check goes by the
  // slots: 96 + 5 passes 100.
  ++v->vehicle.cargo[1];
  EXPECT_FALSE(CanLoadCargo(v, 5));
  e->person.cargoKind = 4;
  EXPECT_FALSE(HasCargoToUnload(e, false));
  EXPECT_TRUE(HasCargoToUnload(e, true));
  EXPECT_FALSE(CarriesNoArtifact(e));
  EXPECT_TRUE(CarriesNoArtifact(v));
}

TEST_F(Cargo, SalvageIsReduced) {
  // Amounts up to 50 stay whole. Above that, 400 and 51 are halved to 200 and 25 and the second
  // slot's 60 falls to a fifth, 12; 700 gives 300, less than half. The fourth slot is untouched.
  const std::pair<TSalvage, TSalvage> cases[] = {
      {{{400, 60, 200, 0}}, {{200, 12, 100, 0}}},
      {{{700, 600, 40, 3}}, {{300, 110, 40, 3}}},
      {{{50, 50, 51, 90}}, {{50, 50, 25, 90}}},
  };
  for (const auto& [in, out] : cases) {
    TSalvage s = in;
    ReduceSalvage(s);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(s.amounts[i], out.amounts[i]) << in.amounts[0] << " " << i;
  }
}

TEST_F(Cargo, SalvageScattersInCratesOfFifty) {
  TSalvage s{{400, 60, 200, 0}};
  ReduceSalvage(s);
  ScatterMaterialCrates(s, 15, 15, 2);
  // The reduced record is 200, 12, 100, 0: four full crates, one of size 1 and two full ones. The
  // 2 left over from the 12 go into no crate, yet the record ends at zero.
  EXPECT_EQ(AllCrates(), (std::vector<std::pair<int, int>>{{1, 5}, {1, 5}, {1, 5}, {1, 5}, {2, 1}, {3, 5}, {3, 5}}));
  for (TCrateNode* n = CrateList; n; n = n->next) EXPECT_LE(HexDistance(15, 15, n->unit->x, n->unit->y), 2);
  for (int32_t a : s.amounts) EXPECT_EQ(a, 0);
  // No hex to lay a crate on: every try fails and nothing is lost from the record.
  Person(5, 5);
  TSalvage blocked{{100, 0, 0, 0}};
  // Radius 0 leaves only the hex the person stands on.
  ScatterMaterialCrates(blocked, 5, 5, 0);
  EXPECT_EQ(blocked.amounts[0], 100);
}

}  // namespace
}  // namespace zk::pathtest
