// A small world for the behaviour tests: rule rows for the classes and building kinds the tests
// name, side tables behind the world query hooks, and unit creation helpers.
#pragma once
#include "engine/behaviour/UWorldQueries.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UUnitTable.h"

#include <gtest/gtest.h>

#include <array>

namespace zk::testworld {

// The answers behind the world query hooks, which a test edits directly. Rows with nine entries
// are indexed by side 0 to 8, and those with 51 by base number 0 to 50. Everything starts at zero
// or false except localSide, which is 1.
struct TSideTables {
  std::array<std::array<int32_t, 9>, 9> attitude{};
  std::array<std::array<bool, 73>, 9> tech{};
  std::array<std::array<bool, 160>, 9> options{};
  std::array<std::array<int32_t, 6>, 9> counters{};
  std::array<uint8_t, 9> recordByte{};
  std::array<std::array<int32_t, 16>, 9> artifact{};
  std::array<bool, 51> basePower{};
  std::array<std::array<int32_t, 4>, 51> store{};
  int32_t reserve = 0;
  int32_t tick = 0;
  int32_t localSide = 1;
  bool multiplayer = false;
  bool nonCampaign = false;
  int32_t chosenSlot = 0;
};

// The static in an inline function is one object for the whole test program, so every source file
// that includes this header edits the same tables the hooks read.
inline TSideTables& Tables() {
  static TSideTables t;
  return t;
}

// Building types 1.. of the kinds the tests use, nation 1; type n + 100 is not defined.
// Type k + 1 has kind k for k in 0..39 (so kind 36 is type 37).
inline int32_t TypeOfKind(int32_t kind) { return kind + 1; }

// Gives each test a clean unit table, known rule rows and hooks that answer from Tables(). A test
// changes an entry there and the next query sees it, with no hook to replace.
class WorldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetUnitTable();
    ResetRuleTables();
    ResetWorldQueryHooks();
    // The tables outlive a test, so they are cleared before the attitude defaults are filled in.
    Tables() = TSideTables{};
    auto& t = Tables();
    // Equality is tested first, so side 0 toward itself is 1, not 0. Side 0 toward side 3 is 0,
    // and side 1 toward side 2 is 2.
    for (int a = 0; a <= 8; ++a)
      for (int b = 0; b <= 8; ++b) t.attitude[a][b] = a == b ? 1 : (a == 0 || b == 0) ? 0 : 2;
    // Class types: 1..4 themselves, 5 soldier, 7 soldier, 8 and 9 soldier, 11 noble, 12, 15..17 apemen,
    // 13, 18, 20, 21 critters, 14 tiger.
    const int32_t types[22] = {0, 1, 2, 3, 4, 1, 0, 1, 1, 1, 0, 5, 6, 7, 8, 6, 6, 6, 7, 7, 7, 7};
    for (int c = 1; c <= 21; ++c) defhuman.classes[c].classType = types[c];
    for (int k = 0; k <= 39; ++k) {
      tdefbuilding& row = defbuildings.buildings[TypeOfKind(k)];
      row.name = "B" + std::to_string(k);
      row.kind = k;
      row.nation = 1;
      row.humans = (k <= 8 || k == 31 || k == 32 || k == 35 || k == 36) ? 5 : 0;
    }
    // Kind 39 is stored as type 40, so this must follow the loop's upper bound if more kinds are
    // added.
    highestBuilding = 40;
    WorldQueryHooks.attitude = [](int32_t a, int32_t b) { return Tables().attitude[a][b]; };
    WorldQueryHooks.researched = [](int32_t s, int32_t tech) { return Tables().tech[s][tech]; };
    WorldQueryHooks.currentTick = [] { return Tables().tick; };
    WorldQueryHooks.localSide = [] { return Tables().localSide; };
    WorldQueryHooks.multiplayer = [] { return Tables().multiplayer; };
    WorldQueryHooks.nonCampaignMission = [] { return Tables().nonCampaign; };
    // Option numbers outside 0 to 159 answer false instead of reading past the row. The side is
    // not checked and must be 0 to 8.
    WorldQueryHooks.sideOption = [](int32_t s, int32_t o) { return o >= 0 && o < 160 && Tables().options[s][o]; };
    WorldQueryHooks.sideRecordByte = [](int32_t s) { return Tables().recordByte[s]; };
    WorldQueryHooks.sideCounter = [](int32_t s, int32_t c) { return Tables().counters[s][c]; };
    WorldQueryHooks.artifactMode = [](int32_t s, int32_t slot) { return Tables().artifact[s][slot]; };
    WorldQueryHooks.chosenArtifactSlot = [] { return Tables().chosenSlot; };
    // Base numbers above 50 have no row, so they answer no power here and an empty store in the
    // hook below.
    WorldQueryHooks.baseHasPower = [](int32_t b) { return b <= 50 && Tables().basePower[b]; };
    WorldQueryHooks.baseStore = [](int32_t b, int32_t m) { return b <= 50 ? Tables().store[b][m] : 0; };
    WorldQueryHooks.materialReserve = [] { return Tables().reserve; };
  }
  void TearDown() override {
    ResetUnitTable();
    ResetRuleTables();
    ResetWorldQueryHooks();
  }

  // maxLives is 1000 whatever lives is passed, so a call with 400 yields a damaged unit and the
  // default a whole one.
  static pjednotka Unit(uint8_t kind, int32_t side, int32_t x = 10, int32_t y = 10, int32_t lives = 1000) {
    TCreationBlock block;
    block.place = true;
    block.x = x;
    block.y = y;
    block.side = static_cast<uint8_t>(side);
    block.nation = 1;
    block.lives = lives;
    pjednotka u = NewUnitRecord(block, kind, 0);
    u->maxLives = 1000;
    return u;
  }
  // The class is written after the record has been created, so the creation call itself does not
  // see it.
  static pjednotka Person(int32_t side, int32_t cls, int32_t x = 10, int32_t y = 10) {
    pjednotka u = Unit(kKindPerson, side, x, y);
    u->person.class_ = static_cast<uint8_t>(cls);
    return u;
  }
  // The tank starts full, with fuel equal to fuelMax; a test about low fuel has to lower it
  // afterwards.
  static pjednotka Vehicle(int32_t side, int32_t control, int32_t weapon = 2, int32_t x = 10, int32_t y = 10) {
    pjednotka v = Unit(kKindVehicle, side, x, y);
    v->vehicle.control = static_cast<uint8_t>(control);
    v->vehicle.weapon = static_cast<uint8_t>(weapon);
    v->vehicle.engine = 1;
    v->vehicle.chassisClass = 1;
    v->vehicle.fuel = v->vehicle.fuelMax = 100000;
    return v;
  }
  // Takes a kind, not a type: kind 36 is stored as type 37.
  static pjednotka Building(int32_t side, int32_t kind, int32_t x = 10, int32_t y = 10) {
    pjednotka b = Unit(kKindBuilding, side, x, y);
    b->building.btype = static_cast<uint8_t>(TypeOfKind(kind));
    return b;
  }
  // Sets both ends of the link, the person's container and the container's own record, and takes
  // the person off the map. A building appends to its inside list, which must still have room.
  // Anything else is treated as a vehicle, whose previous driver is overwritten.
  static void PutInside(pjednotka h, pjednotka c) {
    h->person.container = c;
    h->placed = false;
    if (c->kind == kKindBuilding) c->building.inside[c->building.insideCount++] = h;
    else c->vehicle.driver = h;
  }
};

}  // namespace zk::testworld
