/*
 * Keeps the one table of hooks through which the world built-ins reach the screens, video and
 * session above the script, reports which slots are filled, and registers the built-in families in
 * one call.
 */
#include "engine/script/SWorldBuiltins.h"

namespace zk {

TWorldBuiltinHooks& WorldBuiltinHooks() {
  // Built on first use, so a source that fills slots during static initialisation finds it ready.
  static TWorldBuiltinHooks hooks;
  return hooks;
}

THookSlots WorldBuiltinHookSlots() {
  const auto& h = WorldBuiltinHooks();
  // A new hook needs its own entry here to show in the listing.
  return {
      {"showTeamSelection", HookSet(h.showTeamSelection)},
      {"showSkillsUp", HookSet(h.showSkillsUp)},
      {"setUnitSelected", HookSet(h.setUnitSelected)},
      {"pickSelectionLeader", HookSet(h.pickSelectionLeader)},
      {"markInterfaceRefresh", HookSet(h.markInterfaceRefresh)},
      {"deselectAllUnits", HookSet(h.deselectAllUnits)},
      {"turretWeaponChanged", HookSet(h.turretWeaponChanged)},
      {"playMiniMapVideo", HookSet(h.playMiniMapVideo)},
      {"stopMiniMapVideo", HookSet(h.stopMiniMapVideo)},
      {"miniMapVideoActive", HookSet(h.miniMapVideoActive)},
      {"sendTeamMessage", HookSet(h.sendTeamMessage)},
      {"playerIsComputer", HookSet(h.playerIsComputer)},
      {"isHost", HookSet(h.isHost)},
  };
}

void RegisterWorldBuiltins() {
  RegisterCampaignBuiltins();
  RegisterTaskInfoBuiltins();
  RegisterCargoBuiltins();
  RegisterSightBuiltins();
  RegisterTechBuiltins();
  RegisterBlastBuiltins();
  RegisterLastBuiltins();
}

}  // namespace zk
