// What changed on the screen in a frame. The dirty-rectangle manager holds, in world pixels, the
// areas whose ground (ground list) and whose objects (object list) must be redrawn; the overlap
// list gathers, in view pixels, what the object pass redrew; the change list holds, in view pixels,
// the parts of the world layer the game window must copy, kept in two buffers so that each back
// buffer of a flip chain is brought up to date with the last two frames. Also the line walk that
// cuts a line into small areas for the overlay.
#pragma once
#include <cstdint>
#include <stdexcept>

#include "engine/graphics/Geometry.h"
#include "engine/graphics/Layers.h"

namespace zk {

class ERectException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

constexpr int kWorldRectSlots = 10001;
constexpr int kChangeRectSlots = 500;
constexpr int kOverlapAreas = 500;

// ---- dirty-rectangle manager (world pixels) ----------------------------------------------------

void ResetScrollState();
// Adds to the ground list; ignored while the full-redraw flag is set. A full list does not lose
// the area: the list collapses into the one rectangle covering everything it held and the area.
void MarkRectDirty(const TRect& rect);
void MarkScreenDirty(const TRect& rect);
// dx, dy: the old view origin minus the new one. Marks the exposed strips, one pixel wider than
// the scroll, in world pixels of the new view.
void AddScrollExposedRects(int32_t dx, int32_t dy);
bool HasDirtyRects();
bool IsFullRedraw();
bool GetScrollOffset(int32_t& dx, int32_t& dy);
void MergeDirtyRects(const TRect& clip);
void MergeObjectRects(const TRect& clip);
bool PopDirtyRect(TRect& rect);
bool PopObjectRect(TRect& rect);
void MarkObjectRectDirty(const TRect& rect);
int DirtyRectCount();
int ObjectRectCount();
// Both world lists emptied, the flag and the scroll cleared (a new session, tests).
void ClearWorldRectLists();

// What the world frames redrew, counted for the editor's view statistics (never read by the
// simulation): the frames, the ground rectangles redrawn and their area, the view's area summed
// over the frames, and the merging steps of the world lists. The counts only grow; a reader takes
// differences.
struct TRedrawCounts {
  int64_t frames = 0, rects = 0, mergeSteps = 0, drawnArea = 0, viewArea = 0;
  // The rectangles of the object layer redrawn, and their area (view pixels), in all frames.
  int64_t objectRects = 0, objectArea = 0;
};
TRedrawCounts& RedrawCounts();

// ---- overlap list (view pixels) ------------------------------------------------------------------

void ResetOverlapList(int32_t width, int32_t height);
void UpdateOverlapListSize();
// When the list is full the area joins the last one held, so nothing redrawn is left out.
void AddOverlapArea(const TRect& rect);
void FlushOverlapList(TLayer* layer);
int OverlapAreaCount();

// ---- change list (view pixels) -------------------------------------------------------------------

void ResetChangeList(int32_t width, int32_t height);
// A full list turns into a whole-screen hand-out rather than losing the rectangle.
void AddChangedRect(const TRect& rect);
void FlipChangeList();
void QueueScroll(int32_t dx, int32_t dy);
bool GetPendingScroll(int32_t& dx, int32_t& dy);
bool GetFirstPendingScroll(int32_t& dx, int32_t& dy);
void BuildRedrawRectList();
bool GetNextRedrawRect(TRect& rect);
void LogChangeListStats();
// The whole-screen flag: set at program start and whenever a list ran full.
void RequestWholeScreen();
bool WholeScreenPending();
// The rectangles added in the current frame and carried from the previous one (tests).
int ChangeAddedCount();
int ChangeCarriedCount();

// ---- line walk -----------------------------------------------------------------------------------

using TLineRectCallback = bool (*)(const TRect& area, void* context);
bool WalkLineRects(TLayer* layer, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t colour, int32_t width,
                   const TRect& clip, bool drawDirectly, TLineRectCallback callback, void* context);

}  // namespace zk
