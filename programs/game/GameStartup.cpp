#include "programs/game/GameStartup.h"

#include "engine/foundation/EReadException.h"
#include "engine/ui/UFrontEndDialogs.h"
#include "engine/ui/UMainMenu.h"
#include "engine/ui/UButtonDefs.h"
#include "engine/ui/UColorDlg.h"
#include "engine/ui/UDevDialogs.h"
#include "engine/ui/ULoadingForm.h"
#include "engine/media/MMusic.h"
#include "engine/ui/UDemoMenu.h"
#include "engine/gameui/UAvatarEditor.h"
#include "engine/gameui/UGameInputJoins.h"
#include "engine/gameui/UGamePanelJoins.h"
#include "engine/gameui/USelection.h"

#include "engine/behaviour/TTaskNode.h"
#include "engine/behaviour/UBoarding.h"
#include "engine/behaviour/UCargo.h"
#include "engine/behaviour/UCommandQueue.h"
#include "engine/behaviour/UJobSearch.h"
#include "engine/behaviour/UMikroSearch.h"
#include "engine/behaviour/UOrderExecution.h"
#include "engine/behaviour/UTaskInterpreter.h"
#include "engine/behaviour/UTimeLapser.h"
#include "engine/behaviour/UUnitInfoHooks.h"
#include "engine/behaviour/UStartAction.h"
#include "engine/behaviour/UUnitLink.h"
#include "engine/behaviour/UUnitLoop.h"
#include "engine/behaviour/UUnitPredicates.h"
#include "engine/behaviour/UUpgrades.h"
#include "engine/behaviour/UWeaponSteps.h"
#include "engine/behaviour/UWildAnimals.h"
#include "engine/behaviour/UWorldQueries.h"
#include "engine/commanders/UCommanderWiring.h"
#include "engine/commanders/UMcGyver.h"
#include "engine/foundation/Global.h"
#include "engine/foundation/PLang.h"
#include "engine/foundation/PPak.h"
#include "engine/foundation/PPakWriter.h"
#include "engine/foundation/PZerkInit.h"
#include "engine/foundation/SErrorLog.h"
#include "engine/foundation/UGameState.h"
#include "engine/foundation/ULog.h"
#include "engine/foundation/URegTree.h"
#include "platform/text/CodePage.h"
#include "engine/foundation/tsoubor.h"
#include "engine/graphics/Colors.h"
#include "engine/graphics/FontList.h"
#include "engine/graphics/GrFiles.h"
#include "engine/graphics/Layers.h"
#include "engine/graphics/MainWindow.h"
#include "engine/graphics/Meter.h"
#include "engine/gameui/UInterfaceJoins.h"
#include "engine/graphics/Surfaces.h"
#include "engine/graphics/Geometry.h"
#include "engine/graphics/UGr.h"
#include "engine/media/MSoundPaks.h"
#include "engine/media/MSoundSystem.h"
#include "engine/media/MUnitSounds.h"
#include "engine/render/ColourProfiles.h"
#include "engine/graphics/USyncLog.h"
#include "engine/render/ColourProfiles.h"
#include "engine/render/UColors.h"
#include "engine/render/UnitPalettes.h"
#include "engine/script/SCampaignVariables.h"
#include "engine/script/SGameVariables.h"
#include "engine/script/SSessionJoins.h"
#include "engine/session/UCampaignSaves.h"
#include "engine/session/UCampaignState.h"
#include "engine/session/UGameFrame.h"
#include "engine/session/UGameSession.h"
#include "engine/script/SSavedGameJoins.h"
#include "engine/session/SMapEffectSections.h"
#include "engine/session/USavedGames.h"
#include "engine/session/UGameTick.h"
#include "engine/session/UMessageLines.h"
#include "engine/session/UMissionEnd.h"
#include "engine/session/USessionState.h"
#include "engine/script/SScriptDriver.h"
#include "engine/script/SServiceBuiltins.h"
#include "engine/script/SScriptInterface.h"
#include "engine/script/SScriptThreads.h"
#include "engine/script/SScriptVM.h"
#include "engine/script/SWorldBuiltins.h"
#include "engine/script/SWorldVariables.h"
#include "engine/gameui/UGameScreen.h"
#include "engine/gameui/UCampForm.h"
#include "engine/gameui/UEndScreens.h"
#include "engine/gameui/UUnitFaces.h"
#include "engine/multiplayer/MLobby.h"
#include "engine/multiplayer/MLobbyScreens.h"
#include "engine/multiplayer/SOnline.h"
#include "engine/ui/UDXControls.h"
#include "engine/ui/UDisplayHelpers.h"
#include "engine/ui/UMouseCursor.h"
#include "engine/ui/UUIDefinitions.h"
#include "engine/world/UBases.h"
#include "engine/world/UCreation.h"
#include "engine/world/UDamage.h"
#include "engine/world/UExplosions.h"
#include "engine/world/UGroundCover.h"
#include "engine/world/UMoveData.h"
#include "engine/world/USideContacts.h"
#include "engine/world/GameInit.h"
#include "engine/world/USight.h"
#include "engine/world/UUnitStats.h"
#include "engine/world/UUnitTable.h"
#include "engine/world/UWorkEvents.h"
#include "engine/world/UWorldHooks.h"
#include "engine/world/UWorldWiring.h"
#include "platform/clock/Clock.h"
#include "platform/dialog/Dialog.h"
#include "platform/fs/FileSystem.h"
#include "programs/game/GameFilmForms.h"
#include "programs/game/GameWorldTables.h"

#include <algorithm>
#include <stdexcept>

namespace zk {

void InstallMultiplayerScreenJoins();
void StartCommandLineMultiplayer();

namespace {

TDisplayDeviceFactory g_makeDevice;
// How long the main loop sleeps at most when the window shows no frames.
constexpr uint32_t kInactiveWaitMs = 100;

// The main window on the display device, the desktop of the control library and its message
// loop, and the shut-down of both.
void InstallRunProgramJoins() {
  auto& hooks = RunProgramHooks();
  hooks.createDisplay = [] {
    DisplaySettings.windowed = WindowedMode;
    DisplaySettings.screenWidth = CurrentDisplayWidth;
    DisplaySettings.screenHeight = CurrentDisplayHeight;
    DisplaySettings.developer = DeveloperMode;
    DisplaySettings.vsync = !VSyncOff;
    DisplaySettings.gameDepth = ColourDepth;
    DisplaySettings.disableFpsCounter = FpsCounterDisabled;
    DisplaySettings.programFolder = fs::GameFolder();
    SurfaceSettings.disableVidMem = VidMemDisabled;
    SetDisplayDevice(g_makeDevice());
    if (!CreateMainWindowAndDisplay(nullptr, nullptr)) throw std::runtime_error("CreateWindow Failed");
    InitSoundForWindow();
    DrawDialogFrame(1);
  };
  hooks.createScreens = [] {
    CreateDesktop();
    InstallWorldWindowJoins();
    CreateMainMenu();
    // The forms and the command buttons of the game screen.
    CreateLoadingForms();
    LoadButtonsTxt();
    CreateEndScreenForms();
    InstallMultiplayerScreenJoins();
  };
  hooks.loadGameData = [] {
    try {
      InitGameSessionData();
    } catch (const std::exception& e) {
      // A fault of a rule file names the file, as zktool rules does.
      const std::string& file = GameInitReport().file;
      if (file.empty()) {
        if (dynamic_cast<const EReadException*>(&e)) throw EDataError(e.what());
        throw;
      }
      throw EDataError(file + ": " + e.what());
    }
    LoadGameSpriteSets();
  };
  hooks.runMainLoop = [] {
    StartCommandLineMultiplayer();
    ShowIntroFilms();
    RunMessageLoop(nullptr);
  };
  hooks.shutdownDisplay = [](bool clean) {
    SoundSystem().SetEnabled(false);
    // The cursor's watchdog ends with the display also when no window close came first.
    if (DisplayHooks.stopThreads) DisplayHooks.stopThreads();
    DestroyDesktop();
    DoneUIDefinitions();
    ShutdownDisplay(clean);
    // The end of the graphics modules: the layers still alive go to the memory log.
    DumpLayerLogs();
  };
}

// The loading form leaves the menu music and stops every sound; the pause form pauses the session.
void InstallLoadingFormJoins() {
  LoadingFormHooks.enterGameMusic = [] {
    MusicState().menuMusicSuspended = true;
    StopAllSounds();
  };
  LoadingFormHooks.gamePaused = []() -> bool& { return GameSession().gamePaused; };
}

void InstallDisplayJoins() {
  DisplayHooks.setQuitFlag = RequestQuit;
  DisplayHooks.messageBox = [](const std::string& title, const std::string& text) { ShowMessageBox(title, text); };
  // The developer keys Ctrl+F5 and Ctrl+F8.
  DisplayHooks.showTestDialog = ShowTestDialog;
  DisplayHooks.showColorDialog = ShowColorDialog;
}

void InstallToolkitJoins() {
  ToolkitHooks.startAutoShutdown = [] { StartAutoShutdown(); };
  // A quit request from outside (SIGINT, SIGTERM) goes the way of the quit command.
  ToolkitHooks.beforeTurn = [] {
    static bool asked = false;
    if (QuitRequested() && !asked) {
      asked = true;
      QuitGame();
    }
  };
  ToolkitHooks.isMultiplayer = [] { return IsMultiplayer; };
  // No frame to draw (the window is minimised or inactive): sleep until the display has a message.
  ToolkitHooks.waitMessage = [] {
    if (display::Device* d = DisplayDevice()) d->WaitMessage(kInactiveWaitMs);
  };
  ToolkitHooks.nationFolder = [] { return NationFolderOfLook(InterfaceLook); };
  ToolkitHooks.timedemo = [] { return TimeDemo; };
  ToolkitHooks.writeTimedemoStats = [] { WriteTimedemoStats(DrawingMeter(), GameTickMeter()); };
  InstallMouseCursor();
  ToolkitHooks.playInterfaceSound = PlayInterfaceSound;
}

// The graphics core reads the archive set and writes the log channels.
void InstallGraphicsFileJoins() {
  GraphicsHooks.loadFile = [](const std::string& name) -> std::optional<TFileBytes> {
    TFileBytes bytes;
    if (!GameReadFile(name, bytes)) return std::nullopt;
    return bytes;
  };
  GraphicsHooks.listFiles = [](const std::string& folder, const std::string& mask) {
    std::vector<std::string> names;
    const auto list = GameListFiles(folder, mask, "", nullptr, nullptr);
    for (int i = 0; list && i < list->Count(); ++i) names.push_back(list->Name(i));
    std::sort(names.begin(), names.end());
    return names;
  };
  GraphicsHooks.log = [](int channel, const std::string& text) { LogWrite(channel, text); };
  GraphicsHooks.fatalExit = [](const std::string& text) { FatalAppExit(text); };
}

// Step 13 of the data start-up: fonts, and of the look definitions what exists, the gamma settings.
void InstallGlobalInitJoins() {
  auto& hooks = GlobalInitHooks();
  hooks.loadFonts = [] {
    FontSettings.languageFolder = LanguageSwitch;
    FontSettings.eastAsian = JapaneseFlag;
    LoadFonts();
  };
  hooks.loadLooks = [](const std::vector<std::string>& params) {
    InterfaceLook = 1;
    ReadScreenModes(ProfileKey.get(), params);
    GammaSettings.gamma = ProfileKey->ReadInt("Software gamma", 100);
    GammaSettings.type = ProfileKey->ReadInt("Software gamma type", 0);
    ResetSoftwareGamma();
    DisplaySettings.gamma = std::clamp(ProfileKey->ReadInt("Gamma", 0), 0, kLargestGamma);
    DisplaySettings.brightness = std::clamp(ProfileKey->ReadInt("Brightness", 0), 0, kLargestBrightness);
    InitUIDefinitions();
  };
}

void InstallErrorLogJoins() {
  ErrorLogGameInfoHook = [] {
    TErrorLogGameInfo info;
    info.multiplayer = IsMultiplayer;
    info.missionCampaign = CurrentMissionCampaign;
    info.officialMod = OfficialMod;
    info.interfSide = InterfSide;
    // The mission state the script's game variables hold (the title lines belong to the in-game
    // interface).
    auto number = [](int32_t n) { return std::to_string(ValueAsInteger(ReadGameVariable(n))); };
    auto flag = [](int32_t n) { return std::string(ValueAsInteger(ReadGameVariable(n)) != 0 ? "True" : "False"); };
    info.missionState = {{"game_difficulty", number(67)},         {"ingame_video", flag(52)},
                         {"stop_talking", flag(56)},              {"stop_action", flag(55)},
                         {"end_of_mission", number(63)},          {"end_the_mission_allowed", flag(57)},
                         {"dialogue_skipped", flag(59)}};
    info.godMode = ValueAsInteger(ReadGameVariable(75)) != 0;
    return info;
  };
}

// The archive builders of the game ask through message boxes and leave out the interface folders
// that the game does not ship.
void InstallArchiveWriterJoins() {
  auto& defaults = GlobalPakBuildDefaults();
  defaults.OnProblem = [](const std::string& message) {
    switch (ShowMessageBox("Problem", message, DialogButtons::AbortRetryIgnore, DialogIcon::Warning)) {
      case DialogAnswer::Retry: return PakProblemAnswer::Retry;
      case DialogAnswer::Ignore: return PakProblemAnswer::Ignore;
      default: return PakProblemAnswer::Abort;
    }
  };
  defaults.OnWarning = [](const std::string& message) { ShowWarning(true, message); };
  defaults.SkipFolders = {fs::GameFolder() + "Interface\\Arab", fs::GameFolder() + "Interface\\Loading"};
}

// The world's rule questions answered by unit behaviour and the global game state.
void InstallWorldRuleJoins() {
  InstallWorldModelHooks();
  InstallTaskQueueHooks();
  auto& h = WorldRuleHooks;
  h.techUpgradedValue = GetTechUpgradedValue;
  h.researched = [](int32_t side, int32_t tech) {
    return side >= 0 && side < MaxSides && tech >= 1 && tech <= TechCount && TechStates[tech][side].researched != 0;
  };
  h.attitude = [](int32_t a, int32_t b) -> int32_t {
    return a >= 0 && a < MaxSides && b >= 0 && b < MaxSides ? SideAttitudes[a][b] : 0;
  };
  h.localSide = [] { return int32_t(LocalPlayerSide); };
  h.multiplayer = [] { return IsMultiplayer; };
  // The multiplayer rules follow the multiplayer flag.
  h.multiplayerRules = [] { return RuleMultiplayer(); };
  h.isVehicleFreeToBoard = IsVehicleFreeToBoard;
  h.isWoundedButAble = IsWoundedButAble;
  h.isUnitUsable = IsUnitUsable;
  h.hasWorkingRemoteControl = HasWorkingRemoteControl;
  h.isMechanicInControlTower = IsMechanicInControlTower;
  h.isTimeLapser = IsTimeLapser;
  h.isDoubleLaser = IsDoubleLaser;
  h.apemanInside = [](const tclovek* b) { return FindBestApemanInside(b) != nullptr; };
  h.leaveBuilding = TakeUnitOutOfContainer;
  // Derived values that change ask the info panel to show them again.
  h.requestUnitInfoRefresh = [](pjednotka u) { RequestUnitInfoRefresh(u, false); };
  RecomputeUnitStatsHook = RecomputeUnitAndHostStats;
  InstallWorldTableJoins();
  DamageHooks.shouldRunAway = ShouldRunAway;
  WorkEventHooks.clearTaskQueue = ClearTaskQueue;
  // Lapser fields and laser links follow placing, removing and recomputing; cargo and
  // artifacts fall as crates.
  InstallLapserLaserHooks();
  DamageHooks.dropCargo = DropCargo;
  h.createArtefactCrate = [](int32_t x, int32_t y, int32_t size) { CreateArtifactCrateAt(x, y, size); };
  // A unit that goes leaves no reference behind; one that falls or goes red keeps the healers and
  // mechanics aimed at it.
  h.redirectUnitReferences = [](pjednotka u) { RedirectUnitReferences(u, nullptr, TTaskKeepSet{}); };
  h.releaseLinkRecord = ReleaseLink;
  DamageHooks.redirectReferences = [](pjednotka u) {
    TTaskKeepSet keep;
    keep.set('l');
    keep.set('r');
    RedirectUnitReferences(u, nullptr, keep);
  };
  DamageHooks.fallOver = FallAside;
  DamageHooks.sendUnitAway = SendUnitAway;
  ExplosionHooks.sendUnitAway = SendUnitAway;
}

// Unit behaviour's questions answered from the world's own tables.
void InstallWorldQueryJoins() {
  auto& h = WorldQueryHooks;
  h.attitude = [](int32_t a, int32_t b) { return int32_t(SideAttitudes[a][b]); };
  h.researched = [](int32_t side, int32_t tech) { return TechStates[tech][side].researched != 0; };
  h.localSide = [] { return int32_t(LocalPlayerSide); };
  // The game shows its own side's view, under the fog.
  h.viewSide = [] { return int32_t(LocalPlayerSide); };
  h.seeEverything = [] { return false; };
  h.multiplayer = [] { return IsMultiplayer; };
  h.nonCampaignMission = [] { return CurrentMissionCampaign == 0; };
  h.sightGroup = [](int32_t side) { return RuleSightGroup(side); };
  h.sideCounter = WorldTableSideCounter;
  // The first flag of the side's record: an opto laboratory of the side permits invisibility.
  h.sideRecordByte = [](int32_t side) -> uint8_t { return SideSummaryFlag(side, 0) ? 1 : 0; };
  h.materialReserve = [] { return BaseMaterialReserve; };
  h.baseHasPower = [](int32_t base) { return !BaseLacksPower(base); };
  h.baseStore = [](int32_t base, int32_t material) -> int32_t {
    const MaterialPool* pool = BasePool(base);
    if (!pool) return 0;
    return material == 1 ? pool->cans : material == 2 ? pool->oil : pool->siberite;
  };
  // The first value of a side's artifact-use entry 1..15 (the map state's restrictions).
  h.artifactMode = [](int32_t side, int32_t slot) -> int32_t { return SideSlots15[side][slot - 1].a; };
  TaskInterpreterHooks.sideRestriction = [](int32_t side, int32_t entry) -> int32_t {
    if (side < 0 || side >= MaxSides || entry < 1 || entry > 15) return 0;
    return SideSlots15[side][entry - 1].a;
  };
  h.specialHexCount = WorldTableSpecialHexCount;
  h.specialHexAt = [](int32_t index, TSpecialHexView& entry) {
    return WorldTableSpecialHex(index, entry.x, entry.y, entry.state, entry.known);
  };
}

// The message lines, the frame work and the synchronization check: the script's variables, the
// display's world pixels, the unit loop's counters and the order queue; the side options of the
// side-option order live in the game state.
void InstallSessionFrameJoins() {
  InstallSessionScriptHooks();
  MessageLineHooks.dumpSyncLog = DumpSyncLog;
  GameFrameHooks.nowMs = TickCountMs;
  GameFrameHooks.hexToScreen = [](int32_t x, int32_t y, int32_t& sx, int32_t& sy) { HexToScreen(x, y, sx, sy); };
  auto& sync = SyncLogHooks;
  sync.currentTick = CurrentGameTick;
  sync.unitLoopValues = [](int32_t& budget, int32_t& first, int32_t& specs) {
    budget = PathSearchBudget;
    first = RoundRobinStart;
    specs = ResumeUnitId;
  };
  sync.taskCodes = [](const tclovek* u, std::string& codes) {
    for (const TTaskNode* t = u->tasks; t; t = t->next) codes.push_back(static_cast<char>(t->code));
  };
  sync.sendOrder = [](std::string_view text, int32_t sender) { SendCommandString(text, sender); };
  WorldQueryHooks.sideOption = [](int32_t side, int32_t option) {
    const int row = SideGameOptionRow(option);
    return row >= 0 && side >= 0 && side < MaxSides && SideGameOptions[row][side] != 0;
  };
  OrderHooks.setSideOption = [](int32_t side, int32_t option, bool on) {
    const int row = SideGameOptionRow(option);
    if (row >= 0 && side >= 0 && side < MaxSides) SideGameOptions[row][side] = on ? 1 : 0;
  };
}

// The session owns the tick counter and the life cycle; the script fills its own slots of the
// session's tables, the graphics core the state diagnostics, and the clock is read only by the
// interface work and the tick meter.
void InstallSessionJoins() {
  InstallSessionTickHooks();
  InstallScriptSessionHooks();
  GameTickHooks.syncLogTick = SyncLogTick;
  GameTickHooks.nowMs = TickCountMs;
}

// The palettes of the units and the colour profiles: built with the pictures, repainted when a
// unit changes side or colours, freed with the record, and renewed by a mission's colour profile.
void InstallRenderJoins() {
  InstallSpritePaletteHooks();
  InstallUnitPaletteHooks();
  OrderHooks.reapplyColours = RecolourUnitPalettes;
  WildAnimalHooks.recolourUnit = RecolourUnitPalettes;
  auto& h = SessionHooks();
  h.loadColourProfiles = [](const std::string& path) {
    LoadMissionColourProfiles(path, GameSession().campaignNumber, GameSession().missionNumber);
  };
  h.prepareAllUnitPalettes = PrepareAllUnitPalettes;
  h.registerGroundPalettes = RegisterGroundPalettes;
  h.freeColourProfiles = [] {
    FreeColourProfiles();
    ForgetDeadBodyPalettes();
  };
  // A record freed with the whole table (a new map) lets go of its link records and its palettes.
  UnitRecordHooks.freeOwnedExtras = [](pjednotka u) {
    DetachUnitLinks(u);
    FreeUnitPalettes(u);
    FreeUnitPortrait(u);
  };
  InstallWorldDrawingJoins();
  InstallEffectJoins();
  InstallFogImageJoins();
}

// A slot that stays empty until the subsystem named fills it.
struct TPendingSlots {
  const char* owner;
  std::vector<const char*> slots;
};

THookTableListing Table(const char* name, THookSlots slots, const std::vector<TPendingSlots>& pending = {}) {
  THookTableListing t{name, std::move(slots), {}};
  for (const auto& p : pending)
    for (const char* slot : p.slots) t.pending.emplace_back(slot, p.owner);
  return t;
}

// The few hooks that are single variables rather than tables.
THookSlots SingleHookSlots() {
  return {
      {"ErrorLogGameInfoHook", HookSet(ErrorLogGameInfoHook)},
      {"CampaignQuery", HookSet(CampaignQuery)},
      {"MessageHandler", HookSet(MessageHandler)},
      {"IsUnitWatchedHook", HookSet(IsUnitWatchedHook)},
      {"RecomputeUnitStatsHook", HookSet(RecomputeUnitStatsHook)},
      {"CanFireAtUnitHook", HookSet(CanFireAtUnitHook)},
  };
}

}  // namespace

// The graphics core's parts that the session and the script reach: the tick meter, the view
// record and the display's gamma ramp.
void InstallGraphicsCoreJoins() {
  GameTickHooks.meterNextSample = [] { GameTickMeter().NextSample(); };
  GameTickHooks.meterSet = [](int32_t series, int32_t value) {
    try {
      GameTickMeter().AddValue(value, series);
    } catch (const std::exception&) {
      // A meter that has run full only stops counting; the tick goes on.
    }
  };
  SessionHooks().resetViewRecord = [] {
    ViewOrigin = TPointI{0, 0};
    ViewSize = TSizeW{100, 100};
    AltViewSize = TSizeW{100, 100};
  };
  // The ramp keeps the value last applied for a -1; the stored settings are the profile's.
  auto& script = ScriptInterfaceHooks();
  script.makeGammaRamp = [](int32_t brightness, int32_t gamma) {
    static int32_t lastBrightness = DisplaySettings.brightness, lastGamma = DisplaySettings.gamma;
    if (brightness != -1) lastBrightness = brightness;
    if (gamma != -1) lastGamma = gamma;
    if (DisplayDevice()) MakeGammaRamp(lastBrightness, lastGamma);
  };
  script.storedGamma = [] { return ProfileKey ? ProfileKey->ReadInt("Gamma", 0) : 0; };
  script.storedBrightness = [] { return ProfileKey ? ProfileKey->ReadInt("Brightness", 0) : 0; };
  // The script's ExitGame ends the program as the menu's quit does.
  script.quitGame = QuitGame;
}

// The multiplayer screens: the main menu's multiplayer command shows the entry screen; the other
// commands go on to the menu's other screens.
void InstallMultiplayerScreenJoins() {
  mp::CreateMultiplayerScreens();
  auto previous = MainMenuHooks.command;
  MainMenuHooks.command = [previous](int32_t id) {
    if (id == 582) mp::ShowMultiplayerEntry(MainMenu());
    else if (previous) previous(id);
  };
}

// A game hosted ("/H") or joined ("/J" with its address) from the command line: the entry
// screen's Create or Join at once; a joined game's end ends the program.
void StartCommandLineMultiplayer() {
  mp::TCreateJoinRetunForm* entry = mp::MultiplayerEntryScreen();
  if (!entry || !(HostGame || JoinGame)) return;
  mp::ShowMultiplayerEntry(MainMenu());
  if (JoinGame) {
    mp::JoinAddressGiven = true;
    mp::JoinAddressValue = mp::TSockAddr::Ipv4(JoinAddress.bytes[0], JoinAddress.bytes[1], JoinAddress.bytes[2],
                                               JoinAddress.bytes[3], JoinAddress.port);
    mp::QuitWhenSessionEnds = true;
    entry->Command(802);
  } else {
    entry->Command(801);
  }
}

// The main window's threads: the cursor's watchdog (installed with the toolkit) and the
// master-server client.
void InstallOnlineServiceJoins() {
  auto cursorStart = DisplayHooks.startThreads, cursorStop = DisplayHooks.stopThreads;
  DisplayHooks.startThreads = [cursorStart] {
    if (cursorStart) cursorStart();
    mp::TMasterServerHooks h;
    h.sendStatusQuery = mp::SendStatusQuery;
    h.playerName = [] {
      return ProfileKey ? ProfileKey->ReadString("MultiPlayerName", WideToAnsi(CurrentProfileName)) : std::string();
    };
    h.languageCode = [] {
      std::string code = LanguageFolderSuffix;
      if (!code.empty() && code.front() == '.') code.erase(0, 1);
      if (!code.empty() && code.back() == '\\') code.pop_back();
      return code;
    };
    h.modFolder = [] { return ModActive ? ModDir : std::string(); };
    h.modName = [] { return ModActive ? ModName : std::string(); };
    mp::StartOnlineServices(std::move(h));
  };
  DisplayHooks.stopThreads = [cursorStop] {
    mp::StopOnlineServices();
    if (cursorStop) cursorStop();
  };
}

void InstallFirstScreen() {
  auto& run = RunProgramHooks();
  run.createScreens = [previous = run.createScreens] {
    if (previous) previous();
    if (DemoMenuRequested && DemoMenu()) DemoMenu()->Show();
    else if (MainMenu()) MainMenu()->Show();
  };
}

void InstallGameHooks(TDisplayDeviceFactory makeDevice, TAudioDeviceFactory makeAudio, bool manualSoundPasses) {
  g_makeDevice = std::move(makeDevice);
  InstallArchiveHooks();
  InstallRunProgramJoins();
  InstallFrontEndJoins();
  InstallExtraScreenJoins();
  InstallFilmFormJoins();
  InstallDisplayJoins();
  InstallToolkitJoins();
  InstallLoadingFormJoins();
  InstallOnlineServiceJoins();
  mp::InstallLobbySessionHooks();
  InstallGraphicsFileJoins();
  InstallGlobalInitJoins();
  InstallErrorLogJoins();
  InstallArchiveWriterJoins();
  InstallWorldRuleJoins();
  InstallWorldQueryJoins();
  InstallSessionJoins();
  InstallUnitInfoHooks();
  InstallSavedGameScriptHooks();
  InstallSessionFrameJoins();
  InstallWeaponHooks();
  InstallWildAnimalHooks();
  InstallCampaignScriptHooks();
  SessionHooks().loadCampaignData = LoadCampaignData;
  SessionHooks().continueCampaignSave = ContinueCampaignSave;
  InstallCommanderHooks();
  // The tick runs the commanders; a session start clears their table, its end kills them.
  GameTickHooks.runMcs = RunMcs;
  SessionHooks().clearMcTable = ClearMcTable;
  SessionHooks().killAllMcs = KillAllMcs;
  // A multiplayer mission starts without the synchronization check of a game before it.
  SessionHooks().forgetSyncCheck = [] {
    ClearCheckRecords();
    SyncLogWritten() = false;
  };
  TaskInterpreterHooks.fireCharge = WorldTableFireCharge;
  WorkEventHooks.transferUnitToSide = TransferUnitToSide;
  WorldRuleHooks.detachUnitLinks = DetachUnitLinks;
  InstallRenderJoins();
  InstallMediaHooks(std::move(makeAudio), manualSoundPasses);
  InstallFaceJoins();
  InstallEndScreenJoins();
  InstallGameInputJoins();
  InstallGamePanelJoins();
  InstallTeamScreenJoins();
  InstallInterfaceStateJoins();
  // The sole selected unit's sounds and the music's mood follow the selection.
  SoundInterfaceHooks().selectedUnit = [] { return Selection().sole ? Selection().sole : Selection().leader; };
  // A new leader announces itself; a leader given up falls silent.
  SelectionHooks.leaderSound = [](pjednotka u) {
    if (IsVehicleUnit(u)) PlayVehicleSelectSound(u);
    else if (IsBuildingUnit(u)) PlayBuildingSound(u);
  };
  SelectionHooks.stopUnitSounds = [](pjednotka u) {
    if (IsBuildingUnit(u)) StopUnitLoopSounds(u);
    else if (IsVehicleUnit(u)) StopUnitEngineSound(u);
  };
  InstallGraphicsCoreJoins();
  TaskInterpreterHooks.storedResearch = [](int32_t side, int32_t tech) -> int32_t* {
    if (side < 0 || side >= MaxSides || tech < 1 || tech > TechCount) return nullptr;
    return &TechStates[tech][side].value;
  };
}

const std::string* THookTableListing::PendingOwner(const std::string& slot) const {
  for (const auto& [name, owner] : pending)
    if (name == slot) return &owner;
  return nullptr;
}

// Every hook table of the tree. A new table adds one line here: its slot listing and, for the
// slots that stay empty, the subsystem that will fill them.
std::vector<THookTableListing> GameHookTables() {
  const char* gameui = "in-game interface";
  const char* render = "map and world rendering";
  const char* multiGame = "multiplayer (while a multiplayer game runs)";
  const char* script = "mission script (while a script runs)";
  const char* commanders = "group AI commanders";
  return {
      Table("TRunProgramHooks", RunProgramHookSlots()),
      Table("TGlobalInitHooks", GlobalInitHookSlots(),
            {{"none: the query's choice lists read the language texts at each use", {"loadQuestionChoices"}}}),
      Table("DataFileHooks", DataFileHookSlots()),
      Table("PakWaveHooks", PakWaveHookSlots()),
      Table("PakBuildDefaults", PakBuildDefaultSlots()),
      Table("single hooks", SingleHookSlots(), {{gameui, {"MessageHandler"}}}),
      Table("TWorldRuleHooks", WorldRuleHookSlots(),
            {{"none: no file of the game carries the campaigns' skill limits", {"campaignLimit"}},
             {render, {"applyUnitSight", "repaintFog", "removeSightSourcesAt"}},
             {gameui, {"showCommonHint"}}}),
      Table("TDamageHooks", DamageHookSlots(),
            {{script, {"godMode", "autoEnemy", "raiseScriptEvent"}}}),
      Table("TExplosionHooks", ExplosionHookSlots(),
            {{script, {"raiseScriptEvent"}}}),
      Table("TSightHooks", SightHookSlots(),
            {{render,
              {"setHexVisibility", "markHexDirty"}},
             {"none: the building rows carry no sight flag", {"buildingBlocksSight"}}}),
      Table("TWorkEventHooks", WorkEventHookSlots(),
            {{script, {"raiseScriptEvent1"}},
             {gameui, {"translateObjectName"}},
             {"unit behaviour: unit step", {"transferUnitToSide", "notifyMcRepairSavedVehicle"}}}),
      Table("TCreationHooks", CreationHookSlots()),
      Table("TUnitFaceHooks", UnitFaceHookSlots()),
      Table("TSideContactHooks", SideContactHookSlots(), {{script, {"raiseScriptEvent2"}}}),
      Table("TMapDataViewHooks", MapDataViewHookSlots()),
      Table("TMapRefreshHooks", MapRefreshHookSlots(),
            {{render, {"refreshFogDisplay", "refreshFogNode", "refreshFogNodesAroundHex"}}}),
      Table("TUnitRecordHooks", UnitRecordHookSlots()),
      Table("TWorldQueryHooks", WorldQueryHookSlots()),
      Table("TUnitLoopHooks", UnitLoopHookSlots(),
            {{script, {"holdFreeMode"}}}),
      Table("TDoubleLaserHooks", DoubleLaserHookSlots()),
      Table("TTaskInterpreterHooks", TaskInterpreterHookSlots(),
            {{script, {"scriptEvent"}},
             {commanders, {"vehicleConstructed"}},
             {"none: the game state's message channel answers while it is empty", {"sideText"}}}),
      Table("TMcHooks", McHookSlots()),
      Table("TCommandQueueHooks", CommandQueueHookSlots(),
            {{multiGame, {"sendOrder", "takeOrder"}}, {"none: a listener for headless runs (zktool play)", {"orderSent"}}}),
      Table("TOrderHooks", OrderHookSlots(),
            {{script, {"raiseScriptEvent", "dialogueSkipped", "queryAnswered", "selectionAnswered", "selectionClassChanged",
                       "selectionCancelled"}},
             {"none: nothing of the game fills the picture buckets, so a unit taking another's place changes nothing in them",
              {"replacePictures"}},
             {multiGame, {"playerSlotActive"}}}),
      Table("TWeaponHooks", WeaponHookSlots()),
      Table("TWildAnimalHooks", WildAnimalHookSlots(), {{script, {"raiseScriptEvent2"}}}),
      Table("TGameVariableHooks", GameVariableHookSlots()),
      Table("TSavedGameHooks", SavedGameHookSlots()),
      Table("TGameTickHooks", GameTickHookSlots()),
      Table("TSessionHooks", SessionHookSlots(),
            {{"none: nothing of the game fills the picture buckets, so there is nothing to empty", {"resetPictureBuckets"}}}),
      Table("TScriptDriverHooks", ScriptDriverHookSlots(),
            {{"none: no built-in family keeps state that a script's start or end must set", {"onStart", "onFree"}},
             {"editor: only the editor's compile writes code.bin", {"codeBinImage"}}}),
      Table("TScriptHooks", ScriptMachineHookSlots()),
      Table("TMissionBuiltinHooks", MissionBuiltinHookSlots()),
      Table("TWorldBuiltinHooks", WorldBuiltinHookSlots(),
            {{multiGame, {"sendTeamMessage", "playerIsComputer", "isHost"}}}),
      Table("TScriptInterfaceHooks", ScriptInterfaceHookSlots(), {{multiGame, {"multiplayerSetting"}}}),
      Table("TSchedulerHooks", SchedulerHookSlots(),
            {{commanders, {"isMcAlive"}}, {script, {"onFirstTick"}}}),
      Table("TCampaignStateHooks", CampaignStateHookSlots()),
      Table("TMissionResultHooks", MissionResultHookSlots()),
      Table("TMissionEndHooks", MissionEndHookSlots()),
      Table("TCampaignScreenHooks", CampaignScreenHookSlots(),
            {{"none: the screen waits for nothing while no film plays", {"wait"}}}),
      Table("TMultiDebriefHooks", MultiDebriefHookSlots()),
      Table("TCampaignPortraitHooks", CampaignPortraitHookSlots()),
      Table("TDisplayHooks", DisplayHookSlots(),
            {{"none: the game gives its window no key hooks", {"keyDown", "keyUp"}},
             {"none: no screen of the game restricts the keys or switches the mouse input off",
              {"restrictedKeys", "mouseInputOff"}},
             {multiGame, {"multiplayerTick", "multiplayerStatus"}}}),
      Table("TGraphicsHooks", GraphicsHookSlots()),
      Table("TSoundInterfaceHooks", SoundInterfaceHookSlots()),
      Table("TMessageLineHooks", MessageLineHookSlots()),
      Table("TGameFrameHooks", GameFrameHookSlots(), {{gameui, {"pointer"}}}),
      Table("TSyncLogHooks", SyncLogHookSlots()),
      Table("TWorldLayerHooks", WorldLayerHookSlots(),
            {{"editor: only the editor draws its edited ground over the map's own", {"drawEditedGround"}}}),
      Table("TEffectHooks", EffectHookSlots()),
      Table("TMapEffectHooks", MapEffectHookSlots()),
      Table("TToolkitHooks", ToolkitHookSlots()),
      Table("TUIDefinitionHooks", UIDefinitionHookSlots()),
      Table("TLoadingFormHooks", LoadingFormHookSlots(),
            {{"none: a listener for headless runs (zktool play)", {"phaseShown"}}}),
      Table("TFrontEndHooks", FrontEndHookSlots()),
      Table("TGameScreenHooks", GameScreenHookSlots(),
            {{"none: the thread sleeps while it is empty", {"sleep1ms"}},
             {"editor: only the editor's game mode paces the ticks itself and has an edit mode",
              {"ticksPacedOutside", "requestEditMode", "infoKey"}}}),
      Table("TDemoMenuHooks", DemoMenuHookSlots()),
      Table("TAvatarEditorHooks", AvatarEditorHookSlots()),
  };
}

// The subsystems that are built whole: an empty slot may not wait for one of them. A name with
// a part after ":" ("sound, music and video: the films") names a part still to come.
bool OwnerIsBuilt(const std::string& owner) {
  static const char* const kBuilt[] = {"foundation",  "game world",          "unit behaviour",
                                       "game session", "group AI commanders", "graphics core",
                                       "sound, music and video"};
  for (const char* b : kBuilt)
    if (owner == b) return true;
  return false;
}

std::vector<std::string> UnexpectedEmptySlots(const std::vector<THookTableListing>& tables) {
  std::vector<std::string> out;
  for (const auto& t : tables)
    for (const auto& s : t.slots) {
      if (s.set) continue;
      const std::string* owner = t.PendingOwner(s.name);
      if (!owner || OwnerIsBuilt(*owner)) out.push_back(t.table + "." + s.name);
    }
  return out;
}

}  // namespace zk
