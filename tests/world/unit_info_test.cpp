// The info texts, status markers, side colour codes and speaker caption of units.
#include <cstring>
#include <set>

#include "engine/foundation/PLang.h"
#include "engine/world/UUnitInfo.h"
#include "tests/world/units_fixture.h"

namespace zk::unitstest {
namespace {

// The tests read their captions from a small table set up here, so the expected strings do not
// depend on the language data. Overrides and hooks are globals and are cleared at both ends.
class UnitInfoTest : public UnitsWorld {
 protected:
  void SetUp() override {
    UnitsWorld::SetUp();
    ResetUnitInfoHooks();
    TextOverrides.items.clear();
    for (auto [n, t] : std::initializer_list<std::pair<int, const char16_t*>>{
             {311, u"Speed"}, {312, u"Result speed"}, {313, u"Stamina"}, {314, u"Skills"},
             {315, u"Armour"}, {316, u"Weapon"}, {317, u"Combat"}, {318, u"Combat skill"},
             {322, u"Experience"}, {323, u"Next level"}, {325, u"Upgrade"}, {327, u"Driver"},
             {329, u"Remote"}, {331, u"Computer"}, {333, u"Chassis"}, {336, u"Weapon"},
             {337, u"Engine"}, {349, u"Frequency"}, {350, u"Against persons"},
             {351, u"Against vehicles"}, {352, u"Against buildings"}, {353, u"Unknown"},
             {396, u"No progress"}})
      TextOverrides.items.push_back({n, t});
  }
  void TearDown() override {
    TextOverrides.items.clear();
    ResetUnitInfoHooks();
    UnitsWorld::TearDown();
  }
};

// A factor becomes a percentage by its distance from 1: 1.08 gives +8 and 0.9 gives -10. The sign
// is written for zero too, so no change reads +0%.
TEST_F(UnitInfoTest, NumberTextsOfEachFormat) {
  EXPECT_EQ(SignedNumberText(5), u"+5");
  EXPECT_EQ(SignedNumberText(0), u"+0");
  EXPECT_EQ(SignedNumberText(-7), u"-7");
  EXPECT_EQ(SpacedSignedNumberText(3), u" + 3");
  EXPECT_EQ(SpacedSignedNumberText(-3), u" - 3");
  EXPECT_EQ(PercentOfFactorText(1.0), u"+0%");
  EXPECT_EQ(PercentOfFactorText(1.08), u"+8%");
  EXPECT_EQ(PercentOfFactorText(0.9), u"-10%");
  EXPECT_EQ(PercentOfFactorText(1.125), u"+12%");  // halves go to the even neighbour
  EXPECT_EQ(PlainNumberText(-4), u"-4");
}

TEST_F(UnitInfoTest, ASoldierShowsItsDoubledCombatLevel) {
  pjednotka soldier = Person(5, 5, 1);
  pjednotka mechanic = Person(7, 5, 3);
  soldier->person.skill[1] = 4;
  mechanic->person.skill[1] = 4;
  RecomputeHumanStats(soldier);
  // Both persons have level 4, but a soldier's combat level counts twice and is written 2x4, while
  // the summary below shows the result, 8. The mechanic's level stays plain.
  EXPECT_EQ(SkillLevelText(soldier, 1), u"2x4");
  EXPECT_EQ(SkillLevelText(mechanic, 1), u"4");
  EXPECT_EQ(BuildSkillInfoText(soldier, 1, 1), (TInfoPair{u"Combat skill", u"2x4"}));
  // The combat column of the damage rows names the level and the skill factor 1.08^8.
  EXPECT_EQ(BuildHumanInfoLine(soldier, 3, 2), (TInfoPair{u"Combat 2x4", u"+85%"}));
  EXPECT_EQ(BuildHumanSummary(soldier, 4), u"Combat skill +8");
}

TEST_F(UnitInfoTest, SkillLinesStopAtTheTopLevelAndShowAMissingLimit) {
  pjednotka p = Person(5, 5, 2);
  // Level 10 is the top, so the lines about the next level, 3 and 4, are empty although a limit is
  // set.
  p->person.skill[2] = 10;
  p->person.limit[2] = 5;
  EXPECT_NE(BuildSkillInfoText(p, 2, 2), kEmptyInfoPair);
  EXPECT_EQ(BuildSkillInfoText(p, 2, 3), kEmptyInfoPair);
  EXPECT_EQ(BuildSkillInfoText(p, 2, 4), kEmptyInfoPair);
  p->person.skill[2] = 9;
  p->person.limit[2] = 0;
  EXPECT_EQ(BuildSkillInfoText(p, 2, 3).caption, u"Next level:");
  EXPECT_EQ(BuildSkillInfoText(p, 2, 4), (TInfoPair{u"No progress", u""}));
  p->person.skill[2] = 11;
  EXPECT_EQ(BuildSkillInfoText(p, 2, 2), kEmptyInfoPair);
}

TEST_F(UnitInfoTest, PersonGridExplainsSpeedAndArmour) {
  // speedBonus is an index into bonusNames and speedBonusValue the amount, so the row reads 10,
  // then Light boots +3, then 13 as the result.
  defhuman.classes[1].speedBonus = 2;
  defhuman.classes[1].speedBonusValue = 3;
  bonusNames[2] = u"Light boots";
  pjednotka p = Person(5, 5, 1);
  EXPECT_EQ(BuildHumanInfoLine(p, 1, 1), (TInfoPair{u"Speed", u"10"}));
  EXPECT_EQ(BuildHumanInfoLine(p, 1, 2), (TInfoPair{u"Light boots", u"+3"}));
  EXPECT_EQ(BuildHumanInfoLine(p, 1, 3), kEmptyInfoPair);
  EXPECT_EQ(BuildHumanInfoLine(p, 1, 4), (TInfoPair{u"Result speed", u"13"}));
  EXPECT_EQ(BuildHumanSpeedText(p), u"Result speed: 10 + 3");
  EXPECT_EQ(BuildHumanInfoLine(p, 2, 2), (TInfoPair{u"Skills 0", u"+0%"}));
  EXPECT_EQ(BuildHumanInfoLine(p, 2, 3), kEmptyInfoPair);  // no armour bonus
  // Parameter 10 raises the damage against vehicles and buildings only.
  Params[10] = 120;
  // The changed parameter has to go through the stats before the texts can show it. Taken as a
  // percentage, 120 turns the damage of 100 into 120, shown as +20% and as 100 + 20.
  RecomputeHumanStats(p);
  EXPECT_EQ(BuildHumanInfoLine(p, 3, 3), kEmptyInfoPair);
  EXPECT_EQ(BuildHumanInfoLine(p, 4, 3), (TInfoPair{u"Upgrade", u"+20%"}));
  EXPECT_EQ(BuildHumanInfoLine(p, 4, 4), (TInfoPair{u"Against vehicles", u"120"}));
  EXPECT_EQ(BuildHumanDamageText(p, 2), u"Against vehicles: 100 + 20");
}

TEST_F(UnitInfoTest, AVehicleWithControlLevelZeroShowsPlusZeroPercent) {
  pjednotka v = Vehicle(5, 5);
  pjednotka driver = Person(9, 9, 1);
  v->vehicle.driver = driver;
  // The driver was linked by hand, so the vehicle's stats are worked out again before the texts
  // are read.
  RecomputeVehicleStats(v);
  ASSERT_EQ(ControlLevel(v), 0);
  EXPECT_EQ(BuildControlLine(v, 3), (TInfoPair{u"Driver 0", u"+0%"}));
  EXPECT_EQ(BuildVehicleInfoLine(v, 3, 2), (TInfoPair{u"Driver 0", u"+0%"}));
  EXPECT_EQ(BuildVehicleInfoLine(v, 3, 1), (TInfoPair{u"Weapon", u"100"}));
  EXPECT_EQ(BuildVehicleInfoLine(v, 3, 4), (TInfoPair{u"Against persons", u"100"}));
  // A mechanic's doubled level shows in the caption and in the factor.
  defhuman.classes[1].classType = 3;
  driver->person.skill[3] = 2;
  // The doubled level is 4. The control skill has a rate of its own: it gives +26% here, where the
  // 1.08 of the combat skill would give +36%.
  EXPECT_EQ(BuildControlLine(v, 3), (TInfoPair{u"Driver 2x2", u"+26%"}));
  // Without its driver the caption keeps only the blank.
  v->vehicle.driver = nullptr;
  EXPECT_EQ(BuildControlLine(v, 3), (TInfoPair{u"Driver ", u"+0%"}));
}

TEST_F(UnitInfoTest, VehicleSpeedRowMovesTheControlPairBehindTheEnginePercent) {
  pjednotka v = Vehicle(5, 5);
  EXPECT_EQ(BuildVehicleInfoLine(v, 1, 1), (TInfoPair{u"Chassis", u"20"}));
  EXPECT_EQ(BuildVehicleInfoLine(v, 1, 2).caption, u"Driver ");
  EXPECT_EQ(BuildVehicleInfoLine(v, 1, 3), kEmptyInfoPair);
  Params[5] = 150;
  // 150 percent of the chassis speed 20 is 30, so the engine column shows +10 and pushes the
  // driver pair from column 2 to column 3.
  RecomputeVehicleStats(v);
  EXPECT_EQ(BuildVehicleInfoLine(v, 1, 2), (TInfoPair{u"Engine", u"+10"}));
  EXPECT_EQ(BuildVehicleInfoLine(v, 1, 3).caption, u"Driver ");
  // A ridden animal shows only its results in the speed and armour rows.
  v->vehicle.chassis = 31;
  EXPECT_EQ(BuildVehicleInfoLine(v, 1, 1), kEmptyInfoPair);
  EXPECT_EQ(BuildVehicleInfoLine(v, 2, 2), kEmptyInfoPair);
  EXPECT_NE(BuildVehicleInfoLine(v, 2, 4), kEmptyInfoPair);
}

TEST_F(UnitInfoTest, StatusMarkersOfEachKind) {
  pjednotka v = Vehicle(5, 5);
  int32_t a = 0, b = 0;
  GetUnitStatusIcons(v, a, b);
  EXPECT_EQ(a, -1);
  EXPECT_EQ(b, 4);  // a manual vehicle without its driver
  v->vehicle.outOfFuel = true;
  GetUnitStatusIcons(v, a, b);
  // Two markers at once: the one for lack of fuel, 7, takes the first place and the missing driver
  // stays second. With a single marker the first place is -1.
  EXPECT_EQ(a, 7);
  EXPECT_EQ(b, 4);
  v->vehicle.control = 2;
  GetUnitStatusIcons(v, a, b);
  EXPECT_EQ(b, 8);

  // The warning state comes from unit behaviour.
  UnitInfoHooks.unitWarningState = [](const tclovek*) { return 2; };
  pjednotka p = Person(9, 9, 1);
  GetUnitStatusIcons(p, a, b);
  EXPECT_EQ(a, -1);
  EXPECT_EQ(b, 1);  // a single marker goes second

  pjednotka tower = Building(kTTower, 15, 15);
  ASSERT_NE(tower, nullptr);
  GetUnitStatusIcons(tower, a, b);
  EXPECT_EQ(b, 5);  // a turret without a weapon
  // Action 18 is what upgrading and rebuilding set. With it the turret shows no marker, though it
  // still has no weapon.
  tower->action = 18;
  GetUnitStatusIcons(tower, a, b);
  EXPECT_EQ(a, -1);
  EXPECT_EQ(b, -1);
}

TEST_F(UnitInfoTest, SideColourCodes) {
  EXPECT_EQ(SideColourText(9), u"^FFFFFF");
  EXPECT_EQ(SideColourText(-1), u"^FFFFFF");
  defsides.sides[3].color = 0x0000FF;
  EXPECT_EQ(SideColourText(3), u"^0000FF");
  // The lowest 24 bits make the code: 7F is dropped, and -1 has all bits set and gives FFFFFF.
  EXPECT_EQ(SideColourCode(0x7FABCDEF), u"^ABCDEF");
  EXPECT_EQ(SideColourCode(-1), u"^FFFFFF");
}

TEST_F(UnitInfoTest, SpeakerCaptionLeavesTheNumberedStreamsAlone) {
  pjednotka p = Person(5, 5, 1, 2);
  std::strcpy(p->person.name, "Anna Bell");
  defsides.sides[2].color = 0x00FF00;
  int32_t seeds[RandomStreamCount + 1];
  // Copies the seeds, place 0 included, for the comparison at the end. The caption draws from a
  // generator of its own, so that showing a speaker does not shift the numbers other code gets.
  std::memcpy(seeds, RandomSeeds, sizeof seeds);
  const uint32_t shared = RuntimeRandom.Seed;

  TSpeakerCaption caption;
  bool mouthMoved = false;
  for (int frame = 0; frame < 400; ++frame) {
    UpdateSpeakerCaption(caption, p, true, u"Hello", frame);
    // Shows that the face did change during the run; otherwise the unchanged seeds below would
    // prove nothing.
    mouthMoved = mouthMoved || caption.mouth != 0;
  }
  EXPECT_EQ(caption.line1, u"^00FF00Anna Bell:");
  EXPECT_EQ(caption.line2, u"Hello");
  EXPECT_TRUE(mouthMoved);
  EXPECT_EQ(std::memcmp(seeds, RandomSeeds, sizeof seeds), 0);
  EXPECT_EQ(RuntimeRandom.Seed, shared);

  UpdateSpeakerCaption(caption, p, false, u"Hello", 400);
  EXPECT_EQ(caption.line1, u"^00FF00Anna Bell");
  EXPECT_EQ(caption.line2, u"");
  UpdateSpeakerCaption(caption, nullptr, true, u"", 401);
  EXPECT_EQ(caption.line1, u"");
  EXPECT_EQ(caption.speaker, nullptr);
}

// The talking face changes once the face counter has moved on by more than 3 since its last
// change: the mouth stays closed (0) for the first steps of a speaker, a skipped stretch of the
// counter gives one change, and a new speaker starts the wait again.
TEST_F(UnitInfoTest, TheTalkingFaceChangesInStepsOfTheFaceCounter) {
  pjednotka p = Person(5, 5, 1, 1), q = Person(6, 5, 1, 2);
  std::strcpy(p->person.name, "Anna Bell");
  std::strcpy(q->person.name, "Karl Ost");
  TSpeakerCaption c;
  // Traced: after 100 the first change comes at 104, a distance of 4, then at 108. The jump to 130
  // gives one change, 133 is too near and 134 is not. At 135 q takes over, so its first change is
  // at 139.
  struct Step {
    pjednotka speaker;
    int32_t counter;
    bool changes;
  } steps[] = {
      {p, 100, false}, {p, 101, false}, {p, 103, false}, {p, 104, true},  {p, 105, false},
      {p, 107, false}, {p, 108, true},  {p, 130, true},  {p, 133, false}, {p, 134, true},
      {q, 135, false}, {q, 138, false}, {q, 139, true},
  };
  for (const Step& s : steps) {
    // A change is seen by the moved seed, since a newly drawn face may equal the old one.
    const uint32_t before = c.random.Seed;
    UpdateSpeakerCaption(c, s.speaker, true, u"Line", s.counter);
    EXPECT_EQ(c.random.Seed != before, s.changes) << "counter " << s.counter;
    if (s.counter < 104) { EXPECT_EQ(c.mouth, 0) << "closed before the first change"; }
  }
  // Over a long line every mood, mouth frame and second face state comes up, and no other value.
  std::set<int32_t> moods, mouths, states;
  // q had its first change at 139, so mouth 0 does not appear any more. A change every 4 steps
  // gives nearly 10,000 draws, enough for each value to come up.
  for (int32_t counter = 140; counter < 40000; ++counter) {
    UpdateSpeakerCaption(c, q, true, u"Line", counter);
    moods.insert(c.mood);
    mouths.insert(c.mouth);
    states.insert(c.faceState);
  }
  EXPECT_EQ(moods, (std::set<int32_t>{0, 1, 2}));
  EXPECT_EQ(mouths, (std::set<int32_t>{1, 2, 3, 4}));
  EXPECT_EQ(states, (std::set<int32_t>{0, 1, 2}));
}

TEST_F(UnitInfoTest, QueuesOfABuildingComeFromItsTasks) {
  pjednotka f = Building(kTFactory, 15, 15);
  ASSERT_NE(f, nullptr);
  f->action = 23;
  for (int k = 0; k < 4; ++k) f->building.construct[k] = k + 1;
  // Tasks with an even index have code 'j' and feed production, those with an odd index have code
  // 'i' and feed research. Twenty of each are offered, more than a queue holds.
  UnitInfoHooks.taskAt = [](const tclovek*, int32_t i, uint8_t& code, int32_t& p1, int32_t& p2) {
    if (i >= 40) return false;
    code = i % 2 ? 'i' : 'j';
    p1 = 0x0201 + i;
    p2 = 0x0403;
    return true;
  };
  const auto production = GetProductionQueue(f);
  ASSERT_EQ(production.size(), kMaxQueueEntries);
  // With action 23 the first entry is the building's present construct. The others are read byte
  // by byte, low byte first: 0x0201 and 0x0403 give 1, 2, 3, 4, and task 2 has 0x0203, hence 3, 2,
  // 3, 4.
  EXPECT_EQ(production[0], (TQueueEntry{{1, 2, 3, 4}}));
  EXPECT_EQ(production[1], (TQueueEntry{{1, 2, 3, 4}}));
  EXPECT_EQ(production[2], (TQueueEntry{{3, 2, 3, 4}}));
  f->action = 0;
  const auto research = GetResearchQueue(f);
  ASSERT_EQ(research.size(), kMaxQueueEntries);
  // Tasks 1, 3 and so on up to 19 fill the ten places: 0x0201 + 1 is 0x0202, and 0x0201 + 19 is
  // 0x0214.
  EXPECT_EQ(research.front(), 0x0202);
  EXPECT_EQ(research.back(), 0x0214);
}

}  // namespace
}  // namespace zk::unitstest
