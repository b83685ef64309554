// The mouse on the game view: one global state (position in map pixels, the shift byte, the button
// edges, the drag rectangle, the mouse mode and the pending order), what a press, a release, a drag
// and a double click mean in each mode, and which unit and hex a click means. Every order leaves
// through the order builders as the local player's order text; nothing here changes the world.
#pragma once
#include "engine/gameui/USelection.h"
#include "engine/world/UUnitTable.h"

#include <array>
#include <cstdint>
#include <string>

namespace zk {

enum : uint8_t { kMouseNormal = 1, kMousePending = 2, kMouseFormation = 3 };

// The building being placed (the building-creation record the site test checks) and its slots.
struct TPlacement {
  int32_t type = 0;  // building type
  int32_t kind = 0;
  int32_t side = 0, nation = 0;
  int32_t x = 0, y = 0;
  int32_t dir = 0;
  pjednotka startedBy = nullptr;  // the acting unit when the placement began
  // The two extra slots of a laboratory: x, y, type, direction.
  std::array<std::array<int32_t, 4>, 3> slots{};
  // The five extension slots of a workshop: x, y, fits.
  std::array<std::array<int32_t, 3>, 6> extensions{};
  bool areaFree = false;
  // The language text that says why the site was refused at the last check; 0 while it fits.
  int32_t refusalText = 0;
};

struct TGameMouseState {
  int32_t x = 0, y = 0;  // map pixels
  uint8_t shift = 0;
  bool shiftHeld = false, altHeld = false, ctrlHeld = false;
  bool leftReleased = false, leftPressed = false, rightReleased = false, rightPressed = false;
  bool pressSeen = false;
  bool dragging = false;
  int32_t dragStartX = 0, dragStartY = 0, dragEndX = 0, dragEndY = 0;
  uint8_t mode = kMouseNormal;
  bool clickConsumed = false;
  int32_t pendingType = 0;
  int32_t rememberedType = 0;
  int32_t orderTargetUnit = 0;
  TFormation formation;
  bool formationActive = false;
  // The points of the formation preview (start points of the members' click markers).
  std::array<std::pair<int32_t, int32_t>, 100> previewPoints{};
  // Previous event.
  int32_t prevX = 0, prevY = 0;
  uint8_t prevShift = 0;
  // Cursor and placement.
  uint8_t placementState = 0;  // 0 none, 1 fits, 2 does not
  int32_t cursor = 1, cursorColour = 1, cursorFrame = 1;
  bool animateCursor = false;
  TPlacement placement;
  // A text beside the cursor, its frames left and its point (map pixels), which rises by 2 and
  // moves right by 1 every frame.
  std::string cursorText;
  int32_t cursorTextFrames = 0;
  int32_t cursorTextX = 0, cursorTextY = 0;
  // The session's request to centre the view on a unit (0 none).
  int32_t centreOnUnit = 0;
  // The mouse is over the game screen outside the map view, and the unit of the face under it.
  bool outsideView = false;
  pjednotka faceUnit = nullptr;
  // The forces review prepares its screen: the cursor shows the clock (85) or the arrow.
  bool reviewPreparing = false;
  // The artefact (1..15) whose button was pressed last: a pending artefact order uses it.
  int32_t chosenArtifact = 0;
};
TGameMouseState& GameMouse();

// What the mouse needs of the game variables and the view; empty slots read as off.
struct TGameMouseHooks {
  bool (*interfaceHidden)() = nullptr;
  bool (*inGameVideo)() = nullptr;
  bool (*mouseTexts)() = nullptr;
  // The view's scroll origin in map pixels.
  void (*scrollOrigin)(int32_t& x, int32_t& y) = nullptr;
  // A text shown to the local side for a number of frames (the language text's number).
  void (*showText)(int32_t text, int32_t frames) = nullptr;
  void (*showFormattedText)(const std::u16string& text, int32_t frames) = nullptr;
};
extern TGameMouseHooks GameMouseHooks;

bool InterfaceHiddenNow();
bool InGameVideoNow();

void ResetMouseState();
void ResetOrderState();
void ShowCursorText(const std::string& text, int32_t frames);
void ShowMouseStateLetters();
// One frame of the text beside the cursor.
void StepCursorText();

// The acting unit: the selection leader, or the building a person in it acts through (not for
// pending types 46, 47).
pjednotka ActingUnit(bool forPending);

// One mouse event of the view, position relative to the view.
void HandleGameMouse(int32_t x, int32_t y, uint8_t shift);
void HandleMousePress();
void HandleMouseRelease();
void HandleDoubleClick();
// The view moved by (dx, dy): the position and, while dragging, the drag start follow.
void GameMouseViewMoved(int32_t dx, int32_t dy);

// Picking.
bool HexUnderMouse(int32_t x, int32_t y, int32_t& col, int32_t& row);
// The squared click distance of a unit drawn at (ux, uy) to the mouse.
int64_t ClickDistanceSquared(int32_t mx, int32_t my, int32_t ux, int32_t uy);
// Whether a unit of size class `cls` drawn at (ux, uy) is hit by a click at (mx, my).
bool ClickHitsClass(int32_t cls, int32_t mx, int32_t my, int32_t ux, int32_t uy);
// The unit drawn at a map point: the lowest drawn of the hits. `useIndex` narrows the scan with
// the units' region index (the answer is the same).
pjednotka UnitDrawnAtPoint(int32_t mx, int32_t my, bool useIndex = true);
pjednotka UnitUnderCursor(int32_t mx, int32_t my, int32_t& col, int32_t& row);

// The Tab key: the next own, usable person after the selection leader (with Shift one of the
// leader's class) is selected as by a click on its face; with Ctrl the next selected own unit
// becomes the leader.
void SelectNextByTab(uint8_t shift);
// A click on a unit shown in a panel.
void SelectByInfoClick(pjednotka u, uint8_t shift);
// 0, 1 or 2 for the face boxes: no pending order on units, not possible, possible.
int32_t PendingOrderTargetState(const tclovek* u);

}  // namespace zk
