// The object layer's draw list and passes (see UObjLayer.h).
#include "engine/render/UObjLayer.h"
#include "engine/render/UFogView.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "engine/render/UDirtyRects.h"
#include "engine/render/UEffects.h"
#include "engine/render/UFogObjects.h"
#include "engine/render/UObjDraw.h"
#include "engine/render/UObjDrawWorld.h"
#include "engine/render/UWorldFrame.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/USight.h"
#include "engine/world/U_Map.h"

namespace zk {

namespace {
// Entries borrow their pictures and own none of them, so a listed picture must stay alive for as
// long as its frame is being drawn.
TDrawList DrawList;

bool ViewerSees(const tclovek* u) {
  if (!FogIsDrawn()) return true;
  return ObjDrawHooks.viewerSees ? ObjDrawHooks.viewerSees(u) : true;
}
}  // namespace

TDrawList& ObjectDrawList() { return DrawList; }

// The area joins the picture's old and new bounds, so one dirty rectangle covers both the place an
// object left and the place it is now. With sorting on, bottoms 100 and 200 have keys -100 and
// -200; a newcomer at 150 passes -100, changes places with -200 and leaves the 200 to be appended,
// giving 100, 150, 200.
void AddToDrawList(TRegPic* picture, int32_t kind) {
  if (!picture) return;
  const TRect area = picture->GetRect();
  if (IsRectUnset(area) || IsEmptyMarkerRect(area) || !RectsIntersect(area, ViewRectInWorld())) return;
  TDrawListEntry e{picture->changed, picture->seeThrough, kind, -area.Bottom, picture};
  if (picture->changed) MarkObjectRectDirty(area);
  if (DrawList.sorting) {
    // walking from the first, a listed entry with a smaller key changes places with the one in hand
    for (TDrawListEntry& listed : DrawList.entries)
      if (listed.key < e.key) std::swap(listed, e);
  }
  DrawList.entries.push_back(e);
}

// A person inside a container is hidden even from a viewer who would see him.
uint8_t UnitPaletteMode(const tclovek* u) {
  switch (u->kind) {
    case kKindPerson: {
      const tclovek* carrier = u->person.container;
      if (carrier) return 2;
      return ViewerSees(u) ? 0 : 2;
    }
    default: return ViewerSees(u) ? 0 : 2;
  }
}

void ComposeObjectLayer(int32_t tick) {
  // The list is emptied before the pictures of gone units are released, so that no entry is left
  // pointing at a freed picture.
  DrawList.entries.clear();
  DrawList.entries.reserve(kDrawListLimit);
  ReleaseGoneUnitPictures();
  // The ground spots lie flat under everything: they are listed first, in slot order.
  UpdateSpotPictures();
  DrawList.sorting = true;
  for (int32_t i = 1; i <= kMaxUnits; ++i) {
    const tclovek* u = UnitTable[i];
    if (!u || !u->placed) continue;
    UpdateShotOrigin(u, tick);
    const uint8_t mode = UnitPaletteMode(u);
    // The drawer has to run before the listing below, which reads the current picture. Other kinds
    // skip the listing; crates come later, from ListWorldObjects.
    switch (u->kind) {
      case kKindPerson: DrawPersonObject(u, mode); break;
      case kKindVehicle: DrawVehicleObject(u, mode); break;
      case kKindBuilding: DrawBuildingObject(u, mode); break;
      default: continue;
    }
    AddToDrawList(UnitDraw(u).current, kDrawKindUnit);
  }
  // The remembered buildings under fog, shaded, among the units (none where the fog is not drawn).
  if (FogIsDrawn()) ComposeFogImages();
  DrawList.sorting = false;
  ListWorldObjects(tick);
  // The flag raised by UnitPutOnMap lasts for one pass, and is lowered only after all the drawers
  // have run.
  for (int32_t i = 1; i <= kMaxUnits; ++i)
    if (const tclovek* u = UnitTable[i]) UnitDraw(u).forceRedraw = false;
}

namespace {

bool SeeThroughPassOn = false;  // the frame draws the shades after all its rectangles

bool ShownInRect(const TDrawListEntry& e, const TRect& worldRect) {
  if (!DrawOption(kOptionColdMeats) && e.kind == kDrawKindDeadBody) return false;
  if (!WorldLayersShown.units && e.kind == kDrawKindUnit) return false;
  if (!WorldLayersShown.environment && e.kind == kDrawKindEnvironment) return false;
  return RectsIntersect(e.picture->GetRect(), worldRect);
}

}  // namespace

// Solid pictures go first whatever their place in the list, so that the see-through ones drawn
// after them can count how many of their pixels are hidden.
void DrawObjectsInRect(const TRect& worldRect, TLayer* layer) {
  for (const TDrawListEntry& e : DrawList.entries)
    if (!e.seeThrough && ShownInRect(e, worldRect)) DrawObjectPicture(layer, e.picture);
  for (const TDrawListEntry& e : DrawList.entries)
    if (e.seeThrough && ShownInRect(e, worldRect)) DrawObjectPicture(layer, e.picture, SeeThroughPassOn);
  if (!SeeThroughPassOn) DrawSeeThroughShadesInRect(worldRect, layer);
}

std::vector<TRect> SeeThroughPictureRects() {
  SeeThroughPassOn = true;
  std::vector<TRect> rects;
  for (const TDrawListEntry& e : DrawList.entries)
    if (e.seeThrough) {
      // Draw does not zero the counts when it accumulates, so this must happen after composing and
      // before the first rectangle. With 30 of 100 pixels visible in one rectangle and 60 of 80 in
      // the next, the sum is 90 of 180, not under half, so no shade is drawn, though the first
      // rectangle alone would have called for one.
      e.picture->visibleCount = e.picture->totalCount = 0;
      rects.push_back(e.picture->GetRect());
    }
  return rects;
}

void DrawSeeThroughShadesInRect(const TRect& worldRect, TLayer* layer) {
  for (const TDrawListEntry& e : DrawList.entries)
    if (e.seeThrough && ShownInRect(e, worldRect)) DrawObjectPictureTranslucent(layer, e.picture);
}

void ForEachUnitInHexWindow(const TRect& view, int32_t rowsBefore, int32_t colsBefore, int32_t extraCols,
                            int32_t extraRows, const std::function<void(const tclovek*)>& visit) {
  if (!CurrentMap) return;
  const int32_t width = view.Right - view.Left, height = view.Bottom - view.Top;
  // For a view at Left 560, Top 360, 1024 by 768 pixels, with 10 before and 15 extra both ways,
  // firstRow is 10, rows 57, firstCol 10 and cols 51. Row 10 is shifted by 5, so its x runs from
  // 15 to 65.
  const int32_t firstRow = view.Top / 18 - rowsBefore, rows = height / 18 + extraRows;
  const int32_t firstCol = view.Left / 28 - colsBefore, cols = width / 28 + extraCols;
  for (int32_t y = firstRow; y < firstRow + rows; ++y)
    for (int32_t x = firstCol + y / 2; x < firstCol + y / 2 + cols; ++x) {
      // The window may reach past the map's edges, so this test must come before HexAt.
      if (IsHexOutsideMap(x, y)) continue;
      const HexRecord& h = HexAt(x, y);
      if (h.unit && (h.occupancy & 2)) visit(h.unit);
    }
}

const char* DetectionMarkSet(uint8_t state) {
  return state == 1 ? "misc\\loga\\logo_biodetect" : state == 2 ? "misc\\loga\\logo_sibdetect" : nullptr;
}

// Each picture lasts three counts of firePhase, whose sign is ignored: with 8 frames, 25 gives 25
// / 3 = 8, 8 % 8 = 0 and picture 1, while -7 gives picture 3. Testing frames also keeps the
// remainder from dividing by zero.
int32_t VehicleFlamePicture(const tclovek* v, int32_t frames) {
  if (!IsVehicleUnit(v) || v->vehicle.chassisClass == 3 || v->firePhase == 0 || v->lives > kLivesDying || frames < 1)
    return 0;
  return (std::abs(int32_t(v->firePhase)) / 3) % frames + 1;
}

void AddUnitEffectItems(TRegBack& back) {
  const TRect view = ViewRectInWorld();
  const int32_t tick = ObjDrawHooks.gameTick ? ObjDrawHooks.gameTick() : 0;
  auto loaded = [](const char* base) -> TPicSet* {
    TSpriteSlot* s = base ? FindSpriteSlot(base) : nullptr;
    return s && s->Loaded() && s->set->Count() > 0 ? s->set.get() : nullptr;
  };
  ForEachUnitInHexWindow(view, 10, 10, 15, 15, [&](const tclovek* u) {
    if (!u->placed) return;
    UpdateShotOrigin(u, tick);
    const TUnitDraw& d = UnitDraw(u);
    // a unit the viewer does not see but has detected shows what gave it away
    if (!ViewerSees(u))
      if (TPicSet* mark = loaded(DetectionMarkSet(u->minimapMark)))
        AddAnimBackItem(back, d.drawX - view.Left, d.drawY - 10 - view.Top, mark,
                        (std::max(tick, 0) + 20) / 4 % mark->Count() + 1, nullptr);
    if (u->kind == kKindVehicle) {
      if (!CurrentMap || !IsHexOnMap(u->x, u->y) || !ViewerSees(u)) return;
      if (TPicSet* flame = loaded("efects\\ohen\\plamen"))
        if (const int32_t pic = VehicleFlamePicture(u, flame->Count()))
          AddAnimBackItem(back, d.drawX - view.Left, d.drawY - 45 - view.Top, flame, pic, nullptr);
      AddVehicleSmokeItems(back, u);
      return;
    }
    if (u->kind != kKindBuilding) return;
    TRegPic* p = d.current;
    if (!p || !p->reduced) return;
    // TRegPic::Draw passes over the 'A' items of a reduced picture and Equals ignores their
    // differences, so a building's animation runs here without making its registered picture count
    // as changed.
    for (const TRegPicItem* i : p->items)
      if (i->setType == 'A')
        AddAnimFrameItem(back, i->x - view.Left, i->y - view.Top, i->depth, i->set, i->picture, i->palette);
  });
}

// The area has to be read before the pictures are deleted, and it is marked only when both exist.
void FreeObjectPicturePair(TRegPic*& previous, TRegPic*& current) {
  if (previous && current) {
    const TRect area = UnionRect(previous->GetRect(), current->GetRect());
    if (!IsRectUnset(area)) MarkObjectRectDirty(area);
  }
  delete previous;
  delete current;
  previous = current = nullptr;
}

void obj_draw_jednotka_opustila_mapu(const tclovek* u) {
  TUnitDraw& d = UnitDraw(u);
  try {
    ReleaseUnitDrawPictures(d);
  } catch (const std::exception& e) {
    // A failed release drops both references, so later frames do not touch half-freed pictures.
    d.previous = d.current = nullptr;
    throw std::runtime_error(std::string("procedure obj_draw_jednotka_opustila_mapu(obj:pjednotka); ") + e.what());
  }
}

void UnitPutOnMap(const tclovek* u) {
  if (TUnitDraw* d = FindUnitDraw(u)) d->forceRedraw = true;
}

// The kind decides where the pictures are kept, so the unit record must still be readable when
// this is called.
void FreeUnitPictures(const tclovek* u) {
  if (!u) return;
  if (u->kind == kKindCrate) ReleaseObjectPictures(u);
  else ForgetUnitDraw(u);
}

}  // namespace zk
