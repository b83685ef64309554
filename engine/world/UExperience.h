// Experience and skills of persons. Four skills (1 combat, 2 engineering, 3 mechanical,
// 4 science), each with a level 0..10, a basic level, an experience amount and an optional limit.
// Levels follow from experience through one threshold table, three times as steep in single
// player as in multiplayer. Experience comes from damage, work, task events, script built-ins and
// missed campaign missions; a level-up is announced and recomputes the person's derived values.
#pragma once
#include <cstdint>

#include "engine/world/UUnitTable.h"

namespace zk {

enum : int32_t { kSkillCombat = 1, kSkillEngineering = 2, kSkillMechanical = 3, kSkillScience = 4 };

// The thresholds of the levels gained above the basic level, in display units.
constexpr int32_t kExpBaseThresholds[11] = {0,     1000,  3000,  7000,   11000, 20000,
                                            35000, 55000, 90000, 150000, 240000};
// Row 0 single player (base x 30), row 1 multiplayer (base x 10). Built at start-up.
extern int32_t ExpThreshold[2][11];
void InitExpThresholds();
// The row in use: chosen by the multiplayer flag alone.
const int32_t* CurrentExpThresholds();

// Set by each level gained during the current grant; index 1..4.
extern bool LevelUpFlags[5];

// The catch-up amounts of a missed campaign mission k >= 1 (display units); 0 for k < 1.
int32_t MissedMissionSpread(int32_t k);
int32_t MissedMissionSplit(int32_t k);

// Low-level grant: limit handling (limited grants in a campaign mission), add, level-ups.
void AddSkillExp(pjednotka p, int32_t s, int32_t a, bool limited);
// A limited grant with the class rules of apemen and nobles; announces level-ups and then
// recomputes the person and its host.
void AddExperience(pjednotka p, int32_t s, int32_t a);
// s gets a, each other skill a / 4, unlimited; announces and recomputes the person and its host.
void AddExperienceSpread(pjednotka p, int32_t s, int32_t a);
// Voice, dialogue-log line for the first flagged skill, when any flag is set. No recompute.
bool AnnounceLevelUps(pjednotka p);
void AddEventExperience(pjednotka p, int32_t k);
void AddDamageExperience(pjednotka attacker, const tclovek* victim, int32_t a);
// amount x 10 under the multiplayer rules, else x 30.
void AddScaledExperience(pjednotka p, int32_t s, int32_t a);
void RecomputeSkillLevels(pjednotka p);
// Draws from random stream 15.
void SetExperienceFromLevels(pjednotka p);
// Draws four times from random stream 15.
int32_t PickEventSkill(const tclovek* p);
// The levels and experience of skills 1..4 (written to index 0..3) after an
// AddExperienceSpread-like grant; the person is left unchanged.
void PreviewExperienceGain(pjednotka p, int32_t s, int32_t a, int32_t levels[4],
                           int32_t experience[4]);
int32_t ExperienceShown(const tclovek* p, int32_t s);
int32_t NextLevelExperienceShown(const tclovek* p, int32_t s);
void ExperienceLevelRange(int32_t e, int32_t& lower, int32_t& upper);

// Work and task grants; each goes through AddExperience and does nothing without a receiver.
void AddHealExperience(pjednotka healer, int32_t a, bool gotUp);
void AddRepairExperience(pjednotka mechanic, int32_t a);
void AddBuildExperience(pjednotka p, int32_t a);
void AddBehemothBuildExperience(pjednotka p, int32_t a);
void AddVehicleWorkExperience(pjednotka vehicle, int32_t a);
void AddResearchExperience(pjednotka scientist, int32_t a);
void AddProductionExperience(pjednotka worker, int32_t a);
void AddCombatExperienceX10(pjednotka p, int32_t a);
void AddEngineerExperience(pjednotka p, int32_t a);
void AddEngineerExperienceX5(pjednotka p, int32_t a);
void AddScientistExperienceX3(pjednotka p, int32_t a);
void AddScientistExperienceX9(pjednotka p, int32_t a);
void AddMechanicExperienceX3(pjednotka p, int32_t a);
void AddDriverExperience(pjednotka vehicle, int32_t a);

// Fills the experience hooks of the creators (levels from experience, experience from levels,
// catch-up experience of missed missions).
void InstallExperienceCreationHooks();

}  // namespace zk
