// The texts and numbers the interface shows about a unit: the info grid that explains how each
// derived value comes about (speed, armour, three damage values), the summary lines, the names,
// class, control and skill texts, the build and research queues of buildings, the two status
// markers drawn over units, the side colour codes of message lines and the speaker caption of
// dialogue. Only the content is built here; the interface lays it out and draws it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundation/URandom.h"
#include "engine/world/UUnitTable.h"

namespace zk {

// A caption and a value; both empty is the empty pair.
struct TInfoPair {
  std::u16string caption;
  std::u16string value;
  bool operator==(const TInfoPair&) const = default;
};
extern const TInfoPair kEmptyInfoPair;

// What the info texts ask of unit behaviour. Every hook defaults to nothing (warning state 0,
// no wild creature, no tasks); unit behaviour fills them at start-up.
struct TUnitInfoHooks {
  int32_t (*unitWarningState)(const tclovek* u) = nullptr;
  bool (*isWildCreature)(const tclovek* u) = nullptr;
  // The task at position index (0 the head) of the unit's queue: its code and two parameters.
  bool (*taskAt)(const tclovek* u, int32_t index, uint8_t& code, int32_t& p1, int32_t& p2) = nullptr;
};
extern TUnitInfoHooks UnitInfoHooks;
void ResetUnitInfoHooks();

// Number texts.
std::u16string SignedNumberText(int32_t n);        // "+5", "-5"
std::u16string SpacedSignedNumberText(int32_t n);  // " + 5", " - 5"
std::u16string PercentOfFactorText(double x);      // 1.08 -> "+8%", 0.9 -> "-10%"
std::u16string PlainNumberText(int32_t n);
// The skill level, "2x" in front when the class doubles that skill.
std::u16string SkillLevelText(const tclovek* person, int32_t skill);

// The info grid: rows a 1 speed, 2 armour, 3..5 damage against persons, vehicles, buildings;
// columns b 1 base value, 2 and 3 modifiers, 4 result.
TInfoPair BuildHumanInfoLine(const tclovek* person, int32_t a, int32_t b);
TInfoPair BuildVehicleInfoLine(const tclovek* vehicle, int32_t a, int32_t b);
TInfoPair BuildWeaponInfoLine(const tclovek* building, int32_t a, int32_t b);
// The control modifier of a vehicle for the power-curve row.
TInfoPair BuildControlLine(const tclovek* vehicle, int32_t row);

// Summary lines.
std::u16string BuildHumanSummary(const tclovek* person, int32_t a);
std::u16string BuildHumanSpeedText(const tclovek* person);
std::u16string BuildHumanArmourText(const tclovek* person);
std::u16string BuildHumanDamageText(const tclovek* person, int32_t i);
std::u16string BuildVehicleSpeedText(const tclovek* vehicle);
std::u16string BuildVehicleArmourText(const tclovek* vehicle);
// A vehicle's or a building's damage value i.
std::u16string BuildWeaponDamageText(const tclovek* unit, int32_t i);
// Sets the text for the vehicle's control; a present rider leaves it as it was.
void BuildControlInfoText(const tclovek* vehicle, std::u16string& text);
std::u16string BuildControlStatusText(const tclovek* vehicle);
std::u16string BuildControlName(const tclovek* vehicle);

// Names.
std::u16string GetUnitDisplayName(const tclovek* u);
std::u16string GetHumanClassText(const tclovek* person);
// The same text as if the person were of class cls.
std::u16string GetHumanClassText(const tclovek* person, int32_t cls);
std::u16string GetChassisName(const tclovek* vehicle);
std::u16string GetEngineName(const tclovek* vehicle);
std::u16string GetWeaponName(const tclovek* vehicle);
std::u16string GetBuildingKindName(const tclovek* building);
std::u16string GetTurretWeaponName(const tclovek* building);
std::u16string GetDriverNameText(const tclovek* building);
// The vehicle's driver or, for a remote vehicle, its controller, with the mechanical skill.
std::u16string BuildVehicleCrewText(const tclovek* vehicle);
// mode 1 the level, 2 the experience, 3 the next level's experience, 4 the limit notice.
TInfoPair BuildSkillInfoText(const tclovek* person, int32_t skill, int32_t mode);

// Queues of buildings, at most 10 entries of four values each.
struct TQueueEntry {
  int32_t values[4] = {};
  bool operator==(const TQueueEntry&) const = default;
};
constexpr size_t kMaxQueueEntries = 10;
std::vector<TQueueEntry> GetProductionQueue(const tclovek* building);
std::vector<int32_t> GetResearchQueue(const tclovek* building);

// The two status markers (-1 none). A single marker is delivered as the second value.
void GetUnitStatusIcons(const tclovek* u, int32_t& first, int32_t& second);

// "^" and six upper-case hexadecimal digits of the low 24 bits.
std::u16string SideColourCode(int32_t value);
// The code of the side's colour; "^FFFFFF" outside 0..8.
std::u16string SideColourText(int32_t side);

// The caption of the speaking unit and its talking face. This is what one player's screen
// shows, so it draws from a generator of its own: the numbered streams are lock-step state and
// must not depend on how many frames a machine draws.
struct TSpeakerCaption {
  std::u16string line1, line2;
  const tclovek* speaker = nullptr;
  int32_t mood = 0;       // 0, 1, 2
  int32_t mouth = 0;      // 1..4 while talking
  int32_t faceState = 0;  // 0, 1, 2
  int32_t faceCounterAtChange = 0;
  TRuntimeRandom random{0x5EA7u};
};
// One frame: `speaker` is the unit whose dialogue sound plays (nullptr when none plays),
// `showText` the interface's dialogue-text option, `text` the current dialogue text and
// `faceCounter` the face-animation counter.
void UpdateSpeakerCaption(TSpeakerCaption& caption, const tclovek* speaker, bool showText,
                          const std::u16string& text, int32_t faceCounter);

}  // namespace zk
