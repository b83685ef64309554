/*
 * Turns what units do into skill experience and skill levels. The work, heal and combat grants
 * scale an amount and go through Grant to AddExperience, which applies class rules and calls
 * AddSkillExp; that function raises levels and marks them in the shared LevelUpFlags.
 * AnnounceLevelUps reads those flags, so callers clear them before adding. Other functions derive
 * levels from stored experience or the reverse, and are handed to unit creation as hooks.
 */
#include "engine/foundation/SRound.h"
#include "engine/world/UExperience.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/foundation/PLang.h"
#include "engine/foundation/URandom.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UCreation.h"
#include "engine/world/UUnitStats.h"
#include "engine/world/UWorkEvents.h"
#include "engine/world/UWorldHooks.h"

namespace zk {

// Total experience needed for each level above the basic skill. Row 0 holds the base values times
// 30, row 1, used in multiplayer, times 10.
int32_t ExpThreshold[2][11];
// Indexed by skill 1..4, with entry 0 unused. AddSkillExp only sets flags, so old ones remain
// until someone clears them.
bool LevelUpFlags[5];

namespace {

struct ExpThresholdInit {
  // Runs during static initialisation, so the tables are filled without an explicit call.
  ExpThresholdInit() { InitExpThresholds(); }
} expThresholdInit;

// Catch-up amounts of the missed campaign missions 1..20.
constexpr int32_t kSpread[21] = {0,    400,  500,  600,  800,  1000, 1200, 1500, 1900, 2400, 3000,
                                 3700, 4700, 5800, 7300, 9100, 4700, 5800, 7300, 9100, 4700};
constexpr int32_t kSplit[21] = {0,    1250, 1500, 1750, 2000,  2250,  2500, 2750, 3000, 3500, 4000,
                                4500, 5500, 7500, 10000, 20000, 5500, 7500, 10000, 20000, 5500};

// Missions after the table go on with the four-mission cycle its last rows repeat.
int32_t MissedMissionRow(int32_t k) { return k <= 20 ? k : 16 + (k - 16) % 4; }


// Holds a 64-bit amount at the int32_t limits instead of letting it wrap.
int32_t Saturate(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

bool IsSkill(int32_t s) { return s >= 1 && s <= 4; }

int32_t ExperienceClassType(const tclovek* p) {
  const tdefclass* c = ClassRowOf(p);
  return c ? c->classType : 0;
}

// The table has eleven entries; an index past the end reads the last one.
int32_t ThresholdAt(const int32_t* t, int32_t j) { return t[std::clamp(j, 0, 10)]; }

void ClearLevelUpFlags() {
  for (bool& f : LevelUpFlags) f = false;
}

void RequestInfoRefresh(pjednotka u) {
  if (u && WorldRuleHooks.requestUnitInfoRefresh) WorldRuleHooks.requestUnitInfoRefresh(u);
}

const TVehicleTail* VehicleTailOf(const tclovek* v) {
  return (v && v->kind == kKindVehicle) ? &v->vehicle : nullptr;
}

// A grant of an amount computed wider than the record holds.
void Grant(pjednotka p, int32_t s, int64_t a) {
  // Units that are not persons are dropped here, so the callers need not check whom they pass.
  if (IsPersonUnit(p)) AddExperience(p, s, Saturate(a));
}

}  // namespace

void InitExpThresholds() {
  for (int j = 0; j <= 10; ++j) {
    ExpThreshold[0][j] = kExpBaseThresholds[j] * 30;
    ExpThreshold[1][j] = kExpBaseThresholds[j] * 10;
  }
}

const int32_t* CurrentExpThresholds() { return ExpThreshold[RuleMultiplayer() ? 1 : 0]; }

// Past mission 20 rows 16 to 19 repeat: mission 21 gives 16 + 5 % 4 = 17 and a spread of 5800.
// Numbers below 1 give 0.
int32_t MissedMissionSpread(int32_t k) { return k >= 1 ? kSpread[MissedMissionRow(k)] : 0; }
int32_t MissedMissionSplit(int32_t k) { return k >= 1 ? kSplit[MissedMissionRow(k)] : 0; }

// Adds to one skill and raises its level as far as the total allows. It neither announces nor
// recomputes anything; the callers do that.
void AddSkillExp(pjednotka p, int32_t s, int32_t a, bool limited) {
  if (!IsPersonUnit(p) || !IsSkill(s)) return;
  TPersonTail& h = p->person;
  // The cap counts only in a campaign mission, and a negative limit means the skill has none.
  if (limited && RuleCampaignMission() > 0 && h.limit[s] >= 0) {
    if (h.limit[s] < a) {
      // With 100 left and 250 offered, 100 is granted and the limit becomes 0; the next grant then
      // returns without adding anything.
      const int32_t old = h.limit[s];
      h.limit[s] = 0;
      if (old == 0) return;
      a = old;
    } else {
      h.limit[s] -= a;
    }
  }
  h.experience[s] = Saturate(int64_t{h.experience[s]} + a);
  const int32_t* t = CurrentExpThresholds();
  // Thresholds count from the basic skill: skill 3 with basic 2 is compared with entry 2. The loop
  // lets one large grant raise several levels, up to 10, and a total equal to the threshold is not
  // yet enough.
  while (h.skill[s] < 10 &&
         h.experience[s] > ThresholdAt(t, h.skill[s] - h.basicSkill[s] + 1)) {
    ++h.skill[s];
    LevelUpFlags[s] = true;
  }
}

bool AnnounceLevelUps(pjednotka p) {
  int32_t first = 0;
  // Only the lowest-numbered raised skill is announced, even if several went up.
  for (int32_t s = 1; s <= 4 && !first; ++s)
    if (LevelUpFlags[s]) first = s;
  if (!first || !p) return false;
  WorkExclamation(5, p, 19 + first);
  WorkDialogLogEntry(p, GetText(384) + u": " + WorkObjectName(p), 7, 3);
  return true;
}

void AddExperience(pjednotka p, int32_t s, int32_t a) {
  if (!IsPersonUnit(p)) return;
  ClearLevelUpFlags();
  TPersonTail& h = p->person;
  switch (ExperienceClassType(p)) {
    // Class types 6 and 5 ignore the requested skill and learn through combat, type 6 at half the
    // amount. The other experience entries are then overwritten, so they do not grow on their own.
    case 6:
      AddSkillExp(p, kSkillCombat, a / 2, true);
      h.experience[2] = h.experience[1];
      h.experience[3] = h.experience[4] = 0;
      break;
    case 5:
      AddSkillExp(p, kSkillCombat, a, true);
      h.experience[2] = h.experience[3] = h.experience[4] = h.experience[1];
      break;
    default: AddSkillExp(p, s, a, true); break;
  }
  RequestInfoRefresh(p);
  RequestInfoRefresh(h.container);
  // Stats depend on levels, so they are recomputed only when one went up.
  if (AnnounceLevelUps(p)) RecomputeUnitAndHostStats(p);
}

void AddExperienceSpread(pjednotka p, int32_t s, int32_t a) {
  if (!IsPersonUnit(p) || !IsSkill(s)) return;
  ClearLevelUpFlags();
  // The chosen skill gets the full amount and the other three a quarter: 400 gives 400 and 100
  // each. The mission limit is neither applied nor used up.
  for (int32_t i = 1; i <= 4; ++i) AddSkillExp(p, i, i == s ? a : a / 4, false);
  AnnounceLevelUps(p);
  // The derived values are part of the shared world: every machine recomputes every side's units.
  RecomputeUnitAndHostStats(p);
}

void AddEventExperience(pjednotka p, int32_t k) {
  if (!IsPersonUnit(p) || k < 1) return;
  // Picked once, so both grants below favour the same skill even if the first one changes the
  // levels.
  const int32_t m = PickEventSkill(p);
  AddExperienceSpread(p, m, MissedMissionSpread(k) * 30);
  const double split = MissedMissionSplit(k);
  // For mission 1 the split of 1250 gives 22500 to the chosen skill and 7500 to each other one, on
  // top of the spread of 12000 and 3000. Unlike the spread, this part goes through the class rules
  // and the mission limit.
  for (int32_t i = 1; i <= 4; ++i)
    AddExperience(p, i, i == m ? RoundHalfEven(split * 0.6 * 30) : RoundHalfEven(split * 0.2 * 30));
}

int32_t PickEventSkill(const tclovek* p) {
  if (!IsPersonUnit(p)) return kSkillCombat;
  const TPersonTail& h = p->person;
  const int32_t* t = CurrentExpThresholds();
  int32_t best = 1;
  double bestScore = 0;
  for (int32_t i = 1; i <= 4; ++i) {
    double v = h.skill[i];
    if (h.skill[i] < 10) {
      // Kept within 0..9 so that l + 1 is still a valid threshold entry.
      const int32_t l = std::clamp(h.skill[i] - h.basicSkill[i], 0, 9);
      v += static_cast<double>(h.experience[i]) / (t[l + 1] - t[l]);
    }
    // The random share can let a slightly weaker skill win, so the choice is not fixed by the
    // levels alone.
    const double score = v + RandomStream15(150) / 100.0;
    if (i == 1 || score > bestScore) {
      best = i;
      bestScore = score;
    }
  }
  return best;
}

void AddDamageExperience(pjednotka attacker, const tclovek* victim, int32_t a) {
  if (!attacker) return;
  // Hitting a unit towards which the attitude is 1, or a building of kind 38, teaches nothing.
  if (victim && (RuleAttitude(attacker->side, victim->side) == 1 || BuildingKind(victim) == 38))
    return;
  // Large hits count less: above 1000 the excess is halved, and what is still above 2000 is halved
  // again. So 1600 gives 1300, while 5000 becomes 3000 and then 2500.
  if (a > 1000) a = 1000 + (a - 1000) / 2;
  if (a > 2000) a = 2000 + (a - 2000) / 2;
  switch (attacker->kind) {
    case kKindPerson: {
      const bool engineerAttack = attacker->person.class_ == 2 && attacker->person.activeAttack == 2;
      Grant(attacker, engineerAttack ? kSkillEngineering : kSkillCombat, int64_t{a} * 12);
      break;
    }
    case kKindVehicle: {
      const TVehicleTail& t = attacker->vehicle;
      // A driver on board earns three times as much per point as a remote one.
      if (t.control == 1) Grant(t.driver, kSkillMechanical, int64_t{a} * 6);
      else if (t.control == 2) Grant(t.remoteDriver, kSkillMechanical, int64_t{a} * 2);
      break;
    }
    case kKindBuilding: {
      const int32_t kind = BuildingKind(attacker);
      const TBuildingTail& t = attacker->building;
      // Only the first occupant of a bunker or turret earns the experience.
      if ((kind == kBBunker || kind == kBTurret) && t.insideCount > 0)
        Grant(t.inside[0], kSkillCombat, int64_t{a} * 6);
      break;
    }
    default: break;
  }
}

void AddScaledExperience(pjednotka p, int32_t s, int32_t a) {
  // Uses the same factors as the threshold rows, so the amount is meant in base threshold units.
  Grant(p, s, int64_t{a} * (RuleMultiplayerRules() ? 10 : 30));
}

void RecomputeSkillLevels(pjednotka p) {
  if (!IsPersonUnit(p)) return;
  TPersonTail& h = p->person;
  const int32_t* t = CurrentExpThresholds();
  for (int32_t s = 1; s <= 4; ++s) {
    const int32_t basic = h.basicSkill[s];
    // Counts the levels gained above the basic skill. Stopping at a total of 10 also keeps the
    // index inside the table.
    int32_t j = 0;
    while (basic + j < 10 && h.experience[s] >= t[j + 1]) ++j;
    h.skill[s] = static_cast<uint8_t>(basic + j);
    // At the top level surplus experience is cut to the threshold: with a basic skill of 3 it
    // becomes t[7].
    if (h.skill[s] == 10) h.experience[s] = t[10 - basic];
  }
}

void SetExperienceFromLevels(pjednotka p) {
  if (!IsPersonUnit(p)) return;
  TPersonTail& h = p->person;
  const int32_t* t = CurrentExpThresholds();
  for (int32_t s = 1; s <= 4; ++s) {
    // A level below the basic skill would give a negative threshold index, so it is raised first.
    h.skill[s] = std::max(h.skill[s], h.basicSkill[s]);
    if (h.skill[s] == 10) {
      h.experience[s] = t[10 - h.basicSkill[s]];
      continue;
    }
    const int32_t l = std::min(h.skill[s] - h.basicSkill[s], 10);
    const int32_t u = std::min(l + 1, 10);
    // The random part covers nine tenths of the step to the next level: between 1000 and 2000 the
    // span is 900, so the drawn total stays short of the next level.
    const int32_t span = std::max(0, RoundHalfEven((t[u] - t[l]) * 0.9));
    h.experience[s] = t[l] + RandomStream15(span);
  }
}

// Tries the grant on the real record, copies out the result and puts everything back. The outputs
// are 0-based, so skill 1 is in entry 0; for a unit that is not a person they are not written.
void PreviewExperienceGain(pjednotka p, int32_t s, int32_t a, int32_t levels[4],
                           int32_t experience[4]) {
  if (!IsPersonUnit(p)) return;
  TPersonTail& h = p->person;
  uint8_t savedSkill[5];
  int32_t savedExperience[5];
  bool savedFlags[5];
  std::copy(std::begin(h.skill), std::end(h.skill), savedSkill);
  std::copy(std::begin(h.experience), std::end(h.experience), savedExperience);
  // The flags are saved too, because the trial grant would otherwise leave level-ups marked that
  // never happened.
  std::copy(std::begin(LevelUpFlags), std::end(LevelUpFlags), savedFlags);
  for (int32_t i = 1; i <= 4; ++i) AddSkillExp(p, i, i == s ? a : a / 4, false);
  for (int32_t i = 1; i <= 4; ++i) {
    levels[i - 1] = h.skill[i];
    experience[i - 1] = h.experience[i];
  }
  std::copy(std::begin(savedSkill), std::end(savedSkill), h.skill);
  std::copy(std::begin(savedExperience), std::end(savedExperience), h.experience);
  std::copy(std::begin(savedFlags), std::end(savedFlags), LevelUpFlags);
}

int32_t ExperienceShown(const tclovek* p, int32_t s) {
  if (!IsPersonUnit(p) || !IsSkill(s)) return 0;
  // Divides by the factor that grants were multiplied by, so the number can be compared with the
  // base thresholds.
  return p->person.experience[s] / (RuleMultiplayerRules() ? 10 : 30);
}

int32_t NextLevelExperienceShown(const tclovek* p, int32_t s) {
  if (!IsPersonUnit(p) || !IsSkill(s)) return 0;
  // Uses the unscaled table to match ExperienceShown; past its end the last threshold is returned.
  return ThresholdAt(kExpBaseThresholds, p->person.skill[s] - p->person.basicSkill[s] + 1);
}

void ExperienceLevelRange(int32_t e, int32_t& lower, int32_t& upper) {
  // Ends at the first threshold above e, so the range lies between the entry before it and that
  // one. Below the first threshold, or from the last one on, both bounds are equal.
  int32_t i = 0;
  while (i <= 10 && kExpBaseThresholds[i] <= e) ++i;
  lower = kExpBaseThresholds[std::max(i - 1, 0)];
  upper = i <= 10 ? kExpBaseThresholds[i] : lower;
}

// ---- work and task grants ---------------------------------------------------------------------

void AddHealExperience(pjednotka healer, int32_t a, bool gotUp) {
  // A patient who got up adds a flat 1000, whatever the amount healed.
  Grant(healer, kSkillScience, int64_t{a} * 30 + (gotUp ? 1000 : 0));
}
void AddRepairExperience(pjednotka mechanic, int32_t a) {
  // Multiplied before dividing, so small amounts lose less: 5 gives 35 / 10 = 3.
  Grant(mechanic, kSkillMechanical, int64_t{a} * 7 / 10);
}
void AddBuildExperience(pjednotka p, int32_t a) { Grant(p, kSkillEngineering, int64_t{a} * 20); }
void AddBehemothBuildExperience(pjednotka p, int32_t a) {
  Grant(p, kSkillMechanical, int64_t{a} * 10);
}
void AddVehicleWorkExperience(pjednotka vehicle, int32_t a) {
  // The driver on board takes precedence; the remote driver earns only when there is none.
  if (const TVehicleTail* t = VehicleTailOf(vehicle))
    Grant(t->driver ? t->driver : t->remoteDriver, kSkillMechanical, int64_t{a} * 4);
}
void AddResearchExperience(pjednotka scientist, int32_t a) {
  Grant(scientist, kSkillScience, int64_t{a} * 13);
}
void AddProductionExperience(pjednotka worker, int32_t a) {
  Grant(worker, kSkillMechanical, int64_t{a} * 15);
}
void AddCombatExperienceX10(pjednotka p, int32_t a) { Grant(p, kSkillCombat, int64_t{a} * 10); }
void AddEngineerExperience(pjednotka p, int32_t a) { Grant(p, kSkillEngineering, a); }
void AddEngineerExperienceX5(pjednotka p, int32_t a) {
  Grant(p, kSkillEngineering, int64_t{a} * 5);
}
void AddScientistExperienceX3(pjednotka p, int32_t a) { Grant(p, kSkillScience, int64_t{a} * 3); }
void AddScientistExperienceX9(pjednotka p, int32_t a) { Grant(p, kSkillScience, int64_t{a} * 9); }
void AddMechanicExperienceX3(pjednotka p, int32_t a) {
  Grant(p, kSkillMechanical, int64_t{a} * 3);
}
void AddDriverExperience(pjednotka vehicle, int32_t a) {
  const TVehicleTail* t = VehicleTailOf(vehicle);
  // Integer division rounds down: an amount of 10 gives a driver on board 5 and a remote driver 3.
  if (t && t->driver) Grant(t->driver, kSkillMechanical, a / 2);
  else if (t) Grant(t->remoteDriver, kSkillMechanical, a / 3);
}

// Lets unit creation reach these functions through pointers, without calling this module directly.
void InstallExperienceCreationHooks() {
  CreationHooks.skillsFromExperience = RecomputeSkillLevels;
  CreationHooks.experienceFromSkills = SetExperienceFromLevels;
  CreationHooks.addEventExperience = AddEventExperience;
}

}  // namespace zk
