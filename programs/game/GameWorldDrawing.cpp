// The world drawing joined to the session: the life-cycle steps of world drawing, the frame work,
// the per-tick animation step, the fog notices of the world and the map's ground, water and
// animated ground settings.
#include "engine/foundation/Global.h"
#include "engine/gameui/UGameScreenCore.h"
#include "engine/gameui/UGameScreenStart.h"
#include "engine/multiplayer/MGameHooks.h"
#include "engine/ui/UDXControls.h"
#include "engine/world/UExplosions.h"
#include "engine/foundation/UGameState.h"
#include "engine/foundation/PZerkInit.h"
#include "engine/graphics/GrFiles.h"
#include "engine/graphics/MainWindow.h"
#include "engine/graphics/Surfaces.h"
#include "engine/graphics/UGr.h"
#include "engine/render/UDirtyRects.h"
#include "engine/render/UGroundImage.h"
#include "engine/render/UGroundLayer.h"
#include "engine/render/UObjDraw.h"
#include "engine/render/UObjLayer.h"
#include "engine/render/URegPic.h"
#include "engine/render/UScreenSectors.h"
#include "engine/render/UStatusMarks.h"
#include "engine/render/UTerrainSections.h"
#include "engine/render/UWater.h"
#include "engine/render/UWorldFrame.h"
#include "engine/session/SMapValues.h"
#include "engine/session/UGameFrame.h"
#include "engine/session/UGameSession.h"
#include "engine/session/USessionLife.h"
#include "engine/session/UGameTick.h"
#include "engine/session/USessionState.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/USight.h"
#include "platform/clock/Clock.h"
#include "programs/game/GameStartup.h"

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

// A hex whose ground cover changed: the ground around each of its seven nodes.
void MarkHexNodesDirty(int32_t x, int32_t y) {
  int nx = 0, ny = 0;
  HexToNodeXY(x, y, nx, ny);
  for (int d = 0; d < 7; ++d) MarkHexDirty(nx + HexDX[d], ny + HexDY[d]);
}

// The game's speed index (0..7), kept by the mission script's game variable.
int32_t CurrentGameSpeed() { return ExplosionHooks.gameSpeed ? ExplosionHooks.gameSpeed() : 4; }

// The game ticks of this frame at the game's speed (the timed demonstration: one a frame); in a
// multiplayer game at the host's pace, as the tick packets come.
void RunFrameTicks() {
  static TTickPacer pacer;
  static const TTickPacerHooks hooks = [] {
    TTickPacerHooks h;
    h.now = TickCountMs;
    h.sleep1ms = [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); };
    h.gameTick = [] {
      GameTick();
      IncSimStepCount();
    };
    h.tickCounter = GameTickCounter;
    h.missionOver = [] { return !GameSession().ready || !CurrentMap || GameSession().missionEndCode != 0; };
    h.waitForTick = [] { return mp::MultiWaitForTick(); };
    h.queuedTicks = [] {
      mp::TMultiSession* m = mp::ActiveGameSession();
      return m ? m->QueueLength() : 0;
    };
    h.scrollStep = UpdateCameraFollow;
    return h;
  }();
  mp::TMultiSession* multi = IsMultiplayer ? mp::ActiveGameSession() : nullptr;
  pacer.RunFrame(hooks, CurrentGameSpeed(), GameSession().gamePaused, TimeDemo, multi != nullptr,
                 multi ? multi->GameTickInterval() : 0);
}

// The running mission's world in the window: the ticks of the frame, the frame work, and the world
// layer on the back surface.
bool DrawRunningWorld() {
  auto& session = GameSession();
  if (!session.ready || !CurrentMap || session.missionEndCode != 0) return false;
  TSurf* back = BackSurf;
  if (!back) return false;
  ViewSize = {uint16_t(back->width & ~1), uint16_t(back->height & ~1)};
  RunFrameTicks();
  if (!session.ready || !CurrentMap) return false;
  // A map smaller than the window cannot hold the view: the window then shows what it has.
  try {
    GameFrameUpdate();
  } catch (const EWorldViewException& e) {
    static bool logged = false;
    if (!logged) GraphicsLog(16, e.what());
    logged = true;
    return false;
  }
  TLayer* world = GetWorldLayer();
  if (!world || !back->LockAsLayer()) return false;
  const TRect whole{0, 0, std::min(world->width, back->width), std::min(world->height, back->height)};
  PasteLayerRect(whole, world, whole, &back->layerView);
  back->Unlock();
  // The change list is handed out: the whole picture was copied.
  BuildRedrawRectList();
  TRect r;
  while (GetNextRedrawRect(r)) {
  }
  return true;
}

// A key on the running mission's window: the pause, the game speed and the keys that go on to the
// game's own key handling.
void RunningWorldKey(uint32_t key) {
  auto& session = GameSession();
  const int32_t speed = CurrentGameSpeed();
  const TGameScreenKeyAction a = GameScreenKeyDown(int32_t(key), 0, IsMultiplayer, speed);
  if (a.pause && !IsMultiplayer) {
    session.gamePaused = !session.gamePaused;
    if (DisplayHooks.invalidateDesktop) DisplayHooks.invalidateDesktop();
  }
  if (a.speed >= 0 && ExplosionHooks.setGameSpeed && AcceptGameSpeed(a.speed, speed, IsMultiplayer, GameTickCounter()))
    ExplosionHooks.setGameSpeed(a.speed);
  if (a.command) RunGameFileCommand(a.command);
  if (a.passOn) {
    int32_t k = int32_t(key);
    GameScreenKeyPress(k, 0);
  }
}

}  // namespace

void InstallWorldWindowJoins() {
  auto dispatch = DisplayHooks.dispatchMessage;
  DisplayHooks.dispatchMessage = [dispatch](const display::Message& m) {
    // A dialog over the mission takes its keys itself.
    const bool modal = DisplayHooks.modalFormActive && DisplayHooks.modalFormActive();
    if (m.msg == display::WM_KEYDOWN && !modal && GameSession().ready && CurrentMap) RunningWorldKey(uint32_t(m.wParam));
    if (dispatch) dispatch(m);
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
  auto desktop = DisplayHooks.drawDesktop;
  DisplayHooks.drawDesktop = [desktop] {
    // The developer's start of a mission: DEMOMENU TIMEDEMO MISSION starts it by itself, once.
    static bool started = false;
    if (!started && DemoMenuRequested && TimeDemo && !TimeDemoName.empty()) {
      started = true;
      GameScreenStartGame(kStartMission, TimeDemoName);
      // The view starts on the middle of the map.
      CenterViewOnMap();
    }
    ReturnToMenuAfterMission();
    // The world first, then the forms over it.
    if (DrawRunningWorld() && Desktop)
      for (TDXControl* c : Desktop->Children)
        if (c->Visible) c->Invalidate();
    if (desktop) desktop();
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
  GameTickHooks.tickAnimEffects = ResetObjectDrawing;
  SightHooks.setHexVisibility = [](int32_t x, int32_t y, uint8_t) { MarkHexSectorsDirty(x, y); };
  SightHooks.markHexDirty = MarkHexNodesDirty;
  RegPicShadowsOn = [] { return DrawOption(kOptionShadows); };
  RegPicTick = [] { return GameTickCounter(); };
  WorldLayerHooks.gameTick = [] { return GameTickCounter(); };
  WorldLayerHooks.nowMs = TickCountMs;
  WorldLayerHooks.collectObjectChanges = [] { ComposeObjectLayer(GameTickCounter()); };
  WorldLayerHooks.drawObjects = DrawObjectsInRect;
  WorldLayerHooks.prepareUnitDrawMoves = PrepareUnitDrawMoves;
  WorldLayerHooks.addStatusMarks = [](TRegBack& overlay) {
    const TRect view = ViewRectInWorld();
    const TMarkContext c = LoadedSpriteMarkContext(GameTickCounter(), int32_t(TickCountMs() / 30));
    TMarkList marks;
    AddSpecialHexMarks(view.Left, view.Top, c, marks);
    AddUnitStatusMarks(view.Left, view.Top, c, marks);
    AddMarkItemsToOverlay(overlay, marks);
  };
  ObjDrawHooks.gameTick = [] { return GameTickCounter(); };
  ObjDrawHooks.frameCounter = [] { return WorldFrame().frameCounter; };
  ObjDrawHooks.viewerSees = [](const tclovek* u) { return u->seenBy[viewGroup % 9] > 0; };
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
