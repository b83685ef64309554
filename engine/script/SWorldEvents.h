// The script events that the world raises: while a script runs, the hook tables of the world
// model point at the event raisers of the scheduler, so that a world change starts the script's
// handler at once with the event's arguments. The driver installs the hooks when a script starts
// and removes them when it is freed.
#pragma once
#include <cstdint>

namespace zk {

// The script events by number (the position in ScriptEventNames).
enum TScriptEvent : int32_t {
  kEventUnitGoesToRed = 1, kEventUnitDestroyed = 2, kEventUnitKamikazed = 3, kEventUnitGoesToSleep = 4,
  kEventVehicleConstructed = 5, kEventVehicleConstructionStarted = 6, kEventWeaponPlaced = 7,
  kEventBuildingComplete = 8, kEventUpgradeComplete = 9, kEventResearchComplete = 10,
  kEventSibDepositContaminated = 11, kEventSiberiteRocketExploded = 12, kEventVehicleCaptured = 13,
  kEventBuildingCaptured = 14, kEventUnitTeleported = 15, kEventDestinationUnreachable = 16,
  kEventApemanTamed = 17, kEventMastodonTamed = 18, kEventTigerTamed = 19,
  kEventSiberiteDepositDestroyed = 20, kEventEndTheMissionRaised = 21, kEventDialogueSkipped = 22,
  kEventVeskEvent = 23, kEventMcDone = 24, kEventDeinvisibled = 25, kEventHumanDestroyed = 26,
  kEventVehicleDestroyed = 27, kEventEnterBuilding = 28, kEventLeaveBuilding = 29, kEventContact = 30,
  kEventActiveUnitChanged = 31, kEventMcRegistryResultChanges = 32, kEventMcDefendTakesUnit = 33,
  kEventMcDefendReturnsUnit = 34, kEventMcAttackOutOfFuel = 35, kEventMcAttackDone = 36,
  kEventMcPatrolOutOfFuel = 37, kEventMcPatrolSeesEnemy = 38, kEventBuildingStarted = 39,
  kEventArtifactResearchComplete = 40, kEventArtifactUsed = 41, kEventArtifactLoaded = 42,
  kEventArtifactUnloaded = 43, kEventBehemothConstructed = 44, kEventSpontaneousTeleported = 45,
  kEventSpecResearchComplete = 46, kEventSpecResearchCancel = 47, kEventCommand = 48,
  kEventMcSVehicleAdded = 49, kEventMcSNeedCrates = 50, kEventMcRepairTakesUnit = 51,
  kEventMcRepairReturnsUnit = 52, kEventMcRepairCapturedVehicle = 53, kEventMcRepairSavedVehicle = 54,
  kEventMcWithdrawTakesUnit = 55, kEventMcWithdrawReturnsUnit = 56, kEventResearchStarted = 57,
  kEventResearchCancel = 58, kEventUnitGoesFromRed = 59, kEventStartHeal = 60, kEventEvacuateVehicle = 61,
  kEventDiplomacyChanged = 62
};

// Points the world's event hooks at the script's event raisers. Calling it again changes nothing.
void InstallWorldEventHooks();
// Empties the hooks that InstallWorldEventHooks filled; a hook someone else set since is left alone.
void RemoveWorldEventHooks();
bool WorldEventHooksInstalled();

}  // namespace zk
