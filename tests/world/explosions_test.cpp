/*
 * Drives the explosion list tick by tick and checks what reaches the rest of the world. An entry
 * is scheduled for a tick, directly or through ResolveHit, and TickExplosions works on the list at
 * the current tick, which the tests move by hand through Now. The fixture replaces the hooks for
 * wounds, script events, pushes and game speed with recorders, so most tests compare recorded
 * calls instead of lost lives. New entries go to the front of the list, and several checks depend
 * on that newest-first order. Charges on special hexes, saving and loading, pixel rings, vehicle
 * impacts and the counts of affected hexes are covered as well.
 */
#include <cmath>
#include <map>

#include "engine/foundation/SaveStream.h"
#include "engine/world/UExplosions.h"
#include "engine/world/UHexFieldCounts.h"
#include "engine/world/UMapBuilder.h"
#include "engine/world/UWorldState.h"
#include "engine/world/UMoveData.h"
#include "engine/world/USideContacts.h"
#include "engine/world/USight.h"
#include "engine/world/USpecialHexes.h"
#include "units_fixture.h"

namespace zk::unitstest {
namespace {

// One recorded wound. The unit is kept by id, so a record can still be matched after the unit is
// destroyed, and the damage values are copied out of the array the hook receives.
struct THit {
  int32_t id;
  double strength, share;
  int32_t side;
  pjednotka attacker;
  int32_t damage[3];
};
struct TEventCall {
  int32_t event, a, b, c;
};

// The recorders live at namespace scope so that hook lambdas without captures can reach them. The
// clock starts at 1, which keeps a contact noted at the first tick distinct from the 0 of no
// contact.
int32_t Now = 1;
std::vector<THit> Hits;
std::vector<TEventCall> Events;
std::vector<std::pair<int32_t, int32_t>> SentAway;  // distance, direction
int32_t GameSpeed = 3;

class ExplosionsTest : public UnitsWorld {
 protected:
  // The order matters: the hooks are reset first and the recorders installed afterwards, because a
  // later reset would remove them again.
  void SetUp() override {
    UnitsWorld::SetUp();
    Now = 1;
    Hits.clear();
    Events.clear();
    SentAway.clear();
    GameSpeed = 3;
    ResetExplosionHooks();
    WorldRuleHooks.currentTick = [] { return Now; };
    ExplosionHooks.woundUnit = [](const int32_t d[3], pjednotka u, int32_t side, double s,
                                  pjednotka a, double share) {
      Hits.push_back({u->id, s, share, side, a, {d[0], d[1], d[2]}});
    };
    ExplosionHooks.raiseScriptEvent = [](int32_t e, int32_t, int32_t a, int32_t b, int32_t c) {
      Events.push_back({e, a, b, c});
    };
    ExplosionHooks.sendUnitAway = [](pjednotka, int32_t dist, int32_t dir) {
      SentAway.emplace_back(dist, dir);
    };
    ExplosionHooks.gameSpeed = [] { return GameSpeed; };
    ExplosionHooks.setGameSpeed = [](int32_t s) { GameSpeed = s; };
  }
  // The list is emptied before the base fixture takes the world down, since entries can hold
  // pointers to units as attackers.
  void TearDown() override {
    ResetExplosions();
    ResetExplosionHooks();
    UnitsWorld::TearDown();
  }

  // Three different values, so that a mixed-up index shows in a comparison.
  static constexpr int32_t kDamage[3] = {100, 200, 300};

  // Runs the explosion tick at every tick from the current one to `last`.
  static void RunTo(int32_t last) {
    // The current tick is run too, so a caller that has already ticked at Now runs it a second
    // time. The loop leaves Now one past the end, and the line after it sets the clock back to the
    // last tick run.
    for (; Now <= last; ++Now) TickExplosions();
    Now = last;
  }
  static std::map<int32_t, double> StrengthById() {
    std::map<int32_t, double> m;
    // A unit hit more than once keeps only its last strength here; tests that care about the
    // number of hits look at Hits itself.
    for (const THit& h : Hits) m[h.id] = h.strength;
    return m;
  }
  static int32_t ListLength() {
    int32_t n = 0;
    for (TExplosion* e = ExplosionList; e; e = e->next) ++n;
    return n;
  }
};

// Each kind's area: persons at offsets from the target hex (15, 15) and the strength each takes
// (0: not hit).
TEST_F(ExplosionsTest, EachKindReachesItsHexesWithItsWeights) {
  // A strength of 0 marks a person just outside the area, who must not appear among the hits at
  // all. Kind 2 shares one hit over three hexes, kind 6 over the six around the target but not the
  // target itself, and kind 7 weakens by ring from 1 to 0.67 to 0.33.
  struct Placed {
    int dx, dy;
    double strength;
  };
  struct Case {
    uint8_t kind, dir;
    std::vector<Placed> persons;
    double share;
  } cases[] = {
      {2, 0, {{0, 0, 1 / 3.0}, {0, -1, 1 / 3.0}, {-1, -1, 1 / 3.0}, {1, 0, 0}}, 1},
      {8, 6, {{0, 0, 1 / 3.0}, {-1, -1, 1 / 3.0}, {0, -1, 0}}, 1},
      {6, 0, {{0, 0, 0}, {1, 0, 1 / 6.0}, {-1, -1, 1 / 6.0}, {2, 0, 0}}, 1},
      {7, 0, {{0, 0, 1}, {0, 1, 0.67}, {2, 1, 0.33}, {-2, -2, 0.33}, {3, 0, 0}}, 1},
      {10, 3, {{0, 0, 1}, {1, 0, 0}}, 1},
      {12, 0, {{0, 0, 1}, {1, 1, 1}, {-1, 0, 1}, {0, -1, 0}}, 1},
      {27, 0, {{0, 0, 0}, {0, 1, 1}, {1, 1, 1}, {2, 2, 0}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.kind));
    ResetExplosions();
    Hits.clear();
    std::vector<pjednotka> people;
    for (const Placed& p : c.persons) people.push_back(Person(15 + p.dx, 15 + p.dy));
    ScheduleExplosion(Now, c.kind, nullptr, kDamage, 15, 15, c.dir, -1, 4);
    TickExplosions();
    const auto got = StrengthById();
    for (size_t i = 0; i < people.size(); ++i) {
      auto it = got.find(people[i]->id);
      if (c.persons[i].strength == 0) {
        EXPECT_EQ(it, got.end()) << i;
      } else {
        ASSERT_NE(it, got.end()) << i;
        EXPECT_NEAR(it->second, c.persons[i].strength, 1e-9) << i;
      }
    }
    // The side given at scheduling is passed on with each hit, except for kind 27, whose hits
    // belong to no side.
    for (const THit& h : Hits) EXPECT_EQ(h.side, c.kind == 27 ? -1 : 4);
    EXPECT_EQ(ExplosionList, nullptr);
    // The cases reuse the same hexes around (15, 15), so these persons have to go before the next
    // ones are placed.
    for (pjednotka p : people) destroy_unit(p, false);
  }
}

// The shares of the three hexes are added up per unit before the hit is reported. The depot covers
// all three and gets a single hit of 3 x 1/3 = 1, not three small ones, while a person stands on
// one hex and gets 1/3.
TEST_F(ExplosionsTest, ABuildingOnAllThreeHexesTakesTheWholeHitAPersonAThird) {
  pjednotka depot = Depot(15, 15);
  ASSERT_NE(depot, nullptr);
  pjednotka p = Person(20, 20);
  ScheduleExplosion(Now, 2, nullptr, kDamage, 15, 15, 0, -1, -1);
  ScheduleExplosion(Now, 2, nullptr, kDamage, 20, 20, 0, -1, -1);
  TickExplosions();
  ASSERT_EQ(Hits.size(), 2u);
  // Both entries of the tick ran, the newest first.
  EXPECT_EQ(Hits[0].id, p->id);
  EXPECT_NEAR(Hits[0].strength, 1 / 3.0, 1e-9);
  EXPECT_EQ(Hits[1].id, depot->id);
  EXPECT_NEAR(Hits[1].strength, 1.0, 1e-9);
}

// The side is stored in the entry when it is scheduled, so it outlives the attacker. The attacker
// itself must be looked at again when the entry runs, as the unit can be destroyed in between and
// the stored pointer would then lead nowhere.
TEST_F(ExplosionsTest, AFallenAttackerCountsAsNoneButItsSideStays) {
  pjednotka a = Person(10, 10, 1, 2);
  pjednotka v = Person(15, 15);
  ScheduleHitFrom(Now + 1, 10, a, kDamage, 15, 15, 0);
  destroy_unit(a, false);
  RunTo(Now + 1);
  ASSERT_EQ(Hits.size(), 1u);
  EXPECT_EQ(Hits[0].id, v->id);
  EXPECT_EQ(Hits[0].attacker, nullptr);
  EXPECT_EQ(Hits[0].side, 2);
}

// The fuse is the kind byte itself, counting up once per walk from 156: 99 walks reach 255 and the
// hundredth wraps to 0. Zero means burnt out, and only the following walk removes the hex and
// schedules the charge, which goes off one tick later still.
TEST_F(ExplosionsTest, AFuseBurnsAHundredWalksAndItsChargeGoesOffTheTickAfter) {
  Params[16] = 50;
  pjednotka p = Person(15, 15);
  LayDelayedCharge(p);
  ASSERT_EQ(SpecialHexCount, 1);
  ASSERT_EQ(SpecialHexes[1].kind, 156);
  for (int i = 0; i < 99; ++i) TickSpecialHexes();
  EXPECT_EQ(SpecialHexes[1].kind, 255);
  TickSpecialHexes();
  EXPECT_EQ(SpecialHexes[1].kind, 0);
  EXPECT_EQ(ExplosionList, nullptr);
  TickSpecialHexes();
  EXPECT_EQ(SpecialHexCount, 0);
  ASSERT_NE(ExplosionList, nullptr);
  EXPECT_EQ(ExplosionList->kind, kExplCharge);
  EXPECT_EQ(ExplosionList->tick, Now + 1);
  EXPECT_EQ(ExplosionList->attacker, p);

  pjednotka ring2 = Person(17, 16);
  pjednotka ring4 = Person(19, 15);
  TickExplosions();
  // The charge is due at Now + 1, so a tick at the present time must leave it waiting.
  EXPECT_TRUE(Hits.empty());
  ++Now;
  TickExplosions();
  int32_t full[3];
  ChargeDamage(p, full);
  const auto got = StrengthById();
  ASSERT_EQ(got.size(), 2u);
  // The person who laid the charge stands on its hex and is hit in full: being the attacker gives
  // no protection.
  EXPECT_NEAR(got.at(p->id), 1.0, 1e-9);
  EXPECT_NEAR(got.at(ring2->id), 0.67, 1e-9);
  EXPECT_FALSE(got.count(ring4->id));
  // Params[16] is a percentage of the full charge damage, so 50 halves it.
  EXPECT_EQ(Hits[0].damage[0], full[0] * 50 / 100);
  EXPECT_NEAR(Hits[0].share, 1 / 3.0, 1e-9);
}

TEST_F(ExplosionsTest, StoppedActionHoldsTheFuses) {
  pjednotka p = Person(15, 15);
  LayDelayedCharge(p);
  // While this hook reports true the walk must not advance a fuse, so the kind stays at 156.
  ExplosionHooks.stopAction = [] { return true; };
  TickSpecialHexes();
  EXPECT_EQ(SpecialHexes[1].kind, 156);
}

// Charges listed behind a source or a teleport exit (as a loaded table may have them) go off,
// and two charges detonating one after the other both go in the same walk.
TEST_F(ExplosionsTest, ChargesBehindSourcesAndExitsStillGoOff) {
  // Kind 0 is a burnt-out fuse. Two of them stand side by side because removing an entry while
  // walking the table could make the walk skip the one that moves into its place.
  struct Entry {
    int x, y;
    uint8_t kind;
  } table[] = {{5, 5, kSpecialSiberite}, {6, 5, kSpecialTeleportExit}, {7, 5, 0},
               {8, 5, 0},                {9, 5, kSpecialOil},          {10, 5, 200},
               {11, 5, kSpecialRemoteCharge}};
  for (const Entry& t : table) {
    // Entries start at index 1, so the count is raised before it is used as an index.
    SpecialHexEntry& e = SpecialHexes[++SpecialHexCount];
    e = SpecialHexEntry{};
    e.x = t.x;
    e.y = t.y;
    e.kind = t.kind;
  }
  TickSpecialHexes();
  ASSERT_EQ(SpecialHexCount, 5);
  // 200 has become 201: the fuse behind the removed entries still moves exactly one step. The
  // remaining entries keep their order.
  const uint8_t left[] = {kSpecialSiberite, kSpecialTeleportExit, kSpecialOil, 201,
                          kSpecialRemoteCharge};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(SpecialHexes[i + 1].kind, left[i]) << i;
  ASSERT_EQ(ListLength(), 2);
  // The charge at x = 7 is met first and the one at 8 after it, so the later one heads the list.
  EXPECT_EQ(ExplosionList->x, 8);
  EXPECT_EQ(ExplosionList->next->x, 7);
  for (TExplosion* e = ExplosionList; e; e = e->next) EXPECT_EQ(e->kind, kExplCharge);
}

// Contamination acts on every tick up to its own, wounding each person in range on one tick in
// ten, and its last tick turns into an explosion that uses up the deposit. Strength falls with
// distance as (range + 1 - d) / (range + 1), here (11 - 2) / 11 = 9/11.
TEST_F(ExplosionsTest, DepositContaminationWoundsOnItsPeriodAndEndsInAnExplosion) {
  // The deposit must be there from the start, because contamination without one ends without an
  // explosion.
  ASSERT_TRUE(AddSpecialHex(15, 15, kSpecialSiberite, -1));
  pjednotka p = Person(17, 15);        // two hex steps away
  pjednotka far = Person(15 + 11, 15);  // beyond the range of 10
  const int32_t weak[3] = {10, 10, 0};
  ScheduleHitFrom(30, kExplContamination, nullptr, weak, 15, 15, 6);
  RunTo(30);
  // Counter 30..1: the person's period (id + tick) mod 10 = 0 comes three times.
  ASSERT_EQ(Hits.size(), 4u);
  for (const THit& h : Hits) {
    EXPECT_EQ(h.id, p->id);
    EXPECT_NEAR(h.strength, 9 / 11.0, 1e-9);
  }
  EXPECT_EQ(Hits[0].damage[0], 10);
  // The first three hits carry the weak damage of the entry; the fourth is the closing explosion
  // with damage from the constants.
  EXPECT_EQ(Hits[3].damage[0], defgameconstants.contamination_explosiondamage[1]);
  EXPECT_EQ(SpecialHexCount, 0);
  ASSERT_EQ(Events.size(), 1u);
  EXPECT_EQ(Events[0].event, 20);
  EXPECT_EQ(ExplosionList, nullptr);
  (void)far;
}

// The entry has almost 300 ticks to go when its deposit disappears. The very next tick has to drop
// it, without the closing explosion and without the script event.
TEST_F(ExplosionsTest, ContaminationStopsQuietlyWhenTheDepositIsGone) {
  ASSERT_TRUE(AddSpecialHex(15, 15, kSpecialSiberite, -1));
  Person(16, 15);
  const int32_t weak[3] = {10, 10, 0};
  ScheduleHitFrom(300, kExplContamination, nullptr, weak, 15, 15, 6);
  RunTo(3);
  RemoveSpecialHex(15, 15, kSpecialSiberite);
  Hits.clear();
  ++Now;
  TickExplosions();
  EXPECT_EQ(ExplosionList, nullptr);
  EXPECT_TRUE(Events.empty());
}

// Strength is divided by the square root of T - C + 1, where T is the duration and C the ticks
// left, so it fades with age. An entry longer than the rule makes that term negative, 10 - 40 + 1
// = -29, and it has to be held at 1 or the root and the division would fail.
TEST_F(ExplosionsTest, BlastContaminationFadesAndNeverDividesByZero) {
  defgameconstants.siberiteexplosion_contamination_duration = 10;
  // A period of 1 wounds on every tick, so the fading can be read from one tick to the next.
  defgameconstants.siberiteexplosion_contamination_period = 1;
  pjednotka p = Person(17, 15);  // d = 2 of range 20
  const int32_t dmg[3] = {5, 5, 0};
  ScheduleHitFrom(10, kExplBlastContamination, nullptr, dmg, 15, 15, 6);
  ScheduleHitFrom(40, kExplBlastContamination, nullptr, dmg, 15, 15, 6);  // longer than the rule
  TickExplosions();
  ASSERT_EQ(Hits.size(), 2u);
  for (const THit& h : Hits) EXPECT_NEAR(h.strength, 19 / 21.0, 1e-9) << h.id;
  Hits.clear();
  ++Now;
  TickExplosions();  // the first entry is at 9 now: T - C + 1 = 2
  ASSERT_EQ(Hits.size(), 2u);
  // The entry scheduled first comes second, as the list runs newest first. With C = 9 the term is
  // 10 - 9 + 1 = 2, hence the root of 2.
  EXPECT_NEAR(Hits[1].strength, 19 / 21.0 / std::sqrt(2.0), 1e-9);
  EXPECT_EQ(Hits[1].id, p->id);
  RunTo(Now + 40);
  EXPECT_EQ(ExplosionList, nullptr);
}

// The explosion raises effectCount on the hexes of a disc and leaves a field entry behind, which
// lowers the same hexes when its time is up.
TEST_F(ExplosionsTest, TimeShiftingRaisesAFieldThatFallsAgain) {
  Params[37] = 100;
  defgameconstants.timeshifting_duration = 3;
  ScheduleExplosion(Now, kExplTimeShift, nullptr, kDamage, 15, 15, 6, -1, 1);
  TickExplosions();
  EXPECT_EQ(HexAt(15, 15).effectCount, 1);
  EXPECT_EQ(HexAt(20, 15).effectCount, 1);
  EXPECT_EQ(HexAt(21, 15).effectCount, 0);
  ASSERT_NE(ExplosionList, nullptr);
  EXPECT_EQ(ExplosionList->kind, kExplTimeShiftField);
  // The field entry carries the radius in its first damage value: 5 covers x = 20 but not 21.
  // Raising and lowering must use the same radius, or hexes would stay affected after the end.
  EXPECT_EQ(ExplosionList->damage[0], 5);
  RunTo(Now + 3);
  EXPECT_EQ(HexAt(15, 15).effectCount, 0);
  EXPECT_EQ(HexAt(20, 15).effectCount, 0);
  EXPECT_EQ(ExplosionList, nullptr);
}

// Strength falls by a quarter per ring outside the body: 1.0 next to it, 0.25 in the fourth ring,
// nothing in the fifth. A vehicle's body takes up the first ring, so its rings start one further
// out, at 2, and end at 5.
TEST_F(ExplosionsTest, SelfDestructionReachesFourRingsBeyondTheBody) {
  struct Case {
    bool vehicle;
    std::vector<std::pair<int, double>> ringsAndStrength;  // persons at (15 + ring, 15)
  } cases[] = {
      {false, {{1, 1.0}, {4, 0.25}, {5, 0}}},
      {true, {{2, 1.0}, {5, 0.25}, {6, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vehicle);
    Hits.clear();
    Events.clear();
    pjednotka a = c.vehicle ? Vehicle(15, 15) : Person(15, 15);
    ASSERT_NE(a, nullptr);
    // Read now, because the attacker destroys itself and its pointer cannot be used afterwards.
    const int32_t id = a->id;
    std::vector<pjednotka> people;
    for (auto [r, s] : c.ringsAndStrength) people.push_back(Person(15 + r, 15));
    ResolveHit(a, nullptr, a->x, a->y, false, 19);
    RunTo(Now + 1);
    const auto got = StrengthById();
    for (size_t i = 0; i < people.size(); ++i) {
      const double want = c.ringsAndStrength[i].second;
      if (want == 0) EXPECT_FALSE(got.count(people[i]->id));
      else EXPECT_NEAR(got.at(people[i]->id), want, 1e-9);
    }
    for (const THit& h : Hits) EXPECT_NEAR(h.share, 0.5, 1e-9);
    EXPECT_EQ(UnitTable[id], nullptr);
    ASSERT_EQ(Events.size(), 1u);
    EXPECT_EQ(Events[0].event, 3);
    EXPECT_EQ(Events[0].a, id);
    for (pjednotka p : people) destroy_unit(p, false);
  }
}

// The unit two hexes away is sent 8 x 50 / 100 = 4 hexes, with the percentage from Params[39], in
// the direction leading from the centre to it. The unit six hexes away and the attacker at the
// centre are left alone.
TEST_F(ExplosionsTest, ShockWaveSendsUnitsAwayByDistance) {
  Params[39] = 50;
  pjednotka a = Person(15, 15);
  Person(17, 15);
  Person(21, 15);
  ScheduleExplosion(Now, kExplShock, a, kDamage, 15, 15, 6, a->id, a->side);
  TickExplosions();
  ASSERT_EQ(SentAway.size(), 1u);
  EXPECT_EQ(SentAway[0].first, 8 * 50 / 100);
  EXPECT_EQ(SentAway[0].second, HexDirectionTo(15, 15, 17, 15));
}

// The rocket stops the game speed at its first tick, spreads its blast over the following ten and
// then gives back the speed it found. Units within the total destruction range are removed
// outright, each with event 2, and those further out get one weakened hit.
TEST_F(ExplosionsTest, SiberiteRocketBlastsRingByRingAndRestoresTheGame) {
  defgameconstants.siberiteexplosion_duration = 10;
  defgameconstants.siberiterocket_range = 5;
  defgameconstants.siberiteexplosion_totaldestroyrange = 1;
  // Well outside the blast range of 5, so the shooter survives and its side can identify the blast
  // hits below.
  pjednotka shooter = Person(3 + 8, 3);
  pjednotka centre = Person(15, 15);
  pjednotka ring1 = Person(16, 15);
  pjednotka ring3 = Person(18, 15);
  // Both units are gone when they are checked, so their ids are kept rather than their pointers.
  const int32_t centreId = centre->id, ring1Id = ring1->id;
  ScheduleHitFrom(Now, kExplSiberiteRocket, shooter, kDamage, 15, 15, 6);
  TickExplosions();
  EXPECT_EQ(GameSpeed, 0);
  ASSERT_FALSE(Events.empty());
  EXPECT_EQ(Events[0].event, 12);
  EXPECT_EQ(Events[0].a, shooter->id);
  bool sawContamination = false;
  for (int i = 0; i < 10; ++i) {
    ++Now;
    TickExplosions();
    // The list is searched after each tick, because a contamination entry may have run out again
    // by the end of the blast.
    for (TExplosion* e = ExplosionList; e; e = e->next)
      sawContamination |= e->kind == kExplBlastContamination;
  }
  EXPECT_TRUE(sawContamination);
  EXPECT_EQ(UnitTable[centreId], nullptr);
  EXPECT_EQ(UnitTable[ring1Id], nullptr);
  int destroyedEvents = 0;
  for (const TEventCall& e : Events) destroyedEvents += e.event == 2;
  EXPECT_EQ(destroyedEvents, 2);
  int blastHits = 0;
  for (const THit& h : Hits) {
    if (h.side != shooter->side) continue;  // contamination wounds come without a side
    ++blastHits;
    EXPECT_EQ(h.id, ring3->id);
    // One hex step is 86 in these distances: ring 3 is 258 and the range of 5 is 430, which gives
    // 258 / 430 = 0.6.
    EXPECT_NEAR(h.strength, 0.6, 1e-9);  // round((430 - 258 + 86) x 1000 / 430) / 1000
  }
  EXPECT_EQ(blastHits, 1);
  EXPECT_EQ(GameSpeed, 3);
  // Any sight the blast gave on its centre has to end with it.
  for (SightSource* s = SightSources; s; s = s->next) EXPECT_FALSE(s->x == 15 && s->y == 15);
}

// ResolveHit turns a weapon kind into one list entry with its own delay, direction and damage.
// From a base of 100, kind 17 carries four times as much and kind 28 a quarter. Kind 19 goes off
// on the attacker's own hex, and kind 12 lands at (10, 8), ahead of the attacker, not at the
// target.
TEST_F(ExplosionsTest, ShotsAreScheduledByWeaponKind) {
  struct Case {
    int32_t weaponKind;
    uint8_t kind;
    int32_t delay;
    int dir;           // -1: a random direction 0..5
    int32_t damage0;   // the first damage value of the entry
    int tx, ty;        // the hex of the entry
  } cases[] = {
      {2, 2, 4, -1, 100, 14, 10},  {4, 4, 8, -1, 100, 14, 10},   {8, 8, 4, 6, 100, 14, 10},
      {10, 10, 26, 1, 100, -1, -1}, {15, 15, 8, -1, 100, 14, 10}, {17, 17, 10, 6, 400, 14, 10},
      {19, 19, 1, 6, 100, 10, 10},  {28, 28, 10, 6, 25, 14, 10},  {12, 12, 1, 0, 100, 10, 8},
  };
  pjednotka a = Person(10, 10);
  pjednotka t = Person(14, 10, 1, 2);
  a->damageVs[1] = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.weaponKind);
    ResetExplosions();
    // The kind 12 entry takes its hex and direction from the way the attacker faces, so the facing
    // is fixed for each case.
    a->dir = 0;
    ResolveHit(a, t, t->x, t->y, false, c.weaponKind);
    ASSERT_EQ(ListLength(), 1);
    const TExplosion* e = ExplosionList;
    EXPECT_EQ(e->kind, c.kind);
    EXPECT_EQ(e->tick, Now + c.delay);
    if (c.dir >= 0) EXPECT_EQ(e->dir, c.dir);
    else EXPECT_LE(e->dir, 5);
    EXPECT_EQ(e->damage[0], c.damage0);
    if (c.tx >= 0) {
      EXPECT_EQ(e->x, c.tx);
      EXPECT_EQ(e->y, c.ty);
    }
    EXPECT_EQ(e->attackerId, a->id);
    EXPECT_EQ(e->attackerSide, 1);
  }
  EXPECT_TRUE(Hits.empty());
  // These kinds hit at once: the wound is reported inside ResolveHit and nothing is put on the
  // list. Kind 26 passes only half a share.
  for (int32_t k : {0, 1, 26}) {
    ResetExplosions();
    Hits.clear();
    a->weaponKind = static_cast<uint8_t>(k == 0 ? 5 : 0);
    ResolveHit(a, t, t->x, t->y, false, k);
    ASSERT_EQ(Hits.size(), 1u);
    EXPECT_EQ(Hits[0].share, k == 26 ? 0.5 : 1.0);
    EXPECT_EQ(ExplosionList, nullptr);
  }
}

// With the flag set, a shot at a target gives the target's side sight of the attacker's hex for 50
// ticks and notes the tick of contact between the two sides. Both need the target's side, so a
// shot at an empty hex must do neither.
TEST_F(ExplosionsTest, ARealShotShowsTheAttackerAndRegistersContact) {
  pjednotka a = Person(10, 10);
  pjednotka t = Person(14, 10, 1, 2);
  ResolveHit(a, nullptr, 14, 10, true, 1);
  EXPECT_EQ(SightSources, nullptr);  // no target: no sight and no contact, least of all own
  EXPECT_EQ(SideContactMatrix.lastContact[1][1], 0);
  ResolveHit(a, t, t->x, t->y, true, 1);
  ASSERT_NE(SightSources, nullptr);
  EXPECT_EQ(SightSources->side, 2);
  EXPECT_EQ(SightSources->x, 10);
  EXPECT_EQ(SightSources->ticks, 50);
  EXPECT_EQ(SideContactMatrix.lastContact[1][2], Now);
}

// Saving and loading must keep the order of the list, since entries due on the same tick run in
// that order. Loading that simply put each entry at the front would reverse it, and the second
// write would then differ from the first.
TEST_F(ExplosionsTest, TheListSavesAndLoadsInItsOwnOrder) {
  pjednotka a = Person(10, 10, 1, 3);
  ScheduleHitFrom(40, kExplContamination, nullptr, kDamage, 5, 6, 6);
  ScheduleHitFrom(12, 2, a, kDamage, 7, 8, 4);
  ScheduleExplosion(12, 27, nullptr, kDamage, 9, 9, 6, 55, -1);
  for (const bool binary : {false, true}) {
    SCOPED_TRACE(binary);
    // Writes the current list to memory in the chosen mode and returns the bytes, so that two
    // states can be compared exactly.
    auto write = [&] {
      SetSaveBinaryMode(binary);
      SaveStreamCreateInMemory();
      WriteExplosionList();
      SaveStreamClose();
      return SaveStreamBytes();
    };
    const auto first = write();
    LoadStreamOpenBuffer(first, "attacks");
    // The caller takes the section keyword off the stream first; ReadExplosionList expects to
    // start right behind it.
    ASSERT_EQ(LoadReadKeyword(), 196);
    ReadExplosionList();
    LoadStreamClose();
    EXPECT_EQ(ListLength(), 3);
    EXPECT_EQ(ExplosionList->kind, 27);
    // The attacker is found again as the same living unit, so the units must exist before the list
    // is read.
    EXPECT_EQ(ExplosionList->next->attacker, a);
    EXPECT_EQ(write(), first);

    // A damaged copy leaves the list as it was.
    auto cut = first;
    cut.resize(cut.size() / 2);
    LoadStreamOpenBuffer(cut, "attacks");
    ASSERT_EQ(LoadReadKeyword(), 196);
    // The entries have to be read completely before they replace the current list, otherwise a
    // failure halfway would leave a partial one.
    EXPECT_THROW(ReadExplosionList(), EReadException);
    LoadStreamClose();
    EXPECT_EQ(ListLength(), 3);
  }
  ResetExplosions();
  SetSaveBinaryMode(false);
  SaveStreamCreateInMemory();
  WriteExplosionList();
  SaveStreamClose();
  EXPECT_TRUE(SaveStreamBytes().empty());  // nothing is written for an empty list
}

// Pixel rings are cut from the straight distance and hex rings from the number of steps. The two
// agree for every hex up to ring 3, and 129 and 130 lie on either side of the border between rings
// 1 and 2.
TEST(ExplosionRings, PixelRingsFollowTheHexRingsUpToThree) {
  for (int r = 1; r <= 3; ++r)
    ForEachRingHex(0, 0, r, [&](int x, int y) { EXPECT_EQ(PixelRingOf(SightDistance(x, y)), r); });
  EXPECT_EQ(PixelRingOf(0), 0);
  EXPECT_EQ(PixelRingOf(129), 1);
  EXPECT_EQ(PixelRingOf(130), 2);
  EXPECT_EQ(PixelRingOf(SightDistance(4, 2)), 3);  // a hex of hex ring 4 inside pixel ring 3
}

// One shot of this kind becomes one to five entries, so the test checks bounds and not exact
// hexes: each falls within 3 hexes of the target, and its direction is taken from the attacker to
// its own impact hex, not to the target.
TEST_F(ExplosionsTest, ScatteredShotsFallAroundTheLineOfFire) {
  pjednotka a = Person(10, 10);
  ResolveHit(a, nullptr, 16, 10, false, 9);
  const int32_t n = ListLength();
  ASSERT_GE(n, 1);
  ASSERT_LE(n, 5);
  bool onTheLine = false;
  for (TExplosion* e = ExplosionList; e; e = e->next) {
    EXPECT_EQ(e->kind, 9);
    EXPECT_EQ(e->tick, Now + 18);
    EXPECT_LE(HexDistance(16, 10, e->x, e->y), 3);
    EXPECT_EQ(e->dir, HexDirectionTo(10, 10, e->x, e->y));
    // Within 3 hexes of x = 16 on the attacker's row, an impact must lie beyond x = 12.
    onTheLine |= e->y == 10 && e->x > 12;
  }
  EXPECT_TRUE(onTheLine);  // the middle shot keeps the direction of the line
}

std::vector<std::pair<int32_t, int32_t>> Impacts;  // id, amount

// A person two hexes from the vehicle loses 100 and one three hexes away nothing. The damage is
// charged to side 0 and does not stun.
TEST_F(ExplosionsTest, AVehicleImpactHurtsWhatStandsWithinTwoHexes) {
  // This recorder is not among those the fixture clears, so the test empties it itself.
  Impacts.clear();
  ExplosionHooks.damageUnitLives = [](pjednotka u, int32_t amount, int32_t side, bool stun) {
    EXPECT_EQ(side, 0);
    EXPECT_FALSE(stun);
    Impacts.emplace_back(u->id, amount);
  };
  pjednotka v = Vehicle(15, 15);
  pjednotka near = Person(17, 15);
  pjednotka far = Person(18, 15);
  ApplyImpactAt(v, v->x, v->y);
  std::map<int32_t, int32_t> got;
  for (auto [id, amount] : Impacts) got[id] = amount;
  EXPECT_EQ(got[near->id], 100);
  EXPECT_FALSE(got.count(far->id));
}

// The counts of the hexes with a lapser field or a time-shift effect follow the effect discs and
// the noted field changes, near the edge of the map too, and a new map is counted from its hexes.
TEST(HexFieldCounts, FollowTheEffectDiscsAndTheFieldChanges) {
  ResetWorldModel();
  BuildFlatMap(40, 40);
  EXPECT_FALSE(AnyEffectHex());
  EXPECT_FALSE(AnyLapserFieldHex());
  // Two overlapping discs, one of them partly off the map.
  AddEffectDisc(10, 10, 2);
  // Part of this disc lies off the map. Removing it has to leave out the same hexes as adding it
  // did, or the count would not return to zero.
  AddEffectDisc(1, 0, 3);
  EXPECT_TRUE(AnyEffectHex());
  RemoveEffectDisc(10, 10, 2);
  EXPECT_TRUE(AnyEffectHex());
  RemoveEffectDisc(1, 0, 3);
  EXPECT_FALSE(AnyEffectHex());
  // A field that wraps to 0 on one hex and stays on another.
  NoteLapserFieldChange(0, 300);
  NoteLapserFieldChange(0, -5);
  // One hex went 0 to 300 to 0 and another 0 to -5, so one field remains. A negative value counts
  // as a field too.
  NoteLapserFieldChange(300, 0);
  EXPECT_TRUE(AnyLapserFieldHex());
  NoteLapserFieldsCleared();
  EXPECT_FALSE(AnyLapserFieldHex());
  // A map made since is counted from its hexes, whatever was noted before it was asked about.
  BuildFlatMap(30, 30);
  HexAt(5, 5).effectCount = 2;
  // The hex was already changed before this note, and the new map has not been counted yet. The
  // first question counts the hexes themselves, so the note must not be added on top.
  NoteEffectCountChange(0, 1);
  EXPECT_TRUE(AnyEffectHex());
  EXPECT_FALSE(AnyLapserFieldHex());
  ResetWorldModel();
}

}  // namespace
}  // namespace zk::unitstest
