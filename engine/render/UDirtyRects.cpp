/*
 * Collects rectangles that need redrawing and hands them back merged, in stages that share static
 * state in this file. World areas enter the ground or object list through the Mark functions, are
 * reduced by the merge calls and leave through the pop calls. View areas wait in the overlap list
 * until FlushOverlapList moves them to the change list. There BuildRedrawRectList must run after
 * the frame's last addition, GetNextRedrawRect is called until it returns false, and
 * FlipChangeList starts the next frame. WalkLineRects touches none of these lists.
 */
#include "engine/render/UDirtyRects.h"

#include <algorithm>
#include <cstdlib>

#include "engine/foundation/UGameState.h"

namespace zk {
namespace {

struct TSlot {
  // In the world lists this marks a slot that still holds a live rectangle; in the merged list it
  // means already handed out. The added and carried lists store false and never read it.
  bool used = false;
  TRect r;
};

struct TWorldList {
  TSlot slots[kWorldRectSlots];
  int count = 0;
};

struct TDirtyState {
  TWorldList ground, objects;
  bool fullRedraw = false;
  int32_t dx = 0, dy = 0;
};

// Allocated on first use and never deleted, so the lists can be reached while other static objects
// are built or destroyed.
TDirtyState& Dirty() {
  static TDirtyState* s = new TDirtyState();
  return *s;
}

}  // namespace

TRedrawCounts& RedrawCounts() {
  static TRedrawCounts counts;
  return counts;
}

namespace {

// A full list keeps one rectangle covering all it held and the new area.
void AddToWorldList(TWorldList& list, const TRect& rect) {
  if (list.count >= kWorldRectSlots) {
    TRect all = rect;
    for (int i = 0; i < list.count; ++i)
      if (list.slots[i].used) all = UnionRect(all, list.slots[i].r);
    list.slots[0] = {true, all};
    list.count = 1;
    return;
  }
  list.slots[list.count++] = {true, rect};
}

// Drops what lies outside clip, then joins pairs until a whole pass finds none to join. Rectangles
// that only partly reach into clip keep their full size. The loop ends because each join frees a
// slot.
void MergeWorldList(TWorldList& list, const TRect& clip) {
  bool changed = false;
  for (int i = 0; i < list.count; ++i)
    if (list.slots[i].used && !RectsIntersect(list.slots[i].r, clip)) {
      list.slots[i].used = false;
      changed = true;
    }
  // Slot i grows as it absorbs others, so it may now pair cheaply with a slot that was refused
  // before. Hence another pass follows any pass that joined something.
  for (bool pass = true; pass;) {
    pass = false;
    for (int i = 0; i < list.count; ++i) {
      if (!list.slots[i].used) continue;
      for (int j = i + 1; j < list.count; ++j) {
        if (!list.slots[j].used) continue;
        TRect u;
        if (MergeRectsIfCheap(list.slots[i].r, list.slots[j].r, u)) {
          list.slots[i].r = u;
          list.slots[j].used = false;
          pass = changed = true;
          ++RedrawCounts().mergeSteps;
        }
      }
    }
  }
  if (!changed) return;
  int n = 0;
  for (int i = 0; i < list.count; ++i)
    if (list.slots[i].used) list.slots[n++] = list.slots[i];
  list.count = n;
}

bool PopWorldList(TWorldList& list, TRect& rect) {
  while (list.count > 0) {
    // Taken from the end and released before it is returned, so an area appended between two pops
    // is the next one out.
    const TSlot s = list.slots[--list.count];
    if (s.used) {
      rect = s.r;
      return true;
    }
  }
  return false;
}

// ---- overlap and change lists ----

struct TOverlapState {
  TRect screen{0, 0, 0, 0};
  TRect areas[kOverlapAreas];
  int count = 0;
};
TOverlapState Overlap;

struct TScrollRecord {
  bool set = false;
  int32_t dx = 0, dy = 0;
};
struct TChangeBuffer {
  TSlot added[kChangeRectSlots];
  int addedCount = 0;
  TSlot carried[kChangeRectSlots];
  int carriedCount = 0;
  TScrollRecord scroll[2];
};
struct TChangeState {
  int current = 0;
  TChangeBuffer buffers[2];
  TSlot merged[kChangeRectSlots];  // used = handed out
  int mergedCount = 0;
  TRect screen{0, 0, 0, 0};
  bool wholeScreen = true;
  int32_t additions = 0, handOuts = 0;
};
TChangeState Change;

bool MergesCheaply95(const TRect& a, const TRect& b, TRect& u) {
  // Shared area counts twice in the sum, so overlapping pairs pass easily. With two areas of 100,
  // a union of 210 needs 199.5 and merges, while a union of 220 needs 209 and does not.
  u = UnionRect(a, b);
  return double(RectArea(a) + RectArea(b)) >= 0.95 * double(RectArea(u));
}

// Merges into the first slot that merges cheaply, else appends; false when the list is full.
bool MergeInto(TSlot* slots, int& count, const TRect& rect, bool handedOutValue) {
  for (int i = 0; i < count; ++i) {
    TRect u;
    if (MergesCheaply95(rect, slots[i].r, u)) {
      slots[i].r = u;
      slots[i].used = handedOutValue;
      return true;
    }
  }
  if (count >= kChangeRectSlots) return false;
  slots[count++] = {handedOutValue, rect};
  return true;
}

}  // namespace

void ResetScrollState() {
  Dirty().fullRedraw = false;
  Dirty().dx = Dirty().dy = 0;
}

void MarkRectDirty(const TRect& rect) {
  if (Dirty().fullRedraw) return;
  AddToWorldList(Dirty().ground, rect);
}

void MarkScreenDirty(const TRect& rect) {
  // The area goes in before the flag is raised, because MarkRectDirty ignores everything once it
  // is set. Areas already held stay in the list.
  MarkRectDirty(rect);
  Dirty().fullRedraw = true;
}

void AddScrollExposedRects(int32_t dx, int32_t dy) {
  TDirtyState& d = Dirty();
  if (d.fullRedraw) return;
  d.dx = dx;
  d.dy = dy;
  const int32_t w = ViewSize.width, h = ViewSize.height;
  auto mark = [](TRect r) {
    ViewRectToWorldInPlace(r);
    MarkRectDirty(r);
  };
  // A positive dx means the view moved left, so its left edge is new: dx = 5 gives 0 to 6, while
  // dx = -5 in a view 800 wide gives 794 to 800. A diagonal scroll marks two strips that share a
  // corner.
  if (dx > 0) mark({0, 0, dx + 1, h});
  if (dx < 0) mark({w + dx - 1, 0, w, h});
  if (dy > 0) mark({0, 0, w, dy + 1});
  if (dy < 0) mark({0, h + dy - 1, w, h});
}

bool HasDirtyRects() { return Dirty().ground.count > 0; }
bool IsFullRedraw() { return Dirty().fullRedraw; }
bool GetScrollOffset(int32_t& dx, int32_t& dy) {
  dx = Dirty().dx;
  dy = Dirty().dy;
  return dx != 0 || dy != 0;
}
void MergeDirtyRects(const TRect& clip) { MergeWorldList(Dirty().ground, clip); }
void MergeObjectRects(const TRect& clip) { MergeWorldList(Dirty().objects, clip); }
bool PopDirtyRect(TRect& rect) { return PopWorldList(Dirty().ground, rect); }
bool PopObjectRect(TRect& rect) { return PopWorldList(Dirty().objects, rect); }
void MarkObjectRectDirty(const TRect& rect) { AddToWorldList(Dirty().objects, rect); }
int DirtyRectCount() { return Dirty().ground.count; }
int ObjectRectCount() { return Dirty().objects.count; }

void ClearWorldRectLists() {
  Dirty().ground.count = Dirty().objects.count = 0;
  ResetScrollState();
}

// ---- overlap list ----

void ResetOverlapList(int32_t width, int32_t height) {
  Overlap.screen = {0, 0, width, height};
  Overlap.count = 0;
}

void UpdateOverlapListSize() {
  Overlap.screen.Right = ViewSize.width;
  Overlap.screen.Bottom = ViewSize.height;
}

void AddOverlapArea(const TRect& rect) {
  if (!RectsIntersect(rect, Overlap.screen)) return;
  TRect r = rect;
  ClipRect(r, Overlap.screen);
  if (Overlap.count >= kOverlapAreas) {
    Overlap.areas[kOverlapAreas - 1] = UnionRect(Overlap.areas[kOverlapAreas - 1], r);
    return;
  }
  Overlap.areas[Overlap.count++] = r;
}

void FlushOverlapList(TLayer* layer) {
  UpdateOverlapListSize();
  for (int i = 0; i < Overlap.count; ++i) {
    TRect r = Overlap.areas[i];
    r.Right = std::min(r.Right, layer->width);
    r.Bottom = std::min(r.Bottom, layer->height);
    r.Left = std::max(r.Left, 0);
    r.Top = std::max(r.Top, 0);
    if (r.Right <= r.Left || r.Bottom <= r.Top) continue;
    SetLayerClipper(layer, r);
    AddChangedRect(r);
  }
  ResetLayerClipper(layer);
  Overlap.count = 0;
}

int OverlapAreaCount() { return Overlap.count; }

// ---- change list ----

void ResetChangeList(int32_t width, int32_t height) {
  Change.screen = {0, 0, width, height};
  for (TChangeBuffer& b : Change.buffers) {
    b.addedCount = b.carriedCount = 0;
    b.scroll[0] = b.scroll[1] = {};
  }
}

void AddChangedRect(const TRect& rect) {
  const TRect& s = Change.screen;
  if (!(rect.Bottom >= s.Top && rect.Right >= s.Left && s.Right >= rect.Left && s.Bottom >= rect.Top)) return;
  ++Change.additions;
  TChangeBuffer& b = Change.buffers[Change.current];
  if (!MergeInto(b.added, b.addedCount, rect, false)) Change.wholeScreen = true;
}

// Swaps the buffers and gives this frame's additions to the other one as its carried list,
// overwriting what it carried before. An area added in frame 1 is thus still seen in frame 2 and
// gone in frame 3. The whole-screen flag is untouched.
void FlipChangeList() {
  const int p = Change.current, c = 1 - p;
  TChangeBuffer& prev = Change.buffers[p];
  TChangeBuffer& cur = Change.buffers[c];
  Change.current = c;
  cur.scroll[1] = prev.scroll[0];
  cur.scroll[0] = {};
  prev.scroll[0] = prev.scroll[1] = {};
  std::copy(prev.added, prev.added + prev.addedCount, cur.carried);
  cur.carriedCount = prev.addedCount;
  cur.addedCount = prev.addedCount = prev.carriedCount = 0;
}

// A second scroll in the same frame replaces the first instead of adding to it.
void QueueScroll(int32_t dx, int32_t dy) { Change.buffers[Change.current].scroll[0] = {true, dx, dy}; }

// Adds this frame's scroll and the previous one, so 3 and 4 give dx = 7. Scrolls that cancel out
// still return true.
bool GetPendingScroll(int32_t& dx, int32_t& dy) {
  const TChangeBuffer& b = Change.buffers[Change.current];
  dx = dy = 0;
  bool any = false;
  for (const TScrollRecord& s : b.scroll)
    if (s.set) {
      dx += s.dx;
      dy += s.dy;
      any = true;
    }
  return any;
}

bool GetFirstPendingScroll(int32_t& dx, int32_t& dy) {
  const TScrollRecord& s = Change.buffers[Change.current].scroll[0];
  dx = s.set ? s.dx : 0;
  dy = s.set ? s.dy : 0;
  return s.set;
}

void BuildRedrawRectList() {
  Change.mergedCount = 0;
  if (Change.wholeScreen) return;
  const TChangeBuffer& b = Change.buffers[Change.current];
  for (int i = 0; i < b.addedCount; ++i)
    if (!MergeInto(Change.merged, Change.mergedCount, b.added[i].r, false)) Change.wholeScreen = true;
  for (int i = 0; i < b.carriedCount; ++i) {
    TRect r = b.carried[i].r;
    // Carried areas were noted in the previous frame, so they are shifted by the scroll queued
    // since.
    if (b.scroll[0].set) OffsetRect(r, b.scroll[0].dx, b.scroll[0].dy);
    if (!MergeInto(Change.merged, Change.mergedCount, r, false)) Change.wholeScreen = true;
  }
  if (Change.wholeScreen) Change.mergedCount = 0;
}

bool GetNextRedrawRect(TRect& rect) {
  ++Change.handOuts;
  // The whole screen is handed out once: lowering the flag and emptying the list makes the next
  // call return false, unless the flag was raised in between.
  if (Change.wholeScreen) {
    rect = Change.screen;
    Change.wholeScreen = false;
    Change.mergedCount = 0;
    return true;
  }
  for (int i = 0; i < Change.mergedCount; ++i)
    if (!Change.merged[i].used) {
      Change.merged[i].used = true;
      rect = Change.merged[i].r;
      return true;
    }
  Change.mergedCount = 0;
  return false;
}

void LogChangeListStats() { Change.additions = Change.handOuts = 0; }
void RequestWholeScreen() { Change.wholeScreen = true; }
bool WholeScreenPending() { return Change.wholeScreen; }
int ChangeAddedCount() { return Change.buffers[Change.current].addedCount; }
int ChangeCarriedCount() { return Change.buffers[Change.current].carriedCount; }

// ---- line walk ----

bool WalkLineRects(TLayer* layer, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t colour, int32_t width,
                   const TRect& clip, bool drawDirectly, TLineRectCallback callback, void* context) {
  // With drawDirectly the pixels are written and the result stays true. Otherwise the line is
  // reported as areas, and one refusal by the callback makes the result false for good.
  bool result = true;
  TRect bounds = UnsetBoundsRect;
  auto report = [&] {
    if (IsRectUnset(bounds)) return;
    // A refused area stays in bounds and keeps growing, to be offered again later. Without a
    // callback the area is discarded.
    if (!callback || callback(bounds, context))
      bounds = UnsetBoundsRect;
    else
      result = false;
  };
  auto point = [&](int32_t x, int32_t y) {
    if (!IsPointInRect(x, y, clip)) return;
    if (drawDirectly) {
      if (!layer) return;
      LayerPutPixel(layer, x, y, colour);
      if (width >= 2) {
        LayerPutPixel(layer, x - 1, y, colour);
        LayerPutPixel(layer, x - 1, y - 1, colour);
        LayerPutPixel(layer, x, y - 1, colour);
      }
      return;
    }
    ExtendBoundsToPoint(bounds, x, y);
    if (width >= 2) ExtendBoundsToPoint(bounds, x - 1, y - 1);
    if (!IsRectUnset(bounds) && RectArea(bounds) > 400) report();
  };
  const int32_t adx = std::abs(x2 - x1), ady = std::abs(y2 - y1);
  // Steps along the longer axis so that no gaps appear. The ends are swapped to walk towards
  // larger coordinates, so a line covers the same pixels whichever end is given first.
  if (adx < ady) {
    if (y1 > y2) {
      std::swap(x1, x2);
      std::swap(y1, y2);
    }
    const int32_t step = x2 > x1 ? 1 : -1;
    int32_t e = 2 * adx - ady, x = x1;
    point(x, y1);
    for (int32_t y = y1 + 1; y <= y2; ++y) {
      if (e >= 1) {
        x += step;
        e += 2 * adx - 2 * ady;
      } else {
        e += 2 * adx;
      }
      point(x, y);
    }
  } else {
    if (x1 > x2) {
      std::swap(x1, x2);
      std::swap(y1, y2);
    }
    const int32_t step = y2 > y1 ? 1 : -1;
    // From (0,0) to (5,2) e starts at -1, and y becomes 0, 1, 1, 2, 2 for x = 1 to 5. An e of 0
    // does not step, so ties stay on the old row.
    int32_t e = 2 * ady - adx, y = y1;
    point(x1, y);
    for (int32_t x = x1 + 1; x <= x2; ++x) {
      if (e >= 1) {
        y += step;
        e += 2 * ady - 2 * adx;
      } else {
        e += 2 * ady;
      }
      point(x, y);
    }
  }
  if (!drawDirectly) report();
  return result;
}

}  // namespace zk
