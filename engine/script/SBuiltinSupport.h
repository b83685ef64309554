// The routines that whole families of built-ins share: reading unit lists, the order senders of
// the Com built-ins, placing and removing a unit for a script, the area test and the unit filter
// language, sorting a list by keys and appending a task list.
#pragma once
#include "engine/behaviour/TCommandString.h"
#include "engine/script/SScriptValue.h"
#include "engine/world/UUnitTable.h"

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace zk {

struct TBuiltinCall;

// Numbers of the game variables the built-ins read and write.
namespace gamevar {
enum : int32_t {
  kUcSide = 20, kUcNation = 21, kUcX = 22, kUcY = 23, kUcDirection = 24, kUcPlaced = 25, kHcName = 26,
  kHcSex = 27, kHcClass = 28, kHcAttr = 29, kHcBasicSkills = 30, kHcSkills = 31, kHcImportance = 32,
  kHcGallery = 33, kHcFaceNumber = 34, kHcAgressivity = 35, kHcLastMission = 36, kVcChassis = 37,
  kVcControl = 38, kVcEngine = 39, kVcWeapon = 40, kVcFuelBattery = 41, kBcType = 42, kBcLevel = 43,
  kBcKind1 = 44, kBcKind2 = 45, kBcTread = 46, kComQueue = 49, kDisablePrediction = 50,
  kEnableHumanPrediction = 51, kIngameVideo = 52, kHideInterfaceAutomaticaly = 53, kInterfaceHidden = 54,
  kStopAction = 55, kStoredTick = 58, kMissionResult = 60, kGainedMedals = 61, kMissingMedals = 62,
  kHcNoSkillLimit = 76
};
}  // namespace gamevar

// The integer value of every element of a list value (a single value counts as a list of one).
std::vector<int32_t> ListIntegers(const TScriptValue& list);
// The cell becomes the list of the integers. A cell that holds a list of as many elements takes
// them in place (a list it shares with others is copied first, as any change of it would be):
// the built-ins that set the same variables for every person they make take no new storage.
void SetIntegerList(TScriptValue& cell, std::initializer_list<int32_t> items);
// The new list [x, y].
TScriptValue HexPairValue(int32_t x, int32_t y);

// Order texts of the script: the tick, the flag from com_queue, the code, the unit list of the
// script's rules (identifiers 0..2000, at most 42) and the parameter part of the code's layout,
// handed to the order queue as the game's order. Nothing is sent (false) when the list gives no
// text or a parameter does not fit its field.
bool SendScriptOrder(uint8_t code, const std::vector<int32_t>& units, const TCommandRecord& parameters);
bool SendUnitsOrder(const std::vector<int32_t>& units, uint8_t code);
bool SendUnitsOrderTo(const std::vector<int32_t>& units, uint8_t code, int32_t x, int32_t y);
bool SendUnitsOrderOnUnit(const std::vector<int32_t>& units, uint8_t code, int32_t unit);
bool SendUnitsOrderOnUnitTo(const std::vector<int32_t>& units, uint8_t code, int32_t unit, int32_t x, int32_t y);
bool SendUnitsOrderWithParameter(const std::vector<int32_t>& units, uint8_t code, int32_t unit, int32_t par);
bool SendUnitsOrderText(const std::vector<int32_t>& units, uint8_t code, int32_t n);  // label of the code
bool SendUnitsOrderText4(const std::vector<int32_t>& units, uint8_t code, int32_t a, int32_t b, int32_t c, int32_t d);
// The attack order: buildings that hold fighters (armoury, barracks, breastwork, fort) are
// replaced by their occupants; missing units are dropped.
bool SendAttackOrder(const std::vector<int32_t>& units, uint8_t code, int32_t target);
// The flag the next script order carries: "+" while com_queue is set, ">" otherwise.
char ScriptOrderFlag();

// Puts an unplaced unit on the map for a script (the effect flag asks for the materialisation
// effect). Returns the unit, or nullptr for a missing unit.
pjednotka PlaceUnitCore(pjednotka u, bool effect);
// Takes a placed unit off the map for a script (out of its vehicle or building for a person).
void RemoveUnitCore(pjednotka u);
// The unit (or the vehicle or building holding it) stands on a cell of area n.
bool IsUnitInArea(const tclovek* u, int32_t area);

// The filter language of the filtering built-ins; problems are reported as warnings of the
// calling built-in (when there is one) and the unit then does not match.
bool UnitMatchesFilter(const tclovek* u, const TScriptValue& filter, TBuiltinCall* call);

// The first `count` elements of list taken in ascending order of sign * key (equal keys keep
// their order); single: only the first of them. count 0 gives the integer 0.
void SortListByKeys(TScriptValue& result, const TScriptValue& list, const TScriptValue& keys, bool single, int32_t sign);

// Battle flag options [code, value]...: 1..3 the defence bonus of people, vehicles and buildings
// in percent, 10 the range, 20 the height (0..100); problems are warnings of the calling built-in.
struct BattleFlagRecord;
void ApplyBattleFlagOptions(BattleFlagRecord& flag, const TScriptValue& options, TBuiltinCall* call);

// Appends tasks [code, x, y, target, par1, par2, repeat] to the unit's queue; false at the first
// element that is short or whose code is not one character (what was read stays).
bool AppendTaskList(pjednotka u, const TScriptValue& list);

}  // namespace zk
