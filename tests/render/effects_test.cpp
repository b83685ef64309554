// The battle's effects on a small flat world: the flight path of a projectile, the chain of a
// laser beam, explosions and the spots they leave, the double laser's spot, birds, particles and
// smoke, the guarded edge cases (empty tables, zero durations, short beams, too many birds), and
// that the effects draw their random numbers from the visual streams only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "engine/foundation/UGameState.h"
#include "engine/foundation/URandom.h"
#include "engine/graphics/GrFiles.h"
#include "engine/graphics/UGr.h"
#include "engine/render/UColors.h"
#include "engine/render/UEffects.h"
#include "engine/render/UObjDraw.h"
#include "engine/render/URegPic.h"
#include "engine/render/UWorldFrame.h"
#include "engine/world/GameInit.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/UMapBuilder.h"
#include "engine/world/USight.h"
#include "engine/world/USpecialHexes.h"
#include "engine/world/U_Map.h"

namespace zk {
namespace {

namespace fs = std::filesystem;
const fs::path kEffectArt = fs::path(ZK_BINARY_DIR) / "generated" / "Data1";

int32_t Now = 0;

struct Effects : ::testing::Test {
  void SetUp() override {
    ResetRuleTables();
    SetGameDataFolder(fs::path(ZK_SOURCE_DIR) / "data/sample/Data1");
    LoadGameInit();
    if (fs::exists(kEffectArt / "efects")) {
      GraphicsHooks.loadFile = [](const std::string& name) { return ReadDiskFile((kEffectArt / DiskPath(name)).string()); };
      InstallSpritePaletteHooks();
      LoadGameSpriteSets();
      InitLaserSets();
      InitBirds();
      art = true;
    }
    BuildFlatMap(30, 30);
    for (int y = CurrentMap->firstRow; y <= CurrentMap->lastRow; ++y)
      for (int x = CurrentMap->firstCol[y]; x <= CurrentMap->lastCol[y]; ++x) HexAt(x, y).drawnFog = 129;
    ViewSize = {800, 600};
    ViewOrigin = {0, 0};
    fogOff = 0;
    Now = 100;
    EffectHooks = TEffectHooks{};
    EffectHooks.gameTick = [] { return Now; };
    SeedVisualStreams(11);
    ClearAllEffects();
    InitGroundSpots();
    ResetWind();
    overlay.SetLayer(layer = NewLayerZ(800, 600));
  }
  void TearDown() override {
    ClearAllEffects();
    overlay.Reset();
    overlay.SetLayer(nullptr);
    FreeLayer(layer);
    ClearUnitDrawing();
    ResetUnitTable();
    if (CurrentMap) FreeHexMap(CurrentMap);
    EffectHooks = TEffectHooks{};
    GraphicsHooks.loadFile = nullptr;
    ClearSpriteSlots();
    SetGameDataFolder(".");
    ResetRuleTables();
    ViewSize = {};
  }
  pjednotka Unit(uint8_t kind, int x, int y, uint8_t weapon = 0, int side = 1) {
    TCreationBlock b;
    b.x = x, b.y = y, b.side = uint8_t(side), b.nation = 1, b.lives = 1000;
    pjednotka u = NewUnitRecord(b, kind, 0);
    u->placed = true;
    u->weaponKind = weapon;
    HexAt(x, y).unit = u;
    return u;
  }
  void Tick() {
    ++Now;
    TickAnimEffects();
  }
  int Items() {
    overlay.Reset();
    DrawAnimEffects(overlay);
    return overlay.ItemCount();
  }
  bool art = false;
  TLayer* layer = nullptr;
  TRegBack overlay;
};

// A shell with the mortar's arc of 85 over a flight of 20 ticks.
TStrela Shell(int32_t T) {
  TStrela p;
  p.active = true;
  p.kind = 2;
  p.arc = 85;
  p.startTick = 0;
  p.endTick = T;
  p.startX = 100, p.startY = 300, p.startZ = 10;
  p.targetX = 500, p.targetY = 300, p.targetZ = 10;
  return p;
}

TEST_F(Effects, AMortarShellPeaksHalfwayEightyFivePixelsAboveItsLine) {
  TStrela p = Shell(20);
  int32_t highest = 0, at = -1;
  for (int32_t now = 0; now <= 20; ++now) {
    AdvanceProjectile(p, now);
    // On a level flight the straight line stays at y 300, z 10.
    if (300 - p.y > highest) highest = 300 - p.y, at = now;
    EXPECT_EQ(p.z - 10, 300 - p.y) << now;
  }
  EXPECT_EQ(highest, 85);
  EXPECT_EQ(at, 10);
  EXPECT_EQ(p.x, 500);
  // Halfway it flies level, to the right (heading 90, frame 19 of 72 with the offset 72).
  TStrela q = Shell(20);
  AdvanceProjectile(q, 10);
  EXPECT_EQ(q.heading, 90);
  EXPECT_EQ(ProjectileFrame(q.heading, 72), 19);
  EXPECT_TRUE(p.active);
  AdvanceProjectile(p, 21);
  EXPECT_FALSE(p.active);
}

TEST_F(Effects, AProjectileOfFlightTimeZeroEndsInTheFirstTick) {
  TStrela p = Shell(0);
  AdvanceProjectile(p, 0);
  EXPECT_TRUE(p.active);
  EXPECT_EQ(p.x, 500);
  AdvanceProjectile(p, 1);
  EXPECT_FALSE(p.active);
}

TEST_F(Effects, LaserChainsAreEightPixelSegmentsAlongTheMajorAxis) {
  // 20 by 5: three segments along x (20 raised to 24), the minor steps summing to 6.
  const auto s = LaserSegments(0, 0, 2, 5, 20);
  ASSERT_EQ(s.size(), 3u);
  int32_t minor = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    EXPECT_EQ(s[i].x, int32_t(8 * i));
    const int32_t step = i + 1 < s.size() ? s[i + 1].y - s[i].y : 6 - minor;
    minor += step;
    // 9 + step, +17 along positive x, +68 for the first, +136 for level 2
    EXPECT_EQ(s[i].picture, 9 + step + 17 + (i == 0 ? 68 : 0) + 136) << i;
  }
  EXPECT_EQ(minor, 6);
  struct Case {
    int32_t dy, dx;
    size_t count;
    bool alongY;
  } cases[] = {{7, 7, 1, true}, {-16, 3, 2, true}, {0, -9, 2, false}, {0, 0, 0, false}};
  for (const Case& c : cases) {
    const auto chain = LaserSegments(0, 0, 1, c.dy, c.dx);
    ASSERT_EQ(chain.size(), c.count) << c.dy << "," << c.dx;
    if (c.count) {
      EXPECT_EQ((chain[0].picture - 9 - 68) / 34 % 2 == 1, c.alongY) << c.dy << "," << c.dx;
    }
  }
}

TEST_F(Effects, LaserBeamsLiveTheirDurationAndBeamsShorterThanTwoTicksDrawNothing) {
  pjednotka u = Unit(kKindVehicle, 5, 5);
  AddLaser(u, 400, 200, 1, 20, 77);
  AddLaser(u, 400, 200, 2, 0, 77);
  AddLaser(u, 400, 200, 3, 1, 77);
  EXPECT_EQ(Lasers().size(), 3u);
  // Drawing a beam of no half divides by nothing: it is skipped.
  Items();
  Tick();
  EXPECT_EQ(Lasers().size(), 1u);
  for (int i = 2; i < 20; ++i) Tick();
  EXPECT_EQ(Lasers().size(), 1u);
  Tick();
  EXPECT_TRUE(Lasers().empty());
  for (int i = 0; i < 101; ++i) AddLaser(u, 10, 10, 1, 4, 77);
  EXPECT_EQ(Lasers().size(), size_t(kLaserBeams));
}

TEST_F(Effects, ExplosionsTakeFreeSlotsLeaveTheirMarksAndAreDroppedWhereNobodySees) {
  StartExplosion(10, 10, 6, false, 0, 0, 2);  // a gun hit on land
  ASSERT_TRUE(ExplosionSlots()[0].active);
  EXPECT_EQ(ExplosionSlots()[0].mode, 1);
  EXPECT_GE(ExplosionSlots()[0].animation, 1);
  EXPECT_EQ(SavedGroundSpots().size(), 1u);
  HexAt(12, 12).ground = 4;  // water
  StartExplosion(12, 12, 6, false, 0, 2, 2);
  EXPECT_EQ(ExplosionSlots()[1].mode, 0);
  EXPECT_EQ(SavedGroundSpots().size(), 1u);
  // kind 6 plays only its sound; a hex off the map starts nothing
  StartExplosion(10, 10, 6, true, 0, 0, 6);
  StartExplosion(-5, 500, 6, true, 0, 0, 2);
  EXPECT_FALSE(ExplosionSlots()[2].active);
  // explored but not seen: gone at once unless forced or a seen unit stands there
  HexAt(14, 14).drawnFog = 130;
  StartExplosion(14, 14, 6, false, 0, 0, 9);
  EXPECT_FALSE(ExplosionSlots()[2].active);
  StartExplosion(14, 14, 6, true, 0, 0, 9);
  EXPECT_TRUE(ExplosionSlots()[2].active);
  for (int i = 3; i < 120; ++i) StartExplosion(10, 10, 6, true, 0, 0, 9);
  EXPECT_EQ(std::count_if(ExplosionSlots().begin(), ExplosionSlots().end(), [](auto& s) { return s.active; }), 100);
  // a spark started at frame 0 ends when its frame reaches 30, 120 ticks on
  ClearExplosions();
  StartExplosion(10, 10, 6, true, 0, 0, 7);
  EXPECT_EQ(ExplosionSlots()[0].animation, -1);
  int ticks = 0;
  while (ExplosionSlots()[0].active && ticks < 1000) Tick(), ++ticks;
  EXPECT_NEAR(ticks, 121, 4);
}

TEST_F(Effects, AnEmptyExplosionTableStillGivesARow) {
  const int32_t rows = explosionCount;
  explosionCount = 0;
  EXPECT_EQ(PickExplosionAnimation(2), 1);
  explosionCount = rows;
  EXPECT_EQ(VisualRandom(kVisExplosions, 0), 0);
  EXPECT_EQ(VisualRandom(kVisExplosions, -3), 0);
}

TEST_F(Effects, TenGroundSpotsAtMostTheOldestGoesAndNineOnAHexAreTooMany) {
  for (int i = 0; i < 11; ++i) AddGroundSpot(CurrentMap->firstCol[4 + i] + 3 + i, 4 + i, 6, 1);
  auto spots = SavedGroundSpots();
  ASSERT_EQ(spots.size(), 10u);
  for (const auto& s : spots) EXPECT_NE(s[0], 1) << "the first spot was replaced";
  ClearGroundSpots();
  for (int i = 0; i < 9; ++i) AddGroundSpot(8, 8, 6, 4);
  EXPECT_EQ(SpotCountAt(8, 8), 8);
  // unexplored: kept but not drawn until seen
  ClearGroundSpots();
  HexAt(20, 20).drawnFog = 132;
  AddGroundSpot(20, 20, 6, 1);
  EXPECT_EQ(GroundSpots()[0].seen, 2);
  HexAt(20, 20).drawnFog = 129;
  RefreshSpotsOnHex(20, 20);
  EXPECT_EQ(GroundSpots()[0].seen, 0);
  HexAt(20, 20).drawnFog = 130;
  RefreshSpotsOnHex(20, 20);
  EXPECT_EQ(GroundSpots()[0].seen, 0);
}

TEST_F(Effects, TheDoubleLaserSpotRunsBackAndForthAndABeamShorterThanAStepIsSkipped) {
  TDoubleLaserBeam b;
  AddBeamVertex(b, 0, 0);
  AddBeamVertex(b, 150, 0);
  EXPECT_EQ(b.steps, 10);
  int32_t x = 0, y = 0;
  ASSERT_TRUE(BeamPoint(b, 9, x, y));
  EXPECT_EQ(x, 135);
  ASSERT_TRUE(BeamPoint(b, 42, x, y));
  EXPECT_EQ(x, 135);
  TDoubleLaserBeam shortBeam;
  AddBeamVertex(shortBeam, 0, 0);
  AddBeamVertex(shortBeam, 10, 0);
  EXPECT_EQ(shortBeam.steps, 0);
  EXPECT_FALSE(BeamPoint(shortBeam, 0, x, y));
  LocalPlayerSide = 1;
  pjednotka a = Unit(kKindVehicle, 5, 5), c = Unit(kKindVehicle, 5, 6);
  SetLaserBeam(a, c);
  ASSERT_EQ(DoubleLaserBeams().size(), 1u);
  Items();  // a beam of no step draws nothing and divides by nothing
  std::vector<int32_t> positions;
  DoubleLaserBeams()[0].vertices.clear();
  AddBeamVertex(DoubleLaserBeams()[0], 0, 0);
  AddBeamVertex(DoubleLaserBeams()[0], 150, 0);
  for (int i = 0; i < 12; ++i) Tick(), positions.push_back(DoubleLaserBeams()[0].position);
  EXPECT_EQ(positions, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 8, 7}));
  a->side = 2;
  SetLaserBeam(a, c);
  EXPECT_TRUE(DoubleLaserBeams().empty());
  LocalPlayerSide = 0;
}

TEST_F(Effects, NoMoreThanFiftyBirdsAndTheyFlyIntoTheView) {
  SetBirdView({0, 0, 800, 600});
  SetBirdSettings(80, 150);
  int32_t wanted = 0, percentage = 0;
  GetBirdSettings(wanted, percentage);
  EXPECT_EQ(wanted, 50);
  EXPECT_EQ(percentage, 100);
  for (int i = 0; i < 5; ++i) TickBirds();
  EXPECT_EQ(Birds().count, 50);
  for (int n = 1; n <= 50; ++n) EXPECT_EQ(Birds().birds[size_t(n)].kind, 2);
  // lowered from 50 to 5: the others go as they leave
  SetBirdSettings(5, 50);
  for (int i = 0; i < 3000 && Birds().count > 5; ++i) TickBirds();
  EXPECT_EQ(Birds().count, 5);
  // A bird enters at an edge of the view and flies into it: from the right it heads left, from the
  // left right, from the top down and from the bottom up. Each edge is met within a few hundred
  // spawns of the effects' own random stream.
  bool seen[4] = {false, false, false, false};  // right, left, top, bottom
  for (int tries = 0; tries < 400 && !(seen[0] && seen[1] && seen[2] && seen[3]); ++tries) {
    Birds().birds[1] = TBird{};
    Birds().birds[1].state = 99;
    TickBirds();
    const TBird& b = Birds().birds[1];
    const int32_t x = b.x / 1000, y = b.y / 1000;
    if (x >= 795) {
      seen[0] = true;
      EXPECT_LT(BirdStepX(b.heading), 0) << "entered at the right edge with heading " << b.heading;
    } else if (x <= 5) {
      seen[1] = true;
      EXPECT_GT(BirdStepX(b.heading), 0) << "entered at the left edge with heading " << b.heading;
    } else if (y <= 5) {
      seen[2] = true;
      EXPECT_LT(BirdStepY(b.heading), 0) << "entered at the top with heading " << b.heading;
    } else if (y >= 595) {
      seen[3] = true;
      EXPECT_GT(BirdStepY(b.heading), 0) << "entered at the bottom with heading " << b.heading;
    }
  }
  EXPECT_TRUE(seen[0] && seen[1] && seen[2] && seen[3]) << "a bird entered at every edge";
}

TEST_F(Effects, SmokePuffsAreBornAgeAndDriftWithTheWind) {
  pjednotka v = Unit(kKindVehicle, 10, 10);
  InitSmokePuffs(v, 0, 5);
  for (int i = 0; i < 40; ++i) Tick(), DriftSmokePuffs(v);
  EXPECT_EQ(v->vehicle.smoke.head, v->vehicle.smoke.tail) << "no smoke at level 0";
  InitSmokePuffs(v, 1, 5);
  UpdateSmokeEmission(v, 1);
  int born = -1, ended = -1;
  for (int i = 0; i < 200 && ended < 0; ++i) {
    while (++Now % 4 != 0) DriftSmokePuffs(v);
    const uint8_t head = v->vehicle.smoke.head;
    DriftSmokePuffs(v);
    if (born < 0 && v->vehicle.smoke.puffs[0].age == 1) born = Now;
    if (born >= 0 && v->vehicle.smoke.head != head && head == 0) ended = Now;
    if (born >= 0) UpdateSmokeEmission(v, 0);  // no further puffs
  }
  ASSERT_GE(born, 0);
  EXPECT_EQ(ended - born, 20);
  // three ticks of four move a puff by its step, up by 0.7 pixels and sideways by twice the wind
  TSmokeRing& r = v->vehicle.smoke;
  r.head = 0, r.tail = 1;
  r.puffs[0] = TSmokePuff{1000, 1000, 3, -2, 2, 1};
  Wind().whole = 40;
  Now = 201;
  DriftSmokePuffs(v);
  EXPECT_EQ(r.puffs[0].x, 1000 + 3 + 80);
  EXPECT_EQ(r.puffs[0].y, 1000 - 2 - 70);
}

TEST_F(Effects, TheWindStaysWithinItsBoundsAndARestoredWindBlowsOn) {
  for (int i = 0; i < 5000; ++i) {
    UpdateWind();
    ASSERT_GE(Wind().wind, 0);
    ASSERT_LE(Wind().wind, 100);
  }
  const TWindState kept = Wind();
  std::vector<double> first;
  for (int i = 0; i < 300; ++i) UpdateWind(), first.push_back(Wind().wind);
  Wind() = kept;
  VisualStreams().streams[kVisWind].Seed = 12345;
  for (int i = 0; i < 300; ++i) {
    UpdateWind();
    ASSERT_EQ(Wind().wind, first[size_t(i)]) << i;
  }
}

TEST_F(Effects, ParticlesAndWarpFlashes) {
  AddWarpFlash(100, 100, 0);
  for (int i = 0; i < 101; ++i) AddWarpFlash(100, 100, 5);
  EXPECT_EQ(WarpFlashes().size(), size_t(kWarpFlashLimit));
  Items();
  Tick();
  EXPECT_EQ(WarpFlashes().size(), 99u);
  for (int i = 0; i < 4; ++i) Tick();
  EXPECT_TRUE(WarpFlashes().empty());
  // saved time-lapser particles come back even without sets, at most 300, and age away
  for (int i = 0; i < 301; ++i) AddLapserParticle(10, 10, 0, 3);
  EXPECT_EQ(LapserParticles().size(), 300u);
  for (int i = 0; i < 4; ++i) Tick();
  EXPECT_TRUE(LapserParticles().empty());
  // sparkles near a contamination source, on visible hexes only
  const int32_t sx = CurrentMap->firstCol[15] + 12;
  SpecialHexes[1] = SpecialHexEntry{};
  SpecialHexes[1].x = sx, SpecialHexes[1].y = 15, SpecialHexes[1].kind = 20;
  SpecialHexCount = 1;
  for (int i = 0; i < 400; ++i) Tick();
  if (art) {
    EXPECT_FALSE(SiberiteSparkles().empty());
    for (const TParticle& p : SiberiteSparkles()) EXPECT_LE(HexDistance(sx, 15, p.x, p.y), 10);
  }
  ResetSpecialHexes();
}

TEST_F(Effects, ShotsOfABattleDrawOnlyFromTheVisualStreams) {
  if (!art) GTEST_SKIP() << "the sample game's sprite sets are not built";
  SeedRandomStreams(99);
  int32_t seeds[RandomStreamCount + 1];
  std::memcpy(seeds, RandomSeeds, sizeof seeds);
  const uint32_t shared = RuntimeRandom.Seed;
  const uint64_t draws = VisualStreams().draws;
  pjednotka a = Unit(kKindPerson, 5, 10, 4), b = Unit(kKindVehicle, 20, 10, 6), c = Unit(kKindVehicle, 6, 12, 8);
  SetBirdSettings(10, 50);
  SpecialHexes[1] = SpecialHexEntry{};
  SpecialHexes[1].x = b->x, SpecialHexes[1].y = b->y, SpecialHexes[1].kind = 25;
  SpecialHexCount = 1;
  UpdateSmokeEmission(b, 4);
  int drawn = 0;
  for (int i = 0; i < 400; ++i) {
    if (i % 7 == 0) LaunchShotEffect(a, 12, b->x, b->y, i % 7, -1);
    if (i % 11 == 0) LaunchShotEffect(b, 20, a->x, a->y, 6, -1);
    if (i % 13 == 0) LaunchShotEffect(c, 8, b->x, b->y, 6, -1);
    if (i % 17 == 0) StartExplosion(b->x, b->y, 6, false, 0, 0, 1 + i % 13);
    Tick();
    UpdateWind();
    DriftSmokePuffs(b);
    drawn = std::max(drawn, Items());
  }
  EXPECT_GT(drawn, 10);
  EXPECT_GT(VisualStreams().draws, draws + 100);
  EXPECT_EQ(std::memcmp(seeds, RandomSeeds, sizeof seeds), 0) << "a numbered stream was drawn from";
  EXPECT_EQ(RuntimeRandom.Seed, shared);
  ResetSpecialHexes();
}

}  // namespace
}  // namespace zk
