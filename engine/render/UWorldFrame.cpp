/*
 * Draws the world incrementally into a layer that keeps its picture from frame to frame.
 * DrawWorldFrame compares the view origin, view size and options with those held in WorldFrame(),
 * turns the differences into a scroll and dirty rectangles, then runs the ground, object and
 * overlay passes in that order. PresentWorldLayer afterwards applies the same scroll and the
 * changed rectangles to the screen's layer. Other subsystems take part through WorldLayerHooks,
 * whose empty slots are skipped. PrepareWorldDrawing must come before StartWorldDrawing, because
 * it clears the redraw request that StartWorldDrawing sets.
 */
#include "engine/render/UWorldFrame.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "engine/foundation/UGameState.h"
#include "engine/foundation/URegTree.h"
#include "engine/graphics/Colors.h"
#include "engine/graphics/SpriteFolders.h"
#include "engine/graphics/UGr.h"
#include "engine/render/UDirtyRects.h"
#include "engine/render/UEffects.h"
#include "engine/render/UGroundImage.h"
#include "engine/render/UGroundLayer.h"
#include "engine/render/URegPic.h"
#include "engine/render/UScreenSectors.h"
#include "engine/render/UTerrainSections.h"
#include "engine/render/UWater.h"
#include "engine/world/U_Map.h"

namespace zk {

TWorldLayersShown WorldLayersShown;


std::array<uint8_t, kDrawOptionCount> EOptions = {1, 1, 1, 1, 1, 1, 1, 1, 1};
TWorldLayerHooks WorldLayerHooks;

namespace {

// The order must match EDrawOption, since the option number indexes both this table and EOptions.
// The empty name belongs to entry 6, which loading and saving skip.
constexpr const char* kOptionNames[kDrawOptionCount] = {
    "EO_GroundAnimations", "EO_WaterAnimations", "EO_Shadows", "EO_Birds", "EO_Flyes", "EO_ColdMeats", "",
    "EO_Subtitles",        "EO_FluentAnim"};

TLayer* ObjectLayer = nullptr;
TRegBack* Overlay = nullptr;
TMapViewLimits ViewLimits;
// BuildWorldColourTables publishes raw pointers into these vectors, so resizing one elsewhere
// would leave those pointers dangling.
std::vector<uint16_t> FalseColours, Shades, Greys;

// Without a clock hook the time stays 0, so meter values are 0 and the click markers never
// advance.
uint32_t Now() { return WorldLayerHooks.nowMs ? WorldLayerHooks.nowMs() : 0; }
int32_t Tick() { return WorldLayerHooks.gameTick ? WorldLayerHooks.gameTick() : 0; }

// Moves `since` on to now, so consecutive calls measure adjoining spans. The unsigned subtraction
// stays right when the millisecond clock wraps.
void Meter(int32_t series, uint32_t& since) {
  const uint32_t now = Now();
  if (WorldLayerHooks.meterSet) WorldLayerHooks.meterSet(series, int32_t(now - since));
  since = now;
}

TRect ViewPixelRect() { return {ViewOrigin.x, ViewOrigin.y, ViewOrigin.x + ViewSize.width, ViewOrigin.y + ViewSize.height}; }

// Objects a sector's fog change touches are redrawn with it, and so is the ground as far as the
// fog tiles of its hexes' corner nodes reach beyond it (7 pixels beside, 20 above and below).
void RedrawQueuedSectors() {
  TSectorPop pop;
  const TRect view = ViewPixelRect();
  while (PopSectorRedraw(pop)) {
    const TRect reach{pop.rect.Left - 8, pop.rect.Top - 21, pop.rect.Right + 8, pop.rect.Bottom + 21};
    // The masks are dropped even for a sector outside the view; only the redraw is limited to what
    // is visible.
    InvalidateFogMasksIn(reach);
    if (RectsIntersect(reach, view)) MarkRectDirty(reach);
  }
}

}  // namespace

TWorldFrameState& WorldFrame() {
  static TWorldFrameState state;
  return state;
}

const char* DrawOptionName(int i) { return i >= 0 && i < kDrawOptionCount ? kOptionNames[i] : ""; }

void LoadDrawOptions() {
  for (int i = 0; i < kDrawOptionCount; ++i) {
    if (i == kOptionUnsaved) continue;
    // The fluent animation option is read from the product key and the others from the profile
    // key. An option counts as on when its key or value is missing.
    const TRegTree* key = i == kOptionFluentAnim ? ProductKey.get() : ProfileKey.get();
    EOptions[size_t(i)] = key ? key->ReadBool(kOptionNames[i], true) : 1;
  }
  // This is a copy: changing the EOptions entry later does not reach SpriteFluentAnimation from
  // here.
  SpriteFluentAnimation = DrawOption(kOptionFluentAnim);
}

void SaveDrawOptions() {
  if (!ProfileKey) return;
  // The loop ends at the subtitles, so the fluent animation option, which comes from the product
  // key, is not written to the profile.
  for (int i = 0; i <= kOptionSubtitles; ++i)
    if (i != kOptionUnsaved) ProfileKey->WriteBool(kOptionNames[i], DrawOption(i));
}

// ---- colour tables ----

void BuildWorldColourTables() {
  FalseColours.assign(65536, 0);
  Shades.assign(65536, 0);
  Greys.assign(65536, 0);
  for (uint32_t v = 0; v < 65536; ++v) {
    // Only the low byte picks the false colour, capped at 111. Below 32 it is black; 32 to 47
    // rises in blue, 48 to 79 fades from blue to green, and 80 to 111 goes from green towards
    // yellow. For example, 40 gives blue 128, 48 gives blue 248, 79 gives green 248, and 111 gives
    // 248, 248, 124.
    int b = std::min<int>(v & 0xFF, 111);
    int r = 0, g = 0, bl = 0;
    if (b >= 32 && b <= 47) {
      bl = (b - 32) * 16;
    } else if (b >= 48 && b <= 79) {
      g = (b - 48) * 8;
      bl = (79 - b) * 8;
    } else if (b >= 80) {
      r = (b - 80) * 8;
      g = 248;
      bl = (b - 80) * 4;
    }
    FalseColours[v] = RGBToColor16Clamped(r, g, bl);
    uint8_t cr, cg, cb;
    Color16ToRGB(uint16_t(v), cr, cg, cb);
    // The weights 4, 5 and 1 add up to 10, so a grey keeps its level. A colour of 200, 200, 200
    // has y = 200, its shade is 66 + 50 = 116 in each channel, and its grey is 100.
    const int y = (4 * cr + 5 * cg + cb) / 10;
    Shades[v] = RGBToColor16Clamped(y / 3 + cr / 4, y / 3 + cg / 4, y / 3 + cb / 4);
    Greys[v] = RGBToColor16Clamped(y / 2, y / 2, y / 2);
  }
  ShadeColorTable = Shades.data();
  GreyColorTable = Greys.data();
  DepthColorTable = FalseColours.data();
}

const uint16_t* FalseColourTable() { return FalseColours.empty() ? nullptr : FalseColours.data(); }
const uint16_t* ShadingTable() { return Shades.empty() ? nullptr : Shades.data(); }
const uint16_t* GreyTable() { return Greys.empty() ? nullptr : Greys.data(); }

// ---- view limits ----

void SetViewLimitsFromMap() {
  if (!CurrentMap) {
    MapView = nullptr;
    return;
  }
  const TMapRect& a = CurrentMap->pixelBounds;
  const TMapRect& b = CurrentMap->innerPixelBounds;
  ViewLimits.limits[0] = {a.Left, a.Top, a.Right, a.Bottom};
  ViewLimits.limits[1] = {b.Left, b.Top, b.Right, b.Bottom};
  MapView = &ViewLimits;
}

// ---- the object layer ----

TLayer* GetObjectLayer() { return ObjectLayer; }
TLayer* GetWorldLayer() { return ObjectLayer; }

void InitObjectLayer() {
  ResetObjectLayer();
  InitGroundSpots();
}

// Replaces the layer, so a pointer taken earlier from GetWorldLayer must not be kept across this
// call. DrawAnimLayer hands the current layer to the overlay in every frame for the same reason.
void ResetObjectLayer() {
  FreeLayer(ObjectLayer);
  if (ViewSize.width > 0 && ViewSize.height > 0) {
    ObjectLayer = NewSlidingLayerZ(ViewSize.width, ViewSize.height);
    ClearLayerZBuffer(ObjectLayer, 32);
  }
}

namespace {

// The object rectangles marked so far, merged and clipped to the view, taken off the list.
std::vector<TRect> MergedObjectRects(const TRect& view) {
  MergeObjectRects(view);
  std::vector<TRect> rects;
  for (TRect r; PopObjectRect(r);) {
    ClipRect(r, view);
    // Rectangles wholly outside the view are empty after clipping and are dropped here.
    if (r.Right > r.Left && r.Bottom > r.Top) rects.push_back(r);
  }
  return rects;
}

// The part of `a` outside `b`, as up to four rectangles.
void AddRectOutside(const TRect& a, const TRect& b, std::vector<TRect>& out) {
  if (!RectsIntersect(a, b)) {
    out.push_back(a);
    return;
  }
  // The strips above and below take the full width of `a`, those beside only the rows shared with
  // `b`, so the pieces never overlap. Cutting 4,4,6,6 out of 0,0,10,10 gives 0,0,10,4, then
  // 0,6,10,10, then 0,4,4,6 and 6,4,10,6.
  const int32_t top = std::max(a.Top, b.Top), bottom = std::min(a.Bottom, b.Bottom);
  if (a.Top < top) out.push_back({a.Left, a.Top, a.Right, top});
  if (bottom < a.Bottom) out.push_back({a.Left, bottom, a.Right, a.Bottom});
  if (a.Left < b.Left) out.push_back({a.Left, top, b.Left, bottom});
  if (b.Right < a.Right) out.push_back({b.Right, top, a.Right, bottom});
}

// The same area as the rectangles, each point in one of them only: a see-through picture counts
// its hidden pixels over the rectangles it is drawn in, and a point counted twice would make it
// shaded where one redraw of the whole view does not.
std::vector<TRect> DisjointRects(const std::vector<TRect>& rects) {
  std::vector<TRect> out, pieces, rest;
  for (const TRect& r : rects) {
    // Each rectangle is carved by everything already accepted, and only what remains is added.
    // After 0,0,10,10, the rectangle 5,0,15,10 contributes just 10,0,15,10; one that is fully
    // covered contributes nothing.
    pieces.assign(1, r);
    for (const TRect& earlier : out) {
      rest.clear();
      for (const TRect& p : pieces) AddRectOutside(p, earlier, rest);
      pieces.swap(rest);
      if (pieces.empty()) break;
    }
    out.insert(out.end(), pieces.begin(), pieces.end());
  }
  return out;
}

}  // namespace

void DrawObjectLayer() {
  if (!ObjectLayer) return;
  TWorldFrameState& f = WorldFrame();
  // The kept picture is shifted first, so that the pixels outside the redrawn rectangles already
  // fit the new view origin.
  if (f.scrolls) ScrollLayer(ObjectLayer, f.scrollX, f.scrollY);
  if (WorldLayerHooks.collectObjectChanges) WorldLayerHooks.collectObjectChanges();
  const TRect view = ViewPixelRect();
  std::vector<TRect> rects = MergedObjectRects(view);
  const bool seeThrough = WorldLayerHooks.seeThroughRects && WorldLayerHooks.drawSeeThroughShades;
  if (seeThrough) {
    // A see-through picture that a redrawn rectangle touches is redrawn whole (within the view):
    // whether it shows shaded depends on all its hidden pixels in the view. Growing the rectangles
    // may touch further pictures. One that the view's edge cuts is redrawn whenever the view
    // moves: its part in the view changes.
    std::vector<TRect> pictures = WorldLayerHooks.seeThroughRects();
    std::vector<bool> cut(pictures.size());
    // This is decided on the unclipped rectangles; the loop below clips them to the view, after
    // which none would count as cut.
    for (size_t k = 0; k < pictures.size(); ++k) cut[k] = f.scrolls && !RectInside(pictures[k], view);
    // Repeats until a pass adds nothing. It ends because a picture that was taken is emptied and
    // then skipped, so each is added at most once.
    for (bool grew = true; grew;) {
      grew = false;
      for (size_t k = 0; k < pictures.size(); ++k) {
        TRect& p = pictures[k];
        ClipRect(p, view);
        if (p.Right <= p.Left || p.Bottom <= p.Top) continue;
        if (!cut[k] && std::none_of(rects.begin(), rects.end(), [&](const TRect& r) { return RectsIntersect(r, p); }))
          continue;
        // MergedObjectRects took the rectangles off the list, so they are marked again together
        // with the picture; otherwise the next merge would return the picture alone.
        for (const TRect& r : rects) MarkObjectRectDirty(r);
        MarkObjectRectDirty(p);
        p = TRect{0, 0, 0, 0};
        rects = MergedObjectRects(view);
        grew = true;
      }
    }
    rects = DisjointRects(rects);
  }
  for (const TRect& r : rects) {
    ++RedrawCounts().objectRects;
    RedrawCounts().objectArea += int64_t(r.Right - r.Left) * (r.Bottom - r.Top);
    RestoreGroundWithFog(r, ObjectLayer);
    if (WorldLayerHooks.drawObjects) {
      // The clipper works in view coordinates, while the hook receives the rectangle in world
      // coordinates.
      SetLayerClipper(ObjectLayer, WorldRectToView(r));
      WorldLayerHooks.drawObjects(r, ObjectLayer);
      ResetLayerClipper(ObjectLayer);
    }
    AddOverlapArea(WorldRectToView(r));
  }
  // This needs a loop of its own: a picture may span several rectangles, and its hidden pixels
  // must be counted in all of them before any shade is drawn.
  if (seeThrough)
    for (const TRect& r : rects) {
      SetLayerClipper(ObjectLayer, WorldRectToView(r));
      WorldLayerHooks.drawSeeThroughShades(r, ObjectLayer);
      ResetLayerClipper(ObjectLayer);
    }
}

// ---- the overlay ----

TRegBack& AnimOverlay() {
  if (!Overlay) Overlay = new TRegBack();
  return *Overlay;
}

void InitAnimLayer() {
  AnimOverlay().Reset();
  DrawBackWavelet = DrawWavelet;
  InitBirds();
  ClearWarpFlashes();
  InitLaserSets();
  ClearLasers();
  ClearSiberiteSparkles();
  ClearLapserParticles();
  ClearLaserBeams();
}

void FlushAnimBackItems() { AnimOverlay().Reset(); }

// Uses the scroll of the current frame, so DrawWorldFrame must have settled it already, and must
// call this before DrawObjectLayer shifts the layer.
void RestoreAnimBackground() {
  const TWorldFrameState& f = WorldFrame();
  AnimOverlay().RestoreBackground(f.scrolls, f.scrollX, f.scrollY);
}

void DrawAnimLayer() {
  if (!ObjectLayer) return;
  TRegBack& back = AnimOverlay();
  back.Reset();
  back.SetLayer(ObjectLayer);
  FlushOverlapList(ObjectLayer);
  if (DrawOption(kOptionWaterAnimations) && !Water().paths.empty())
    for (int32_t i = 1; i <= Water().running; ++i) {
      TRegBackItem* item = back.TakeItem();
      item->kind = kBackWavelet;
      item->x = i;
      item->bounds = GetWaveletRect(i, ObjectLayer);
      back.AddItem(item);
    }
  if (WorldLayerHooks.addOverlayItems) WorldLayerHooks.addOverlayItems(back);
  if (WorldLayerHooks.addStatusMarks) WorldLayerHooks.addStatusMarks(back);
  // All items are gathered before the backgrounds are saved, and all are saved before any is
  // drawn. Otherwise one item's pixels could end up in another's saved background.
  back.BackupAndMark();
  back.DrawItems();
}

// ---- the frame ----

void InvalidateWorldView() { WorldFrame().redrawRequested = true; }

void DrawWorldFrame() {
  TWorldFrameState& f = WorldFrame();
  if (WorldLayerHooks.meterNextSample) WorldLayerHooks.meterNextSample();
  uint32_t since = Now();
  if (!(WorldLayerHooks.paused && WorldLayerHooks.paused())) ++f.frameCounter;
  const int32_t step = int32_t(Now() / 30);
  // A last step of -1 means there is nothing to catch up with. Going from 1000 ms to 1100 ms moves
  // the step from 33 to 36 and makes three calls; after a long stall the cap stops at 100.
  if (f.lastStep != -1 && step > f.lastStep && WorldLayerHooks.advanceClickMarkers)
    for (int32_t k = 0; k < std::min(step - f.lastStep, 100); ++k) WorldLayerHooks.advanceClickMarkers();
  f.lastStep = step;
  if (f.alwaysFullRedraw) f.redrawRequested = true;
  // Option changes are found by comparison, so code that writes EOptions need not ask for a
  // redraw.
  if (EOptions != f.seenOptions) {
    f.redrawRequested = true;
    f.seenOptions = EOptions;
  }
  ClampViewport();
  // Leaving here keeps redrawRequested set, so the redraw happens in the first frame that has a
  // map and a view.
  if (!CurrentMap || ViewSize.width == 0 || ViewSize.height == 0) return;
  const TMapRect& bounds = ViewMode ? CurrentMap->pixelBounds : CurrentMap->innerPixelBounds;
  const int32_t w = ViewSize.width, h = ViewSize.height;
  // the sums in 64 bits, so that a huge origin fails the check rather than wrapping into it
  const int64_t ox = ViewOrigin.x, oy = ViewOrigin.y;
  // A view larger than the bounds can never pass this check, whatever its origin.
  if (!(bounds.Left <= ox && ox + w <= bounds.Right && bounds.Top <= oy && oy + h <= bounds.Bottom))
    throw EWorldViewException("Fatal value of mvr detected!");
  ++RedrawCounts().frames;
  RedrawCounts().viewArea += int64_t(w) * h;
  ResetScrollState();
  // The layers and lists have the size of the view, so all are rebuilt. The overlay is flushed as
  // well, or RestoreAnimBackground would put pixels of the old layer onto the new one.
  if (w != f.lastWidth || h != f.lastHeight) {
    MarkScreenDirty(ViewPixelRect());
    ResetGroundLayer();
    ResetObjectLayer();
    FlushAnimBackItems();
    ResetChangeList(w, h);
    ResetOverlapList(w, h);
    RequestWholeScreen();
  }
  // the step since the last frame in 64 bits: a jump across the whole range is a full redraw
  const int64_t dx64 = int64_t(f.lastX) - ox, dy64 = int64_t(f.lastY) - oy;
  // The clamp keeps the products below within 32 bits, as 65536 * 5 = 327680.
  const int32_t dx = int32_t(std::clamp<int64_t>(dx64, -65536, 65536));
  const int32_t dy = int32_t(std::clamp<int64_t>(dy64, -65536, 65536));
  f.scrolls = false;
  f.scrollX = f.scrollY = 0;
  if (dx64 != 0 || dy64 != 0) {
    // Scrolling is used only while both shifts stay under four fifths of the view. With a width of
    // 1000, a shift of 799 scrolls and one of 800 redraws everything.
    if (std::abs(dx) * 5 < 4 * w && std::abs(dy) * 5 < 4 * h) {
      AddScrollExposedRects(dx, dy);
      // Adding the exposed strips can itself turn the frame into a full redraw; then nothing is
      // shifted and the scroll stays 0.
      f.scrolls = !IsFullRedraw();
      if (f.scrolls) {
        f.scrollX = dx;
        f.scrollY = dy;
      }
    } else {
      MarkScreenDirty(ViewPixelRect());
    }
  }
  FlipChangeList();
  // The flag is cleared before the passes run, so a request made by a hook during drawing is kept
  // for the next frame.
  if (f.redrawRequested) {
    MarkRectDirty(ViewPixelRect());
    f.redrawRequested = false;
  }
  // Must come before the ground pass, which would otherwise miss the areas whose fog changed.
  RedrawQueuedSectors();
  // The overlay of the last frame comes off before anything moves.
  RestoreAnimBackground();
  UpdateOverlapListSize();
  // Series 0 covers the preparation, 1 the ground, 2 the objects, 3 the overlay and 4 the minimap.
  Meter(0, since);
  DrawGroundLayer(Tick());
  Meter(1, since);
  DrawObjectLayer();
  Meter(2, since);
  DrawAnimLayer();
  if (f.scrolls) QueueScroll(f.scrollX, f.scrollY);
  // Stored only once the passes are done, so after a frame that threw, the next scroll is still
  // measured from the last picture drawn.
  f.lastX = ViewOrigin.x;
  f.lastY = ViewOrigin.y;
  f.lastWidth = w;
  f.lastHeight = h;
  Meter(3, since);
  if (WorldLayerHooks.updateMiniMap) WorldLayerHooks.updateMiniMap(false);
  Meter(4, since);
}

int PresentWorldLayer(TLayer* screen) {
  if (!screen || !ObjectLayer) return 0;
  BuildRedrawRectList();
  int32_t dx = 0, dy = 0;
  // The scroll comes before the copies; the other way round it would move freshly pasted pixels
  // out of place.
  if (GetFirstPendingScroll(dx, dy)) ScrollLayer(screen, dx, dy);
  const TRect whole{0, 0, std::min(screen->width, ObjectLayer->width), std::min(screen->height, ObjectLayer->height)};
  int n = 0;
  TRect r;
  while (GetNextRedrawRect(r)) {
    ClipRect(r, whole);
    if (r.Right <= r.Left || r.Bottom <= r.Top) continue;
    // Both layers use view coordinates, so one rectangle serves as source and target.
    PasteLayerRect(r, ObjectLayer, r, screen);
    ++n;
  }
  LogChangeListStats();
  return n;
}

void PrepareWorldDrawing() {
  TWorldFrameState& f = WorldFrame();
  f.seenOptions = EOptions;
  f.redrawRequested = false;
  ResetChangeList(ViewSize.width, ViewSize.height);
  ResetOverlapList(ViewSize.width, ViewSize.height);
  ClearWorldRectLists();
  InitGroundLayer();
  InitObjectLayer();
  InitAnimLayer();
  BuildWorldColourTables();
  f.lastStep = -1;
  // Recording the size keeps the first frame from rebuilding the layers just made, unless the view
  // size changes in between.
  f.lastWidth = ViewSize.width;
  f.lastHeight = ViewSize.height;
}

void StartWorldDrawing() {
  SetViewLimitsFromMap();
  // Built for the map now drawn: a table left from another map would answer for the wrong hexes.
  RebuildScreenSectors();
  RebuildGround();
  ResetWaterWavelets();
  SetEffectArea();
  TWorldFrameState& f = WorldFrame();
  f.redrawRequested = true;
  // Forgets the old step, so the time spent on setting up the map is not replayed as click marker
  // steps.
  f.lastStep = -1;
  RequestWholeScreen();
}

void ClearWorldAnimations() {
  FreeAnimGroundAndReset();
  ClearAllEffects();
  AnimOverlay().Reset();
}

void EndWorldDrawing() {
  FreeGroundImage();
  FreeScreenSectors();
  ForgetTerrainSections();
  AnimOverlay().Reset();
  // The limits still hold the old map's bounds, so the pointer is withdrawn. The object layer and
  // the colour tables stay allocated.
  MapView = nullptr;
}

void ResetObjectDrawing() {
  if (WorldLayerHooks.prepareUnitDrawMoves) WorldLayerHooks.prepareUnitDrawMoves();
  AdvanceWorldAnimations();
}

void AdvanceWorldAnimations() {
  // The water's tick does not depend on whether the wavelets are shown: the option only decides
  // whether they are drawn, so every machine's wavelets stay in step.
  AdvanceWaterWavelets();
  if (WorldLayerHooks.tickEffects) WorldLayerHooks.tickEffects();
}

std::array<std::string, 4> TimedemoStatLines(int32_t g, int32_t m, int64_t gt, int64_t mt, int32_t ticks) {
  const int32_t sum = g + m;
  std::array<std::string, 4> lines;
  lines[0] = "ticks:" + std::to_string(ticks);
  lines[1] = "av tick gr/mc/tot (ms):" + std::to_string(g) + " / " + std::to_string(m) + " / " + std::to_string(sum);
  lines[2] = "sum gr/mc/tot (sec):" + std::to_string(gt / 1000) + " / " + std::to_string(mt / 1000) + " / " +
             std::to_string(gt / 1000 + mt / 1000);
  // The test avoids dividing by zero and leaves the line empty for two averages of -1. Averages of
  // 5 and 15 ms give 1000 / 20 = 50.
  if (sum > 0) lines[3] = "av fps:" + std::to_string(1000 / sum);
  return lines;
}

}  // namespace zk
