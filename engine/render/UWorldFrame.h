// The world frame driver: one picture of the game world per displayed frame. It turns view size
// changes, option changes and scrolling into dirty rectangles, then runs the ground pass, the
// object pass and the overlay pass into the world layer, which the game window copies onto the
// back surface rectangle by rectangle through the change list. It owns the draw options, the
// session steps around world drawing, the per-tick animation step and three colour tables.
//
// The object and overlay passes leave hook points for the subsystems drawing on top of the ground:
// WorldLayerHooks (the map objects, the fog, the effects and the minimap).
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/graphics/Geometry.h"
#include "engine/graphics/Layers.h"

namespace zk {

class TRegBack;

enum EDrawOption : int {
  kOptionGroundAnimations = 0, kOptionWaterAnimations = 1, kOptionShadows = 2, kOptionBirds = 3, kOptionFlyes = 4,
  kOptionColdMeats = 5, kOptionUnsaved = 6, kOptionSubtitles = 7, kOptionFluentAnim = 8,
};
constexpr int kDrawOptionCount = 9;
extern std::array<uint8_t, kDrawOptionCount> EOptions;
inline bool DrawOption(int i) { return EOptions[size_t(i)] != 0; }
// The registry value of an option ("" for the unsaved entry 6).
const char* DrawOptionName(int i);
void LoadDrawOptions();
void SaveDrawOptions();

class EWorldViewException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What the passes call of the subsystems drawing the world on the ground; every slot may be empty.
struct TWorldLayerHooks {
  // The object pass, before the changed rectangles are merged: objects mark the areas they
  // changed (MarkObjectRectDirty).
  std::function<void()> collectObjectChanges;
  // The object pass, for one redrawn world rectangle after its ground was restored with fog into
  // the layer (clipped to the rectangle's view-relative copy): the map objects inside it.
  std::function<void(const TRect& worldRect, TLayer* layer)> drawObjects;
  // The see-through pass of the frame (both or neither): the world rectangles of the see-through
  // pictures, asked once before the rectangles are drawn (a picture one of them touches is redrawn
  // whole, so that it counts all its hidden pixels, as a full redraw does), and their shades in one
  // rectangle, drawn after every rectangle's objects.
  std::function<std::vector<TRect>()> seeThroughRects;
  std::function<void(const TRect& worldRect, TLayer* layer)> drawSeeThroughShades;
  // The ground pass, for one redrawn rectangle of the ground layer (in view pixels) after its
  // terrain was drawn and before its grass: the editor's cells of the hexes it changed.
  std::function<void(TLayer* ground, const TRect& viewRect)> drawEditedGround;
  // The overlay pass: the effects' items for this frame (TRegBack.AddItem).
  std::function<void(TRegBack& overlay)> addOverlayItems;
  // The overlay pass, after the effects: the status marks and map markers.
  std::function<void(TRegBack& overlay)> addStatusMarks;
  // Per tick, after the water: the effects' animation step and the drawing moves of units.
  std::function<void()> tickEffects;
  std::function<void()> prepareUnitDrawMoves;
  // The minimap refresh at the end of the frame; the click markers, one call per 30 ms step.
  std::function<void(bool forced)> updateMiniMap;
  std::function<void()> advanceClickMarkers;
  // The game is paused (the frame counter stands still); the game tick for animations.
  std::function<bool()> paused;
  std::function<int32_t()> gameTick;
  // Milliseconds of the system clock (the meter and the click markers).
  std::function<uint32_t()> nowMs;
  // The meter of the drawing steps: a new sample, and a series' value in it.
  std::function<void()> meterNextSample;
  std::function<void(int32_t series, int32_t value)> meterSet;
};
extern TWorldLayerHooks WorldLayerHooks;

// The parts of the world the frame draws. The game draws them all; the editor's map view hides
// some of them (its layers' eyes) and the whole-map renders choose theirs. A hidden terrain
// leaves the ground black.
struct TWorldLayersShown {
  bool terrain = true, grass = true, environment = true, units = true;
  bool operator==(const TWorldLayersShown&) const = default;
};
extern TWorldLayersShown WorldLayersShown;

struct TWorldFrameState {
  std::array<uint8_t, kDrawOptionCount> seenOptions{};
  bool redrawRequested = false;
  int32_t lastX = 0, lastY = 0, lastWidth = 0, lastHeight = 0;
  int32_t lastStep = -1;
  int32_t scrollX = 0, scrollY = 0;
  bool scrolls = false;
  int32_t frameCounter = 0;
  // Redraw the whole view every frame (the tools' comparison of incremental and full frames).
  bool alwaysFullRedraw = false;
};
TWorldFrameState& WorldFrame();

void DrawWorldFrame();
TLayer* GetWorldLayer();
TLayer* GetObjectLayer();
void InvalidateWorldView();
void PrepareWorldDrawing();
void StartWorldDrawing();
void ClearWorldAnimations();
void EndWorldDrawing();
// The per-tick animation step of the world picture: the units' drawing moves (through
// WorldLayerHooks), then AdvanceWorldAnimations: the water wavelets and the effects.
void ResetObjectDrawing();
void AdvanceWorldAnimations();

// The game window's part of a frame: the presented picture (a layer of the view's size) is moved
// by the frame's scroll and the rectangles of the change list are copied from the world layer
// into it. Returns the number of rectangles copied.
int PresentWorldLayer(TLayer* screen);

// The colour tables (65536 display colours each).
const uint16_t* FalseColourTable();
const uint16_t* ShadingTable();
const uint16_t* GreyTable();
void BuildWorldColourTables();

// The map's scroll limits of the view: the pixel bounds (alternative view mode) and the inner
// pixel bounds; set when drawing starts on a map.
void SetViewLimitsFromMap();

// ---- the object layer and the overlay ----
void InitObjectLayer();
void ResetObjectLayer();
void DrawObjectLayer();
void InitAnimLayer();
void DrawAnimLayer();
void RestoreAnimBackground();
void FlushAnimBackItems();
TRegBack& AnimOverlay();

// Timed-demo statistics written to the "times" channel: the lines, given the drawing and tick
// meters' average and total milliseconds and the tick count (-1 averages without samples).
std::array<std::string, 4> TimedemoStatLines(int32_t drawAverage, int32_t tickAverage, int64_t drawTotalMs,
                                             int64_t tickTotalMs, int32_t ticks);

}  // namespace zk
