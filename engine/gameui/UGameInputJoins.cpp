/*
 * Fills the hook slots of the frame, tick, session, world, script and toolkit with the interface's
 * mouse, key, cursor and selection handlers. Key and mouse events enter through the frame hooks,
 * and what they ask of the view leaves as state: the scroll requests and the unit the camera is to
 * go to. In the other direction the world and the script read and change the selection through
 * their own slots. The overlay slot is chained, not replaced, so its earlier owner must have
 * filled it before the install runs.
 */
#include "engine/gameui/UGameInputJoins.h"

#include "engine/behaviour/UOrderExecution.h"
#include "engine/behaviour/UUnitLoop.h"
#include "engine/behaviour/UWorldQueries.h"
#include "engine/foundation/UGameState.h"
#include "engine/gameui/UClickMarkers.h"
#include "engine/gameui/UGameCursor.h"
#include "engine/gameui/UGameKeys.h"
#include "engine/gameui/UGameMouse.h"
#include "engine/gameui/UGameScreen.h"
#include "engine/gameui/UOrderBuilders.h"
#include "engine/gameui/UPlacement.h"
#include "engine/gameui/USelection.h"
#include "engine/graphics/Geometry.h"
#include "engine/graphics/MainWindow.h"
#include "engine/foundation/PLang.h"
#include "engine/ui/UButtonDefs.h"
#include "engine/ui/UDXControls.h"
#include "engine/render/UObjDraw.h"
#include "engine/render/UWorldFrame.h"
#include "engine/script/SGameVariables.h"
#include "engine/script/SScriptValue.h"
#include "engine/script/SWorldBuiltins.h"
#include "engine/session/SMapValues.h"
#include "engine/session/UGameFrame.h"
#include "engine/session/UGameTick.h"
#include "engine/session/USessionState.h"
#include "engine/world/UWorldHooks.h"

namespace zk {

namespace inputjoins {

// Index of the game variable that decides whether selection changes are also sent out as orders;
// it is read anew at each question, so a script can switch it during play.
constexpr int32_t kVarMpSelectMsg = 13;
// The cursor's texts count display frames; the message line counts milliseconds.
constexpr int32_t kCursorTextFrameMs = 40;

// The arrow keys' scroll requests reach the view's scrolling.
void TakeKeyScroll() {
  // Copied after key presses and releases alike, so the zero that a release writes also reaches
  // the view and stops the scrolling.
  ViewScroll().keyX = GameKeys().scrollX;
  ViewScroll().keyY = GameKeys().scrollY;
}

// A unit with valid draw data answers with the point it was drawn at, which can lie between hexes
// while it moves. Otherwise the point of its hex stands in.
void DrawnPoint(const tclovek* u, int32_t& x, int32_t& y) {
  const TUnitDraw& d = UnitDraw(u);
  if (d.prepared || d.current) {
    x = d.drawX;
    y = d.drawY;
  } else {
    HexToScreen(u->x, u->y, x, y);
  }
}

void CentreOnHex(int32_t col, int32_t row) {
  int sx = 0, sy = 0;
  HexToScreen(col, row, sx, sy);
  // Half the view is taken off the hex's point: with a view 1000 wide and a hex at x 1800, the
  // origin becomes 1300. Near the map's edge that may lie outside the allowed range, so the clamp
  // has to follow.
  ViewOrigin = {sx - ViewSize.width / 2, sy - ViewSize.height / 2};
  ClampViewport();
}

}  // namespace inputjoins

// The selection is emptied before its groups are set up, and the whole mouse and key state is
// replaced, so no pending order, drag or last group digit carries over.
void ResetGameInput(uint32_t seed) {
  ResetSelectionState();
  InitSelectionGroups();
  ClearClickMarkers();
  ResetMouseState();
  GameKeys() = TGameKeyState{};
  SeedInterfaceRandom(seed);
}

// Must run once: a second call would capture its own overlay hook and add the command items twice.
void InstallGameInputJoins() {
  using namespace inputjoins;
  TSessionHooks& session = SessionHooks();
  GameFrameHooks.handleGameMouse = [](int32_t x, int32_t y, int32_t shift) { HandleGameMouse(x, y, uint8_t(shift)); };
  GameFrameHooks.handleGameKeyDown = [](int32_t key, int32_t shift) {
    const bool used = HandleGameKeyDown(key, uint8_t(shift));
    TakeKeyScroll();
    return used;
  };
  GameFrameHooks.handleGameKeyUp = [](int32_t key, int32_t shift) {
    const bool used = HandleGameKeyUp(key, uint8_t(shift));
    TakeKeyScroll();
    return used;
  };
  GameFrameHooks.updateMouseInput = [] {
    UpdateMouseInput();
    // A right click on the leader's face: the frame scrolls the view to it.
    TGameMouseState& m = GameMouse();
    // Zero means no request. The id is cleared once handed over, so one click moves the camera
    // once and the player can scroll away afterwards.
    if (m.centreOnUnit != 0) {
      GameSession().cameraTargetUnit = m.centreOnUnit;
      m.centreOnUnit = 0;
    }
  };
  GameFrameHooks.viewMoved = GameMouseViewMoved;
  GameTickHooks.updateMouseInput = UpdateMouseInput;
  WorldLayerHooks.advanceClickMarkers = AnimateClickMarkers;
  // The effects' items, when their owner fills the slot before, are kept beside the markers.
  auto effects = WorldLayerHooks.addOverlayItems;
  // The lambda holds a copy of the earlier hook, which may be empty. The cursor is drawn last,
  // after both sets of items were added.
  WorldLayerHooks.addOverlayItems = [effects](TRegBack& overlay) {
    if (effects) effects(overlay);
    AddCommandOverlayItems(overlay);
    // The frame puts the game's cursor into its picture while it draws the animation layer.
    DrawGameCursor(DisplayTickMs());
  };
  session.createMouseSurface = CreateMouseSurface;
  ToolkitHooks.drawMouseCursor = DrawMouseCursor;
  // Frames become milliseconds here: a text of 20 frames stays 800 ms.
  GameMouseHooks.showText = [](int32_t text, int32_t frames) {
    ShowTextToSide(LocalSide(), text, frames * kCursorTextFrameMs, 0);
  };
  GameMouseHooks.showFormattedText = [](const std::u16string& text, int32_t frames) {
    ShowMessageToSide(LocalSide(), text, frames * kCursorTextFrameMs, 0);
  };

  // The other table's slot is looked up at each call, so it may be filled after this install;
  // while it is empty the answer is false.
  GameMouseHooks.interfaceHidden = [] { return GameFrameHooks.interfaceHidden && GameFrameHooks.interfaceHidden(); };
  GameMouseHooks.inGameVideo = [] { return GameTickHooks.inGameVideo && GameTickHooks.inGameVideo(); };
  GameMouseHooks.mouseTexts = [] { return MapValues.mouseTexts; };
  SelectionHooks.drawnPoint = DrawnPoint;
  SelectionHooks.speak = [](pjednotka u, int32_t situation) {
    if (UnitLoopHooks.playExclamation) UnitLoopHooks.playExclamation(u, situation, 0, false);
  };
  // Clearing the selection also leaves pending and formation mode, whose clicks need a unit to
  // act.
  SelectionHooks.selectionCleared = [] { GameMouse().mode = kMouseNormal; };
  SelectionHooks.leaderEvent = SendLeaderChangeOrder;
  SelectionHooks.sendSelectionOrders = [] { return ValueAsInteger(ReadGameVariable(kVarMpSelectMsg)) != 0; };
  GameKeyHooks.centreOnHex = CentreOnHex;
  GameScreenHooks.selectNextByTab = SelectNextByTab;
  GameKeyHooks.buttonTechnology = ButtonTechnology;

  // Resets all of the input, not just the groups. The tick counter is spread over 32 bits by a
  // wrapping multiplication, and the added 1 makes counter 0 give seed 1 instead of 0.
  session.resetSelectionGroups = [] { ResetGameInput(uint32_t(GameTickCounter()) * 2654435761u + 1); };
  session.resetMouseState = ResetMouseState;
  session.resetOrderState = ResetOrderState;

  // The world's and the behaviour's questions about the selection.
  UnitLoopHooks.selectionLeader = [] { return Selection().leader; };
  // A unit selected alone that could not lead yet leads once it can.
  UnitLoopHooks.leaderCandidate = [] { return Selection().sole; };
  WorldQueryHooks.chosenArtifactSlot = [] { return GameMouse().chosenArtifact; };
  UnitLoopHooks.setSelectionLeader = SetSelectionLeader;
  UnitLoopHooks.pickSelectionLeader = PickSelectionLeader;
  UnitLoopHooks.setUnitSelected = SetUnitSelected;
  OrderHooks.selectionLeader = [] { return Selection().leader; };
  OrderHooks.setSelectionLeader = SetSelectionLeader;
  OrderHooks.setUnitSelected = SetUnitSelected;
  OrderHooks.selectionChanged = RefreshSelection;
  WorldRuleHooks.unitGone = OnUnitDestroyedSelection;
  // The script names units by id, so the id is resolved to a unit before the selection is touched.
  WorldBuiltinHooks().setUnitSelected = [](int32_t id, bool on) { SetUnitSelected(UnitById(id), on); };
  WorldBuiltinHooks().pickSelectionLeader = PickSelectionLeader;
  WorldBuiltinHooks().deselectAllUnits = DeselectAllUnits;
}

}  // namespace zk
