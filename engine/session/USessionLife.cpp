/*
 * Starts, loads, restarts and closes the one game session by running world functions and the
 * optional hooks of SessionHooks() in a fixed order. StartMission resets the session, reads the
 * mission, resets what a fresh start needs and ends in PrepareLoadedSession. A saved game takes
 * the same first and last steps, but reads its save between them and ends with
 * FinishSavedGameLoad. The stages pass data through GameSession(): the state file names, for
 * example, are cleared by the reset, set after reading and used in PrepareLoadedSession.
 * CloseGameSession takes a session with a map down again and also cleans up after a failed load.
 */
#include "engine/session/USessionLife.h"

#include "engine/behaviour/UCommandQueue.h"
#include "engine/behaviour/UOrderExecution.h"
#include "engine/behaviour/UUnitLoop.h"
#include "engine/foundation/Global.h"
#include "engine/foundation/PPakLink.h"
#include "engine/foundation/UGameState.h"
#include "engine/foundation/URandom.h"
#include "engine/foundation/URegTree.h"
#include "engine/foundation/tsoubor.h"
#include "engine/session/UCampaignSaves.h"
#include "engine/session/UCampaignState.h"
#include "engine/session/UGameTick.h"
#include "engine/session/UMissionLoader.h"
#include "engine/session/USavedGames.h"
#include "engine/session/USessionState.h"
#include "engine/world/GameInit.h"
#include "engine/world/UAreas.h"
#include "engine/world/UDestroy.h"
#include "engine/world/UExplosions.h"
#include "engine/world/UMoveData.h"
#include "engine/world/USideContacts.h"
#include "engine/world/USight.h"
#include "engine/world/UTerrain.h"
#include "engine/world/U_Map.h"
#include "platform/fs/FileSystem.h"
#include "platform/text/CodePage.h"

#include <stdexcept>

namespace zk {
namespace session_life {

// Game variables the session resets.
constexpr int32_t kVarMpSelectMsg = 13;
constexpr int32_t kVarInGameVideo = 52;
constexpr int32_t kVarEndTheMissionAllowed = 57;
constexpr int32_t kVarMusicNation = 71;
constexpr int32_t kVarMusicClass = 72;

// An empty slot is skipped, so the session also runs without the subsystem that would fill it.
// Hooks with arguments are tested where they are called.
void Call(void (*step)()) {
  if (step) step();
}
void SetVariable(int32_t number, int32_t value) {
  if (auto* set = SessionHooks().setGameVariable) set(number, value);
}
std::string ProfilePath() { return WideToAnsi(GetProfilePath()); }

// The mission end code is kept when a start fails half-way; everything that lists the mission's
// objectives starts empty.
void FreshObjectives() {
  for (auto& list : GameSession().objectives) list.Clear();
}

// A campaign-state file name of a description: inside the game folder.
const std::string& CheckedStateName(const std::string& name) {
  // Raises before a path is built from the name; otherwise hands the same string back, so the
  // check can stand inside a concatenation.
  if (!StaysInGameFolder(name)) throw EMissionError("Campaign state file name '" + name + "' leaves the game folder");
  return name;
}

// The folder part of a mission name, with its trailing "\" ("" for a name without one).
std::string FolderPart(const std::string& name) {
  // "Am\M1\M1" has its last separator at index 5, so the first 6 characters, "Am\M1\", are
  // returned.
  const size_t slash = name.rfind('\\');
  return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

}  // namespace session_life

// Runs before a mission or save is read. It leaves mapChangePending, rememberedCampaignSave and
// the mission's description alone, because StartMission still reads the first two afterwards. The
// state file names are cleared here, so a caller must set them after this call.
void ResetSessionState() {
  using namespace session_life;
  auto& s = GameSession();
  auto& h = SessionHooks();
  ClearSightSources();
  // The check records, the pending check, the refused orders and the sides' behaviour switches
  // of an earlier session.
  ResetOrderExecution();
  ResetSideSlots();
  ResetSideFlagTables();
  ResetSideRelations();
  ResetLinkTable();
  ResetSideContacts();
  Call(h.clearMarkedPlaces);
  // The count is read once and the loop goes down from it, so a removal that shortens the list
  // does not disturb the lower numbers still to come.
  for (int32_t n = BattleFlagCount; n >= 1; --n) RemoveBattleFlag(n);
  SetVariable(kVarMpSelectMsg, 0);
  Call(h.refreshFogObjects);
  Call(h.clearWorldAnimations);

  s.currentCampaignSave = nullptr;
  s.stateInputFile.clear();
  s.stateOutputFile.clear();
  s.cameraTargetX = s.cameraTargetY = -1;
  s.cameraTargetUnit = 0;
  s.missionEndCode = 0;

  FreshObjectives();
  SetVariable(kVarEndTheMissionAllowed, 0);
  ResetExplosions();
  Call(h.resetSelectionGroups);

  Call(h.stopAllSounds);
  Call(h.stopMusic);

  Call(h.clearMcTable);
  Call(h.clearSideStats);
  Call(h.clearDialogLog);
  s.loadedPlayerSave = false;
  Call(h.addTitleDialogEntries);
  SetVariable(kVarMusicNation, 0);
  SetVariable(kVarMusicClass, 0);
  // Comes last, so that nothing the script sets up is wiped by the resets above.
  Call(h.startScript);
}

// The second reset of a fresh start, run once the mission is read. Loading a save leaves it out,
// since it would throw away the restored tick counter, commanders and dialogue log.
void ResetMissionStartState() {
  using namespace session_life;
  auto& h = SessionHooks();
  SetGameTickCounter(0);
  ResetSideContacts();
  if (CurrentMap) AnalyseCornerNodes();
  Call(h.clearMcTable);
  // The commander table was just emptied, so no unit may keep a number into it. Identifiers start
  // at 1 and the table can have gaps.
  for (int32_t id = 1; id <= UnitCount; ++id)
    if (UnitTable[id]) UnitTable[id]->mcId = 0;
  Call(h.clearSideStats);
  Call(h.clearDialogLog);
  Call(h.addTitleDialogEntries);
  const int32_t campaign = GameSession().campaignNumber;
  CurrentMissionCampaign = campaign;
  // The music nation follows the campaign (1, 2, 3), 0 for anything else.
  SetVariable(kVarMusicNation, campaign >= 1 && campaign <= 3 ? campaign : 0);
}

void ClearWorldEffects() { session_life::Call(SessionHooks().clearWorldEffects); }

// The common last stage of a start and a load. It drops the map-change request, so StartMission
// has to look at that before calling, and stateInputFile must already hold its final value.
void PrepareLoadedSession() {
  using namespace session_life;
  auto& s = GameSession();
  auto& h = SessionHooks();
  LoadingStatusHook(434, "");
  s.mapChangeMission.clear();
  s.mapChangePending = false;

  Call(h.enableGroundImage);
  Call(h.clampViewport);
  ClearCommandQueue();
  Call(h.clearSelectionCounters);

  if (CurrentMap) AnalyseTerrainAfterLoad();
  // Starts the unit loop afresh, which is why FinishSavedGameLoad puts a saved loop position back
  // only after this function.
  ResetUnitLoopState();
  Call(h.resetPictureBuckets);
  Call(h.resetMouseState);
  if (CurrentMap) RecomputeMapMoveData();

  Call(h.initMinimap);
  Call(h.startWorldDrawing);
  Call(h.startMapSounds);
  Call(h.takeFirstStatSnapshot);

  // Both sets are emptied first, so a set without a file stays empty instead of keeping the last
  // session's values. Set 0 comes from the state input file, set 1 from the campaign's start file:
  // the prefix "Am" gives "Campaigns\Am\Start.txt". Campaign number 0 loads no start file.
  ClearCampaignSet(1);
  ClearCampaignSet(0);
  if (!s.stateInputFile.empty()) LoadCampaignState(s.stateInputFile, 0);
  if (s.campaignNumber != 0) LoadCampaignState(GameFullPath("Campaigns\\" + CampaignPrefix(s.campaignNumber) + "\\Start.txt"), 1);
  s.ready = true;
}

void StartMission(const std::string& name) {
  using namespace session_life;
  auto& s = GameSession();
  s.starting = true;
  ResetSessionState();
  LoadMission(name);
  // After a map change the campaign state comes from the temporary file, whatever input and output
  // the mission names, and no output file is set. The reset cleared the current campaign save, so
  // the hook picks it up again by its remembered name, which is used once.
  if (s.mapChangePending) {
    s.stateInputFile = fs::GameFolder() + "UserProfiles\\" + ProfilePath() + "\\TempSaves\\tmp.txt";
    if (!s.rememberedCampaignSave.empty()) {
      if (auto* next = SessionHooks().continueCampaignSave) next(s.rememberedCampaignSave);
      s.rememberedCampaignSave.clear();
    }
  } else if (s.inputOutput) {
    // For the mission "Am\M1\M1" and the input name "st" the file is "Missions\Am\M1\st.txt".
    const std::string folder = "Missions\\" + FolderPart(name);
    s.stateInputFile = GameFullPath(folder + CheckedStateName(s.inputName) + ".txt");
    s.stateOutputFile = GameFullPath(folder + CheckedStateName(s.outputName) + ".txt");
  }
  ResetMissionStartState();
  ClearWorldEffects();
  PrepareLoadedSession();
  LoadingStatusHook(435, "");
  s.starting = false;
}

void StartMultiplayerMission() {
  using namespace session_life;
  auto& h = SessionHooks();
  Call(h.forgetSyncCheck);
  if (!IsMultiplayer) throw std::runtime_error("Tak se rozhodni, jestli to je nebo neni multiplayer");
  // Only the folder of the map counts: "Desert\d1" and plain "Desert" both become "Desert\", then
  // "Desert", and start "_Multiplayer\Desert".
  std::string map = GameSession().multiplayerMap;
  if (map.find('\\') == std::string::npos) map += '\\';
  std::string folder = FolderPart(map);
  if (!folder.empty()) folder.pop_back();
  StartMission("_Multiplayer\\" + folder);
  Call(h.dumpMultiDef);
  // Seeded after the start, so random numbers drawn while loading do not shift the streams the
  // game begins with.
  SeedRandomStreams(GameSession().multiplayerSeed);
  Call(h.takeLobbySide);
}

namespace session_life {

// Loads the save "name" from the archive linked under archive (when mounted) or from the save's
// folder; the link is taken away again whether the load succeeds or not.
// An error names the file the player gave (shown).
void LoadSaveFrom(const std::string& name, const std::string& archive, bool exists, bool mounted, const std::string& shown) {
  auto& s = GameSession();
  // Declared outside the try block, so the archive stays linked through the preparing steps and is
  // released on return as well as on an exception. It keeps a reference to the caller's string,
  // which must outlive this call.
  struct TUnmount {
    bool on;
    const std::string& name;
    ~TUnmount() {
      if (on && GameArchive) RemovePakFile(*GameArchive, name);
    }
  } unmount{mounted, archive};
  // Whole or nothing: a save that cannot be read leaves no half-loaded session behind, and the
  // error names the player's save.
  try {
    ReadSavedGame(name, exists);
  } catch (const std::exception& e) {
    // Dropped first, so that a later load cannot finish with the run state of this one.
    ForgetSavedGameLoad();
    // CloseGameSession returns at once without a map, so what was read before the map existed is
    // freed separately.
    if (CurrentMap) {
      CloseGameSession();
    } else {
      Call(SessionHooks().freeScriptState);
      Call(SessionHooks().freeUnitIdentifierList);
      ClearWorldObjects();
    }
    s.missionLoaded = false;
    s.ready = false;
    throw EReadException("Cannot load the saved game " + shown + ": " + e.what());
  }
  if (name != "___tmp" && name != "___interrupt") s.loadedPlayerSave = true;
  if (s.currentCampaignSave) s.subCampaign = NextMissionSubCampaign(s.currentCampaignSave);
  PrepareLoadedSession();
  FinishSavedGameLoad();
  LoadingStatusHook(435, "");
}

}  // namespace session_life

void LoadSavedGame(const std::string& name) {
  using namespace session_life;
  // Checked before the reset, so a refused name leaves the running session untouched.
  if (!StaysInGameFolder(name)) throw EMissionError("Saved game name '" + name + "' leaves the game folder");
  ResetSessionState();
  const std::string archive = "UserProfiles\\" + ProfilePath() + "\\GameSaves\\" + name;
  const bool exists = fs::FileExists(fs::GameFolder() + PlainPath(archive + ".zkp"));
  const bool mounted = exists && GameArchive && AddPakFile(*GameArchive, archive, true);
  LoadSaveFrom(name, archive, exists, mounted, exists ? fs::GameFolder() + PlainPath(archive + ".zkp") : SavedGameFolderBase(name));
}

void LoadSavedGameFile(const std::string& path) {
  using namespace session_life;
  const std::string file = fs::ExpandPath(path);
  const size_t slash = file.find_last_of('/');
  const std::string leaf = slash == std::string::npos ? file : file.substr(slash + 1);
  // The length test also refuses a file called just ".zkp", which would leave an empty save name.
  if (leaf.size() <= 4 || !fs::SameFileName(leaf.substr(leaf.size() - 4), ".zkp"))
    throw EInOutError("Cannot load the game: " + path + " is not a saved game (its name does not end in \".zkp\")");
  if (!fs::FileExists(file)) throw EInOutError("Cannot open file " + path);
  ResetSessionState();
  const std::string archive = file.substr(0, file.size() - 4);
  const bool mounted = GameArchive && AddPakFile(*GameArchive, archive, true);
  if (!mounted) throw EInOutError("Cannot open file " + path);
  // A file from outside the saves folder leaves the player's quick-restart save as it is.
  struct TKeepQuickRestart {
    // The member takes the old value before the constructor body clears the switch, and the
    // destructor puts it back even when the load raises.
    bool was = LoadRestoresQuickRestartCopy;
    TKeepQuickRestart() { LoadRestoresQuickRestartCopy = false; }
    ~TKeepQuickRestart() { LoadRestoresQuickRestartCopy = was; }
  } keep;
  LoadSaveFrom(leaf.substr(0, leaf.size() - 4), archive, true, mounted, path);
}

void RestartMission() {
  auto& s = GameSession();
  // Copied, because the start rewrites the session's mission name; the hint appears only if the
  // same mission is running afterwards.
  const std::string name = s.missionName;
  if (s.currentCampaignSave) RestartCampaignMission(s.currentCampaignSaveName, s.campaignMissionNumber);
  else StartMission(name);
  if (s.missionName == name)
    if (auto* hint = SessionHooks().showCommonHint) hint(14);
}

void ResumeTempSave() {
  if (GameSession().quickRestartSave) LoadSavedGame("___tmp");
  if (auto* hint = SessionHooks().showCommonHint) hint(14);
}

void CloseGameSession() {
  using namespace session_life;
  auto& s = GameSession();
  auto& h = SessionHooks();
  // Without a map nothing is changed, not even the ready flag, so LoadSaveFrom clears that flag
  // itself.
  if (!CurrentMap) return;
  if (s.musicHold == 0) s.musicHold = 1;
  Call(h.stopAllSounds);
  Call(h.stopMusic);
  s.ready = false;

  Call(h.freeScriptState);
  Call(h.resetSelectionGroups);
  ClearWorldObjects();
  Call(h.freeColourProfiles);
  Call(h.endWorldDrawing);

  ClearCampaignSet(0);
  ClearCampaignSet(1);
  Call(h.freeUnitIdentifierList);
  SetVariable(kVarInGameVideo, 0);

  FreshObjectives();
  Call(h.killAllMcs);
  Call(h.stopMapSounds);
  FreeAllAreas();
  Call(h.resetOrderState);

  // The name is needed for both unlinking and switching off, so it is cleared last; an empty name
  // then keeps a second close from releasing the archive again.
  if (!s.missionSoundPak.empty()) {
    if (GameArchive) RemovePakFile(*GameArchive, s.missionSoundPak);
    if (h.switchSoundPak) h.switchSoundPak(s.missionSoundPak, false);
    s.missionSoundPak.clear();
  }
  if (!s.groundDataPak.empty()) {
    if (GameArchive) RemovePakFile(*GameArchive, s.groundDataPak);
    s.groundDataPak.clear();
  }
  for (auto& line : s.messageLines) line.clear();
  s.messageLineCount = 0;
}

}  // namespace zk
