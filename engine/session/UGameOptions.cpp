/*
 * Carries the player's options between the profile, GameOptions and the rules of the player's
 * side. One table drives loading and storing, a second one drives applying, so an option is added
 * by a table row and not by new code. GameTick applies the options while the tick counter is 1,
 * either straight into SideGameOptions or as orders sent under the number from LocalOrderSender.
 */
#include "engine/session/UGameOptions.h"

#include "engine/behaviour/TCommandString.h"
#include "engine/behaviour/UCommandQueue.h"
#include "engine/behaviour/UWorldQueries.h"
#include "engine/foundation/UGameState.h"
#include "engine/foundation/UMultiplayerTables.h"
#include "engine/foundation/URegTree.h"
#include "engine/session/USessionState.h"

#include <string>

namespace zk {

namespace gameoptions {

// The four options of the player's side, with the side-option bytes that carry them.
struct TSideOptionOf {
  uint8_t option;
  bool TGameOptions::*value;
};
// Automatic mission objectives are missing here because they are stored in the profile but not
// applied to a side.
constexpr TSideOptionOf kSideOptions[] = {
    {kOptionStandGround, &TGameOptions::permanentStandGround},
    {kOptionRunAwayWounded, &TGameOptions::runAwayWounded},
    {kOptionRunAwayNonCombat, &TGameOptions::runAwayNonCombat},
    {kOptionRunAwayVehicles, &TGameOptions::runAwayVehicles},
};

struct TStoredOption {
  const char* name;
  bool TGameOptions::*value;
};
// Loading and storing share these names; changing one makes the value saved under the old name
// unread, and the default applies.
constexpr TStoredOption kStoredOptions[] = {
    {"GO_AutoMissionObjectives", &TGameOptions::autoMissionObjectives},
    {"GO_PermanentStandGround", &TGameOptions::permanentStandGround},
    {"GO_RunAwayWounded", &TGameOptions::runAwayWounded},
    {"GO_RunAwayNonCombat", &TGameOptions::runAwayNonCombat},
    {"GO_RunAwayVehicles", &TGameOptions::runAwayVehicles},
};

void SetSideOption(uint8_t option, bool on) {
  const int32_t side = LocalSide();
  if (!IsMultiplayerGame()) {
    // A negative row means that the option has no place in the table. This check and the side
    // range keep the write inside the array.
    const int row = SideGameOptionRow(option);
    if (row >= 0 && side >= 0 && side < MaxSides) SideGameOptions[row][side] = on ? 1 : 0;
    return;
  }
  // Every machine applies the option in the same tick.
  if (side == 0) return;
  TCommandString text;
  if (WriteSideOption(CurrentGameTick(), option, side, on ? 1 : 0, text)) SendCommandString(text, LocalOrderSender());
}

}  // namespace gameoptions

TGameOptionHints& GameOptionHints() {
  static TGameOptionHints hints;
  return hints;
}

void LoadGameOptions() {
  using namespace gameoptions;
  // Defaults come from a fresh object and not from GameOptions, so values of a profile loaded
  // earlier cannot leak into this one.
  const TGameOptions defaults;
  TGameOptionHints& hints = GameOptionHints();
  // Cleared before the profile check, so that loading without a profile also forgets the old
  // hints.
  hints = TGameOptionHints{};
  for (const auto& o : kStoredOptions)
    GameOptions.*o.value = ProfileKey ? ProfileKey->ReadBool(o.name, defaults.*o.value) : defaults.*o.value;
  if (!ProfileKey) return;
  hints.common = static_cast<uint16_t>(ProfileKey->ReadInt("GO_CommonHints", 0));
  // Index 0 to 4 is stored under the numbers 1 to 5.
  for (int i = 0; i < 5; ++i)
    hints.weapons[i] = static_cast<uint16_t>(ProfileKey->ReadInt("GO_WeaponHints" + std::to_string(i + 1), 0));
}

void StoreGameOptions() {
  if (!ProfileKey) return;
  for (const auto& o : gameoptions::kStoredOptions) ProfileKey->WriteBool(o.name, GameOptions.*o.value);
}

void ApplyGameOptions() {
  if (!GameSession().ready) return;
  for (const auto& o : gameoptions::kSideOptions) gameoptions::SetSideOption(o.option, GameOptions.*o.value);
}

int32_t LocalOrderSender() {
  // Player numbers count from 0 and senders from 1: local player 0 sends as 1, and a negative
  // player number gives -1.
  if (!IsMultiplayerGame()) return 1;
  // Without a local player the orders are refused rather than obeyed as the game's own.
  return MultiplayerTables.localPlayer >= 0 ? MultiplayerTables.localPlayer + 1 : -1;
}

}  // namespace zk
