// The Areas page without its widgets: a new area from the selection with its generated name,
// random colour and first free shortcut digit; the shortcut digits (each owned by one area at
// most); deleting the active area; putting an area into the selection and changing an area from
// the selection with the modes of the modifier keys; the areas' visibility.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "editor/map/EdHexSets.h"

namespace zk::editor {

struct TAreaTabState {
  int activeArea = 0;       // 0 none
  int nameCounter = 0;      // the number of the last generated name
};
TAreaTabState& AreaTab();
// A new map: no active area, the name counter from 0.
void ResetAreaTab();
// No areas at all: every area freed, no shortcut owners, no active area, the name counter 0.
void ClearAreaList();

// A fully saturated colour of the hue ring (random stream 2), red in the low byte.
int32_t RandomAreaColour();
// Gives area n the character (a digit or ' '); the area that owned the digit loses it.
void SetAreaShortcut(int n, char ch);
void ClearAreaShortcut(int n);
// "Create": a new area (AreaNN) of the current selection, made active; 0 when 50 areas exist.
int AddNewArea();
// "Delete": the active area goes; the last area becomes active (0 when none is left).
void DeleteActiveArea();
// "Select": the active area's hexes combined into the selection with mode 1..4.
void SelectActiveArea(int mode);
// "Modify": the active area's hexes replaced by the selection (mode 1) or combined with it (2 add,
// 3 remove, 4 toggle); the selection stays as it was.
void ModifyActiveArea(int mode);
// The eye: with Alt only this area is shown (all again when it was the only one), else toggled.
void ToggleAreaVisible(int n, bool alt);
void ShowAllAreas(bool visible);
// The minimap marks written again: cleared everywhere, then every marked area's hexes; and the
// overlay's tints blended again.
void RemarkAreas();
// The overlay's tint of every hex: the mean of the colours of the visible areas covering it (each
// channel's sum divided by their number), 0 where none does.
void BlendAreaColours();
uint16_t HexAreaTint(int column, int row);
// The area's name as AddNewArea makes it: "Area" and the number, two digits at least.
std::string AreaNameFor(int counter);

THexSet AreaHexes(int n);
void SetAreaHexes(int n, const THexSet& set);

}  // namespace zk::editor
