#include <gtest/gtest.h>

#include <random>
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

}  // namespace
}  // namespace zk::unitstest
