// What the in-game interface answers to the world, the behaviour, the session and the script:
// which units the info panel watches, the refresh marks that make the panels follow the world
// within the frame, the portraits that follow a unit's class and number, the interface's clock
// stamps, the statistics of units lost outright, the script's timed message lines, the subtitles
// and the world frame's pause, drawing and presentation meters. None of it changes a simulated
// value.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "engine/graphics/Meter.h"
#include "engine/world/UUnitTable.h"

namespace zk {

// The marks raised during the ticks and taken by the game screen once a frame.
struct TInterfaceMarks {
  bool unitDataChanged = false;       // lives or derived values of some unit changed
  bool buildingRefresh = false;       // a building's level or work changed
  bool selectionInfoChanged = false;  // a selected unit's mode or the side's research changed
  bool panelRefresh = false;          // a selected unit's orders changed the command buttons
  bool fullRefresh = false;           // the described unit's texts are rebuilt in full
  bool redraw = false;                // the whole game view is pasted again
  int32_t viewMode = 0;               // the script's your_side: 0 a side's view, 2 no side's
};
TInterfaceMarks& InterfaceMarks();

// What a frame does with the marks: follow the world now, rebuild the described unit's texts,
// paste the whole view. Taking them clears them, and the info-refresh requests too.
struct TPanelRefresh {
  bool now = false, full = false, redraw = false;
};
TPanelRefresh TakeInterfaceMarks();

// The selection leader and the unit the info panel describes are watched: a refresh request of
// any other unit is dropped.
bool IsUnitWatched(const tclovek* u);

// The unit loop's leader candidate: the last leader while it is still selected and in the table.
pjednotka LeaderCandidate();

// The script's four timed message lines (the in-game message lines 1 to 4): a slot with ticks
// left counts one down and its line shows "^FFFFFF" and its text; any other slot's line is
// hidden. The lines sit on the left-aligned text lines 1 to 4 wherever the subtitles leave room.
struct TScriptMessageSlot {
  std::u16string text;
  int32_t ticks = 0;
  std::u16string line;  // what its message line shows now; empty: hidden
};
std::array<TScriptMessageSlot, 4>& ScriptMessageSlots();
void UpdateScriptMessageLines();

// The two subtitle texts (the speaker's name and what is said), wrapped at 550 pixels into the
// seven left-aligned text lines from the first on; a line they leave shows the script's message
// line of its number, or nothing.
void ShowSubtitles(const std::u16string& first, const std::u16string& second);

// The world frame's meter: its five drawing steps, one sample a frame (the first of the
// overlays' meters).
TMeter& DrawingMeter();
// The presentation meter: the time the control tree took to draw in the frame before (series 1),
// one sample a frame (the third of the overlays' meters).
TMeter& PresentationMeter();

// A clean state for a new game (the marks and the message slots).
void ResetInterfaceJoins();
void InstallInterfaceJoins();

}  // namespace zk
