// Experience grants, level-ups by the threshold tables, campaign limits and the recompute after
// a grant.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tests/world/experience_fixture.h"

namespace zk::unitstest {
namespace {

using ExperienceTest = ExperienceWorld;

// The table has two rows, and the Multiplayer flag picks one. MultiplayerRules on its own leaves
// T[5] at 600000, while Multiplayer brings it to 200000, a third. Code that needs the thresholds
// in force has to go through CurrentExpThresholds rather than index a row by the rules flag.
TEST_F(ExperienceTest, ThresholdRowsFollowTheMultiplayerFlagAlone) {
  EXPECT_EQ(ExpThreshold[0][1], 30000);
  EXPECT_EQ(ExpThreshold[0][10], 7200000);
  EXPECT_EQ(ExpThreshold[1][1], 10000);
  EXPECT_EQ(ExpThreshold[1][10], 2400000);
  MultiplayerRules = true;  // a mission of no campaign keeps the single-player row
  EXPECT_EQ(CurrentExpThresholds()[5], 600000);
  Multiplayer = true;
  EXPECT_EQ(CurrentExpThresholds()[5], 200000);
}

// A grant compares strictly: total experience must exceed a threshold before the level rises.
// Levels count from the basic level, so the level reached is the basic level plus the number of
// thresholds passed, held at 10. RecomputeSkillLevels treats an equal value differently, as the
// next test shows.
TEST_F(ExperienceTest, GrantsLevelUpOnlyAboveAThreshold) {
  struct Case {
    bool mp;
    int basic, skill, before, amount, level;
  } cases[] = {
      {false, 0, 0, 0, 30000, 0},        // equal to T[1]: no level
      {false, 0, 0, 0, 30001, 1},
      {true, 0, 0, 0, 10001, 1},         // multiplayer: a third of the single-player amounts
      {false, 0, 0, 0, 3000001, 8},      // several levels in one grant
      {false, 0, 0, 0, 100000000, 10},   // never above 10
      {false, 3, 3, 0, 1650001, 10},     // basic 3 reaches 10 above T[7]
      {false, 2, 4, 90000, 120001, 5},   // counted from the basic level: T[3] = 210000
  };
  for (const Case& c : cases) {
    // The flag has to be set before the grant, because the threshold row is chosen while the grant
    // runs.
    Multiplayer = c.mp;
    pjednotka p = Person(5, 5);
    SetSkills(p, c.basic, c.skill);
    // Set after SetSkills so that the case starts from exactly this amount. In the last case 90000
    // + 120001 = 210001 just passes T[3] = 210000, giving 2 + 3 = 5.
    p->person.experience[3] = c.before;
    AddSkillExp(p, 3, c.amount, false);
    EXPECT_EQ(p->person.skill[3], c.level) << c.amount;
    // The flag tells the caller that the level really rose: it must stay false in the first case,
    // where 30000 only equals the threshold.
    EXPECT_EQ(LevelUpFlags[3], c.level > c.skill) << c.amount;
    destroy_unit(p, false);
  }
}

// Here the comparison is inclusive: experience equal to a threshold already gives the level, so a
// person holding exactly T(1) is level 0 after a grant but level 1 after a recompute. Experience
// beyond what level 10 needs is cut back as well.
TEST_F(ExperienceTest, RecomputeSkillLevelsCountsEqualThresholdsAndClampsAtTen) {
  pjednotka p = Person(5, 5);
  SetSkills(p, 0, 0);
  p->person.experience[1] = T(1);   // equal: counts here
  p->person.basicSkill[2] = 3;
  // Without the clamp this would give 3 + 9 = 12. The skill stops at 10 and the experience drops
  // to T(7), the threshold at which basic 3 reaches 10.
  p->person.experience[2] = T(9);   // basic 3 tops at 10 with T[7]
  p->person.experience[3] = T(2) - 1;
  RecomputeSkillLevels(p);
  EXPECT_EQ(p->person.skill[1], 1);
  EXPECT_EQ(p->person.skill[2], 10);
  EXPECT_EQ(p->person.experience[2], T(7));
  EXPECT_EQ(p->person.skill[3], 1);
  EXPECT_EQ(p->person.skill[4], 0);
}

// Checks that SetExperienceFromLevels and RecomputeSkillLevels are inverses over the levels.
// Experience set for a level must land in that level's own band, or the recompute would move the
// person to another level.
TEST_F(ExperienceTest, LevelsAndExperienceRoundTrip) {
  pjednotka p = Person(5, 5);
  for (int basic = 0; basic <= 10; basic += 2)
    for (int skill = 0; skill <= 10; ++skill) {
      SetSkills(p, basic, skill);
      SetExperienceFromLevels(p);
      // A skill below its basic level is raised to it, so basic 6 with skill 2 becomes level 6 and
      // l = 0, meaning experience is counted from the start of the table.
      const int level = std::max(skill, basic);
      const int l = level - basic;
      ASSERT_EQ(p->person.skill[1], level);
      // Level 10 has no next threshold to form a band with, so the experience is exactly the
      // threshold that reaches it: basic 4 gives T(6).
      if (level == 10) {
        EXPECT_EQ(p->person.experience[1], T(10 - basic));
      } else {
        EXPECT_GE(p->person.experience[1], T(l));
        // The value stays within the lower nine tenths of the band. With l = 0 and T(1) = 30000 it
        // is below 27000, so a freshly set person is not on the verge of the next level.
        EXPECT_LT(p->person.experience[1], T(l) + std::nearbyint((T(l + 1) - T(l)) * 0.9));
      }
      RecomputeSkillLevels(p);
      EXPECT_EQ(p->person.skill[1], level) << basic << " " << skill;
    }
}

// A limit is a remaining allowance that grants use up: 500 less a grant of 300 leaves 200, and a
// following excess is dropped rather than carried over. Minus one means no limit and must not be
// counted down, while zero means nothing more can be earned.
TEST_F(ExperienceTest, CampaignLimits) {
  struct Case {
    int mission, limit, amount;
    bool limited;
    int added, limitAfter;
  } cases[] = {
      {3, 500, 300, true, 300, 200},
      {3, 500, 800, true, 500, 0},    // the remainder only
      {3, 0, 800, true, 0, 0},        // exhausted: nothing
      {3, -1, 800, true, 800, -1},    // no limit
      {3, 500, 800, false, 800, 500}, // unlimited grants pass by
      {0, 500, 800, true, 800, 500},  // outside a campaign mission limits do not apply
  };
  pjednotka p = Person(5, 5);
  for (const Case& c : cases) {
    Mission = c.mission;
    // One person serves all the cases and the check below compares the total, not a difference, so
    // the experience has to be back at zero before each grant.
    SetSkills(p, 0, 0);
    p->person.limit[2] = c.limit;
    AddSkillExp(p, 2, c.amount, c.limited);
    EXPECT_EQ(p->person.experience[2], c.added) << c.limit << " " << c.amount;
    EXPECT_EQ(p->person.limit[2], c.limitAfter) << c.limit << " " << c.amount;
  }
}

// Follows a limit from the creation of a person to its exhaustion. The hooks and the mission must
// be in place before Person is called, since the limit is filled in during creation.
TEST_F(ExperienceTest, CampaignLimitOfACreatedPersonBoundsItsGrants) {
  // The creation hooks are global, so they are kept here and put back at the end; otherwise
  // persons made by later tests would get these limits too.
  const TCreationHooks saved = CreationHooks;
  InstallExperienceCreationHooks();
  Mission = 4;
  CampaignLimitValue = 100;
  WorldRuleHooks.campaignLimit = [](int32_t) { return CampaignLimitValue; };
  pjednotka p = Person(5, 5);
  // The rule's 100 is held as 3000, a factor of 30, the same unit as the stored experience.
  EXPECT_EQ(p->person.limit[1], 3000);
  const int32_t before = p->person.experience[1];
  AddExperience(p, 1, 2000);
  AddExperience(p, 1, 2000);
  // The three grants bring 2000, then the remaining 1000, then nothing.
  AddExperience(p, 1, 2000);
  EXPECT_EQ(p->person.experience[1] - before, 3000);
  EXPECT_EQ(p->person.limit[1], 0);
  CreationHooks = saved;
}

// Two classes redirect a grant. Class 12 turns a grant in skill 3 into half for each of skills 1
// and 2, rounded down, so 1001 gives 500 and 500. Class 5 gets the full amount in all four skills,
// whichever skill was named.
TEST_F(ExperienceTest, ClassRulesOfApemenAndNobles) {
  pjednotka ape = Person(5, 5, 12);
  SetSkills(ape, 0, 0);
  // Nonzero start values show that skills 3 and 4 are actively cleared for this class, not merely
  // left out of the grant.
  ape->person.experience[3] = ape->person.experience[4] = 77;
  AddExperience(ape, 3, 1001);
  EXPECT_EQ(ape->person.experience[1], 500);
  EXPECT_EQ(ape->person.experience[2], 500);
  EXPECT_EQ(ape->person.experience[3], 0);
  EXPECT_EQ(ape->person.experience[4], 0);
  pjednotka noble = Person(8, 8, 5);
  SetSkills(noble, 0, 0);
  AddExperience(noble, 4, 31000);
  for (int s = 1; s <= 4; ++s) EXPECT_EQ(noble->person.experience[s], 31000);
  EXPECT_EQ(noble->person.skill[1], 1);
  EXPECT_EQ(noble->person.skill[4], 0);  // only combat levels change here
}

// A grant that crosses a threshold raises an exclamation and then a log line, and recomputes the
// derived values. A grant that stays below, like the 29000 here, must be silent; the next 2000
// brings 31000, above 30000.
TEST_F(ExperienceTest, LevelUpIsAnnouncedAndRecomputed) {
  pjednotka p = Person(5, 5);
  SetShortString(p->person.name, "Lena");
  SetSkills(p, 0, 0);
  ASSERT_EQ(p->damageVs[1], 100);
  AddExperience(p, 1, 29000);
  EXPECT_TRUE(Events.empty());
  AddExperience(p, 1, 2000);
  ASSERT_EQ(Events.size(), 2u);
  EXPECT_EQ(Events[0].what, "exclamation");
  EXPECT_EQ(Events[0].a, 5);
  // The situation follows the skill: 20 for skill 1 here and 23 for skill 4 below, which fits 19
  // plus the skill number.
  EXPECT_EQ(Events[0].c, 20);
  EXPECT_EQ(Events[1].what, "log");
  EXPECT_EQ(Events[1].b, 7);
  EXPECT_EQ(Events[1].c, 3);
  EXPECT_EQ(Events[1].text, u": Lena");
  // A soldier's combat counts twice: 1.08^2 x 100.
  EXPECT_EQ(p->damageVs[1], 117);

  Events.clear();
  // Skill 1 rose in the earlier grant. If its flag were still set it would be found first and give
  // 20 instead of 23, so each grant has to start with fresh flags.
  AddExperience(p, 4, T(3) + 1);  // the first flagged skill names the situation
  ASSERT_FALSE(Events.empty());
  EXPECT_EQ(Events[0].c, 23);
}

// A spread gives the full amount to the named skill and a quarter, rounded down, to the others:
// 10001 brings 2500. In multiplayer 10001 is also just above the first threshold of 10000.
TEST_F(ExperienceTest, SpreadRecomputesOnEverySide) {
  // Derived values are world state: whether the person's side is the local one must not matter.
  Multiplayer = true;
  for (int local : {0, 1, 2}) {
    LocalSideValue = local;
    pjednotka p = Person(5, 5, 1, 1);
    SetSkills(p, 0, 0);
    // Brings damageVs to the level 0 value, so that the later change can come only from the
    // spread.
    RecomputeHumanStats(p);
    ASSERT_EQ(p->damageVs[1], 100);
    AddExperienceSpread(p, 1, 10001);
    EXPECT_EQ(p->person.skill[1], 1) << local;
    EXPECT_EQ(p->person.experience[2], 2500);
    // 1.08^2 x 100 = 116.64, rounded to 117, whichever side is local. A recompute skipped for
    // foreign sides would give machines different worlds.
    EXPECT_EQ(p->damageVs[1], 117) << "local side " << local;
    destroy_unit(p, false);
  }
}

// Every limit is exhausted inside a campaign mission, where a limited grant would add nothing, yet
// the spread arrives whole: 4003 in skill 3 and 4003 / 4 = 1000 elsewhere. Index 0 of the expected
// values is unused, as skills run from 1 to 4.
TEST_F(ExperienceTest, SpreadIgnoresLimits) {
  Mission = 2;
  pjednotka p = Person(5, 5);
  SetSkills(p, 0, 0);
  for (int s = 1; s <= 4; ++s) p->person.limit[s] = 0;
  AddExperienceSpread(p, 3, 4003);
  const int32_t expected[5] = {0, 1000, 1000, 4003, 1000};
  for (int s = 1; s <= 4; ++s) EXPECT_EQ(p->person.experience[s], expected[s]);
}

// Damage to an enemy becomes experience for whoever fought. The first table fits full value up to
// 1000, half from there to 3000 and a quarter beyond, all times 12: 5000 counts as 1000 + 1000 +
// 500 = 2500.
TEST_F(ExperienceTest, DamageExperience) {
  struct Case {
    int damage, expected;
  } diminishing[] = {{500, 500}, {1000, 1000}, {1500, 1250}, {3000, 2000}, {5000, 2500}};
  for (const Case& c : diminishing) {
    pjednotka a = Person(5, 5, 1, 1);
    pjednotka v = Person(8, 8, 1, 2);
    SetSkills(a, 0, 0);
    AddDamageExperience(a, v, c.damage);
    EXPECT_EQ(a->person.experience[1], c.expected * 12) << c.damage;
    destroy_unit(a, false);
    destroy_unit(v, false);
  }

  pjednotka enemy = Person(20, 20, 1, 2);
  pjednotka friendly = Person(18, 8, 1, 3);
  // Side 1 regards side 3 as something other than an enemy, so hurting its people must not pay.
  Attitudes[1][3] = 1;
  pjednotka soldier = Person(5, 5, 1, 1);
  SetSkills(soldier, 0, 0);
  AddDamageExperience(soldier, friendly, 100);
  EXPECT_EQ(soldier->person.experience[1], 0);
  AddDamageExperience(nullptr, enemy, 100);  // no attacker, nothing

  pjednotka engineer = Person(8, 5, 2, 1);
  SetSkills(engineer, 0, 0);
  // The active attack chooses the skill that is credited: with 2 the full 100 x 12 goes to skill 2
  // and not to combat.
  engineer->person.activeAttack = 2;
  AddDamageExperience(engineer, enemy, 100);
  EXPECT_EQ(engineer->person.experience[2], 1200);

  pjednotka manual = Vehicle(12, 12);
  pjednotka driver = Person(12, 12, 3, 1);
  // Creating the person on the vehicle's hex puts them in the driver's seat. The check is fatal
  // because the grant below reaches the driver only through this link.
  ASSERT_EQ(manual->vehicle.driver, driver);
  SetSkills(driver, 0, 0);
  AddDamageExperience(manual, enemy, 100);
  // The person in the vehicle gets 6 per point of damage, half the rate on foot; a remote
  // controller gets 2 per point.
  EXPECT_EQ(driver->person.experience[3], 600);

  pjednotka remote = Vehicle(16, 12, 1, 2);
  pjednotka controller = Person(9, 10, 3, 1);
  SetSkills(controller, 0, 0);
  remote->vehicle.remoteDriver = controller;
  AddDamageExperience(remote, enemy, 100);
  EXPECT_EQ(controller->person.experience[3], 200);
}

// Each row names the person who should gain, which for vehicle grants is the driver inside or the
// remote controller and not the unit passed in. Driving 11 gives the driver 5, half rounded down,
// but a remote controller only 3.
TEST_F(ExperienceTest, WorkAndTaskGrants) {
  pjednotka p = Person(5, 5);
  pjednotka v = Vehicle(12, 12);
  pjednotka driver = Person(12, 12, 3, 1);
  pjednotka remote = Vehicle(16, 12, 1, 2);
  pjednotka controller = Person(8, 8, 3, 1);
  remote->vehicle.remoteDriver = controller;
  struct Case {
    const char* name;
    std::function<void()> grant;
    pjednotka receiver;
    int skill, amount;
  } cases[] = {
      {"heal", [&] { AddHealExperience(p, 10, false); }, p, 4, 300},
      {"heal, got up", [&] { AddHealExperience(p, 10, true); }, p, 4, 1300},
      {"repair", [&] { AddRepairExperience(p, 25); }, p, 3, 17},
      {"build", [&] { AddBuildExperience(p, 10); }, p, 2, 200},
      {"behemoth", [&] { AddBehemothBuildExperience(p, 10); }, p, 3, 100},
      {"vehicle work, driver", [&] { AddVehicleWorkExperience(v, 10); }, driver, 3, 40},
      {"vehicle work, remote", [&] { AddVehicleWorkExperience(remote, 10); }, controller, 3, 40},
      {"research", [&] { AddResearchExperience(p, 10); }, p, 4, 130},
      {"production", [&] { AddProductionExperience(p, 10); }, p, 3, 150},
      {"training", [&] { AddCombatExperienceX10(p, 10); }, p, 1, 100},
      {"engineer", [&] { AddEngineerExperience(p, 10); }, p, 2, 10},
      {"engineer x5", [&] { AddEngineerExperienceX5(p, 10); }, p, 2, 50},
      {"scientist x3", [&] { AddScientistExperienceX3(p, 10); }, p, 4, 30},
      {"scientist x9", [&] { AddScientistExperienceX9(p, 10); }, p, 4, 90},
      {"mechanic x3", [&] { AddMechanicExperienceX3(p, 10); }, p, 3, 30},
      {"driving", [&] { AddDriverExperience(v, 11); }, driver, 3, 5},
      {"driving, remote", [&] { AddDriverExperience(remote, 11); }, controller, 3, 3},
      {"scaled", [&] { AddScaledExperience(p, 2, 10); }, p, 2, 300},
  };
  for (const Case& c : cases) {
    // Several rows credit the same person and skill, so the gain is measured as a difference.
    const int32_t before = c.receiver->person.experience[c.skill];
    c.grant();
    EXPECT_EQ(c.receiver->person.experience[c.skill] - before, c.amount) << c.name;
  }
  // Without a unit the grants return quietly; reaching the end of the test is the check.
  AddBuildExperience(nullptr, 10);
  AddDriverExperience(nullptr, 10);
}

// MultiplayerRules without Multiplayer changes the scale from 30 to 10, both for adding and for
// showing. The two must agree: 1000 is stored as 10000 and shown as 1000 again, but dividing by 30
// shows 333.
TEST_F(ExperienceTest, StandaloneMissionShowsAndScalesByTen) {
  MultiplayerRules = true;  // a mission of no campaign, single player
  pjednotka p = Person(5, 5);
  SetSkills(p, 0, 0);
  AddScaledExperience(p, 1, 1000);
  EXPECT_EQ(p->person.experience[1], 10000);
  EXPECT_EQ(p->person.skill[1], 0);  // thresholds stay those of single player
  EXPECT_EQ(ExperienceShown(p, 1), 1000);
  MultiplayerRules = false;
  EXPECT_EQ(ExperienceShown(p, 1), 333);
  p->person.basicSkill[1] = 1;
  p->person.skill[1] = 2;
  // The next level is 3, two above the basic level, so the threshold is T(2) = 90000, shown as
  // 90000 / 30 = 3000.
  EXPECT_EQ(NextLevelExperienceShown(p, 1), 3000);
}

// The bounds are in shown units, the single-player thresholds divided by 30: 30000 becomes 1000
// and 7200000 becomes 240000. The lower bound is inclusive, so 1000 belongs to the next range, and
// at the top both bounds are equal because no further level exists.
TEST_F(ExperienceTest, ExperienceLevelRange) {
  struct Case {
    int e, lower, upper;
  } cases[] = {{0, 0, 1000},          {999, 0, 1000},      {1000, 1000, 3000},
               {149999, 90000, 150000}, {240000, 240000, 240000}, {999999, 240000, 240000}};
  for (const Case& c : cases) {
    int32_t lower = -1, upper = -1;
    ExperienceLevelRange(c.e, lower, upper);
    EXPECT_EQ(lower, c.lower) << c.e;
    EXPECT_EQ(upper, c.upper) << c.e;
  }
}

// Catch-up experience has two parts: a spread part that favours one skill with quarters for the
// rest, and a split part shared out by weights.
TEST_F(ExperienceTest, MissedMissionCatchUp) {
  EXPECT_EQ(MissedMissionSpread(15), 9100);
  EXPECT_EQ(MissedMissionSplit(20), 5500);
  EXPECT_EQ(MissedMissionSpread(21), 5800);  // the last four-mission cycle goes on
  EXPECT_EQ(MissedMissionSplit(24), 5500);
  EXPECT_EQ(MissedMissionSpread(0), 0);

  pjednotka p = Person(5, 5);
  SetSkills(p, 0, 0);
  p->person.skill[4] = 6;  // science is far ahead: it takes the main share
  // Raising the basic level along with the skill keeps level 6 consistent with zero experience,
  // since experience counts from the basic level.
  p->person.basicSkill[4] = 6;
  EXPECT_EQ(PickEventSkill(p), 4);
  AddEventExperience(p, 1);
  // spread 400 x 30 = 12000 (a quarter to the others), then split 1250 x 0.6 / 0.2 x 30.
  EXPECT_EQ(p->person.experience[4], 12000 + 22500);
  // The minor skills get 12000 / 4 = 3000 from the spread and 1250 x 0.2 x 30 = 7500 from the
  // split.
  for (int s = 1; s <= 3; ++s) EXPECT_EQ(p->person.experience[s], 3000 + 7500) << s;
}

// The preview works out a spread gain of 4000 in skill 2 without applying it. The output arrays
// start at 0, so index 1 is skill 2 with 29000 + 4000 = 33000 and level 1, and index 0 is skill 1
// with the quarter, 1000.
TEST_F(ExperienceTest, PreviewLeavesThePersonUnchanged) {
  pjednotka p = Person(5, 5);
  SetSkills(p, 0, 0);
  p->person.experience[2] = 29000;
  int32_t levels[4] = {}, experience[4] = {};
  PreviewExperienceGain(p, 2, 4000, levels, experience);
  EXPECT_EQ(levels[1], 1);
  EXPECT_EQ(experience[1], 33000);
  EXPECT_EQ(experience[0], 1000);
  EXPECT_EQ(levels[0], 0);
  EXPECT_EQ(p->person.skill[2], 0);
  EXPECT_EQ(p->person.experience[2], 29000);
  EXPECT_EQ(p->person.experience[0 + 1], 0);
  // The previewed gain crosses a threshold, yet nothing may be announced for a level the person
  // has not received.
  EXPECT_TRUE(Events.empty());
}

}  // namespace
}  // namespace zk::unitstest
