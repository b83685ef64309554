#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "engine/world/USight.h"
#include "tests/world/units_fixture.h"

namespace zk::unitstest {
namespace {

class SightWorld : public UnitsWorld {
 protected:
  void SetUp() override {
    UnitsWorld::SetUp();
    InstallSightRuleHooks();
    fogOff = 0;
    viewGroup = 1;
    RecomputeAllSight();
  }

  static void SetSight(pjednotka u, int32_t sight) {
    ApplyUnitSight(u, false);
    u->sight = sight;
    ApplyUnitSight(u, true);
  }

  static ObstacleRecord* Tree(int x, int y) {
    static ObstacleRecord trees[8];
    static int next = 0;
    ObstacleRecord* o = &trees[next++ % 8];
    *o = ObstacleRecord{};
    o->x = x;
    o->y = y;
    o->type = 1;
    o->cls = 2;
    HexAt(x, y).environment = o;
    return o;
  }

  struct Snapshot {
    std::vector<int16_t> counters;
    std::vector<uint8_t> fog, explored;
    std::vector<uint8_t> seen;
    bool operator==(const Snapshot&) const = default;
  };

  static Snapshot Take() {
    Snapshot s;
    ForEachMapHex([&](int x, int y) {
      const HexRecord& h = HexAt(x, y);
      s.counters.insert(s.counters.end(), h.sightCount, h.sightCount + 9);
      s.fog.push_back(h.drawnFog);
      s.explored.push_back(h.explored);
    });
    for (int id = 1; id <= UnitCount; ++id)
      if (const tclovek* u = UnitTable[id]) s.seen.insert(s.seen.end(), u->seenBy, u->seenBy + 9);
    return s;
  }
};

TEST_F(SightWorld, AddingAndRemovingAnySourceRestoresCountersAndMarks) {
  defenviroments.sets[1].camera = true;
  std::mt19937 gen(77);
  auto r = [&](int n) { return static_cast<int>(gen() % static_cast<unsigned>(n)); };
  ForEachMapHex([&](int x, int y) { HexAt(x, y).height = static_cast<uint8_t>(r(12)); });
  for (int i = 0; i < 10; ++i) Tree(static_cast<int>(3 + r(24)), static_cast<int>(3 + r(24)));
  std::vector<pjednotka> units;
  for (int i = 0; i < 6; ++i) {
    pjednotka p = Person(static_cast<int>(8 + 4 * i), static_cast<int>(5 + 3 * (i % 3)), 1, 1 + i % 3);
    ASSERT_NE(p, nullptr);
    if (i % 2) p->hidden = 255;
    units.push_back(p);
  }
  pjednotka v = Vehicle(20, 20);
  ASSERT_NE(v, nullptr);
  RecomputeAllSight();
  for (int round = 0; round < 60; ++round) {
    const Snapshot before = Take();
    const int x = static_cast<int>(r(30)), y = static_cast<int>(r(30));
    if (IsHexOutsideMap(x, y)) continue;
    const int side = static_cast<int>(r(9)) - (round % 5 == 0 ? 1 : 0);
    const int range = static_cast<int>(r(14)) - (round % 4 == 0 ? 16 : 0);
    const int ticks = round % 3 == 0 ? 0 : -1;
    if (round % 7 == 3) {
      pjednotka u = units[round % units.size()];
      ApplyUnitSight(u, false);
      u->sight = range < 0 ? -1 : range;
      const Snapshot without = Take();
      ApplyUnitSight(u, true);
      ApplyUnitSight(u, false);
      EXPECT_EQ(Take().counters, without.counters);
      EXPECT_EQ(Take().seen, without.seen);
      ApplyUnitSight(u, true);
      continue;
    }
    AddSightSource(side, x, y, ticks, range);
    RemoveSightSource(side, x, y);
    const Snapshot after = Take();
    EXPECT_EQ(after.counters, before.counters) << "round " << round;
    EXPECT_EQ(after.seen, before.seen) << "round " << round;
    // What was seen stays explored and is drawn so.
    for (size_t i = 0; i < after.fog.size(); ++i) {
      ASSERT_EQ(after.explored[i] & before.explored[i], before.explored[i]) << "round " << round;
      const uint8_t want = after.counters[9 * i + 1] >= 1                  ? 129
                           : (after.explored[i] & kExploredBit[1]) != 0 ? 130
                                                                        : 132;
      if (before.fog[i] != after.fog[i]) {
        ASSERT_EQ(after.fog[i], want) << "round " << round;
      }
    }
  }
  EXPECT_EQ(SightSources, nullptr);
}

TEST_F(SightWorld, RemovingAUnitRestoresTheSeenCountsOfWhatItSaw) {
  pjednotka enemy = Person(17, 10, 1, 2);
  const Snapshot before = Take();
  pjednotka viewer = Person(13, 10, 1, 1);
  SetSight(viewer, 8);
  EXPECT_GT(enemy->seenBy[1], 0);
  TakeUnitOffMap(viewer, true);
  EXPECT_EQ(Take().counters, before.counters);
  EXPECT_EQ(enemy->seenBy[1], 0);
}

// A building put on the map lays its body and its sight once, although it refreshes the sight
// of the units around it.
TEST_F(SightWorld, BuildingPutOnTheMapCountsItsSightOnce) {
  pjednotka b = Building(kTTower, 15, 20);
  ASSERT_NE(b, nullptr);
  ASSERT_GT(b->sight, 0);
  EXPECT_EQ(b->onMapCount, 1);
  const Snapshot placed = Take();
  RecomputeAllSight();
  EXPECT_EQ(Take().counters, placed.counters);
  TakeUnitOffMap(b, true);
  EXPECT_EQ(b->onMapCount, 0);
}

// A recompute of a placed unit moves its circle with its sight: the counters stay those that a
// full recompute gives, and taking the units off the map leaves nothing behind.
TEST_F(SightWorld, RecomputeOfAPlacedUnitMovesItsCircle) {
  const Snapshot empty = Take();
  pjednotka p = Person(10, 10, 1, 1);
  pjednotka v = Vehicle(20, 10, 1, 3);  // computer control sees without a driver
  pjednotka b = Building(kTTower, 15, 20);
  ASSERT_NE(b, nullptr);
  const int32_t sights[3] = {p->sight, v->sight, b->sight};
  Params[30] = 9;
  Params[26] = 3;
  b->lives = 200;
  for (pjednotka u : {p, v, b}) RecomputeUnitStats(u);
  EXPECT_NE(p->sight, sights[0]);
  EXPECT_NE(v->sight, sights[1]);
  EXPECT_NE(b->sight, sights[2]);
  const Snapshot moved = Take();
  RecomputeAllSight();
  EXPECT_EQ(Take().counters, moved.counters);
  EXPECT_EQ(Take().seen, moved.seen);
  for (pjednotka u : {p, v, b}) TakeUnitOffMap(u, true);
  EXPECT_EQ(Take().counters, empty.counters);
}

// A driver boarding at its creation and dying inside changes the vehicle's sight; the counters
// follow both times, and the vehicle taken off the map leaves nothing behind.
TEST_F(SightWorld, DriverBoardingAndDyingMovesTheVehiclesCircle) {
  const Snapshot empty = Take();
  for (bool driverPlaced : {true, false}) {
    SCOPED_TRACE(driverPlaced);
    pjednotka v = Vehicle(20, 10);  // manual: blind without a driver
    pjednotka d = Person(20, 10, 1, 1);
    ASSERT_EQ(v->vehicle.driver, d);
    EXPECT_GT(v->sight, 0);
    Snapshot s = Take();
    RecomputeAllSight();
    EXPECT_EQ(Take().counters, s.counters);
    d->placed = driverPlaced;
    destroy_unit(d, false, false);
    EXPECT_EQ(v->sight, -1);
    s = Take();
    RecomputeAllSight();
    EXPECT_EQ(Take().counters, s.counters);
    TakeUnitOffMap(v, true);
    EXPECT_EQ(Take().counters, empty.counters);
    v->placed = false;
    destroy_unit(v, false, false);
  }
}

// A loaded map holds no counters; the world's rebuild after a load makes those of a world that
// was never saved.
TEST_F(SightWorld, WorldAfterLoadRecomputesAllSight) {
  Person(10, 10, 1, 1);
  Person(14, 12, 1, 2);
  Vehicle(20, 10, 1, 3);
  ASSERT_NE(Building(kTTower, 15, 20), nullptr);
  RecomputeAllSight();
  const Snapshot never = Take();
  ForEachMapHex([](int x, int y) {
    for (int16_t& c : HexAt(x, y).sightCount) c = 0;
  });
  for (int id = 1; id <= UnitCount; ++id)
    if (tclovek* u = UnitTable[id]) std::fill(u->seenBy, u->seenBy + 9, uint8_t{0});
  RecomputeLock = true;  // as while the save is read
  RecomputeWorldAfterLoad();
  EXPECT_TRUE(RecomputeLock);
  EXPECT_EQ(Take().counters, never.counters);
  EXPECT_EQ(Take().seen, never.seen);
  EXPECT_EQ(Take().fog, never.fog);
  RecomputeLock = false;
}

TEST_F(SightWorld, RidgeHidesTheLowGroundFromTheFootButNotFromTheHill) {
  for (int y = 0; y < 30; ++y)
    if (!IsHexOutsideMap(13, y)) HexAt(13, y).height = 8;
  const int32_t foot[2] = {10, 10};
  SightCircle(nullptr, foot[0], foot[1], 0, 256, 1, 3, 10, 7);
  EXPECT_LE(HexAt(16, 10).sightCount[3], 0);
  EXPECT_GT(HexAt(12, 10).sightCount[3], 0);
  SightCircle(nullptr, foot[0], foot[1], 0, -256, -1, 3, 10, 7);
  HexAt(10, 10).height = 10;
  SightCircle(nullptr, foot[0], foot[1], 0, 256, 1, 3, 10, 7);
  EXPECT_GT(HexAt(16, 10).sightCount[3], 0);
}

TEST_F(SightWorld, TreeBlocksFromTheThirdRingOn) {
  defenviroments.sets[1].camera = true;
  Tree(12, 10);
  SightCircle(nullptr, 10, 10, 0, 256, 1, 3, 10, 7);
  EXPECT_GT(HexAt(14, 10).sightCount[3], 0);
  SightCircle(nullptr, 10, 10, 0, -256, -1, 3, 10, 7);
  HexAt(12, 10).environment = nullptr;
  Tree(13, 10);
  SightCircle(nullptr, 10, 10, 0, 256, 1, 3, 10, 7);
  EXPECT_GT(HexAt(13, 10).sightCount[3], 0);  // the tree itself is seen
  EXPECT_LE(HexAt(15, 10).sightCount[3], 0);
  // Line of sight between units follows the same rule.
  pjednotka a = Person(10, 10, 1, 1), b = Person(15, 10, 1, 2);
  EXPECT_FALSE(UnitCanSeeUnit(a, b, 0, 10));
  HexAt(13, 10).environment = nullptr;
  EXPECT_TRUE(UnitCanSeeUnit(a, b, 0, 10));
  EXPECT_FALSE(UnitCanSeeUnit(a, b, 6, 10));
  EXPECT_FALSE(UnitCanSeeUnit(a, b, 0, 3));
}

TEST_F(SightWorld, CrawlingPersonIsSeenOnlyInsideTheInnerRange) {
  pjednotka viewer = Person(10, 10, 1, 1);
  pjednotka near = Person(14, 10, 1, 2), far = Person(18, 10, 1, 2);
  for (pjednotka p : {near, far}) {
    TakeUnitOffMap(p, true);
    p->hidden = 255;
    PutUnitOnMap(p, true);
  }
  SetSight(viewer, 9);  // inner range 6
  EXPECT_EQ(HexAt(18, 10).sightCount[1] % 256, 1);
  EXPECT_GT(near->seenBy[1], 0);
  EXPECT_EQ(far->seenBy[1], 0);
}

TEST_F(SightWorld, TimedSourceRunsOut) {
  const Snapshot before = Take();
  AddSightSource(2, 15, 15, 50, 1);
  EXPECT_EQ(HexAt(15, 14).sightCount[2], 256);
  for (int t = 0; t < 49; ++t) TickTimedSight();
  EXPECT_EQ(HexAt(16, 15).sightCount[2], 256);
  TickTimedSight();
  EXPECT_EQ(SightSources, nullptr);
  EXPECT_EQ(Take().counters, before.counters);
}

TEST_F(SightWorld, NeverVisibleMarkSurvivesRecompute) {
  HexAt(11, 10).sightCount[1] = -16384;
  HexAt(11, 10).explored = 0;
  Person(10, 10, 1, 1);
  RecomputeAllSight();
  EXPECT_LT(HexAt(11, 10).sightCount[1], kNeverVisibleMark);
  EXPECT_EQ(HexAt(11, 10).explored & kExploredBit[1], 0);
  EXPECT_EQ(HexAt(11, 10).drawnFog, 132);
  EXPECT_EQ(HexAt(10, 10).drawnFog, 129);
}

TEST_F(SightWorld, ExploredMarksAndResetOfFog) {
  MarkHexExplored(1, 25, 25);
  EXPECT_EQ(HexAt(25, 25).explored & kExploredBit[1], kExploredBit[1]);
  EXPECT_EQ(HexAt(25, 25).drawnFog, 130);
  ResetFogOfWar();
  EXPECT_EQ(HexAt(25, 25).explored, 0);
  EXPECT_EQ(HexAt(25, 25).lastSeenKind[1], 255);
}

// The drawing's notices are filled once at start-up: a world emptied for the next map read keeps
// them, so that the fog of a loaded map still reaches the screen.
TEST(SightReset, TheWorldsResetKeepsTheDrawingsNotices) {
  const TSightHooks saved = SightHooks;
  static int notices = 0;
  SightHooks.setHexVisibility = [](int32_t, int32_t, uint8_t) { ++notices; };
  ResetSight();
  ASSERT_NE(SightHooks.setHexVisibility, nullptr);
  CreateHexMap(10, 10);
  RepaintFogForView();
  EXPECT_GT(notices, 0);
  FreeHexMap(CurrentMap);
  SightHooks = saved;
}

}  // namespace
namespace {

// The circle as the rules state it, hex after hex with a division for each slope: the weight it
// gives each hex of the map.
std::vector<int32_t> ReferenceCircle(int32_t x, int32_t y, int32_t detect, int32_t full, int32_t edge,
                                     int32_t range, int32_t inner) {
  std::vector<int32_t> weights(static_cast<size_t>(kMaxHexRows) * kMaxHexCols, 0);
  const auto at = [&weights](int hx, int hy) -> int32_t& { return weights[static_cast<size_t>(hy) * kMaxHexCols + hx]; };
  const bool ignoreLos = range < -1;
  range = std::abs(range);
  inner = std::abs(inner);
  const int32_t Q = range * 86, I = inner * 86, h0 = HexAt(x, y).height;
  at(x, y) += full;
  int8_t horizon[120];
  std::fill(std::begin(horizon), std::end(horizon), int8_t{-128});
  for (int n = 1; n <= 100; ++n) {
    struct TCell { int dx, dy, lo, hi; };
    std::vector<TCell> ring;
    int cx = -n, cy = 0;
    for (int p = 0; p < 6; ++p)
      for (int q = 1; q <= n; ++q, cx += HexDX[p], cy += HexDY[p])
        ring.push_back({cx, cy, static_cast<int>(std::nearbyint((q - 1.5) * 20 / n + 20 * p + 0.501)),
                        static_cast<int>(std::nearbyint((q - 0.5) * 20 / n + 20 * p - 0.499))});
    if (detect == 0) {
      bool inReach = false, near = false;
      for (const TCell& c : ring) {
        const int32_t d = SightDistance(c.dx, c.dy);
        near = near || d <= Q + 30 || d <= I + 15;
        if (IsHexOutsideMap(x + c.dx, y + c.dy)) continue;
        const int32_t t = std::max(h0 - HexAt(x + c.dx, y + c.dy).height, 0);
        inReach = inReach || I + 12 * t + 15 >= d || Q + 24 * t + 30 >= d;
      }
      if (!near && !inReach) break;
    }
    bool seen = false;
    for (const TCell& c : ring) {
      const int hx = x + c.dx, hy = y + c.dy;
      if (IsHexOutsideMap(hx, hy)) continue;
      const HexRecord& h = HexAt(hx, hy);
      const int32_t D = SightDistance(c.dx, c.dy);
      bool inSight = true;
      if (!ignoreLos) {
        const bool blocks = n > 2 && h.environment && defenviroments.sets[h.environment->type].camera;
        const int32_t eb = blocks ? 127 : std::clamp((h.height - h0 - 8) * 1000 / D, -128, 127);
        int32_t m = 127;
        for (int v = c.lo; v <= c.hi; ++v) {
          int8_t& s = horizon[((v % 120) + 120) % 120];
          m = std::min<int32_t>(m, s);
          s = static_cast<int8_t>(std::max<int32_t>(s, eb));
        }
        inSight = (std::max(h.height, h.coverHeight) - h0) * 1000 / D > m;
      }
      if (!inSight) continue;
      const int32_t t = std::max(h0 - h.height, 0);
      const int32_t w = I + 12 * t + 15 >= D ? full : (Q + 24 * t + 30 >= D ? edge : 0);
      if (w != 0) {
        at(hx, hy) += w;
        seen = true;
      }
    }
    if (!seen) break;
  }
  return weights;
}

// Circles of every kind (plain, a detector's, one that ignores the line of sight) over rough
// ground with cover and trees, near the map's edges too, give each hex the weight the plain rules
// give it, and taking them away again leaves the counts as they were.
TEST_F(SightWorld, CirclesGiveTheWeightsOfTheRules) {
  defenviroments.sets[1].camera = true;
  std::mt19937 gen(4242);
  auto r = [&](int n) { return static_cast<int>(gen() % static_cast<unsigned>(n)); };
  constexpr int kGroup = 6;
  for (int layout = 0; layout < 4; ++layout) {
    ForEachMapHex([&](int x, int y) {
      HexRecord& h = HexAt(x, y);
      h.height = static_cast<uint8_t>(layout == 0 ? 4 : r(layout * 10));
      h.coverHeight = static_cast<uint8_t>(r(3) == 0 ? h.height + r(6) : 0);
      h.environment = nullptr;
    });
    for (int i = 0; i < 6 * layout; ++i) Tree(r(30), r(30));
    for (int round = 0; round < 40; ++round) {
      const int x = r(30), y = r(30);
      if (IsHexOutsideMap(x, y)) continue;
      const int32_t detect = round % 5 == 1 ? 1 + round % 2 : 0;
      const int32_t range = (round % 7 == 2 ? -1 : 1) * (2 + r(14));
      const int32_t inner = (range < 0 ? -1 : 1) * ((2 * std::abs(range) + 2) / 3);
      std::vector<int16_t> before;
      ForEachMapHex([&](int hx, int hy) { before.push_back(HexAt(hx, hy).sightCount[kGroup]); });
      const std::vector<int32_t> want = ReferenceCircle(x, y, detect, 256, 1, range, inner);
      SightCircle(nullptr, x, y, detect, 256, 1, kGroup, range, inner);
      size_t i = 0;
      ForEachMapHex([&](int hx, int hy) {
        ASSERT_EQ(HexAt(hx, hy).sightCount[kGroup] - before[i++], want[static_cast<size_t>(hy) * kMaxHexCols + hx])
            << "layout " << layout << " round " << round << " circle at " << x << "," << y << " range " << range
            << " detect " << detect << ", hex " << hx << "," << hy;
      });
      SightCircle(nullptr, x, y, detect, -256, -1, kGroup, range, inner);
      i = 0;
      ForEachMapHex([&](int hx, int hy) { ASSERT_EQ(HexAt(hx, hy).sightCount[kGroup], before[i++]); });
    }
  }
}

// A building taken off the map and put on it again amid a crowd on rough ground withdraws and
// lays the circles around it four times: walked once and laid again from their cells, they make
// the same changes in the same order as walked every time, the seen and unseen notices (the
// fog drawn, the buildings' fog objects, the exclamations) included; and a tree planted between a
// circle's withdrawal and its return changes it as it would change a walked one.
TEST_F(SightWorld, CirclesLaidAgainAroundABuildingAreTheWalkedOnes) {
  static std::vector<std::string> trace;
  const TSightHooks saved = SightHooks;
  const auto play = [this](bool memo) {
    TearDown();
    SetUp();
    defenviroments.sets[1].camera = true;
    trace.clear();
    SightHooks.setHexVisibility = [](int32_t x, int32_t y, uint8_t fog) {
      trace.push_back("fog " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(fog));
    };
    SightHooks.addBuildingFogObject = [](pjednotka u) { trace.push_back("fog object " + std::to_string(u->id)); };
    SightHooks.touchShapeHexes = [](pjednotka u) { trace.push_back("shape " + std::to_string(u->id)); };
    SightHooks.playExclamation = [](pjednotka u, int32_t type, int32_t kind) {
      trace.push_back("exclamation " + std::to_string(u->id) + " " + std::to_string(type) + " " + std::to_string(kind));
    };
    std::mt19937 gen(77);
    auto r = [&](int n) { return static_cast<int>(gen() % static_cast<unsigned>(n)); };
    ForEachMapHex([&](int x, int y) {
      HexRecord& h = HexAt(x, y);
      h.height = static_cast<uint8_t>(4 + r(6));
      h.coverHeight = static_cast<uint8_t>(r(4) == 0 ? h.height + r(6) : 0);
    });
    for (int i = 0; i < 5; ++i) Tree(3 + r(24), 3 + r(24));
    pjednotka tower = Building(kTTower, 15, 15, 2);
    EXPECT_NE(tower, nullptr);
    std::vector<pjednotka> crowd;
    for (int y = 8; y <= 22; y += 2)
      for (int x = 8; x <= 22; x += 2)
        if (IsHexFree(x, y) && (x - 15) * (x - 15) + (y - 15) * (y - 15) > 9) {
          pjednotka p = Person(x, y, x % 8 == 0 ? 4 : 1, 1 + (x + y) / 2 % 2);
          p->hidden = static_cast<uint8_t>(r(3) * 120);
          SetSight(p, 4 + r(6));
          crowd.push_back(p);
        }
    EXPECT_GT(crowd.size(), 30u);
    SightCircleMemoOn = memo;
    trace.push_back("replace");
    {
      const TSightCircleMemo scope;
      TakeUnitOffMap(tower, true);
      PutUnitOnMap(tower, true);
    }
    trace.push_back("tree");
    {
      const TSightCircleMemo scope;
      const Snapshot before = Take();
      ApplyUnitSight(crowd[3], false);
      static ObstacleRecord planted;
      planted = ObstacleRecord{};
      planted.x = crowd[3]->x + 3;
      planted.y = crowd[3]->y;
      planted.type = 1;
      planted.cls = 2;
      PlaceMapObjectOnHex(&planted);
      ApplyUnitSight(crowd[3], true);
      EXPECT_FALSE(Take().counters == before.counters);  // the tree hides what lies behind it
      ApplyUnitSight(crowd[3], false);
      RemoveMapObjectFromHex(&planted);
      ApplyUnitSight(crowd[3], true);
    }
    SightCircleMemoOn = true;
    std::vector<uint8_t> kinds;
    ForEachMapHex([&](int x, int y) { kinds.insert(kinds.end(), HexAt(x, y).lastSeenKind, HexAt(x, y).lastSeenKind + 9); });
    return std::tuple{Take(), kinds, trace};
  };
  const auto walked = play(false);
  const auto laidAgain = play(true);
  EXPECT_TRUE(std::get<0>(walked) == std::get<0>(laidAgain));
  EXPECT_EQ(std::get<1>(walked), std::get<1>(laidAgain));
  EXPECT_EQ(std::get<2>(walked), std::get<2>(laidAgain));
  EXPECT_GT(std::get<2>(walked).size(), 10u);
  SightHooks = saved;
}

}  // namespace

}  // namespace zk::unitstest

namespace zk::unitstest {
namespace {

// The slopes of the sight walk without a division: the same truncated quotients as the division
// over every distance of the rings (to 100 hexes) and numerators of heights in bytes, at the
// edges of each quotient, and the same answers to "above m" over the slots' range of m.
TEST(SightSlopes, ProductsGiveTheDivisionsQuotients) {
  std::vector<int32_t> distances;
  for (int dx = -100; dx <= 100; ++dx)
    for (int dy = -100; dy <= 100; ++dy)
      if ((dx || dy) && std::abs(dx) <= 100 && std::abs(dy) <= 100) distances.push_back(SightDistance(dx, dy));
  std::sort(distances.begin(), distances.end());
  distances.erase(std::unique(distances.begin(), distances.end()), distances.end());
  ASSERT_LT(distances.back(), 1 << 14);
  constexpr int32_t kMost = 263 * 1000;  // (255 + 8) x 1000: the steepest slope of the walk
  for (const int32_t d : distances) {
    const uint64_t r = SlopeReciprocal(d);
    for (int32_t q = -(kMost / d) - 1; q <= kMost / d + 1; ++q)
      for (const int32_t a : {q * d - 1, q * d, q * d + 1}) {
        if (std::abs(a) > kMost) continue;
        ASSERT_EQ(SlopeOver(a, r), a / d) << a << " / " << d;
        for (const int32_t m : {a / d - 1, a / d, a / d + 1, -128, -1, 0, 127})
          ASSERT_EQ(SlopeAbove(a, d, m), a / d > m) << a << " / " << d << " above " << m;
      }
    for (const int32_t a : {kMost, -kMost, 0}) ASSERT_EQ(SlopeOver(a, r), a / d) << a << " / " << d;
  }
}

}  // namespace
}  // namespace zk::unitstest
