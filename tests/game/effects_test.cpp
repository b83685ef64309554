// The battle's effects in the game: the trace of one battle's effects tick by tick against its
// golden copy, the battle's check values whether anything is drawn or not, a shot of the battle,
// and every effect record through both forms of the map state.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/foundation/UGameState.h"
#include "engine/render/UEffects.h"
#include "engine/session/SMapEffectSections.h"
#include "engine/session/SMapState.h"
#include "engine/session/SMapValues.h"
#include "engine/world/GameInit.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UMapBuilder.h"
#include "engine/world/UUnitTable.h"
#include "engine/world/U_Map.h"
#include "programs/game/GameStartup.h"
#include "tests/common/ProgramPaths.h"
#include "tests/common/ToolRunner.h"

namespace zk {
namespace {

namespace stdfs = std::filesystem;

// The runs that are compared with each other all go through here, so they play on the same sample
// data. `code` is handed on to RunZkTool, and the callers check it for 0 before they read the
// text.
std::string RunTool(const std::string& args, int& code) {
  return test::RunZkTool(args + " --game " + std::string(test::kSampleGamePath), code);
}

// rfind from position 0 matches only at the start of a line: "tick " keeps "tick 600 check ..."
// but not a line that has these words further in. The kept lines stay in order, each ended by a
// newline, and the result is empty when no line matches.
std::string LinesOf(const std::string& text, const std::string& prefix) {
  std::istringstream in(text);
  std::string out;
  for (std::string line; std::getline(in, line);)
    if (line.rfind(prefix, 0) == 0) out += line + "\n";
  return out;
}

TEST(BattleEffects, TheEffectsOfABattleFollowTheirTraceAndLeaveTheCheckValuesAlone) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  int code = 0;
  const std::string traced = RunTool("sim SkirmishBattle --ticks 600 --effects", code);
  ASSERT_EQ(code, 0) << traced;
  const std::string plain = RunTool("sim SkirmishBattle --ticks 600", code);
  ASSERT_EQ(code, 0) << plain;
  const std::string drawn =
      RunTool("shot SkirmishBattle --ticks 600 --size 640x480 --out " + testing::TempDir() + "battle.png", code);
  ASSERT_EQ(code, 0) << drawn;
  // The battle at its height, kept in the build folder to be looked at.
  const std::string shot = RunTool("shot SkirmishBattle --ticks 250 --view 640,380 --out " + std::string(ZK_BINARY_DIR) +
                                       "/skirmish_battle.png",
                                   code);
  ASSERT_EQ(code, 0) << shot;
  // Two texts without tick lines would compare equal below, so the plain run must first be shown
  // to have reached its last tick.
  EXPECT_NE(LinesOf(plain, "tick 600 check"), "");
  // The traced run prints "effects " lines as well, so only the tick lines can be compared.
  EXPECT_EQ(LinesOf(traced, "tick "), LinesOf(plain, "tick "));
  EXPECT_EQ(LinesOf(drawn, "tick "), LinesOf(plain, "tick "));
  const std::string trace = LinesOf(traced, "effects ");
  // The battle fires, explodes and marks the ground.
  for (const std::string table : {"projectiles", "lasers", "explosions", "spots", "smoking", "birds"}) {
    bool some = false;
    std::istringstream lines(trace);
    // One tick with something in the table is enough: a line holding " lasers 0 " leaves `some` as
    // it was, a line with " lasers 2 " sets it for good. An empty trace fails for each table.
    for (std::string line; std::getline(lines, line);) some = some || line.find(" " + table + " 0 ") == std::string::npos;
    EXPECT_TRUE(some) << table << "\n" << trace;
  }
  const stdfs::path golden = stdfs::path(ZK_SOURCE_DIR) / "tests/game/golden/battle_effects.txt";
  std::ifstream in(golden);
  std::stringstream expected;
  expected << in.rdbuf();
  // The trace is compared as one text, so the golden copy holds the "effects " lines alone, each
  // with its newline. A golden copy that can't be opened reads as empty and fails here too.
  EXPECT_EQ(trace, expected.str()) << "the trace of " << golden << " differs; the new trace:\n" << trace;
}

// The map, the rule tables, the effects and the hooks are global, so each test starts from cleared
// state on a flat map of its own and leaves none of its effects or its data folder to the next.
struct EffectRecordsFixture : ::testing::Test {
  void SetUp() override {
    ResetRuleTables();
    SetGameDataFolder(stdfs::path(ZK_SOURCE_DIR) / "data/sample/Data1");
    LoadGameInit();
    ClearMapState();
    BuildFlatMap(20, 16);
    EffectHooks = TEffectHooks{};
    MapEffectHooks.collect = CollectEffects;
    ClearAllEffects();
    ResetWind();
  }
  void TearDown() override {
    // The hook would otherwise stay set for later tests in the same program.
    MapEffectHooks.collect = nullptr;
    ClearAllEffects();
    ClearMapState();
    SetGameDataFolder({});
    ResetRuleTables();
  }
};

// Fills each kind of effect, keeps copies, writes the map image, clears the display, reads the
// image back and compares, once for each form.
TEST_F(EffectRecordsFixture, EveryEffectRecordComesBackFromBothForms) {
  // A row's columns count from its own firstCol, so x is taken from there to lie inside the map.
  const int32_t y = 8, x = CurrentMap->firstCol[y] + 6;
  for (bool binary : {false, true}) {
    TakeSavedEffects();  // the display holds the (empty) records
    ASSERT_TRUE(RestoreExplosion({x, y, 3, -1, 12, 2}));
    ASSERT_TRUE(RestoreExplosion({x + 1, y, 6, 2, 4, 1}));
    LoadGroundSpot({7, x, y, 6, 4, 2, 0});
    LoadGroundSpot({9, x + 2, y, 1, 1, 1, 1});
    TProjectileRecord p;
    p.values = {7, 10, 30, 5, 100, 200, 30, 10, 2, 4, x, y};
    p.value13 = 3;
    p.flag = true;
    p.draw = {50, 60, 20, 300, 260, 95, 12, -40, 33};
    // The points differ from one another (i = 3 gives 103, 197, 33), so a swapped or shifted point
    // shows. Point 9 carries the empty mark, which must keep its place in the trail.
    for (int i = 0; i < kTrailPoints; ++i) p.trail.push_back({i == 9 ? kEmptyTrail : 100 + i, 200 - i, 30 + i});
    ASSERT_TRUE(LoadProjectile(p));
    ASSERT_TRUE(LoadLaser({1, 2, 3, 40, 50, 77, 20, -1, 4, 2}));
    ASSERT_TRUE(AddLapserParticle(300, 400, 1, 9));
    Wind().t0 = 40, Wind().t = 45, Wind().t1 = 90;
    // These fractions are exact in binary, which lets the checks below ask for equality.
    Wind().start = 12.5, Wind().wind = 20, Wind().end = 31.25, Wind().gust = 7.5, Wind().whole = 20;
    SetBirdSettings(12, 30);
    const auto explosions = SavedExplosions();
    const auto spots = SavedGroundSpots();
    const auto projectiles = SavedProjectiles();
    const auto lasers = Lasers();

    const TMapImage image = WriteMapImage(binary);
    // Cleared before reading, so that what is found afterwards can only have come from the image.
    ClearAllEffects();
    ResetWind();
    ReadMapImage(image, binary);
    TakeSavedEffects();
    EXPECT_EQ(SavedExplosions(), explosions) << binary;
    EXPECT_EQ(SavedGroundSpots(), spots) << binary;
    ASSERT_EQ(SavedProjectiles().size(), 1u) << binary;
    const TProjectileRecord q = SavedProjectiles()[0];
    EXPECT_EQ(q.values, projectiles[0].values);
    EXPECT_EQ(q.value13, 3);
    EXPECT_TRUE(q.flag);
    EXPECT_EQ(q.draw, projectiles[0].draw);
    EXPECT_EQ(q.trail, projectiles[0].trail);
    EXPECT_EQ(Lasers(), lasers);
    ASSERT_EQ(LapserParticles().size(), 1u);
    EXPECT_EQ(LapserParticles()[0].sx, 300);
    EXPECT_EQ(LapserParticles()[0].countdown, 9);
    EXPECT_EQ(Wind().t0, 40);
    EXPECT_EQ(Wind().t, 45);
    EXPECT_EQ(Wind().t1, 90);
    EXPECT_EQ(Wind().start, 12.5);
    EXPECT_EQ(Wind().wind, 20);
    EXPECT_EQ(Wind().end, 31.25);
    EXPECT_EQ(Wind().gust, 7.5);
    int32_t wanted = 0, share = 0;
    GetBirdSettings(wanted, share);
    EXPECT_EQ(wanted, 12);
    EXPECT_EQ(share, 30);
    // New spots after loading get higher sequence numbers.
    AddGroundSpot(x + 3, y, 6, 1);
    // The highest number loaded is 9, from the second spot above.
    EXPECT_GT(SavedGroundSpots().back()[0], 9);
    ClearAllEffects();
    ClearMapState();
    BuildFlatMap(20, 16);
  }
}

TEST_F(EffectRecordsFixture, AVehiclesSmokeComesBackFromBothForms) {
  const int32_t y = 8, x = CurrentMap->firstCol[y] + 6;
  for (bool binary : {false, true}) {
    TCreationBlock b;
    b.x = x, b.y = y, b.side = 1, b.nation = 1, b.lives = 400;
    pjednotka v = NewUnitRecord(b, kKindVehicle, 0);
    ASSERT_NE(v, nullptr);
    v->vehicle.chassis = 1, v->vehicle.engine = 1, v->vehicle.control = 3, v->vehicle.weapon = 3;
    v->placed = true;
    HexAt(x, y).unit = v;
    TSmokeRing& r = v->vehicle.smoke;
    r = TSmokeRing{};
    r.shortestGap = 3, r.longestGap = 9, r.greatestAge = 8;
    r.head = 13, r.tail = 2;  // the ring wraps: puffs 13, 14, 0 and 1
    r.puffs[13] = {12345, -6789, 7, -3, 2, 5};
    r.puffs[14] = {100, 200, -1, 1, 3, 1};
    r.puffs[0] = {300, 400, 2, 2, 2, 0};
    r.puffs[1] = {0, 0, 0, 0, 0, -6};
    const int32_t id = v->id;
    const TSmokeRing kept = r;  // the record goes with the world that is read anew
    const TMapImage image = WriteMapImage(binary);
    ReadMapImage(image, binary);
    ASSERT_NE(UnitTable[id], nullptr) << binary;
    const TSmokeRing& back = UnitTable[id]->vehicle.smoke;
    EXPECT_EQ(back.shortestGap, 3);
    EXPECT_EQ(back.longestGap, 9);
    EXPECT_EQ(back.greatestAge, 8);
    // The ring comes back packed from slot 0: puffs 13, 14, 0 and 1 now stand in slots 0 to 3, and
    // tail is the slot after the last one.
    ASSERT_EQ(back.head, 0);
    ASSERT_EQ(back.tail, 4);
    const TSmokePuff* want[4] = {&kept.puffs[13], &kept.puffs[14], &kept.puffs[0], &kept.puffs[1]};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(back.puffs[i].age, want[i]->age) << i;
      // Of a puff whose age is 0 or less only the age has to survive, so the last two puffs (ages
      // 0 and -6) are compared no further.
      if (want[i]->age <= 0) continue;
      EXPECT_EQ(back.puffs[i].x, want[i]->x) << i;
      EXPECT_EQ(back.puffs[i].y, want[i]->y) << i;
      EXPECT_EQ(back.puffs[i].stepX, want[i]->stepX) << i;
      EXPECT_EQ(back.puffs[i].stepY, want[i]->stepY) << i;
      EXPECT_EQ(back.puffs[i].size, want[i]->size) << i;
    }
    ClearMapState();
    BuildFlatMap(20, 16);
  }
}

// Each refused projectile or laser differs from an accepted one in a value that is far too large,
// so the refusal can be laid to that value.
TEST_F(EffectRecordsFixture, DamagedRecordsAreRefusedAndADamagedWindStartsAfresh) {
  const int32_t y = 8, x = CurrentMap->firstCol[y] + 6;
  EXPECT_FALSE(RestoreExplosion({-400, 9000, 6, 1, 1, 1}));
  TProjectileRecord p;
  p.values = {1, 0, 2000000000, 0, 5, 5, 5, 10, 0, 1, x, y};
  EXPECT_FALSE(LoadProjectile(p));
  p.values = {1, 0, 20, 0, 5, 2000000000, 5, 10, 0, 1, x, y};
  EXPECT_FALSE(LoadProjectile(p));
  p.values = {1, 0, 20, 0, 5, 5, 5, 10, 0, 1, x, y};
  EXPECT_TRUE(LoadProjectile(p));
  EXPECT_FALSE(LoadLaser({0, 0, 0, 2000000000, 0, 77, 20, -1, 0, 1}));
  EXPECT_FALSE(LoadLaser({0, 0, 0, 10, 10, 77, 20, -1, 30, 1}));
  EXPECT_TRUE(LoadLaser({0, 0, 0, 10, 10, 77, 20, -1, 3, 1}));
  // The wind's tick 60 lies past its end, its span from 50 to 50 has no length, and its strength
  // is not a number.
  MapValues.windStartTick = 50, MapValues.windTick = 60, MapValues.windEndTick = 50;
  MapValues.windCurrent = std::nan("");
  TakeSavedEffects();
  EXPECT_EQ(Wind().t1, 0);
  // A NaN that got in would carry on through the arithmetic of each update, so a finite wind after
  // 100 of them shows that none was taken over.
  for (int i = 0; i < 100; ++i) UpdateWind();
  EXPECT_TRUE(std::isfinite(Wind().wind));
}

TEST_F(EffectRecordsFixture, AFileReadAndWrittenWithoutAWorldDrawnKeepsItsEffects) {
  EffectRecords.explosions.push_back({1, 2, 6, 1, 3, 1});
  // With the flag off the records still belong to the file. CollectEffects must then leave them
  // alone instead of replacing them with the display's empty lists.
  EffectRecords.heldByDisplay = false;
  ClearAllEffects();
  CollectEffects();
  ASSERT_EQ(EffectRecords.explosions.size(), 1u);
}

}  // namespace
}  // namespace zk
