// The world drawing joined to the session: the life-cycle steps of world drawing, the frame work,
// the per-tick animation step, the fog notices of the world and the map's ground, water and
// animated ground settings.
#include "engine/foundation/Global.h"
#include "engine/gameui/UGameScreen.h"
#include "engine/gameui/UEndScreens.h"
#include "engine/gameui/UGameScreenCore.h"
#include "engine/gameui/UGameScreenStart.h"
#include "engine/gameui/UPlacement.h"
#include "engine/gameui/UGameMouse.h"
#include "engine/gameui/USelection.h"
#include "engine/media/MFilmPlayers.h"
#include "engine/multiplayer/MGameHooks.h"
#include "engine/ui/UDXControls.h"
#include "engine/world/UExplosions.h"
#include "engine/foundation/UGameState.h"
#include "engine/foundation/PZerkInit.h"
#include "engine/graphics/FontList.h"
#include "engine/graphics/GrFiles.h"
#include "engine/graphics/MainWindow.h"
#include "engine/graphics/Surfaces.h"
#include "engine/graphics/UGr.h"
#include "engine/ui/UUIDefinitions.h"
#include "engine/behaviour/USearchContext.h"
#include "engine/render/UnitPalettes.h"
#include "engine/render/UFogNodes.h"
#include "engine/script/SWorldBuiltins.h"
#include "engine/world/UGroundCover.h"
#include "engine/world/UWorldHooks.h"
#include "engine/render/UDirtyRects.h"
#include "engine/render/UGroundImage.h"
#include "engine/render/UGroundLayer.h"
#include "engine/render/UMiniMap.h"
#include "engine/render/UObjDraw.h"
#include "engine/render/UObjLayer.h"
#include "engine/render/URegPic.h"
#include "engine/render/UScreenSectors.h"
#include "engine/render/UStatusMarks.h"
#include "engine/render/UTerrainSections.h"
#include "engine/render/UWater.h"
#include "engine/render/UWorldFrame.h"
#include "engine/ui/UDXControls.h"
#include "engine/behaviour/UUnitLoop.h"
#include "engine/behaviour/UUnitPredicates.h"
#include "engine/behaviour/UUpgrades.h"
#include "engine/behaviour/UWorldQueries.h"
#include "engine/session/SMapValues.h"
#include "engine/session/UGameFrame.h"
#include "engine/session/UGameSession.h"
#include "engine/session/UMissionEnd.h"
#include "engine/session/USessionLife.h"
#include "engine/session/UGameTick.h"
#include "engine/session/USessionState.h"
#include "engine/ui/UDXControls.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/USight.h"
#include "platform/clock/Clock.h"
#include "programs/game/GameStartup.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace zk {
namespace {

// The map's ground: its terrain sections when it names them, else the ground image; its water
// and its animated ground pictures.
void TakeMapGround() {
  if (!MapValues.groundImage.empty()) SetTerrainSectionsFile("groundbi\\" + MapValues.groundImage);
  SetWaterSettings(MapValues.waves, uint32_t(MapValues.waterColour), 3);
  ReleaseAnimGroundItems();
  for (const TAnimGroundItem& a : MapValues.animGround) LoadAnimGroundItem(a.slot, a.pictures, a.x, a.y, MapValues.smallVersion);
  EnableGroundImage(!HasTerrainSections());
}

// The minimap's switches from the local side's state: arrivals always, seen out of sight with
// material detection (and its optical laboratory), early with material prediction (and its
// computer laboratory); the timed events while one is scheduled; siberite detection with its
// technology and a siberium laboratory, unit detection with biological detection and a
// biological laboratory, and the side's detection level.
void TakeMiniMapOptions() {
  constexpr int32_t kTechMatDet = 7, kTechBioDet = 8, kTechMatPred = 9, kTechSibDet = 20;
  TMiniMapOptions& o = MiniMapOptions();
  const int32_t side = LocalSide();
  o = {};
  if (side < 1 || side > 8) return;
  const TSideTickSummary& mine = SideTickSummary[side];
  o.arrivals = true;
  o.crateDetection = SideResearched(side, kTechMatDet) && mine.hasOptoLab;
  o.earlyArrivals = SideResearched(side, kTechMatPred) && mine.hasComputerLab;
  o.timedEvents = mine.hasEvent24;
  o.siberiteDetection = SideResearched(side, kTechSibDet) && mine.hasSiberiumLab;
  o.unitDetection = SideResearched(side, kTechBioDet) && mine.hasBiologicalLab;
  o.detectionLevel = GetTechUpgradedValue(45, side);
}

// A hex whose ground cover changed: the ground around each of its seven nodes.
void MarkHexNodesDirty(int32_t x, int32_t y) {
  int nx = 0, ny = 0;
  HexToNodeXY(x, y, nx, ny);
  for (int d = 0; d < 7; ++d) MarkHexDirty(nx + HexDX[d], ny + HexDY[d]);
}

// The developer map-data view's values that other subsystems keep: the path search's goal mark
// and best cost of the hex (5, 6; for a vehicle in direction dir 14, 15), the viewing group's
// sight counter (13) and the hex's drawn visibility (16).
int32_t MapDataViewValue(int mode, int x, int y, int dir) {
  const SearchContext& c = TheSearchContext;
  const bool onGrid = IsOnSearchGrid(x, y);
  switch (mode) {
    case 5: return onGrid ? c.goalMarks[SearchCellIndex(x, y)] : 0;
    case 6: return onGrid ? c.bestCosts[SearchCellIndex(x, y)] : 0;
    case 13: return HexAt(x, y).sightCount[viewGroup % 9];
    case 14: return onGrid ? c.goalMarks[VehicleStateIndex(x, y, dir)] : 0;
    case 15: return onGrid ? c.bestCosts[VehicleStateIndex(x, y, dir)] : 0;
    case 16: return GetHexVisibility(x, y);
    default: return 0;
  }
}

}  // namespace

void InstallWorldWindowJoins() {
  CreateGameScreen();
  // The minimap's film: while it plays without the minimap under it, the film stands in its place.
  GameScreenHooks.miniMapVideoShown = [] { return MiniMapAvi().IsOpen() && !MiniMapVideoFlag; };
  GameScreenHooks.miniMapVideoFrame = [] { return MiniMapAvi().IsOpen() ? MiniMapAvi().FrameLayer : nullptr; };
  // The status hint line takes the side messages and the controls' status texts.
  MessageHandler = [](const std::u16string& text, int durationMs, int) {
    if (GameScreen()) GameScreen()->ShowStatusHint(text, durationMs);
  };
  ToolkitHooks.statusMessage = [](const std::u16string& text) {
    if (GameScreen()) GameScreen()->ShowStatusHint(text, 0);
  };
  // The mission's end: a won single mission leaves the game; the other ends close it themselves.
  auto& end = MissionEndHooks();
  end.hideGameScreen = [] {
    TGameScreen* screen = GameScreen();
    if (!screen) return;
    screen->ResetOnClose();
    if (GameSession().missionEndCode == 1)
      screen->LeaveGame();
    else
      screen->Hide();
  };
  end.gameScreenCommand = [](int32_t command) {
    if (GameScreen()) GameScreen()->Command(command);
  };
  end.callReturnProcedure = [] {
    if (GameScreen() && GameScreen()->ReturnProc) GameScreen()->ReturnProc();
  };
  // A modal form lets go of the held arrow keys; the alien look's definitions make the screen
  // load its look again at the next start.
  ToolkitHooks.clearKeyScroll = [] { ViewScroll().keyX = ViewScroll().keyY = 0; };
  UIDefinitionHooks.forgetGameScreenLook = [] {
    if (GameScreen()) GameScreen()->LoadedLook = -1;
  };
  // The multiplayer game's pace and pause come from the lobby's session.
  GameScreenHooks.waitForTick = [] { return mp::MultiWaitForTick(); };
  GameScreenHooks.queuedTicks = [] {
    mp::TMultiSession* m = mp::ActiveGameSession();
    return m ? m->QueueLength() : 0;
  };
  GameScreenHooks.hostInterval = [] {
    mp::TMultiSession* m = mp::ActiveGameSession();
    return m ? m->GameTickInterval() : 0;
  };
  // The arrow keys scroll the view (Ctrl: twice as fast) until the game keys of the in-game
  // interface take them over.
  if (!GameFrameHooks.handleGameKeyDown)
    GameFrameHooks.handleGameKeyDown = [](int32_t key, int32_t shift) {
      const int32_t step = (shift & 4) ? 2 : 1;
      TViewScrollState& v = ViewScroll();
      if (key == 37 || key == 39) v.keyX = key == 37 ? -step : step;
      if (key == 38 || key == 40) v.keyY = key == 38 ? -step : step;
      return key >= 37 && key <= 40;
    };
  if (!GameFrameHooks.handleGameKeyUp)
    GameFrameHooks.handleGameKeyUp = [](int32_t key, int32_t) {
      if (key == 37 || key == 39) ViewScroll().keyX = 0;
      if (key == 38 || key == 40) ViewScroll().keyY = 0;
      return false;
    };
  GameScreenHooks.multiplayerPaused = [] {
    mp::TMultiSession* m = mp::ActiveGameSession();
    return m && m->PausedByHost();
  };
  GameScreenHooks.sendPause = [](bool pause) {
    if (mp::TMultiSession* m = mp::ActiveGameSession()) pause ? m->SendPause() : m->SendUnpause();
  };
  // The mouse at a screen edge scrolls the view.
  if (!GameFrameHooks.pointer)
    GameFrameHooks.pointer = [](int32_t& x, int32_t& y, int32_t& width, int32_t& height) {
      if (!BackSurf || DisplayState.lastMouseMove.msg != display::WM_MOUSEMOVE) return false;
      x = int16_t(DisplayState.lastMouseMove.lParam & 0xFFFF);
      y = int16_t((DisplayState.lastMouseMove.lParam >> 16) & 0xFFFF);
      width = BackSurf->width;
      height = BackSurf->height;
      return true;
    };
  // The developer's start of a mission: DEMOMENU TIMEDEMO MISSION starts it by itself, once, at
  // the top of a loop turn (never inside a frame: the loading form draws frames of its own).
  auto beforeTurn = ToolkitHooks.beforeTurn;
  ToolkitHooks.beforeTurn = [beforeTurn] {
    if (beforeTurn) beforeTurn();
    static bool started = false;
    if (!started && DemoMenuRequested && TimeDemo && !TimeDemoName.empty()) {
      started = true;
      // The view starts on the middle of the map.
      if (StartGameFromMenu(kStartMission, TimeDemoName)) CenterViewOnMap();
    }
  };
}

void InstallWorldDrawingJoins() {
  auto& s = SessionHooks();
  s.prepareWorldDrawing = [] {
    LoadDrawOptions();
    PrepareWorldDrawing();
  };
  s.clearWorldAnimations = ClearWorldAnimations;
  s.enableGroundImage = TakeMapGround;
  s.clampViewport = [] {
    SetViewLimitsFromMap();
    ClampViewport();
  };
  s.startWorldDrawing = StartWorldDrawing;
  s.endWorldDrawing = EndWorldDrawing;
  GameFrameHooks.drawWorldFrame = DrawWorldFrame;
  // The tick's animation step: the units' drawing moves, then the water and the effects.
  GameTickHooks.tickUnitDrawAnimations = PrepareUnitDrawMoves;
  GameTickHooks.tickAnimEffects = AdvanceWorldAnimations;
  // What the world tells drawing of its units and elements.
  WorldRuleHooks.unitPlaced = [](pjednotka u) { UnitPutOnMap(u); };
  WorldRuleHooks.freeUnitPictures = [](pjednotka u) { FreeUnitPictures(u); };
  ExplosionHooks.reloadEnvironmentPictures = [](ObstacleRecord* o) { ReloadEnvironmentPictures(o); };
  WorldBuiltinHooks().turretWeaponChanged = [](int32_t id) { TurretWeaponChanged(UnitById(id)); };
  // The scattered shots hit the hex drawn under each point, found from the map alone.
  ExplosionHooks.hexUnderScreenPoint = HexNearestScreenPoint;
  MapDataViewHooks.extraValue = MapDataViewValue;
  SightHooks.setHexVisibility = [](int32_t x, int32_t y, uint8_t) { MarkHexSectorsDirty(x, y); };
  SightHooks.markHexDirty = MarkHexNodesDirty;
  RegPicShadowsOn = [] { return DrawOption(kOptionShadows); };
  RegPicTick = [] { return GameTickCounter(); };
  WorldLayerHooks.gameTick = [] { return GameTickCounter(); };
  WorldLayerHooks.nowMs = TickCountMs;
  WorldLayerHooks.updateMiniMap = [](bool forced) {
    TakeMiniMapOptions();
    if (UpdateMiniMapTick(forced, TickCountMs(), GameTickCounter()))
      if (TGameScreen* g = GameScreen(); g && g->MiniMap) g->MiniMap->Invalidate();
  };
  s.createMinimapSurface = InitMiniMapSurface;
  s.initMinimap = [] { InitMiniMap(kMiniMapWidth, kMiniMapHeight); };
  GameScreenHooks.initMiniMap = [] {
    if (const TUIParamSet* p = FindUIParameter("Minimap")) {
      const auto& g = p->Groups[size_t(std::clamp(int(InterfaceLook), 0, 9))];
      InitMiniMap(g[2], g[3]);
    }
  };
  GameScreenHooks.miniMapPicture = [](int32_t& width, int32_t& height) -> const TLayer* {
    const TMiniMapBounds& b = MiniMapBounds();
    if (!MiniMapLayer() || b.maxX < 0 || b.maxY < 0) return nullptr;
    width = b.maxX + 1, height = b.maxY + 1;
    return MiniMapLayer();
  };
  WorldLayerHooks.collectObjectChanges = [] { ComposeObjectLayer(GameTickCounter()); };
  WorldLayerHooks.drawObjects = DrawObjectsInRect;
  WorldLayerHooks.seeThroughRects = SeeThroughPictureRects;
  WorldLayerHooks.drawSeeThroughShades = DrawSeeThroughShadesInRect;
  WorldLayerHooks.prepareUnitDrawMoves = PrepareUnitDrawMoves;
  WorldLayerHooks.addStatusMarks = [](TRegBack& overlay) {
    const TRect view = ViewRectInWorld();
    const TMarkContext c = LoadedSpriteMarkContext(GameTickCounter(), int32_t(TickCountMs() / 30));
    TMarkList marks;
    AddAreaMarkers(view.Left, view.Top, view.Right - view.Left, view.Bottom - view.Top, c, marks);
    AddSpecialHexMarks(view.Left, view.Top, c, marks);
    // The route of the acting unit's queued tasks, as the command icons saw it with Shift held.
    const TTaskTargetMarks& route = TaskTargetMarks();
    AddTaskRouteMarks({route.marks.begin(), route.marks.begin() + std::clamp(route.count, 0, int32_t(route.marks.size()))},
                      route.ownCount, view.Left, view.Top, c, marks);
    AddUnitStatusMarks(view.Left, view.Top, c, marks);
    // The letters of the buttons and keys a click used, rising from where it was made.
    if (const TGameMouseState& m = GameMouse(); m.cursorTextFrames > 0) {
      AddKeyHintMarks(m.cursorText, m.cursorTextX - view.Left, m.cursorTextY - view.Top, marks);
      StepCursorText();
    }
    AddMarkItemsToOverlay(overlay, marks);
  };
  ObjDrawHooks.gameTick = [] { return GameTickCounter(); };
  ObjDrawHooks.frameCounter = [] { return WorldFrame().frameCounter; };
  ObjDrawHooks.viewerSees = [](const tclovek* u) { return u->seenBy[viewGroup % 9] > 0; };
  ObjDrawHooks.sharesPlayerTeam = [](int32_t side) { return SideSharesPlayerTeam(side); };
  ObjDrawHooks.selectionLeader = []() -> const tclovek* { return Selection().leader; };
  ObjDrawHooks.controlsFromTower = IsMechanicInControlTower;
  LoadAnimGroundBitmap = [](const std::string& name, TLayer256*& frame) {
    if (!GameFileExists(name)) return false;
    std::vector<uint8_t> bytes;
    if (!GameReadFile(name, bytes)) return false;
    std::string error;
    if (!DecodeBmp8(bytes, frame, error)) throw std::runtime_error(error);
    return true;
  };
}

THookSlots WorldLayerHookSlots() {
  const TWorldLayerHooks& h = WorldLayerHooks;
  return {{"collectObjectChanges", HookSet(h.collectObjectChanges)},
          {"drawObjects", HookSet(h.drawObjects)},
          {"seeThroughRects", HookSet(h.seeThroughRects)},
          {"drawSeeThroughShades", HookSet(h.drawSeeThroughShades)},
          {"drawEditedGround", HookSet(h.drawEditedGround)},
          {"addOverlayItems", HookSet(h.addOverlayItems)},
          {"addStatusMarks", HookSet(h.addStatusMarks)},
          {"tickEffects", HookSet(h.tickEffects)},
          {"prepareUnitDrawMoves", HookSet(h.prepareUnitDrawMoves)},
          {"updateMiniMap", HookSet(h.updateMiniMap)},
          {"advanceClickMarkers", HookSet(h.advanceClickMarkers)},
          {"paused", HookSet(h.paused)},
          {"gameTick", HookSet(h.gameTick)},
          {"nowMs", HookSet(h.nowMs)},
          {"meterNextSample", HookSet(h.meterNextSample)},
          {"meterSet", HookSet(h.meterSet)}};
}

}  // namespace zk
