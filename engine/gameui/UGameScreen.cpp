// The mission screen: its controls, the frame's work, the commands and keys, the map view, the
// minimap and the splitters.
#include "engine/gameui/UGameScreen.h"
#include "engine/gameui/UGameOverlays.h"
#include "engine/gameui/UInterfaceJoins.h"
#include "engine/gameui/UScriptDialogs.h"

#include "engine/foundation/Global.h"
#include "engine/foundation/PLang.h"
#include "engine/foundation/PZerkInit.h"
#include "engine/foundation/SErrorLog.h"
#include "engine/foundation/SRound.h"
#include "engine/foundation/UGameState.h"
#include "engine/gameui/UCommPanel.h"
#include "engine/gameui/UEndScreens.h"
#include "engine/gameui/UFaceBoxes.h"
#include "engine/gameui/UGameCursor.h"
#include "engine/gameui/UInfoPanel.h"
#include "engine/gameui/ULogForm.h"
#include "engine/gameui/UResourcePanel.h"
#include "engine/gameui/UGameHints.h"
#include "engine/gameui/UGameMouse.h"
#include "engine/gameui/UGameScreenStart.h"
#include "engine/gameui/UHintPanel.h"
#include "engine/graphics/Colors.h"
#include "engine/graphics/FontList.h"
#include "engine/graphics/GrFiles.h"
#include "engine/graphics/MainWindow.h"
#include "engine/graphics/Surfaces.h"
#include "engine/graphics/Screenshots.h"
#include "engine/render/UDirtyRects.h"
#include "engine/render/UWorldFrame.h"
#include "engine/session/UGameFrame.h"
#include "engine/session/UGameTick.h"
#include "engine/session/USavedGames.h"
#include "engine/session/USessionLife.h"
#include "engine/session/USessionState.h"
#include "engine/ui/UDisplayHelpers.h"
#include "engine/ui/UHelpForm.h"
#include "engine/ui/UMainMenu.h"
#include "engine/ui/UUIDefinitions.h"
#include "engine/world/UExplosions.h"
#include "engine/world/U_Map.h"
#include "platform/clock/Clock.h"
#include "platform/fs/FileSystem.h"
#include "platform/input/KeyCodes.h"
#include "platform/text/CodePage.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace zk {

// Each callback may be left unset: the code below tests it before the call and has an answer for
// its absence. Without askQuery a question counts as answered yes, and without waitForTick the
// pacer is told to go ahead.
TGameScreenHooks GameScreenHooks;

// Pairs each callback's name with whether it is set at the moment of the call. The list is written
// by hand, so a new member of TGameScreenHooks is reported only once it has its own row here.
THookSlots GameScreenHookSlots() {
  const TGameScreenHooks& h = GameScreenHooks;
  return {{"waitForTick", HookSet(h.waitForTick)},
          {"queuedTicks", HookSet(h.queuedTicks)},
          {"hostInterval", HookSet(h.hostInterval)},
          {"multiplayerFrame", HookSet(h.multiplayerFrame)},
          {"multiplayerStarting", HookSet(h.multiplayerStarting)},
          {"sleep1ms", HookSet(h.sleep1ms)},
          {"multiplayerPaused", HookSet(h.multiplayerPaused)},
          {"sendPause", HookSet(h.sendPause)},
          {"runFileMenu", HookSet(h.runFileMenu)},
          {"reportLadderQuit", HookSet(h.reportLadderQuit)},
          {"runSaveLoadForm", HookSet(h.runSaveLoadForm)},
          {"askQuery", HookSet(h.askQuery)},
          {"openScreen", HookSet(h.openScreen)},
          {"openChat", HookSet(h.openChat)},
          {"startFailed", HookSet(h.startFailed)},
          {"saveFailed", HookSet(h.saveFailed)},
          {"selectNextByTab", HookSet(h.selectNextByTab)},
          {"miniMapPicture", HookSet(h.miniMapPicture)},
          {"initMiniMap", HookSet(h.initMiniMap)},
          {"miniMapVideoShown", HookSet(h.miniMapVideoShown)},
          {"miniMapVideoFrame", HookSet(h.miniMapVideoFrame)},
          {"ticksPacedOutside", HookSet(h.ticksPacedOutside)},
          {"requestEditMode", HookSet(h.requestEditMode)},
          {"infoKey", HookSet(h.infoKey)}};
}

namespace {

// Set by CreateGameScreen and cleared by Done, so it is null before and after the screen's life;
// the free functions below test it for that reason.
TGameScreen* g_gameScreen = nullptr;

constexpr uint32_t kMiniMapFrameColour = 0x475702;
constexpr uint32_t kStatusHintColour = 0xDFDFDF;
constexpr int32_t kChatLeft = 15, kChatWidth = 450;
// The pseudo keys of the command buttons: 0xBB00 + the button's action number.
constexpr int32_t kCommandButtonKey = 0xBB00;
// Added to kCommandButtonKey these give the keys 0xBB37 and 0xBB38, which Command passes to
// GameScreenKeyPress.
constexpr int32_t kSelectionBack = 55, kSelectionForward = 56;

// Fonts are numbered from 1, so InterfaceFont(5) reads slot 4. A number out of range or an empty
// slot gives the default font.
const TDXFont* InterfaceFont(int n) {
  if (n >= 1 && n <= int(InterfaceFonts.size()) && InterfaceFonts[size_t(n - 1)]) return InterfaceFonts[size_t(n - 1)].get();
  return DefaultFont();
}

bool MultiplayerPaused() { return GameScreenHooks.multiplayerPaused && GameScreenHooks.multiplayerPaused(); }

// The game's speed index (0..7) as the mission script keeps it.
int32_t CurrentSpeed() { return ExplosionHooks.gameSpeed ? ExplosionHooks.gameSpeed() : 4; }

// The answer to a question of the screen: yes (0) when no query dialog exists.
bool AskYes(int32_t text) { return !GameScreenHooks.askQuery || GameScreenHooks.askQuery(text, true) == 0; }
// Uses the same dialog as AskYes, with false as the second argument and the result dropped.
// Without the callback nothing is shown.
void Tell(int32_t text) {
  if (GameScreenHooks.askQuery) GameScreenHooks.askQuery(text, false);
}

void MenuSound() {
  if (ToolkitHooks.playInterfaceSound) ToolkitHooks.playInterfaceSound("Effects\\Interface\\menu.wav");
}

// Null while there is no MapView, so callers test it first. The pointer leads into MapView itself
// and must not be kept beyond it.
const TRectI* ScrollLimits() { return MapView ? &MapView->limits[ViewMode ? 0 : 1] : nullptr; }

}  // namespace

// ---- map view ----------------------------------------------------------------------------

void TGameWindow::Paint() {
  // A one-shot flag that StartGame sets: the first paint after a start is black, and the next one
  // takes the normal way.
  if (Screen && Screen->BlackViewOnce) {
    Screen->BlackViewOnce = false;
    Canvas->FillRect(0, 0, Width, Height, 0);
    return;
  }
  // No world picture is shown once the mission has ended, even if the session is still open,
  // because Running is false by then.
  TLayer* world = Screen && Screen->Running() ? GetWorldLayer() : nullptr;
  if (!world) {
    Canvas->FillRect(0, 0, Width, Height, 0);
    return;
  }
  // The whole picture is pasted every frame, so the change list is only handed out.
  BuildRedrawRectList();
  for (TRect r; GetNextRedrawRect(r);) {
  }
  // Tick sets this to 2 in every frame of a ready session, so it runs down only when paints come
  // without ticks.
  if (FullPaste > 0) --FullPaste;
  TSurf* target = Canvas->Surface();
  // The lock is tried last, so the black path is reached with the surface unlocked. Every path
  // past this test must reach the Unlock below.
  if (MultiplayerPaused() || !target || !target->LockAsLayer()) {
    Canvas->FillRect(0, 0, Width, Height, 0);
    return;
  }
  const int32_t x = AbsLeft(), y = AbsTop();
  // The picture is copied one to one, so the size is cut to the smallest of the view, the world
  // picture and what the surface has left. On a surface 768 high with the view at y = 32, at most
  // 736 rows are copied.
  const int32_t w = std::min({Width, world->width, target->width - x}), h = std::min({Height, world->height, target->height - y});
  if (w > 0 && h > 0) PasteLayerRect({0, 0, w, h}, world, {x, y, x + w, y + h}, &target->layerView);
  target->Unlock();
}

bool TGameWindow::HandleEvent(const TDXEvent& e) {
  // This depends on the order of the event kinds: everything from evMouseLeave on is ignored, with
  // the wheel as the one exception.
  if (e.Kind >= evMouseLeave && e.Kind != evWheel) return false;
  const bool press = e.Kind == evLeftDown || e.Kind == evRightDown;
  // A press captures the mouse for the view, so that a drag stays with it. The capture ends with
  // the first later event whose Shift holds neither button; the press itself is left out of that
  // test.
  if (press) HoverControl = this;
  if (HoverControl == this && !(e.Shift & (ssLeft | ssRight)) && !press) HoverControl = nullptr;
  // A panel lying over the view takes the pointer off the map even where the view gets the event.
  GameMouse().outsideView = Screen && Screen->PointerOffMap(e.X + Left, e.Y + Top);
  // The event has been used here, yet the method returns false in every case, so the caller sees
  // it as not handled.
  HandleViewWheel(e.Shift, e.X, e.Y, e.Kind == evWheel ? e.Wheel : 0);
  return false;
}

// ---- minimap -----------------------------------------------------------------------------

void TMiniMap::Init() {
  TDXControl::Init();
  // background_ owns the surface and Background only points to it, so the two have to change
  // together.
  background_ = std::make_unique<TSurf>("MiniMapBk", this);
  Background = background_.get();
}

// Gives the picture's place inside the minimap control, used alike for painting and for clicks so
// that both agree. It returns false without a map, scroll limits or layout values, or when the
// picture would be empty; the outputs are then left untouched.
bool TMiniMap::PictureRect(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const {
  const TRectI* limits = ScrollLimits();
  const TUIParamSet* p = FindUIParameter("Minimap");
  if (!CurrentMap || !limits || !p) return false;
  const auto& g = p->Groups[size_t(std::clamp(int(InterfaceLook), 0, 9))];
  const int32_t w = g[2], h = g[3];
  int32_t e = 0, f = 0;
  // The picture's own size is used if there is one. Otherwise MiniMapFitSize overwrites both
  // values with the largest size of the map's proportions that fits the box.
  if (!GameScreenHooks.miniMapPicture || !GameScreenHooks.miniMapPicture(e, f)) MiniMapFitSize(*limits, w, h, e, f);
  e = std::min(e, w), f = std::min(f, h);
  if (e <= 0 || f <= 0) return false;
  // The picture is centred in its box: a box at (10, 20) of 200 x 200 with a picture of 200 x 100
  // gives x = 10 and y = 70.
  x = g[0] + (w - e) / 2, y = g[1] + (h - f) / 2, width = e, height = f;
  return true;
}

// The frame is relative to the picture's corner, not to the control; PaintMap adds the offset.
// Without scroll limits it is all zeros.
TRect TMiniMap::ViewFrame(int32_t e, int32_t f) const {
  const TRectI* l = ScrollLimits();
  if (!l) return {0, 0, 0, 0};
  return MiniMapViewFrame(*l, GetViewRect(), e, f);
}

// Tries the full width first and turns to the full height if that is too tall. For a box of 200 x
// 150, a map of 4000 x 2000 gives 200 x 100; a map of 2000 x 4000 would need a height of 400, so
// it becomes 75 x 150. The products are made in 64 bits so that large maps cannot overflow, and an
// extent below 1 counts as 1 to keep the division valid.
void MiniMapFitSize(const TRectI& limits, int32_t w, int32_t h, int32_t& e, int32_t& f) {
  const int64_t mw = std::max(1, limits.right - limits.left), mh = std::max(1, limits.bottom - limits.top);
  e = w, f = int32_t(int64_t(w) * mh / mw);
  if (f > h) f = h, e = int32_t(int64_t(h) * mw / mh);
}

// Scales the view from map units to picture pixels. With limits 0 to 4000 and a picture 200 wide,
// a view from 1000 to 2000 gives 50 to 100. Right and bottom are the last pixels drawn, so they
// stop at e - 1 and f - 1.
TRect MiniMapViewFrame(const TRectI& l, const TRectI& view, int32_t e, int32_t f) {
  const double sx = double(e) / std::max(1, l.right - l.left), sy = double(f) / std::max(1, l.bottom - l.top);
  auto rx = [&](int32_t v) { return int32_t(RoundHalfEven((v - l.left) * sx)); };
  auto ry = [&](int32_t v) { return int32_t(RoundHalfEven((v - l.top) * sy)); };
  return {std::max(0, rx(view.left)), std::max(0, ry(view.top)), std::min(e - 1, rx(view.right)),
          std::min(f - 1, ry(view.bottom))};
}

// The way back from MiniMapViewFrame's scaling: pixel 50 of a picture 200 wide over limits 0 to
// 4000 is map point 1000. The pixel is first clamped into the picture, so a point beside it gives
// the map point at the nearest edge.
TPointI MiniMapPointToMap(const TRectI& l, int32_t x, int32_t y, int32_t e, int32_t f) {
  x = std::clamp(x, 0, std::max(0, e - 1)), y = std::clamp(y, 0, std::max(0, f - 1));
  return {l.left + int32_t(int64_t(x) * (l.right - l.left) / std::max(1, e)),
          l.top + int32_t(int64_t(y) * (l.bottom - l.top) / std::max(1, f))};
}

int32_t ClampSplitterLeft(bool first, int32_t left, int32_t width, int32_t secondSplitterLeft, int32_t secondBoxLeft,
                          int32_t panelWidth, int32_t look) {
  // The first splitter keeps 25 pixels between its right edge and the second one: with a width of
  // 10 and the second at 210, a wish for 200 becomes 175. The lower bound of 35 is applied last
  // and wins if the two conflict.
  if (first) return std::max(std::min(left, secondSplitterLeft - 25 - width), 35);
  // The second splitter stays 50 pixels (look 1) or 100 pixels (other looks) from the panel's
  // right end: in a panel 364 wide it stops at 314 or 264. The bound of 25 pixels past the second
  // box is applied last and wins.
  return std::max(std::min(left, panelWidth - (look == 1 ? 50 : 100)), secondBoxLeft + 25);
}

void TMiniMap::Paint() {
  if (Background && Background->Activate()) Canvas->BltSurface(Background, 0, 0, 0, 0, Width, Height, 0);
  // While the film is shown PaintMap does not run, so OriginX and OriginY are not renewed either.
  const bool video = GameScreenHooks.miniMapVideoShown && GameScreenHooks.miniMapVideoShown();
  if (!video) PaintMap();
  // The film "MiniMap AVI" stands over the minimap at its own place.
  if (const TLayer* frame = GameScreenHooks.miniMapVideoFrame ? GameScreenHooks.miniMapVideoFrame() : nullptr)
    if (TSurf* s = Canvas->Surface(); s && s->Lock()) {
      // The frame is cut to 205 x 200 and also to the room left right of 33 and below 43, so that
      // a small minimap is not written past its edge.
      s->PasteLayer(AbsLeft() + 33, AbsTop() + 43, frame, 0, 0, std::min({205, frame->width, Width - 33}),
                    std::min({200, frame->height, Height - 43}), 0, 0);
      s->Unlock();
    }
}

void TMiniMap::PaintMap() {
  int32_t x = 0, y = 0, e = 0, f = 0;
  // Painted before the picture is tested for, so the layout editor shows the whole box in white
  // even when no map is loaded.
  if (LayoutEditMode)
    if (const TUIParamSet* p = FindUIParameter("Minimap")) {
      const auto& g = p->Groups[size_t(std::clamp(int(InterfaceLook), 0, 9))];
      Canvas->FillRect(g[0], g[1], g[2], g[3], 0xFFFFFF);
    }
  if (!PictureRect(x, y, e, f)) return;
  OriginX = x, OriginY = y;
  int32_t pw = 0, ph = 0;
  // The callback is asked again for the picture itself. The size it reports here goes unused,
  // because e and f are already cut to the box by PictureRect.
  const TLayer* picture = GameScreenHooks.miniMapPicture ? GameScreenHooks.miniMapPicture(pw, ph) : nullptr;
  if (picture && Canvas->Lock()) {
    Canvas->PasteLayer(picture, x, y, 0, 0, e, f, 0, 0);
    Canvas->Unlock();
  } else
    Canvas->FillRect(x, y, e, f, 0x203020);
  // The border lies one pixel outside the picture, hence the start at x - 1 and the two extra
  // pixels of size, and covers none of it.
  Canvas->FrameRect(x - 1, y - 1, e + 2, f + 2, 1, kMiniMapFrameColour);
  const TRect v = ViewFrame(e, f);
  const uint32_t c = uint32_t(GetUIColor("Minimap Frame"));
  // Each corner is an L of two 6-pixel strokes pointing inwards.
  for (int corner = 0; corner < 4; ++corner) {
    // Bit 0 of the corner number picks right and bit 1 picks bottom, so 0 to 3 run top left, top
    // right, bottom left, bottom right.
    const bool right = corner & 1, bottom = corner & 2;
    const int cx = x + (right ? v.Right : v.Left), cy = y + (bottom ? v.Bottom : v.Top);
    // A stroke at a right or bottom corner starts 5 pixels earlier so that its sixth pixel is the
    // corner: with cx = 100 it covers 95 to 100.
    Canvas->FillRect(right ? cx - 5 : cx, cy, 6, 1, c);
    Canvas->FillRect(cx, bottom ? cy - 5 : cy, 1, 6, c);
  }
}

// A press on the picture moves the view or is passed to it as a map click. Elsewhere the result
// only tells whether the minimap keeps the event or lets it through to what lies beneath.
bool TMiniMap::HandleEvent(const TDXEvent& e) {
  if (!CurrentMap) return false;
  if (GameScreenHooks.miniMapVideoShown && GameScreenHooks.miniMapVideoShown()) return false;
  int32_t x = 0, y = 0, w = 0, h = 0;
  const bool picture = PictureRect(x, y, w, h);
  const bool press = e.Kind == evLeftDown || e.Kind == evRightDown;
  if (press && picture && PointInBounds(e.X, e.Y, x, y, w, h)) {
    // The point becomes a map point by scaling the picture onto the scroll limits.
    const TPointI m = MiniMapPointToMap(*ScrollLimits(), e.X - x, e.Y - y, w, h);
    const int32_t mx = m.x, my = m.y;
    if (e.Kind == evLeftDown) {
      // The clicked point becomes the view's centre: map x 1000 with a view 800 wide gives an
      // origin of 600. Near the map's edge this can fall outside the limits, so ClampViewport has
      // to come after it.
      ViewOrigin = {mx - ViewSize.width / 2, my - ViewSize.height / 2};
      GameSession().cameraTargetUnit = 0;
      ClampViewport();
    } else {
      // Another button gives the view the point as a click there, then lets go.
      HandleViewWheel(e.Shift, mx - ViewOrigin.x, my - ViewOrigin.y, 0);
      // The second call repeats the point with both button bits taken out. Without it the view
      // would go on seeing the button as held.
      HandleViewWheel(uint8_t(e.Shift & ~(ssLeft | ssRight)), mx - ViewOrigin.x, my - ViewOrigin.y, 0);
    }
    return true;
  }
  // Below the top 80 rows the minimap keeps presses, even beside the picture, and lets every other
  // event pass. Kinds from evMouseLeave on are treated the same at any height.
  if (e.Kind >= evMouseLeave || e.Y >= 80) return press;
  // The top strip lets the mouse through where its picture is transparent.
  if (!Background || !Background->Activate() || Background->colorKey < 0) return true;
  if (!Background->Lock()) return true;
  // Points outside the background picture stay solid, as no pixel can be read there.
  bool opaque = true;
  if (e.X >= 0 && e.Y >= 0 && e.X < Background->width && e.Y < Background->height) {
    // The pixels are 16 bits wide while the pitch counts bytes, so the row is found in bytes
    // before the cast. The transparent colour is brought to 16 bits for the comparison, and the
    // pointer holds only until Unlock.
    const uint16_t px = reinterpret_cast<const uint16_t*>(Background->lockPointer + size_t(e.Y) * Background->pitch)[e.X];
    opaque = px != ColorTo16(uint32_t(Background->colorKey));
  }
  Background->Unlock();
  return opaque;
}

// ---- splitters ---------------------------------------------------------------------------

void TDXSplitter::Init() {
  TDXControl::Init();
  Dragging = false;
}

void TDXSplitter::Paint() {
  if (!Screen) return;
  // The splitter is a child of the face panel, so the part of the panel's picture at its own Left
  // and Top is painted first and joins up with the surroundings.
  if (TDXImage* face = Screen->FacePanel; face && face->Picture && face->HasImage && face->Picture->Activate())
    Canvas->BltSurface(face->Picture, 0, 0, Left, Top, Width, Height, 0);
  TSurf* s = Screen->SplitterSurf.get();
  if (!s || s->imageFile.empty() || !s->Activate()) return;
  // Each state takes a quarter of the sheet's width: for a sheet 40 wide the normal face starts at
  // 0 and the highlighted one at 10.
  const int quarter = s->width / 4;
  Canvas->BltSurface(s, 0, 0, HoverControl == this ? quarter : 0, 0, Width, Height, 0);
}

bool TDXSplitter::HandleEvent(const TDXEvent& e) {
  if (!Screen) return false;
  if (e.Kind == evLeftDown) {
    HoverControl = this;
    Dragging = true;
    // The point is measured from the splitter's own corner and stays the same for the whole drag.
    PressX = e.X, PressY = e.Y;
    return true;
  }
  if (e.Kind == evMouseMove && Dragging && HoverControl == this) {
    TDXSplitter* a = Screen->Splitters[0];
    TDXSplitter* b = Screen->Splitters[1];
    // Moving by the difference keeps the grabbed point under the pointer: Left 200, pressed at 4
    // and now at 10 gives 206. The next event is measured from the new place, so PressX is not
    // updated.
    Left = ClampSplitterLeft(this == a, Left + (e.X - PressX), Width, b->Left, Screen->FaceBoxes[1]->Left,
                             Screen->FacePanel->Width, InterfaceLook);
    Screen->FacePanel->Invalidate();
    // The faces take their places from the splitters, so the layout follows each move of Left.
    Screen->LayoutFacePanels();
    return true;
  }
  if (e.Kind == evMouseMove) {
    // Outside a drag the splitter holds the mouse only while the pointer is over it; Paint uses
    // the same variable to choose the highlighted face.
    HoverControl = e.Inside ? this : nullptr;
    Invalidate();
    return e.Inside;
  }
  if (e.Kind == evLeftUp) {
    HoverControl = nullptr;
    Dragging = false;
    Invalidate();
    return true;
  }
  return false;
}

// ---- the screen --------------------------------------------------------------------------

TGameScreen* GameScreen() { return g_gameScreen; }

void TickGameScreen() {
  if (g_gameScreen) g_gameScreen->Tick();
}

TGameScreen* CreateGameScreen() {
  // The screen is created hidden and starts no mission; StartGameFromMenu shows it after a
  // successful start.
  g_gameScreen = TDXControl::Create<TGameScreen>(Desktop, 0, 0, ScreenWidth(), ScreenHeight(), u"GameScreen");
  g_gameScreen->Hide();
  // The callback reads the global pointer at each call and captures no screen, so it answers false
  // once Done has cleared it.
  ToolkitHooks.gameScreenVisible = [] { return g_gameScreen && g_gameScreen->Visible; };
  return g_gameScreen;
}

// Goes through the children from the last created to the first, and the first visible, enabled one
// under the point decides. Only the view itself gives false; a point on no child counts as off the
// map.
bool TGameScreen::PointerOffMap(int32_t x, int32_t y) const {
  for (size_t i = Children.size(); i-- > 0;) {
    const TDXControl* c = Children[i];
    if (!c->Visible || !c->Enabled || x < c->Left || x >= c->Right() || y < c->Top || y >= c->Bottom()) continue;
    // The hint panel is there only where it shows a hint.
    if (c == HintPanel && !THintIcons::HintAt(x - c->Left - HintIcons->Left, y - c->Top - HintIcons->Top)) continue;
    return c != View;
  }
  return true;
}

bool TGameScreen::HandleEvent(const TDXEvent& e) {
  // Done before the event is handed out, so the flag is also right when a panel takes the event
  // and the view never sees it.
  if (e.Kind < evMouseLeave || e.Kind == evWheel) GameMouse().outsideView = PointerOffMap(e.X, e.Y);
  return TDXForm::HandleEvent(e);
}

// The order of creation matters: PointerOffMap takes the later children first, so moving a Create
// call changes which control wins where two overlap.
void TGameScreen::FormInit() {
  Shown = false;
  ScreenMode = 3;
  ScreenshotPending = false;
  const int w = ScreenWidth();
  View = Create<TGameWindow>(this, 0, 32, w, 0, u"GameWindow");
  View->Screen = this;
  TopBar = Create<TDXImage>(this, 0, 0, w, 32, u"TopBar");
  SplitterSurf = std::make_unique<TSurf>("SplitterSurf", this);
  for (int i = 0; i < 5; ++i) {
    ToolButtons[i] = Create<TDXGenericButton>(TopBar, 0, 0, 0, 0, u"ToolBtn" + AnsiToWide(std::to_string(i)));
    // The table follows the button numbers. Button 2 starts as the objectives, and OnShow changes
    // it to diplomacy for a multiplayer game.
    static constexpr int32_t kCaptions[5] = {kCmdGameMenu, kCmdForcesReview, kCmdObjectives, kCmdOptions, kCmdHelp};
    ToolButtons[i]->SetCaptionId(kCaptions[i]);
  }
  static const char16_t* const kNationPanels[6] = {u"USPanel1", u"RusPanel1", u"RusPanel2",
                                                   u"RusPanel3", u"ArabPanel1", u"ArabPanel2"};
  for (int i = 0; i < 6; ++i) NationPanels[i] = Create<TDXImage>(this, 0, 0, 0, 0, kNationPanels[i]);
  CommPanel = Create<TCommPanel>(this, 0, 0, 0, 0, u"CommPanel");
  FacePanel = Create<TDXImage>(this, 378, 600, 364, 165, u"FacePanel");
  for (int i = 0; i < 3; ++i) {
    FaceBoxes[size_t(i)] = Create<TFaceBox>(FacePanel, 0, 0, 0, 0, u"FaceBox" + AnsiToWide(std::to_string(i + 1)));
    // The control names count from 1 but Number counts from 0.
    FaceBoxes[size_t(i)]->Number = i;
  }
  MiniMap = Create<TMiniMap>(this, 0, 0, 0, 0, u"MiniMap");
  MiniMap->Screen = this;
  for (int i = 0; i < 2; ++i)
    SubMiniMap[i] = Create<TSubMiniMap>(MiniMap, 0, 0, 0, 0, u"SubMiniMap" + AnsiToWide(std::to_string(i + 1)));
  InfoPanel = Create<TInfoPanel>(this, 0, 0, 0, 0, u"InfoPanel");
  for (int i = 0; i < 2; ++i)
    SubInfoPanel[i] = Create<TSubMiniMap>(InfoPanel, 0, 0, 0, 0, u"SubInfoPanel" + AnsiToWide(std::to_string(i + 1)));
  for (int i = 0; i < 2; ++i) {
    Splitters[i] = Create<TDXSplitter>(FacePanel, 0, 0, 0, 0, u"Splitter" + AnsiToWide(std::to_string(i + 1)));
    Splitters[i]->Screen = this;
  }
  HintPanel = Create<TDXImage>(this, 0, 0, 0, 0, u"HintPanel");
  HintPanel->Overlay = true;
  HintPanel->Hide();
  HintIcons = Create<THintIcons>(HintPanel, 0, 0, 0, 0, u"HintIcons");
  ResourcePanel = Create<TResourcePanel>(this, 0, 0, 0, 0, u"ResourcePanel");
  PausedLabel = Create<TDXLabel>(this, 0, 0, 0, 0, u"GamePausedLabel");
  PausedLabel->UseStyle = false;
  PausedLabel->AutoSize = true;
  PausedLabel->Overlay = true;
  PausedLabel->Canvas->Font = InterfaceFont(5);
  PausedLabel->SetCaption(GetText(438));
  PausedLabel->Hide();
  PauseButton = Create<TDXGenericButton>(TopBar, 0, 0, 0, 0, u"PauseBtn");
  PauseButton->SetCaptionId(kCmdPause);
  PauseButton->KeepHighlight = true;
  HintLabel = Create<TDXLabel>(this, 0, 0, 0, 0, u"HintLabel");
  HintLabel->Overlay = true;
  HintLabel->KeepParent = true;
  HintLabel->StylePrefix = "GameScreen Hint ";
  HintLabel->Hide();
  // One label is made for each possible chat line; LayoutChatLines then only fills, places and
  // hides them.
  for (int i = 0; i < TChatLines::kLines; ++i) {
    TDXLabel* l = Create<TDXLabel>(this, 0, 0, 0, 0, u"ChatLabel" + AnsiToWide(std::to_string(i)));
    l->Overlay = true;
    l->KeepParent = true;
    l->UseStyle = false;
    l->Canvas->Font = InterfaceFont(3);
    l->Hide();
    ChatLabels[i] = l;
  }
  CreateSpeedBar(this, u"Speed:|1");
  UndoButton = Create<TDXGenericButton>(CommPanel, 0, 0, 0, 0, u"SelectionUndo");
  RedoButton = Create<TDXGenericButton>(CommPanel, 0, 0, 0, 0, u"SelectionRedo");
  for (TDXGenericButton* b : {UndoButton, RedoButton}) {
    b->FramesSideBySide = true;
    b->KeepHighlight = true;
  }
  UndoButton->CaptionId = kCmdSelectionUndo;
  RedoButton->CaptionId = kCmdSelectionRedo;
  LogButton = Create<TDXGenericButton>(this, 0, 0, 0, 0, u"LogButton");
  LogButton->SetCaptionId(kCmdLogButton);
  LogButton->KeepHighlight = true;
  for (int i = 0; i < 2; ++i) {
    FilmBars[i] = Create<TDXColorPanel>(this, 0, 0, 0, 0, u"GameScreenFilmOverlay");
    FilmBars[i]->Colour = 0;
    FilmBars[i]->Overlay = true;
    FilmBars[i]->AbsorbMouse = true;
    FilmBars[i]->Hide();
  }
  // The message log lies in the face panel, over the faces, and shows only when asked for.
  Log = CreateLogForm(FacePanel);
  // The overlays of the game view; the face shows only while a person talks.
  CreateGameOverlayLayers(View);
  if (GameOverlays().face) GameOverlays().face->Hide();
  // Without a ReturnProc, leaving the game just hides the screen. StartGameFromMenu sets it before
  // each start.
  ReturnProc = nullptr;
}

void TGameScreen::Done() {
  // The pointer is cleared only if it still means this screen, so the end of an older screen does
  // not remove a newer one.
  if (g_gameScreen == this) g_gameScreen = nullptr;
  TDXForm::Done();
}

void TGameScreen::CreateSpeedBar(TDXControl* parent, const std::u16string& name) {
  // The bar can be made again under another parent. The old one is freed here, so a pointer to it
  // must not be kept across this call.
  if (SpeedBar) SpeedBar->Free();
  SpeedBar = Create<TDXImageScrollBar>(parent, 0, 0, 0, 0, name);
  SpeedBar->Min = 1;
  SpeedBar->Max = 7;
  // The game's speed may be 0, which the bar shows as 1. The position is set before OnChange is
  // connected, so building the bar does not change the speed.
  SpeedBar->Position = std::clamp(CurrentSpeed(), 1, 7);
  SpeedBar->OnChange = [this](TDXControl*) { OnSpeedChange(); };
  // The bar sets the game's speed: its tool tip says so.
  SpeedBar->HintText = GetText(562);
}

void TGameScreen::OnSpeedChange() {
  const int32_t p = SpeedBar->Position;
  // A refused speed is not undone here: in a single-player game Tick puts the bar back to the true
  // speed in a later frame.
  if (AcceptGameSpeed(p, CurrentSpeed(), IsMultiplayer, GameTickCounter()) && ExplosionHooks.setGameSpeed)
    ExplosionHooks.setGameSpeed(p);
}

void TGameScreen::OnShow() {
  if (Log) Log->Hide();
  ToolButtons[2]->SetCaptionId(IsMultiplayer ? kCmdDiplomacy : kCmdObjectives);
  Shown = true;
  Invalidate();
}

void TGameScreen::OnHide() { Shown = false; }

// False as soon as the mission has an end code, although the session stays ready until LeaveGame
// closes it.
bool TGameScreen::Running() const { return GameSession().ready && CurrentMap && GameSession().missionEndCode == 0; }

// Either flag halts the ticks, but only the session's flag, which the pause key toggles, brings up
// the paused label in Tick.
bool TGameScreen::Paused() const { return GamePaused || GameSession().gamePaused; }

int32_t TGameScreen::BottomParamY(const char* name) const {
  const TUIParamSet& p = GetUIParameter(name);
  const int32_t y = p.Groups[size_t(std::clamp(int(InterfaceLook), 0, 9))][1];
  // The layout values are made for a height of 768. On screens wider than 1024 they are moved down
  // by the extra height: y = 600 on a screen 1080 high becomes 912.
  return ScreenWidth() > 1024 ? y + ScreenHeight() - 768 : y;
}

// One frame: mission end and map change first, then the network, the game ticks, the world picture
// and last the panels and hints. Each early stage may return, because after closing or restarting
// the session nothing below would fit it.
void TGameScreen::Tick() {
  TGameSessionState& session = GameSession();
  if (!session.ready || !CurrentMap) {
    FrameTimer.CountFrame(true);
    return;
  }
  View->FullPaste = 2;
  FrameTimer.CountFrame(false);
  RefreshOverlayControls();
  FreezeHintTimers(!Enabled || GamePaused);
  // Mission over: the game closes once the screen is not covered by a modal form (the help form
  // is closed first); in a multiplayer game a modal form over it is closed first.
  if (session.missionEndCode != 0) {
    if (Enabled && HelpForm() && HelpForm()->Visible) {
      // This only asks the help form to close; the game itself is left in a later frame, when the
      // screen is enabled again.
      HelpForm()->ModalResult = 1;
    } else if (Enabled) {
      LeaveGame();
    } else if (IsMultiplayer && ActiveForm && ActiveForm->Visible && ActiveForm->IsForm() &&
               static_cast<TDXForm*>(ActiveForm)->Modal) {
      static_cast<TDXForm*>(ActiveForm)->ModalResult = 486;
    }
    return;
  }
  if (session.mapChangePending) {
    // The name is copied and the request cleared before the restart, because RestartGame closes
    // the session that holds both.
    const std::string name = session.mapChangeMission;
    session.mapChangePending = false;
    session.mapChangeMission.clear();
    RestartGame(kStartMission, name);
    return;
  }
  if (GameScreenHooks.multiplayerFrame) GameScreenHooks.multiplayerFrame();
  if (IsMultiplayer && GameScreenHooks.multiplayerStarting && GameScreenHooks.multiplayerStarting()) {
    // While the multiplayer game is still starting, only the cursor is drawn and no tick is run.
    DrawMouseCursor();
    return;
  }
  const bool halted = Paused();
  // The black bars cover the time before the first tick and any time the interface is hidden.
  const bool filmBars = GameTickCounter() == 0 || (GameFrameHooks.interfaceHidden && GameFrameHooks.interfaceHidden());
  for (TDXColorPanel* bar : FilmBars) bar->SetVisible(filmBars);

  // Built once for the whole program. The functions look up GameScreenHooks when they are called,
  // so callbacks installed or changed later still take effect.
  static const TTickPacerHooks pacing = [] {
    TTickPacerHooks h;
    h.now = TickCountMs;
    h.sleep1ms = [] {
      if (GameScreenHooks.sleep1ms)
        GameScreenHooks.sleep1ms();
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    h.gameTick = [] {
      GameTick();
      IncSimStepCount();
    };
    h.tickCounter = GameTickCounter;
    h.missionOver = [] { return !GameSession().ready || !CurrentMap || GameSession().missionEndCode != 0; };
    h.waitForTick = [] { return !GameScreenHooks.waitForTick || GameScreenHooks.waitForTick(); };
    h.queuedTicks = [] { return GameScreenHooks.queuedTicks ? GameScreenHooks.queuedTicks() : 0; };
    h.scrollStep = UpdateCameraFollow;
    return h;
  }();
  // A screen shown inside a tick (the victory form, the debriefing) runs its own frames: the game
  // waits for it rather than tick again inside the tick.
  static bool inTicks = false;
  if (inTicks || EndScreenShown()) return;
  // The script's questions of the last ticks, outside any tick.
  ShowPendingScriptDialogs();
  // The destructor clears the flag on every way out, exceptions included. The guard stands after
  // the test above, so a nested Tick that returns there does not clear the flag of the outer one.
  struct TInTicks {
    TInTicks() { inTicks = true; }
    ~TInTicks() { inTicks = false; }
  } guard;
  const int32_t host = GameScreenHooks.hostInterval ? GameScreenHooks.hostInterval() : 0;
  // If the ticks are paced elsewhere only this call is left out; the drawing and the panels below
  // still run.
  if (!(GameScreenHooks.ticksPacedOutside && GameScreenHooks.ticksPacedOutside()))
    Pacer.RunFrame(pacing, CurrentSpeed(), halted, TimeDemo, IsMultiplayer && GameScreenHooks.waitForTick != nullptr,
                   host);
  // The ticks just run may have ended the mission, so the state is tested again before anything is
  // drawn from it.
  if (!Running()) return;
  FollowPlayerNation();

  if (Visible) {
    if (MultiplayerPaused()) UpdateCameraFollow(50);
    // The view's size is the world picture's.
    if (ViewSize.width != (View->Width & ~1) || ViewSize.height != (View->Height & ~1)) {
      // Both sizes are rounded down to even numbers, for example 1023 to 1022. The change list is
      // reset and the viewport clamped before the frame update works with the new size.
      ViewSize = {uint16_t(View->Width & ~1), uint16_t(View->Height & ~1)};
      ResetChangeList(ViewSize.width, ViewSize.height);
      ClampViewport();
    }
    try {
      GameFrameUpdate();
    } catch (const EWorldViewException& e) {
      // A map smaller than the view cannot hold it: the view shows what it has.
      static bool logged = false;
      // The flag is static, so the log gets one line per program run instead of one per frame.
      if (!logged) GraphicsLog(16, e.what());
      logged = true;
    }
  }
  UpdatePanels();
  ExpireHints();
  // Chat lines and the status hint line.
  if (Chat.Expire(TickCountMs())) ChatChanged = true;
  LayoutChatLines();
  // An expiry of 0 means the hint has no time limit. The signed difference stays right when the
  // millisecond counter wraps: expiry 0xFFFFFFF0 and now 0x10 give 32, so the hint goes.
  if (View->HintExpiry != 0 && int32_t(TickCountMs() - View->HintExpiry) >= 0) {
    View->HintExpiry = 0;
    HintLabel->Hide();
  }
  PausedLabel->SetVisible(session.gamePaused || MultiplayerPaused());
  const bool speedShown = !IsMultiplayer;
  SpeedBar->SetVisible(speedShown && CommPanel->Visible);
  // Takes over speed changes made elsewhere and undoes a bar position that AcceptGameSpeed
  // refused. Speed 0 is left out because the bar starts at 1.
  if (!IsMultiplayer && SpeedBar->Position != CurrentSpeed() && CurrentSpeed() >= 1) SpeedBar->Position = CurrentSpeed();
  // Every panel lies over or beside the view, which repaints every frame.
  Invalidate();
}

void TGameScreen::UpdatePanels() {
  // What the ticks marked is shown in this frame.
  const TPanelRefresh marks = TakeInterfaceMarks();
  if (marks.now) PanelRefresh = true;
  if (marks.full) InfoPanelData().forceRefresh = true;
  if (marks.redraw) View->FullPaste = std::max(View->FullPaste, 2);
  if (CommPanel->CombosChanged) PanelRefresh = true, CommPanel->CombosChanged = false;
  // The data is worked out again once per tick number, or sooner if something was marked. While
  // the game is halted the tick number stands still, so only the marks bring a refresh.
  if (PanelRefresh || PanelTick != GameTickCounter()) {
    PanelRefresh = false;
    PanelTick = GameTickCounter();
    UpdateInfoPanelData();
    UpdateCommandIconStates();
  }
  ResourcePanel->Update(ScreenWidth(), View->Top);
  UpdateFaces(FaceBoxes, FacePanel, Log && Log->Visible);
  // The menu comes from the icon states, so this has to stay after UpdateCommandIconStates.
  CommPanel->Frame(CommandIconResult().menu, DisplayDevice() && DisplayDevice()->IsKeyDown(VK_SHIFT));
}

void TGameScreen::RefreshOverlayControls() {
  // The stand-ins that hidden overlays leave go once they have hidden themselves.
  for (TDXControl* parent : {static_cast<TDXControl*>(this), static_cast<TDXControl*>(View)}) {
    // Runs backwards because Free takes the child out of the list, and the indices still to come
    // must stay valid.
    for (size_t i = parent->Children.size(); i-- > 0;) {
      TDXControl* c = parent->Children[i];
      if (!c->Visible && dynamic_cast<TFakeControl*>(c))
        c->Free();
      else if (c->Overlay)
        c->Invalidate();
    }
  }
}

void TGameScreen::LayoutChatLines() {
  int32_t running = 0;
  for (int i = 0; i < TChatLines::kLines; ++i) {
    TDXLabel* l = ChatLabels[i];
    const TChatLogData& line = Chat.lines[i];
    const bool show = i < Chat.count && !line.text.empty();
    if (!show) {
      if (l->Visible) ChatChanged = true;
      l->Hide();
      continue;
    }
    l->Alignment = 14;
    l->TextColour = ChatLineColour(line.colour);
    l->HighlightColour = 0;
    l->OutlineColour = 0;
    l->Left = kChatLeft;
    int lines = 1, widest = 0;
    // If the text cannot be wrapped with this font, the line keeps the values set above: one row
    // and, through the maximum below, a width of 1.
    try {
      const TWrapResult wrap = FontWrapLines(l->Canvas->Font, line.text, kChatWidth);
      lines = std::max(1, wrap.count);
      widest = wrap.widest;
    } catch (const std::out_of_range&) {
    }
    l->Width = std::max(widest, 1);
    // Each wrapped row takes the font's height plus 2: two rows of a font 16 high give 36.
    l->Height = (FontHeight(l->Canvas->Font) + 2) * lines;
    l->Text = line.text;
    l->Top = BottomParamY("CommPanelHint") - l->Height - running;
    running += l->Height;
    if (!l->Visible) ChatChanged = true;
    l->Show();
    l->Invalidate();
  }
}

void TGameScreen::AddChatLine(const std::u16string& text, int32_t colour) {
  // The line carries the current time, which Tick's call of Expire compares with the clock to drop
  // it later.
  Chat.Add(text, colour, TickCountMs());
  ChatChanged = true;
}

// An empty text takes the hint away at once. A duration of 0 leaves it up until another call
// replaces or clears it.
void TGameScreen::ShowStatusHint(const std::u16string& text, int32_t durationMs) {
  if (text.empty()) {
    View->HintExpiry = 0;
    HintLabel->Hide();
    return;
  }
  View->HintExpiry = durationMs == 0 ? 0 : TickCountMs() + uint32_t(durationMs);
  HintLabel->Alignment = 14;
  HintLabel->TextColour = kStatusHintColour;
  HintLabel->HighlightColour = 0xFF0000;
  HintLabel->OutlineColour = 0;
  const TUIParamSet& p = GetUIParameter("CommPanelHint");
  const auto& g = p.Groups[size_t(std::clamp(int(InterfaceLook), 0, 9))];
  HintLabel->Left = g[0];
  HintLabel->Top = BottomParamY("CommPanelHint");
  // The third layout number is used as the space to leave free, not as a width: 300 on a screen
  // 1280 wide gives 980.
  HintLabel->Width = ScreenWidth() - g[2];
  HintLabel->Text = text;
  HintLabel->Height = 3 * FontHeight(HintLabel->Canvas->Font) + 2;
  HintLabel->Show();
  HintLabel->Invalidate();
}

// Clears what the screen keeps of a mission. LeaveGame and RestartGame call it before
// CloseGameSession, while the session and its world layer are still there.
void TGameScreen::ResetOnClose() {
  if (TLayer* world = GetWorldLayer()) ClearLayer(world, 0);
  DrawMouseCursor();
  GamePaused = false;
  GameSession().gamePaused = false;
  Chat = TChatLines{};
  ChatChanged = true;
  ClearHints();
  // No tick has the number -1, so the next mission's first frame refreshes the panels even if its
  // counter equals the last one shown.
  PanelTick = -1;
  PanelRefresh = true;
  ResetInfoPanelData();
  ResetInterfaceJoins();
  ClearFaces(FaceBoxes);
  FaceTable().signature.clear();
  // The global is cleared before the control is told, so its CaptureLost already finds the mouse
  // released.
  if (HoverControl) {
    TDXControl* h = HoverControl;
    HoverControl = nullptr;
    h->CaptureLost();
  }
  SetFocusControl(nullptr);
}

void TGameScreen::LeaveGame() {
  ResetOnClose();
  CloseGameSession();
  Hide();
  // Called last, since it may show another screen: by then the session is closed and this one is
  // hidden.
  if (ReturnProc) ReturnProc();
}

// Returns false for an unknown kind, for an exception during loading and for a load that leaves
// the session not ready. It does not show or hide the screen; that is left to the callers.
bool TGameScreen::StartGame(int32_t kind, const std::string& name) {
  // This range test depends on kStartMission being the first and kStartTempSave the last of the
  // start kinds.
  if (kind < kStartMission || kind > kStartTempSave) return false;
  // The game's screen size comes first: the loading and the layout are made for it.
  if (CurrentScreenMode != 3) SetScreenMode(3);
  SetBounds(0, 0, ScreenWidth(), ScreenHeight());
  BlackViewOnce = true;
  LookFollowed = false;
  // A fresh pacer, so that no timing left from the last mission, or from the loading, counts as
  // ticks to catch up.
  Pacer = TTickPacer{};
  try {
    GameScreenStartGame(kind, name);
  } catch (const std::exception& e) {
    // Loading may fail halfway with the session already marked ready; it is closed here before the
    // failure is reported.
    if (GameSession().ready) CloseGameSession();
    if (GameScreenHooks.startFailed) GameScreenHooks.startFailed(e.what());
    return false;
  }
  if (!GameSession().ready) return false;
  const int32_t look = GameScreenCurrentLook;
  // The interface is loaded again only if the look or the screen width has changed; a restart in
  // the same look keeps it.
  if (look != LoadedLook || Width != TopBar->Width) LoadInterface(look);
  if (GameScreenHooks.initMiniMap) GameScreenHooks.initMiniMap();
  return true;
}

// A mission's script makes the player's units in its first tick: once it has run, the look
// follows their nation.
void TGameScreen::FollowPlayerNation() {
  // Works once per start, in the first frame after a tick has run. StartGame clears LookFollowed
  // to allow it again.
  if (LookFollowed || GameTickCounter() == 0) return;
  LookFollowed = true;
  const int32_t look = GameScreenLook(DisplaySettings.screenWidth, LocalPlayerNation());
  if (look == LoadedLook) return;
  GameScreenCurrentLook = look;
  LoadInterface(look);
}

bool TGameScreen::RestartGame(int32_t kind, const std::string& name) {
  ResetOnClose();
  CloseGameSession();
  // The old session is already closed at this point, so after a failed start there is no game to
  // go back to and the screen hands over to ReturnProc.
  if (StartGame(kind, name)) return true;
  Hide();
  if (ReturnProc) ReturnProc();
  return false;
}

// ScreenshotPending means that the preview file is still the screen's to delete. A finished save
// clears the flag instead, as the file then belongs to it.
void TGameScreen::DeletePendingScreenshot() {
  if (!ScreenshotPending) return;
  fs::RemoveFile(ScreenshotFile);
  ScreenshotPending = false;
}

void TGameScreen::KeyDown(uint16_t key, uint8_t shift) {
  if (!Running()) return;
  // A control of the shown log that keeps the keyboard passes Enter and Esc on to the screen:
  // they close the log.
  if (Log && Log->Visible && (key == 13 || key == 27)) {
    Log->KeyDown(key, shift);
    KeyHandled = true;
    return;
  }
  if ((key == 'I' || key == 'i') && GameScreenHooks.infoKey && GameScreenHooks.infoKey(shift)) {
    KeyHandled = true;
    return;
  }
  // The key is only turned into a set of wishes here; the lines below carry them out, and one key
  // may ask for several.
  const TGameScreenKeyAction a = GameScreenKeyDown(key, shift, IsMultiplayer, SpeedBar->Position);
  if (a.showLog && Log) Log->Show();
  if (a.chat) {
    KeyHandled = true;
    if (GameScreenHooks.openChat) GameScreenHooks.openChat();
  }
  if (a.speed >= 0) SpeedBar->SetPosition(a.speed);
  if (a.tab && GameScreenHooks.selectNextByTab) GameScreenHooks.selectNextByTab(shift);
  if (a.pause) {
    if (!IsMultiplayer) {
      // A single-player pause takes effect at once. In a multiplayer game only a request is sent,
      // and the state shown is the one multiplayerPaused reports.
      GameSession().gamePaused = !GameSession().gamePaused;
      if (DisplayHooks.invalidateDesktop) DisplayHooks.invalidateDesktop();
    } else if (GameScreenHooks.sendPause) {
      GameScreenHooks.sendPause(!MultiplayerPaused());
    }
  }
  if (a.command) Command(a.command);
  if (a.passOn) {
    int32_t k = key;
    GameScreenKeyPress(k, shift);
  }
}

void TGameScreen::KeyUp(uint16_t key, uint8_t shift) {
  int32_t k = key;
  // There is no test of Running as in KeyDown, so a key held when the mission ends is still taken
  // back when it is released.
  ConsumeGameKey(k, shift);
}

void TGameScreen::Command(int32_t id) {
  auto takePreview = [this] {
    // A preview already taken is kept. The game menu takes one before it covers the screen, and a
    // save chosen from that menu then uses this picture instead of one with the menu in it.
    if (ScreenshotPending) return;
    std::string file;
    if (SaveScreenshotTga(true, file)) ScreenshotFile = file, ScreenshotPending = true;
  };
  auto saveLoadForm = [](bool saving, std::string& name) {
    // Without a dialog the answer is 0, which the callers treat like a cancelled form, since only
    // 485 counts as accepted.
    return GameScreenHooks.runSaveLoadForm ? GameScreenHooks.runSaveLoadForm(saving, name) : 0;
  };
  switch (id) {
    case kCmdSelectionUndo:
    case kCmdSelectionRedo: {
      int32_t key = kCommandButtonKey + (id == kCmdSelectionUndo ? kSelectionBack : kSelectionForward);
      GameScreenKeyPress(key, 0);
      break;
    }
    case kCmdLoadGame: {
      DeletePendingScreenshot();
      std::string name;
      if (saveLoadForm(false, name) == 485 && !name.empty()) RestartGame(kStartSavedGame, name);
      break;
    }
    case kCmdSaveGame: {
      takePreview();
      std::string name;
      if (saveLoadForm(true, name) == 485) {
        std::string error;
        const bool saved = SaveGame(name, ScreenshotPending ? ScreenshotFile : std::string(), error);
        // The preview now belongs to the save; a save that failed leaves none behind.
        if (!saved) DeletePendingScreenshot();
        ScreenshotPending = false;
        if (!saved && GameScreenHooks.saveFailed) GameScreenHooks.saveFailed(error);
        Tell(saved ? 607 : 623);
      } else {
        DeletePendingScreenshot();
      }
      break;
    }
    case kCmdLeaveGame:
      DeletePendingScreenshot();
      if (AskYes(602)) LeaveGame();
      break;
    case kCmdQuitGame:
      DeletePendingScreenshot();
      if (AskYes(601)) {
        // A ladder service that refuses the report has the main loop end the program with its answer.
        const std::string reply = GameScreenHooks.reportLadderQuit ? GameScreenHooks.reportLadderQuit() : "OK";
        if (reply != "OK") ThreadErrorTexts[ErrWndProc] = "CLANBASE ERROR RETURNED: " + reply;
        QuitGame();
      }
      break;
    case kCmdQuitInterruptSave:
      if (AskYes(604)) {
        // The game is kept for later, or the player stays in it and is told that it was not.
        std::string error;
        ScreenshotPending = false;
        if (SaveGame(kInterruptSave, "", error)) {
          QuitGame();
        } else {
          if (GameScreenHooks.saveFailed) GameScreenHooks.saveFailed(error);
          Tell(623);
        }
      } else {
        DeletePendingScreenshot();
      }
      break;
    case kCmdBackToTempSave:
      if (AskYes(598)) {
        DeletePendingScreenshot();
        // Going back needs a quick restart save in the session; without one the game simply goes
        // on.
        if (GameSession().quickRestartSave) RestartGame(kStartTempSave, "");
      }
      break;
    case kCmdRestartMission:
      if (AskYes(599)) {
        DeletePendingScreenshot();
        RestartGame(kStartRestart, "");
      }
      break;
    case kCmdGameMenu: {
      takePreview();
      MenuSound();
      // The menu returns the number of the chosen command, which runs through this same switch. A
      // result of 0 matches no case and ends in the default, which deletes the preview taken
      // above.
      Command(GameScreenHooks.runFileMenu ? GameScreenHooks.runFileMenu() : 0);
      break;
    }
    case kCmdLogButton:
      if (Log) Log->SetVisible(!Log->Visible);
      break;
    case kCmdForcesReview:
    case kCmdObjectives:
    case kCmdDiplomacy:
    case kCmdOptions:
    case kCmdHelp:
      MenuSound();
      if (GameScreenHooks.openScreen) GameScreenHooks.openScreen(id);
      break;
    // The button posts the space key instead of pausing by itself, so the key and the button share
    // one path.
    case kCmdPause: PostKey(VK_SPACE); break;
    case kCmdEditMode:
      if (GameScreenHooks.requestEditMode) GameScreenHooks.requestEditMode();
      break;
    default: DeletePendingScreenshot(); break;
  }
}

// ---- the way in from the main menu -------------------------------------------------------

void ReturnToMainMenu() {
  if (GameSession().ready) CloseGameSession();
  if (GameScreen() && GameScreen()->Visible) GameScreen()->Hide();
  if (MainMenu()) MainMenu()->Show();
}

bool StartGameFromMenu(int32_t kind, const std::string& name) {
  TGameScreen* screen = GameScreen();
  if (!screen) return false;
  // Set before the start, so that the way back is known from the mission's first frame on. The
  // screen is shown only after StartGame has succeeded.
  screen->ReturnProc = ReturnToMainMenu;
  if (MainMenu() && MainMenu()->Visible) MainMenu()->Hide();
  if (!screen->StartGame(kind, name)) return false;
  screen->Show();
  return true;
}

}  // namespace zk
