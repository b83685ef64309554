/*
 * Turns the view's mouse events into selections, drags and orders, and finds the unit that a point
 * on the screen means. HandleGameMouse stores the position in map pixels, derives presses and
 * releases by comparing button bits with the event before, and passes them to the press, release
 * or double click handler. Presses give orders, while plain selection waits for the release, so
 * that a drag can still become a rectangle. The flags clickConsumed and pressSeen carry over
 * between events and keep one click from acting twice. Picking goes by drawn positions first and
 * falls back to the hexes nearby.
 */
#include "engine/gameui/UGameMouse.h"

#include "engine/behaviour/UOrderTypes.h"
#include "engine/behaviour/UUnitPredicates.h"
#include "engine/behaviour/UWorldQueries.h"
#include "engine/foundation/UGameState.h"
#include "engine/gameui/UClickMarkers.h"
#include "engine/gameui/UOrderBuilders.h"
#include "engine/graphics/Geometry.h"
#include "engine/render/UScreenSectors.h"
#include "engine/world/USight.h"
#include "engine/world/UUnitRegions.h"
#include "engine/world/U_Map.h"

#include <algorithm>
#include <cstdlib>

namespace zk {

TGameMouseHooks GameMouseHooks;

namespace gamemouse {

// Measured as the sum of both distances: 6 across and 4 down is still a click, 6 and 5 starts a
// rectangle.
constexpr int32_t kDragThreshold = 10;

bool Hidden() { return InterfaceHiddenNow(); }

void ScrollOrigin(int32_t& x, int32_t& y) {
  if (GameMouseHooks.scrollOrigin) {
    GameMouseHooks.scrollOrigin(x, y);
    return;
  }
  x = ViewOrigin.x;
  y = ViewOrigin.y;
}

bool IsPersonInside(const tclovek* u) { return IsPersonUnit(u) && u->person.container != nullptr; }

// A breastwork (building kind 31) acts through the first person inside for the default action.
pjednotka DefaultActor() {
  pjednotka a = ActingUnit(false);
  if (IsBuildingUnit(a) && BuildingKindOf(a) == 31 && a->building.insideCount > 0 && a->building.inside[0])
    return a->building.inside[0];
  return a;
}

// The col and row passed in may come back moved to a crate's hex, even when the unit is then
// withheld because the local side may not see it.
pjednotka VisibleTarget(int32_t x, int32_t y, int32_t& col, int32_t& row) {
  pjednotka u = UnitUnderCursor(x, y, col, row);
  return u && IsUnitShownToLocalSide(u) ? u : nullptr;
}

// The highest node of the current map, a bound of how far heights lift a drawn point.
int32_t HighestNode() {
  static const HexGrid* map = nullptr;
  static int32_t highest = 255;
  // The scan over all nodes runs again only when the map pointer changes, since this is asked on
  // each indexed cursor lookup.
  if (map != CurrentMap) {
    map = CurrentMap;
    highest = 0;
    if (map)
      for (int row = map->firstNodeRow; row <= map->lastNodeRow; ++row)
        for (int col = map->nodeRowFirstCol[row]; col <= map->nodeRowLastCol[row]; ++col)
          if (const FogNodeRecord* n = NodeAt(col, row)) highest = std::max<int32_t>(highest, n->height);
  }
  return highest;
}

bool Pickable(const tclovek* u) {
  if (!u->placed || u->action == 51 || u->action == 59 || IsPersonInside(u)) return false;
  // With fog on, a unit can be picked only while the viewing side sees it; without fog any placed
  // unit outside a container will do.
  return !FogIsOn() || u->seenBy[ViewSide() % 9] > 0;
}

// Tries one unit; keeps it when it is hit and drawn lower than the best so far.
void TryUnit(const tclovek* u, int32_t mx, int32_t my, const tclovek*& best, int32_t& bestY) {
  if (!Pickable(u)) return;
  int32_t ux = 0, uy = 0;
  UnitDrawnPoint(u, ux, uy);
  if (!ClickHitsClass(u->footprintKind, mx, my, ux, uy)) return;
  // A larger y is lower on the screen and so drawn in front. On equal y the unit tried first
  // stays.
  if (!best || uy > bestY) {
    best = u;
    bestY = uy;
  }
}

pjednotka BuildingAt(int32_t col, int32_t row) {
  // The callers probe neighbouring hexes, which can lie off the map, so the bounds are tested
  // before the hex is read.
  if (!IsHexOnMap(col, row)) return nullptr;
  pjednotka u = HexAt(col, row).unit;
  return IsBuildingUnit(u) && u->placed ? u : nullptr;
}

pjednotka CrateAt(int32_t col, int32_t row) {
  if (!IsHexOnMap(col, row)) return nullptr;
  pjednotka u = HexAt(col, row).unit;
  return u && u->kind == kKindCrate ? u : nullptr;
}

void Acknowledge(pjednotka u) {
  // Callers select first, so the flag tells whether the click really took the unit. The unit then
  // answers only when the draw is below 80, so not at each click.
  if (u && u->selected && InterfaceRandom(100) < 80 && SelectionHooks.speak) SelectionHooks.speak(u, 7);
}

}  // namespace gamemouse

TGameMouseState& GameMouse() {
  static TGameMouseState state;
  return state;
}

bool InterfaceHiddenNow() { return GameMouseHooks.interfaceHidden && GameMouseHooks.interfaceHidden(); }
bool InGameVideoNow() { return GameMouseHooks.inGameVideo && GameMouseHooks.inGameVideo(); }

void ResetMouseState() {
  TGameMouseState& m = GameMouse();
  m = TGameMouseState{};
  // The wiped state is not the starting state: cursor and frame both begin at 1.
  m.cursor = 1;
  m.cursorFrame = 1;
}

// Pending type, placement and formation keep their values; they count only while their mode is
// active.
void ResetOrderState() {
  TGameMouseState& m = GameMouse();
  m.mode = kMouseNormal;
  m.placementState = 0;
}

void ShowCursorText(const std::string& text, int32_t frames) {
  TGameMouseState& m = GameMouse();
  m.cursorText = text;
  // A count of 0 asks for the default of 20 frames. The text starts at the mouse and then drifts
  // by itself.
  m.cursorTextFrames = frames == 0 ? 20 : frames;
  m.cursorTextX = m.x;
  m.cursorTextY = m.y;
}

// Each step lifts the text 2 pixels and moves it 1 to the right, so a default text travels 40 up
// and 20 across before it ends.
void StepCursorText() {
  TGameMouseState& m = GameMouse();
  if (m.cursorTextFrames <= 0) return;
  --m.cursorTextFrames;
  m.cursorTextY -= 2;
  m.cursorTextX += 1;
}

void ShowMouseStateLetters() {
  if (!GameMouseHooks.mouseTexts || !GameMouseHooks.mouseTexts()) return;
  const TGameMouseState& m = GameMouse();
  std::string s;
  if (m.shiftHeld) s += 's';
  if (m.ctrlHeld) s += 'c';
  if (m.altHeld) s += 'a';
  if (m.leftReleased) s += 'L';
  if (m.rightReleased) s += 'R';
  if (m.leftReleased && m.dragging) s += 'D';
  ShowCursorText(s, 0);
}

// The leader, or the vehicle or building it sits in. For a pending order of type 46 or 47 a
// building does not take over, so the person inside acts itself.
pjednotka ActingUnit(bool forPending) {
  pjednotka a = Selection().leader;
  if (!a) return nullptr;
  if (IsPersonUnit(a) && a->person.container) {
    const pjednotka c = a->person.container;
    const int32_t t = GameMouse().pendingType;
    if (IsVehicleUnit(c)) return c;
    if (IsBuildingUnit(c) && (!forPending || (t != 46 && t != 47))) return c;
  }
  return a;
}

void HandleGameMouse(int32_t x, int32_t y, uint8_t shift) {
  using namespace gamemouse;
  TGameMouseState& m = GameMouse();
  int32_t ox = 0, oy = 0;
  ScrollOrigin(ox, oy);
  // The old values are saved before the new ones are written; the press, release and movement
  // tests below compare the two.
  m.prevX = m.x;
  m.prevY = m.y;
  m.prevShift = m.shift;
  m.x = x + ox;
  m.y = y + oy;
  m.shift = shift;
  m.shiftHeld = shift & kShiftBit;
  m.altHeld = shift & kAltBit;
  m.ctrlHeld = shift & kCtrlBit;
  const auto pressed = [&](uint8_t bit) { return (shift & bit) && !(m.prevShift & bit); };
  const auto released = [&](uint8_t bit) { return !(shift & bit) && (m.prevShift & bit); };
  m.leftPressed = pressed(kLeftButtonBit);
  m.leftReleased = released(kLeftButtonBit);
  m.rightPressed = pressed(kRightButtonBit);
  m.rightReleased = released(kRightButtonBit);
  if (m.leftPressed) {
    // The rectangle starts where the mouse was one event before the press.
    m.dragStartX = m.prevX;
    m.dragStartY = m.prevY;
  }
  const bool moved = m.x != m.prevX || m.y != m.prevY;
  // pressSeen is set by the press handler at the end of an earlier event, so a drag needs a press
  // that this view received, never just a button already held on entry.
  if (!Hidden() && (shift & kLeftButtonBit) && (m.prevShift & kLeftButtonBit) && m.mode == kMouseNormal && moved &&
      m.pressSeen) {
    m.dragEndX = m.x;
    m.dragEndY = m.y;
    // Once set, dragging stays on even if the mouse returns near its start; the release ends it.
    if (std::abs(m.dragStartX - m.x) + std::abs(m.dragStartY - m.y) > kDragThreshold) m.dragging = true;
  }
  // Replaces the ordinary press and release handling of this event, so the second click is not
  // handled twice. A right press goes the normal way.
  if ((shift & kDoubleClickBit) && !m.rightPressed) {
    HandleDoubleClick();
    return;
  }
  if (m.leftPressed || m.rightPressed) HandleMousePress();
  if (m.leftReleased || m.rightReleased) HandleMouseRelease();
}

void HandleMousePress() {
  using namespace gamemouse;
  TGameMouseState& m = GameMouse();
  // Set even when the press misses the map, so a rectangle can begin outside it.
  m.pressSeen = true;
  int32_t col = 0, row = 0;
  if (!HexUnderMouse(m.x, m.y, col, row)) return;
  const pjednotka target = VisibleTarget(m.x, m.y, col, row);
  const TSelectionState& s = Selection();
  switch (m.mode) {
    case kMouseNormal:
      // Opens the click for the release handler, which selects only when nothing has used it up.
      if (m.leftPressed) m.clickConsumed = false;
      if (m.rightPressed) {
        ShowMouseStateLetters();
        if (!s.leader || InGameVideoNow()) return;
        const pjednotka actor = DefaultActor();
        int32_t x = col, y = row;
        const int32_t type = ChooseDefaultAction(actor, target, x, y, m.shiftHeld);
        OrderFromCursor(type, target, x, y);
      }
      return;
    case kMousePending: {
      // Executing the order can bring back normal mode before the button is let go; without this
      // the release would then also select what lies under the mouse.
      m.clickConsumed = true;
      if (!s.leader && !s.sole) return;
      if (m.rightPressed && (m.pendingType == 5 || m.pendingType == 41)) {
        // A right click while placing turns the building through directions 0 to 5, with 5 going
        // back to 0, instead of cancelling.
        m.placement.dir = (m.placement.dir + 1) % 6;
        return;
      }
      const bool done = ExecutePendingOrder(target, col, row);
      // A right click that achieved nothing cancels the order; a failed left click keeps it
      // pending for another try.
      if (m.rightPressed && !done) ResetOrderState();
      return;
    }
    case kMouseFormation:
      if (!s.leader) return;
      if (m.rightPressed) {
        RotateFormation(m.formation, m.shiftHeld ? -1 : 1);
      } else if (m.leftPressed && !InGameVideoNow()) {
        SendFormationOrder(col, row, m.formation, m.shiftHeld);
        for (size_t i = 0; i < m.formation.size(); ++i) {
          // There may be fewer preview points than formation places; the markers left over start
          // from the mouse.
          const auto start = i < m.previewPoints.size() ? m.previewPoints[i] : std::pair<int32_t, int32_t>{m.x, m.y};
          AddClickMarker(start.first, start.second, col + m.formation[i].dx, row + m.formation[i].dy, nullptr, 1);
        }
      }
      return;
    default: return;
  }
}

void HandleMouseRelease() {
  using namespace gamemouse;
  TGameMouseState& m = GameMouse();
  m.pressSeen = false;
  if (m.mode != kMouseNormal) return;
  const TSelectionState& s = Selection();
  if (m.leftReleased && m.dragging) {
    // Shift adds the rectangle to the selection, but only if a leader exists that is not a
    // building; in the other cases the old selection goes first.
    if (!(m.shiftHeld && s.leader && !IsBuildingUnit(s.leader))) DeselectAllUnits();
    SelectUnitsInRectangle(m.dragStartX, m.dragStartY, m.dragEndX, m.dragEndY);
    PushSelectionHistory();
    m.dragging = false;
    return;
  }
  // Skipped when the press already served an order, a double click or an info click.
  if (m.leftReleased && !m.clickConsumed && !Hidden()) {
    m.cursorFrame = 2;
    int32_t col = 0, row = 0;
    if (!HexUnderMouse(m.x, m.y, col, row)) return;
    const pjednotka target = VisibleTarget(m.x, m.y, col, row);
    ClickSelectUnit(target, m.shift, false);
    PushSelectionHistory();
    Acknowledge(target);
    return;
  }
  if (m.rightReleased && !m.clickConsumed && !Hidden()) ShowMouseStateLetters();
}

// While an order is pending, a double click selects nothing and is just used up.
void HandleDoubleClick() {
  using namespace gamemouse;
  TGameMouseState& m = GameMouse();
  if (m.mode != kMousePending) {
    int32_t col = 0, row = 0;
    if (HexUnderMouse(m.x, m.y, col, row))
      if (const pjednotka target = VisibleTarget(m.x, m.y, col, row)) {
        ClickSelectUnit(target, m.shift, false);
        PushSelectionHistory();
      }
  }
  // The button is still down here. These two keep its release from selecting again and its
  // movement from starting a rectangle.
  m.clickConsumed = true;
  m.pressSeen = false;
}

// Scrolling moves the map under a still mouse. Both positions shift together, so the scroll is not
// taken for a mouse movement, while the drag's start stays fixed to the map and the rectangle
// grows.
void GameMouseViewMoved(int32_t dx, int32_t dy) {
  TGameMouseState& m = GameMouse();
  m.x += dx;
  m.y += dy;
  m.prevX += dx;
  m.prevY += dy;
  if (m.dragging || m.pressSeen) {
    m.dragEndX = m.x;
    m.dragEndY = m.y;
  }
}

bool HexUnderMouse(int32_t x, int32_t y, int32_t& col, int32_t& row) {
  if (!CurrentMap) return false;
  if (HexAtScreenPoint(x, y, col, row)) return true;
  // A miss yields a row below the map's last one, so the caller's hex is plainly off the map;
  // without a map, col and row stay untouched.
  col = 0;
  row = CurrentMap->lastRow + 1;
  return false;
}

int64_t ClickDistanceSquared(int32_t mx, int32_t my, int32_t ux, int32_t uy) {
  // A figure rises above its drawn point, so a mouse up to 31 pixels above counts as level with
  // it. From 32 on, 12 are added: mouse at 100 and unit at 120 gives no vertical distance, unit at
  // 138 gives 50.
  if (uy > my && uy - my < 32) uy = my;
  else if (uy - my >= 32) uy += 12;
  const int64_t dx = mx - ux, dy = my - uy;
  return dx * dx + dy * dy;
}

// The limits are squared radii of about 13, 18, 30, 40 and 50 pixels. Class 1 also takes a box 13
// to either side and 39 upwards, to cover a standing figure. The extra 12 pixels leave class 5 as
// the only one of the others to reach higher than 31, up to 38. An unknown class is never hit.
bool ClickHitsClass(int32_t cls, int32_t mx, int32_t my, int32_t ux, int32_t uy) {
  const int64_t d = ClickDistanceSquared(mx, my, ux, uy);
  switch (cls) {
    case 1: return d < 170 || (std::abs(mx - ux) <= 13 && uy - 39 <= my && my <= uy);
    case 2: return d < 325;
    case 3: return d <= 900;
    case 4: return d <= 1600;
    case 5: return d <= 2500;
    default: return false;
  }
}

pjednotka UnitDrawnAtPoint(int32_t mx, int32_t my, bool useIndex) {
  using namespace gamemouse;
  TGameMouseState& m = GameMouse();
  // Away from the view the mouse can only mean the unit whose face it is on, which may be none.
  if (m.outsideView) return m.faceUnit;
  const tclovek* best = nullptr;
  int32_t bestY = 0;
  if (useIndex && UnitRegionsOn && CurrentMap) {
    // A hit lies within 50 pixels of the drawn point, which may sit up to 32 + 12 pixels below the
    // mouse; the drawn point lies within a step (28 pixels) of its hex's point, lifted by the
    // hex's height. So the hex's flat point lies 78 pixels to either side and from 78 above to
    // 128 + height below the mouse, and a hex step covers at least 18 pixels.
    const int32_t height = HighestNode();
    // The span from 78 above to 128 + height below is centred 25 + height / 2 under the mouse,
    // with half its length here and 1 for rounding. At height 0, a mouse at (560, 300) gives row
    // 18, column 29 and radius 12.
    const int32_t halfY = 103 + height / 2 + 1;
    const int32_t row = (my + 25 + height / 2) / 18;
    const int32_t col = (mx + 14 * row) / 28;
    const int32_t radius = (78 + halfY) / 18 + 2;
    static std::vector<int32_t> ids;
    CollectUnitsNear(col, row, radius, ids);
    // The index only narrows the candidates; each passes the same tests as in the full search
    // below.
    for (int32_t id : ids)
      if (const tclovek* u = UnitById(id)) TryUnit(u, mx, my, best, bestY);
  } else {
    for (int32_t id = 1; id <= std::min(UnitCount, kMaxUnits); ++id)
      if (const tclovek* u = UnitTable[id]) TryUnit(u, mx, my, best, bestY);
  }
  return const_cast<pjednotka>(best);
}

// On entry col and row name the hex under the mouse. The fallbacks look downwards because tall
// things are drawn above their own hex, and a found unit ends the search.
pjednotka UnitUnderCursor(int32_t mx, int32_t my, int32_t& col, int32_t& row) {
  using namespace gamemouse;
  pjednotka u = UnitDrawnAtPoint(mx, my);
  if (GameMouse().outsideView) return u;
  if (!u && IsHexOnMap(col, row)) {
    pjednotka h = HexAt(col, row).unit;
    if (h && h->placed) u = h;
  }
  if (!u) u = BuildingAt(col, row + 1);
  if (!u) u = BuildingAt(col + 1, row + 1);
  if (!u) {
    pjednotka b = BuildingAt(col + 1, row + 2);
    const int32_t k = BuildingKindOf(b);
    // Two rows down only the larger buildings count; kinds 16 to 25 do not reach that high.
    if (b && !(k >= 16 && k <= 25)) u = b;
  }
  if (!u) {
    if (pjednotka c = CrateAt(col, row + 1)) {
      u = c;
      // The order has to name the crate's own hex, so the hex moves along: with the mouse on (10,
      // 20) and a crate on (11, 21), the caller gets (11, 21).
      row += 1;
    } else if (pjednotka c2 = CrateAt(col + 1, row + 1)) {
      u = c2;
      col += 1;
      row += 1;
    }
  }
  // The hex lookups do not test the action, so units that Pickable refuses are dropped here.
  // Crates are exempt.
  if (u && u->kind != kKindCrate && (u->action == 51 || u->action == 59)) return nullptr;
  return u;
}

// Goes round the unit table from the leader's id and comes to the leader itself last. Plain Tab
// takes the next usable person, Shift only one of the leader's class, and Ctrl moves among the
// selected units of any kind.
void SelectNextByTab(uint8_t shift) {
  const pjednotka current = Selection().leader;
  const bool ctrl = shift & kCtrlBit;
  if (ctrl && !current) return;
  const int32_t last = std::min(UnitCount, kMaxUnits);
  if (last < 1) return;
  const int32_t start = current ? current->id : 0;
  for (int32_t k = 1; k <= last; ++k) {
    // With 8 units and a leader of id 8 the first try is 1; without a leader the start of 0 gives
    // 1 as well.
    const int32_t id = (start + k - 1) % last + 1;
    const pjednotka u = UnitTable[id];
    if (!u || !IsOwnedByLocalSide(u) || !IsUnitUsable(u)) continue;
    if (ctrl) {
      if (!u->selected) continue;
      SelectByInfoClick(u, uint8_t(kLeftButtonBit | kCtrlBit));
      return;
    }
    if (!IsPersonUnit(u)) continue;
    if ((shift & kShiftBit) && current && (!IsPersonUnit(current) || GetHumanClass(u) != GetHumanClass(current))) continue;
    SelectByInfoClick(u, kLeftButtonBit);
    return;
  }
}

void SelectByInfoClick(pjednotka u, uint8_t shift) {
  using namespace gamemouse;
  TGameMouseState& m = GameMouse();
  m.shift = shift;
  // The shift byte just stored may hold a button, so the next view event can look like its
  // release. Marking the click consumed keeps that from selecting, even when no unit was given.
  m.clickConsumed = true;
  if (!u) return;
  const TSelectionState& s = Selection();
  if (m.mode == kMouseNormal) {
    if (shift & kLeftButtonBit) {
      ClickSelectUnit(u, shift, false);
      Acknowledge(u);
    } else if (shift & kRightButtonBit) {
      // A right click on a unit already in command, or on a person inside the leader, asks for the
      // camera; on another unit it gives the default order, as a click in the view would.
      const bool own = u == s.leader || u == s.sole || (IsPersonUnit(u) && u->person.container == s.leader && s.leader);
      if (own) {
        m.centreOnUnit = u->id;
      } else if (s.leader) {
        int32_t x = u->x, y = u->y;
        const int32_t type = ChooseDefaultAction(DefaultActor(), u, x, y, shift & kShiftBit);
        OrderFromCursor(type, u, x, y);
      }
    }
  } else if (m.mode == kMousePending) {
    // Uses the unit's own hex as the target, since the mouse is not over the map. A failed order
    // stays pending.
    ExecutePendingOrder(u, u->x, u->y);
  }
}

// Gives 0 when the pending order takes no unit, 1 when this unit will not do and 2 when it will.
// With no acting unit, type 4 gives 1 but type 9 gives 0, as only the first group needs one.
int32_t PendingOrderTargetState(const tclovek* u) {
  const TGameMouseState& m = GameMouse();
  if (m.mode != kMousePending) return 0;
  const int32_t t = m.pendingType;
  const bool needsActor = t == 3 || t == 4 || t == 6 || (t >= 12 && t <= 15) || t == 27 || (t >= 37 && t <= 39);
  const bool takesUnit = needsActor || t == 9 || (t >= 46 && t <= 49);
  if (!takesUnit) return 0;
  const pjednotka actor = ActingUnit(true);
  if (!actor) return needsActor ? 1 : 0;
  return CanDoActionOn(actor, u, t, true, false) ? 2 : 1;
}

}  // namespace zk
