/*
 * Holds the session's shared record and its table of hooks, one of each for the whole program, and
 * hands them out by reference, so that a change made by one caller is seen by the others.
 * SessionHookSlots reports which hooks are filled.
 */
#include "engine/session/USessionState.h"

namespace zk {

bool NoDeadUnits = false;

TGameSessionState& GameSession() {
  // Built on the first call, so code that runs while other files' globals are being set up can
  // already use it.
  static TGameSessionState state;
  return state;
}

// Assigns over the same object, so references taken earlier stay valid but see the starting
// values. The campaign-save pointer is only forgotten, not freed, and the hooks keep their
// functions.
void ResetGameSessionState() { GameSession() = TGameSessionState(); }

TSessionHooks& SessionHooks() {
  // Installers write their functions straight into this object; a slot nobody filled stays null,
  // and callers test for that.
  static TSessionHooks hooks;
  return hooks;
}

// Gives a snapshot: a hook filled later shows only in a new call. The names are written out by
// hand, so a slot added to TSessionHooks needs its own entry here or it goes unreported.
THookSlots SessionHookSlots() {
  const auto& h = SessionHooks();
  return {
      {"loadCampaignData", HookSet(h.loadCampaignData)},
      {"continueCampaignSave", HookSet(h.continueCampaignSave)},
      {"createMinimapSurface", HookSet(h.createMinimapSurface)},
      {"createMouseSurface", HookSet(h.createMouseSurface)},
      {"resetViewRecord", HookSet(h.resetViewRecord)},
      {"prepareWorldDrawing", HookSet(h.prepareWorldDrawing)},
      {"resetScriptState", HookSet(h.resetScriptState)},
      {"startScript", HookSet(h.startScript)},
      {"freeScriptState", HookSet(h.freeScriptState)},
      {"loadMissionCode", HookSet(h.loadMissionCode)},
      {"compileMissionSources", HookSet(h.compileMissionSources)},
      {"freeUnitIdentifierList", HookSet(h.freeUnitIdentifierList)},
      {"setGameVariable", HookSet(h.setGameVariable)},
      {"clearMcTable", HookSet(h.clearMcTable)},
      {"killAllMcs", HookSet(h.killAllMcs)},
      {"stopAllSounds", HookSet(h.stopAllSounds)},
      {"stopMusic", HookSet(h.stopMusic)},
      {"switchSoundPak", HookSet(h.switchSoundPak)},
      {"loadEnvironmentSounds", HookSet(h.loadEnvironmentSounds)},
      {"startMapSounds", HookSet(h.startMapSounds)},
      {"stopMapSounds", HookSet(h.stopMapSounds)},
      {"loadColourProfiles", HookSet(h.loadColourProfiles)},
      {"prepareAllUnitPalettes", HookSet(h.prepareAllUnitPalettes)},
      {"registerGroundPalettes", HookSet(h.registerGroundPalettes)},
      {"freeColourProfiles", HookSet(h.freeColourProfiles)},
      {"clearWorldEffects", HookSet(h.clearWorldEffects)},
      {"refreshFogObjects", HookSet(h.refreshFogObjects)},
      {"clearWorldAnimations", HookSet(h.clearWorldAnimations)},
      {"enableGroundImage", HookSet(h.enableGroundImage)},
      {"clampViewport", HookSet(h.clampViewport)},
      {"initMinimap", HookSet(h.initMinimap)},
      {"resetPictureBuckets", HookSet(h.resetPictureBuckets)},
      {"startWorldDrawing", HookSet(h.startWorldDrawing)},
      {"endWorldDrawing", HookSet(h.endWorldDrawing)},
      {"clearMarkedPlaces", HookSet(h.clearMarkedPlaces)},
      {"resetSelectionGroups", HookSet(h.resetSelectionGroups)},
      {"clearSelectionCounters", HookSet(h.clearSelectionCounters)},
      {"clearSideStats", HookSet(h.clearSideStats)},
      {"clearDialogLog", HookSet(h.clearDialogLog)},
      {"addTitleDialogEntries", HookSet(h.addTitleDialogEntries)},
      {"resetMouseState", HookSet(h.resetMouseState)},
      {"resetOrderState", HookSet(h.resetOrderState)},
      {"takeFirstStatSnapshot", HookSet(h.takeFirstStatSnapshot)},
      {"showCommonHint", HookSet(h.showCommonHint)},
      {"forgetSyncCheck", HookSet(h.forgetSyncCheck)},
      {"dumpMultiDef", HookSet(h.dumpMultiDef)},
      {"takeLobbySide", HookSet(h.takeLobbySide)},
  };
}

}  // namespace zk
