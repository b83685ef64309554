// The state of the one game session of the program: what the life cycle, the tick, the mission
// end and the saves share. One instance; a new session starts only after the last one closed.
#pragma once
#include "engine/foundation/PLang.h"
#include "engine/foundation/UHookSlots.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zk {

struct tcampsave;  // a node of the campaign-save tree

// The text lists the session data start-up loads once.
struct TSessionTextLists {
  TUnicodeStringList counters;        // "Texts\Counters.wri": the message-line templates
  TUnicodeStringList buildingNames;   // "Texts\BNames.wri"
  TUnicodeStringList characterNames;  // "Texts\CharName.wri"
  // Name lists of generated characters, loaded only for the Japanese texts.
  TUnicodeStringList surnames, maleNames, femaleNames;
};

// Suppresses dead-unit records and the building entrance test while set (no rule of the game
// sets it; it stays clear).
extern bool NoDeadUnits;

struct TGameSessionState {
  bool ready = false;     // set last by every start, cleared first by CloseGameSession
  bool starting = false;  // while StartMission or StartCampaignMission runs
  int32_t missionEndCode = 0;
  std::string campaignPrefix = "Am";
  std::string missionName;

  // The mission description.
  std::vector<std::string> missionModules;  // "+name" enabled, "-name" disabled
  std::vector<std::string> libraries;
  int32_t campaignNumber = 0;
  int32_t missionNumber = 0;
  bool nonCampaign = true;
  std::string author;
  std::string inputName, outputName;
  bool inputOutput = false;
  std::string missionTextFile;
  TUnicodeStringList missionTexts;
  TUnicodeStringList hintTexts;
  std::string missionPakName;

  bool quickRestartSave = false;  // "___tmp" exists
  tcampsave* currentCampaignSave = nullptr;
  std::string currentCampaignSaveName;  // its name without ".txt", set with it
  int32_t campaignMissionNumber = 1;
  int32_t subCampaign = 0;
  std::string stateInputFile, stateOutputFile;
  bool loadedPlayerSave = false;
  std::string mapChangeMission;
  bool mapChangePending = false;
  std::string rememberedCampaignSave;
  // The next-mission choice of SetNextMission, consumed by a won campaign mission.
  bool nextMissionChosen = false;
  int32_t nextMissionChoice = 0;

  int32_t cameraTargetUnit = 0;
  int32_t cameraTargetX = -1, cameraTargetY = -1;
  TUnicodeStringList objectives[2];
  std::array<std::u16string, 15> messageLines;
  int32_t messageLineCount = 0;
  std::string missionSoundPak, groundDataPak;
  int16_t musicHold = 0;
  uint32_t last50msJob = 0;  // shared by the tick and the frame work (milliseconds)

  int32_t tick = 0;            // the tick counter: 0 at a mission start, the saved value after loading
  bool missionLoaded = false;  // LoadMission read the mission's files
  std::string multiplayerMap;  // the map chosen in the lobby (folder "\" file)
  uint32_t multiplayerSeed = 0;  // the game's seed from the lobby
  TSessionTextLists textLists;
  bool gamePaused = false;
  bool wasPaused = false;  // the game was paused when it was saved: it loads paused
};

TGameSessionState& GameSession();
// Back to the program-start values (tests).
void ResetGameSessionState();

// What the life cycle needs of the subsystems above the session: the script driver, the
// commanders, drawing, sound, the interface and the multiplayer lobby. Every slot defaults to
// doing nothing; each subsystem's installer fills its own slots at start-up.
struct TSessionHooks {
  // The data start-up of the first session: the campaign definition of "Am" and the list of
  // campaign saves; the minimap and mouse surfaces, the view record, the world drawing's
  // preparation (drawing options, explosion sounds).
  void (*loadCampaignData)() = nullptr;
  // After a map change: the campaign save of the remembered name (without ".txt") becomes the
  // current one, with the sub-campaign value of its next mission.
  void (*continueCampaignSave)(const std::string& name) = nullptr;
  void (*createMinimapSurface)() = nullptr;
  void (*createMouseSurface)() = nullptr;
  void (*resetViewRecord)() = nullptr;
  void (*prepareWorldDrawing)() = nullptr;
  // The mission script: its driver (the script takes the mission's module lists from the
  // session), the unit identifier list, and game variables the session resets.
  void (*resetScriptState)() = nullptr;
  void (*startScript)() = nullptr;
  void (*freeScriptState)() = nullptr;
  bool (*loadMissionCode)() = nullptr;
  bool (*compileMissionSources)() = nullptr;
  void (*freeUnitIdentifierList)() = nullptr;
  void (*setGameVariable)(int32_t number, int32_t value) = nullptr;
  // The group AI commanders: the table cleared, every commander killed.
  void (*clearMcTable)() = nullptr;
  void (*killAllMcs)() = nullptr;
  // Sound and music: everything stopped, the music forgotten (faded out), the mission's sound
  // archive switched on or off, the environment sounds of a block, the map's sound emitters.
  void (*stopAllSounds)() = nullptr;
  void (*stopMusic)() = nullptr;
  void (*switchSoundPak)(const std::string& name, bool on) = nullptr;
  void (*loadEnvironmentSounds)(const std::string& block) = nullptr;
  void (*startMapSounds)() = nullptr;
  void (*stopMapSounds)() = nullptr;
  // Drawing: colour profiles and palettes of a mission, the world effects, the fog objects, the
  // world animations, the minimap, the picture buckets, the world drawing and the view.
  void (*loadColourProfiles)(const std::string& path) = nullptr;
  void (*prepareAllUnitPalettes)() = nullptr;
  void (*registerGroundPalettes)() = nullptr;
  void (*freeColourProfiles)() = nullptr;
  void (*clearWorldEffects)() = nullptr;
  void (*refreshFogObjects)() = nullptr;
  void (*clearWorldAnimations)() = nullptr;
  void (*enableGroundImage)() = nullptr;
  void (*clampViewport)() = nullptr;
  void (*initMinimap)() = nullptr;
  void (*resetPictureBuckets)() = nullptr;
  void (*startWorldDrawing)() = nullptr;
  void (*endWorldDrawing)() = nullptr;
  // The in-game interface: marked places, selection groups and counters, side statistics, the
  // dialogue log (the mission title entries of the loading screen), the mouse and order state,
  // the first statistics snapshot and the common hints.
  void (*clearMarkedPlaces)() = nullptr;
  void (*resetSelectionGroups)() = nullptr;
  void (*clearSelectionCounters)() = nullptr;
  void (*clearSideStats)() = nullptr;
  void (*clearDialogLog)() = nullptr;
  void (*addTitleDialogEntries)() = nullptr;
  void (*resetMouseState)() = nullptr;
  void (*resetOrderState)() = nullptr;
  void (*takeFirstStatSnapshot)() = nullptr;
  void (*showCommonHint)(int32_t number) = nullptr;
  // The multiplayer game: a pending synchronisation check forgotten, the game's definition
  // written to the log, the local player's side and its nation from the lobby.
  void (*forgetSyncCheck)() = nullptr;
  void (*dumpMultiDef)() = nullptr;
  void (*takeLobbySide)() = nullptr;
};
TSessionHooks& SessionHooks();
THookSlots SessionHookSlots();

}  // namespace zk
