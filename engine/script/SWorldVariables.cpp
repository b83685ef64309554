/*
 * Answers the script's reads and writes of variables whose values live in the world tables, the
 * multiplayer tables or behind a hook. A read builds its value from the current state at each
 * call; nothing is cached here. Only the local side and the random seed can be written, and a new
 * side also moves the sight group, the fog and the interface along. A false return tells the
 * caller that the number got no answer here.
 */
#include "engine/script/SWorldVariables.h"

#include "engine/foundation/UGameState.h"
#include "engine/foundation/UMultiplayerTables.h"
#include "engine/foundation/URandom.h"
#include "engine/world/UMoveData.h"
#include "engine/world/USight.h"
#include "engine/world/UUnitTable.h"
#include "engine/world/UWorldHooks.h"

#include <vector>

namespace zk {
namespace {

enum : int32_t {
  kYourSide = 2, kAllUnits = 3, kMultiplayer = 4, kMultiPlayers = 5, kMpGameType = 6, kMpPlayerSide = 7,
  kMpPlayerTeam = 8, kMpPeople = 9, kMpNations = 11, kMpTeams = 12, kMpSidesTeams = 15, kMpSidesNations = 16,
  kMpSidesPositions = 17, kMpSidesPlayersCounts = 18, kMpSidesPlayersNames = 19, kEndOfMission = 63,
  kRandSeed = 66, kMusicNat = 71, kMusicClass = 72, kHoldFreeMode = 73
};

// The waypoint choices draw from this stream too, so a script that writes the seed also resets the
// course of those choices.
constexpr int kScriptRandomStream = 14;

TScriptValue IntegerList(const std::vector<int32_t>& items) {
  std::vector<TScriptValue> values;
  values.reserve(items.size());
  for (int32_t v : items) values.push_back(TScriptValue::Integer(v));
  return TScriptValue::List(std::move(values));
}

// For sides 1 to 8 the value of the side's entry, -1 given as 0.
TScriptValue PerSide(const int32_t (&table)[9]) {
  // Entry 0 is skipped, so the first item belongs to side 1: a table starting 7, 3, -1 gives a
  // list starting 3, 0.
  std::vector<int32_t> items;
  for (int32_t s = 1; s <= 8; ++s) items.push_back(table[s] < 0 ? 0 : table[s]);
  return IntegerList(items);
}

TScriptValue PlacedUnits() {
  // Numbers come out in ascending order; without placed units the list is empty.
  std::vector<int32_t> ids;
  for (int32_t id = 1; id <= UnitCount && id <= kMaxUnits; ++id)
    if (const tclovek* u = UnitTable[id]; u && u->placed) ids.push_back(id);
  return IntegerList(ids);
}

// Teams without sides are left out, so a position in the list is not a team number: if only teams
// 2 and 5 have sides, the first of the two entries is team 2.
TScriptValue TeamSides() {
  std::vector<TScriptValue> teams;
  for (int32_t t = 1; t <= 8; ++t) {
    const auto sides = SidesOfTeam(t);
    if (!sides.empty()) teams.push_back(IntegerList(sides));
  }
  return TScriptValue::List(std::move(teams));
}

// Counts sides, not players: three players on side 1 and one on side 4 give 2.
int32_t SidesWithPlayers() {
  int32_t n = 0;
  for (int32_t s = 1; s <= 8; ++s)
    if (PlayersOfSide(s) > 0) ++n;
  return n;
}

// The local side becomes `side`; the view follows it and is drawn again.
void ChangeLocalSide(int32_t side) {
  // The side and its sight group are set before the fog calls and the hook, so these find the new
  // values. Side 0 leaves `viewGroup` as it was and only reports view mode 2.
  LocalPlayerSide = side;
  int32_t viewMode = 2;
  if (side >= 1) {
    viewMode = 0;
    viewGroup = static_cast<uint8_t>(RuleSightGroup(side));
  }
  RepaintFogForView();
  RefreshFogDisplay();
  if (SightHooks.refreshFogObjects) SightHooks.refreshFogObjects();
  if (auto changed = GameVariableHooks().localSideChanged) changed(side, viewMode);
}

}  // namespace

TGameVariableHooks& GameVariableHooks() {
  static TGameVariableHooks hooks;
  return hooks;
}

bool ReadWorldGameVariable(int32_t number, TScriptValue& value) {
  const auto& mp = MultiplayerTables;
  switch (number) {
    case kYourSide: value = TScriptValue::Integer(LocalPlayerSide); return true;
    case kAllUnits: value = PlacedUnits(); return true;
    case kMultiplayer: value = TScriptValue::Boolean(RuleMultiplayer()); return true;
    case kMultiPlayers: value = TScriptValue::Integer(SidesWithPlayers()); return true;
    case kMpGameType: value = TScriptValue::Integer(mp.gameType); return true;
    case kMpPlayerSide: value = TScriptValue::Integer(LocalPlayerRecordSide()); return true;
    case kMpPlayerTeam: {
      const int32_t side = LocalPlayerRecordSide();
      // The table has entries 0 to 8 only, so a side outside 1 to 8 gives team 0 instead of
      // indexing it.
      value = TScriptValue::Integer(side >= 1 && side <= 8 ? mp.sideTeam[side] : 0);
      return true;
    }
    case kMpPeople: value = TScriptValue::Integer(mp.people); return true;
    case kMpNations: {
      std::vector<int32_t> nations;
      // One item per player, with 0 where the nation table is shorter: three players and recorded
      // nations 1, 3 give 1, 3, 0.
      for (size_t i = 0; i < MultiPlayers.size(); ++i)
        nations.push_back(i < mp.playerNations.size() ? mp.playerNations[i] : 0);
      value = IntegerList(nations);
      return true;
    }
    case kMpTeams: value = TeamSides(); return true;
    case kMpSidesTeams: value = PerSide(mp.sideTeam); return true;
    case kMpSidesNations: value = PerSide(mp.sideNation); return true;
    case kMpSidesPositions: value = PerSide(mp.sidePosition); return true;
    case kMpSidesPlayersCounts: {
      std::vector<int32_t> counts;
      for (int32_t s = 1; s <= 8; ++s) counts.push_back(PlayersOfSide(s));
      value = IntegerList(counts);
      return true;
    }
    case kMpSidesPlayersNames: {
      std::vector<TScriptValue> names;
      for (int32_t s = 1; s <= 8; ++s) names.push_back(TScriptValue::String(GetPlayerNamesOfSide(s)));
      value = TScriptValue::List(std::move(names));
      return true;
    }
    case kEndOfMission:
      // With the hook empty the read returns false and leaves `value` alone, so the caller falls
      // back on its stored value.
      if (auto code = GameVariableHooks().missionEndCode) {
        value = TScriptValue::Integer(code());
        return true;
      }
      return false;
    case kRandSeed: value = TScriptValue::Integer(RandomSeeds[kScriptRandomStream]); return true;
    case kHoldFreeMode: {
      auto hold = GameVariableHooks().holdFreeMode;
      value = TScriptValue::Boolean(hold && hold());
      return true;
    }
    default: return false;
  }
}

bool WriteWorldGameVariable(int32_t number, const TScriptValue& value) {
  const int32_t n = ValueAsInteger(value);
  switch (number) {
    case kYourSide:
      // A side outside 0 to 8 changes nothing, yet the write still counts as handled.
      if (n >= 0 && n <= 8) ChangeLocalSide(n);
      return true;
    case kRandSeed: RandomSeeds[kScriptRandomStream] = n; return true;
    // Variables that can only be read, such as kMultiplayer, end here as well.
    default: return false;
  }
}

}  // namespace zk

namespace zk {

// Every slot of the table and whether it is filled.
THookSlots GameVariableHookSlots() {
  const auto& h = GameVariableHooks();
  return {
      {"localSideChanged", HookSet(h.localSideChanged)},
      {"missionEndCode", HookSet(h.missionEndCode)},
      {"holdFreeMode", HookSet(h.holdFreeMode)},
  };
}

}  // namespace zk
