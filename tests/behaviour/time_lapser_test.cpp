// The time lapser's field, the time credit of slowed units and the links of double lasers.
#include "engine/behaviour/UTimeLapser.h"
#include "engine/behaviour/UUnitStep.h"
#include "engine/world/UExplosions.h"
#include "tests/behaviour/path_fixture.h"

#include <vector>

namespace zk::pathtest {
namespace {

// Identifier pairs passed to the stopLaserBeam hook, in call order. It is a global because the
// hook's lambda captures nothing; SetUp empties it for each test.
std::vector<std::pair<int32_t, int32_t>> LapserBeamsStopped;

// Weapon 49 lays the time field and weapon 10 makes the linked beams. Their rules and the world
// queries are replaced with small fixed ones, so the expected numbers depend on the values in
// SetUp and not on game data.
class Lapser : public PathWorld {
 protected:
  void SetUp() override {
    PathWorld::SetUp();
    defvehicles.weapons[49].hasAttack = true;
    defvehicles.weapons[49].attack.range = 2;
    defvehicles.weapons[10].hasAttack = true;
    defupgrades[37].levels[0] = 100;
    defupgrades[38].levels[0] = 100;
    WorldQueryHooks.attitude = [](int32_t a, int32_t b) { return a == b ? 1 : 2; };
    WorldQueryHooks.researched = [](int32_t side, int32_t tech) { return side == 3 && (tech == 31 || tech == 28); };
    ResetDoubleLaserHooks();
    LapserBeamsStopped.clear();
  }
  void TearDown() override {
    ResetDoubleLaserHooks();
    PathWorld::TearDown();
  }

  static pjednotka Armed(int x, int y, int weapon, int side = 1) {
    pjednotka v = Vehicle(x, y);
    v->side = static_cast<uint8_t>(side);
    // With control 3 the weapon works without a crew. Control 1 would need a driver, as the
    // unmanned case below shows.
    v->vehicle.control = 3;
    v->vehicle.weapon = static_cast<uint8_t>(weapon);
    return v;
  }
  // Reads the hexes in a fixed order, row by row within the map's bounds, so two snapshots can be
  // compared position by position.
  static std::vector<int16_t> FieldSnapshot() {
    std::vector<int16_t> field;
    for (int r = CurrentMap->firstRow; r <= CurrentMap->lastRow; ++r)
      for (int c = CurrentMap->firstCol[r]; c <= CurrentMap->lastCol[r]; ++c) field.push_back(HexAt(c, r).lapserField);
    return field;
  }
  static int CountNonZero(const std::vector<int16_t>& field) {
    int n = 0;
    for (int16_t v : field) n += v != 0;
    return n;
  }
  // Takes a unit off the map and out of the table.
  static void Discard(pjednotka u) {
    RemoveUnitFootprint(u, false);
    // The table slot is emptied before the record is freed, so the table never holds a dangling
    // pointer.
    UnitTable[u->id] = nullptr;
    FreeUnitRecord(u);
  }
  static int BeamCount(int x, int y) { return HexAt(x, y).influenceCount; }
  // Link slots are numbered from 1 to 4, and a partner of 0 marks a free one. A link is stored on
  // one of its two lasers only, so the counts of both ends must not be expected to agree.
  static int Links(const tclovek* u) {
    int n = 0;
    for (int i = 1; i <= 4; ++i) n += u->laserLinks[i].partner != 0;
    return n;
  }
};

TEST_F(Lapser, TheFieldCoversTheRingsFromTwoToTheRange) {
  // A ring at distance n has 6n hexes. Range 2 covers ring 2 alone, 12 hexes; range 3 adds 18 and
  // gives 30. Ranges 0 and 1 end before the first covered ring.
  const std::pair<int, int> cases[] = {{0, 0}, {1, 0}, {2, 12}, {3, 30}};
  for (auto [range, hexes] : cases) {
    defvehicles.weapons[49].attack.range = range;
    pjednotka v = Armed(15, 15, 49);
    MoveLapserField(v);
    EXPECT_EQ(CountNonZero(FieldSnapshot()), hexes) << range;
    for (int d = 0; d <= 6; ++d) EXPECT_EQ(HexAt(15 + HexDX[d], 15 + HexDY[d]).lapserField, 0) << range;
    RemoveLapserField(v);
    EXPECT_EQ(CountNonZero(FieldSnapshot()), 0) << range;
    EXPECT_EQ(v->lapserX, 0);
    Discard(v);
  }
  // A strength of 1000 gives 1000 * 73960 / L² on ring 2: L is 172 along a row, 173 up two rows.
  pjednotka v = Armed(15, 15, 49);
  MoveLapserField(v);
  // 172² is 29584, and 73960000 / 29584 is exactly 2500. 173² is 29929, which gives 2471.2, cut to
  // 2471.
  EXPECT_EQ(HexAt(13, 15).lapserField, 2500);
  EXPECT_EQ(HexAt(15, 13).lapserField, 2471);
}

TEST_F(Lapser, MovingTheLapserAndBackRestoresEveryHex) {
  pjednotka other = Armed(10, 10, 49);
  MoveLapserField(other);
  pjednotka v = Armed(14, 12, 49);
  MoveLapserField(v);
  const std::vector<int16_t> before = FieldSnapshot();
  v->x = 15;
  // The old field has to be taken away around the stored lapserX, since x has already changed.
  // What is subtracted must equal what was added, or a remainder would show in the last snapshot.
  MoveLapserField(v);
  EXPECT_NE(FieldSnapshot(), before);
  EXPECT_EQ(v->lapserX, 15);
  v->x = 14;
  MoveLapserField(v);
  EXPECT_EQ(FieldSnapshot(), before);
  // A rebuild lays the same fields again.
  RebuildLapserField();
  EXPECT_EQ(FieldSnapshot(), before);
}

TEST_F(Lapser, AnUnmannedLapserLaysNoField) {
  pjednotka v = Armed(15, 15, 49);
  v->vehicle.control = 1;  // manual, without a driver
  MoveLapserField(v);
  EXPECT_EQ(CountNonZero(FieldSnapshot()), 0);
}

TEST_F(Lapser, AFullFieldLetsAUnitActOnThreeTicksOfTen) {
  struct Case {
    int16_t field;
    int side;
    std::vector<int> acting;
  };
  // The expected ticks fit a slow-down of 700 in 1000, which earns 0.3 credit a tick: 0.3, 0.6,
  // 0.9, then 1.2 acts on tick 4; the 0.2 left over grows to 1.1 on tick 7, and 0.1 to 1.0 on tick
  // 10. Below a field of 150 there is no slow-down.
  const Case cases[] = {
      {150, 1, {4, 7, 10}},
      {149, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {150, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},  // side 3 has the shield technology
  };
  for (const Case& c : cases) {
    pjednotka p = Person(5, 5, 1, c.side);
    p->lapserState = 1.0f;
    HexAt(5, 5).lapserField = c.field;
    std::vector<int> acting;
    for (int tick = 1; tick <= 10; ++tick)
      if (UnitMayActThisTick(p, true)) acting.push_back(tick);
    EXPECT_EQ(acting, c.acting) << c.field << " side " << c.side;
    Discard(p);
  }
}

TEST_F(Lapser, TheUnitStepSkipsASlowedUnit) {
  pjednotka p = Person(5, 5);
  HexAt(5, 5).lapserField = 500;
  std::vector<bool> held;
  for (int tick = 1; tick <= 4; ++tick) {
    StepUnit(p);
    held.push_back(p->heldThisTick);
  }
  EXPECT_EQ(held, (std::vector<bool>{true, true, true, false}));
  EXPECT_EQ(p->idleTicks, 1);  // only the acting tick counted
  // A person inside a vehicle is slowed where the vehicle stands.
  pjednotka v = Armed(20, 20, 2);
  pjednotka q = Person(12, 12);
  q->person.container = v;
  HexAt(20, 20).lapserField = 500;
  EXPECT_EQ(SlowDownAt(q), 700);
}

TEST_F(Lapser, TimeShiftSlowsByDistanceAndRemainingTime) {
  struct Case {
    int32_t factor, remaining, distance;
    int16_t field;
    int32_t slow;
  };
  // The last two numbers are the lapser field on the hex and the expected slow-down. Field and
  // time shift do not add up, the stronger one counts: a field of 150 alone gives 700, which loses
  // to 750 at distance 1 but beats 600 at distance 4.
  const Case cases[] = {
      {100, 200, 0, 0, 900}, {100, 200, 1, 0, 750}, {100, 200, 4, 0, 600}, {100, 200, 6, 0, 0},
      {100, 10, 0, 0, 0},     // 45 is below the smallest slow-down that counts
      {100, 200, 1, 150, 750}, {100, 200, 4, 150, 700},
      {0, 200, 0, 0, 0},      // a factor of 0: an effect without duration slows nothing
  };
  pjednotka p = Person(10, 10);
  for (const Case& c : cases) {
    ResetExplosions();
    defupgrades[37].levels[0] = c.factor;
    const int32_t none[3] = {0, 0, 0};
    TExplosion* e = ScheduleExplosion(c.remaining, kExplTimeShiftField, nullptr, none, 10 + c.distance, 10, 6, -1, 2);
    e->tick = c.remaining;
    HexAt(10, 10).effectCount = 1;
    HexAt(10, 10).lapserField = c.field;
    EXPECT_EQ(SlowDownAt(p), c.slow) << c.factor << " " << c.remaining << " " << c.distance;
    // Half a credit left from an earlier slow-down; where nothing slows the unit any more, one
    // call must fill it up to 1.
    p->lapserState = 0.5f;
    UnitMayActThisTick(p, true);
    if (c.slow == 0) { EXPECT_EQ(p->lapserState, 1.0f); }
  }
  HexAt(10, 10).effectCount = 0;
  EXPECT_EQ(SlowDownAt(p), 0);  // only hexes an effect reaches are looked at
}

class Lasers : public Lapser {
 protected:
  void SetUp() override {
    Lapser::SetUp();
    // The map is 80 wide because lasers stand up to 40 hexes apart here.
    BuildFlatMap(80, 12);
    DoubleLaserHooks.stopLaserBeam = [](pjednotka a, pjednotka b) { LapserBeamsStopped.push_back({a->id, b->id}); };
  }
};

TEST_F(Lasers, LinkWithinThirtyFiveHexes) {
  const std::pair<int, bool> cases[] = {{35, true}, {36, false}};
  for (auto [distance, linked] : cases) {
    pjednotka a = Armed(5, 5, 10);
    pjednotka b = Armed(5 + distance, 5, 10);
    // Only b is updated, yet the link has to appear on a.
    UpdateDoubleLaserLinks(b);
    EXPECT_EQ(Links(a), linked ? 1 : 0) << distance;
    EXPECT_EQ(Links(b), 0) << distance;  // the lower identifier holds the link
    EXPECT_EQ(BeamCount(5 + distance / 2, 5), linked ? 1 : 0) << distance;
    EXPECT_EQ(BeamCount(5, 5), 0);
    CheckDoubleLaserLink(a, nullptr, true);
    EXPECT_EQ(BeamCount(5 + distance / 2, 5), 0);
    Discard(a);
    Discard(b);
  }
}

TEST_F(Lasers, ThreeLasersInRangeAndOneMovingAway) {
  pjednotka a = Armed(5, 5, 10), b = Armed(15, 5, 10), c = Armed(25, 5, 10);
  // Each pair is met from both ends during these updates, and must still be linked and counted on
  // the hexes only once.
  for (pjednotka u : {a, b, c}) UpdateDoubleLaserLinks(u);
  EXPECT_EQ(Links(a), 2);
  EXPECT_EQ(Links(b), 1);
  EXPECT_EQ(Links(c), 0);
  EXPECT_EQ(BeamCount(10, 5), 2);  // a-b and a-c
  EXPECT_EQ(BeamCount(20, 5), 2);  // a-c and b-c
  // c moves out of a's reach: a's beam to it stops, b keeps one.
  RemoveUnitFootprint(c, false);
  c->x = 45;
  PlaceUnitFootprint(c, false);
  UpdateDoubleLaserLinks(c);
  EXPECT_EQ(Links(a), 1);
  EXPECT_EQ(Links(b), 1);
  EXPECT_EQ(BeamCount(10, 5), 1);
  EXPECT_EQ(BeamCount(40, 5), 1);
  EXPECT_EQ(LapserBeamsStopped, (std::vector<std::pair<int32_t, int32_t>>{{a->id, c->id}}));
}

TEST_F(Lasers, AnEnemyOnTheBeamIsFoundButNotOneInsideABunker) {
  pjednotka a = Armed(5, 5, 10), b = Armed(25, 5, 10);
  UpdateDoubleLaserLinks(a);
  pjednotka enemy = Person(15, 5, 1, 2);
  pjednotka friendSoldier = Person(16, 5, 1, 1);
  pjednotka sheltered = Person(17, 5, 1, 2);
  pjednotka bunker = PlaceNew(kKindBuilding, 30, 10, 2, 1);
  // The soldier's own position stays on the beam at x 17; being inside a building is what hides
  // it.
  sheltered->person.container = bunker;
  pjednotka laser = nullptr, partner = nullptr;
  EXPECT_TRUE(FindBeamUnderUnit(enemy, laser, partner));
  EXPECT_EQ(laser, a);
  EXPECT_EQ(partner, b);
  EXPECT_FALSE(FindBeamUnderUnit(friendSoldier, laser, partner));
  EXPECT_FALSE(FindBeamUnderUnit(sheltered, laser, partner));
  pjednotka x = nullptr, y = nullptr;
  FindDoubleLaserPair(friendSoldier, x, y);
  EXPECT_EQ(x, nullptr);
  EXPECT_EQ(y, nullptr);
}

}  // namespace
}  // namespace zk::pathtest
