// The object layer's draw list and passes (see UObjLayer.h).
#include "engine/render/UObjLayer.h"

#include <stdexcept>
#include <string>

#include "engine/render/UDirtyRects.h"
#include "engine/render/UEffects.h"
#include "engine/render/UFogObjects.h"
#include "engine/render/UObjDraw.h"
#include "engine/render/UWorldFrame.h"
#include "engine/world/USight.h"

namespace zk {

namespace {
TDrawList DrawList;

bool ViewerSees(const tclovek* u) {
  if (!FogIsOn()) return true;
  return ObjDrawHooks.viewerSees ? ObjDrawHooks.viewerSees(u) : true;
}
}  // namespace

TDrawList& ObjectDrawList() { return DrawList; }

void AddToDrawList(TRegPic* picture, int32_t kind) {
  if (!picture) return;
  const TRect area = picture->GetRect();
  if (IsRectUnset(area) || IsEmptyMarkerRect(area) || !RectsIntersect(area, ViewRectInWorld())) return;
  if (int(DrawList.entries.size()) >= kDrawListLimit) return;
  TDrawListEntry e{picture->changed, picture->seeThrough, kind, -area.Bottom, picture};
  if (picture->changed) MarkObjectRectDirty(area);
  if (DrawList.sorting) {
    // walking from the first, a listed entry with a smaller key changes places with the one in hand
    for (TDrawListEntry& listed : DrawList.entries)
      if (listed.key < e.key) std::swap(listed, e);
  }
  DrawList.entries.push_back(e);
}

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
  DrawList.entries.clear();
  ReleaseGoneUnitPictures();
  // The ground spots lie flat under everything: they are listed first, in slot order.
  UpdateSpotPictures();
  DrawList.sorting = true;
  for (int32_t i = 1; i <= kMaxUnits; ++i) {
    const tclovek* u = UnitTable[i];
    if (!u || !u->placed) continue;
    UpdateShotOrigin(u, tick);
    const uint8_t mode = UnitPaletteMode(u);
    switch (u->kind) {
      case kKindPerson: DrawPersonObject(u, mode); break;
      case kKindVehicle: DrawVehicleObject(u, mode); break;
      case kKindBuilding: DrawBuildingObject(u, mode); break;
      default: continue;
    }
    AddToDrawList(UnitDraw(u).current, kDrawKindUnit);
  }
  // The remembered buildings under fog, shaded, among the units.
  ComposeFogImages();
  DrawList.sorting = false;
  for (int32_t i = 1; i <= kMaxUnits; ++i)
    if (const tclovek* u = UnitTable[i]) UnitDraw(u).forceRedraw = false;
}

void DrawObjectsInRect(const TRect& worldRect, TLayer* layer) {
  const bool hideBodies = !DrawOption(kOptionColdMeats);
  auto shown = [&](const TDrawListEntry& e) {
    if (hideBodies && e.kind == kDrawKindDeadBody) return false;
    return RectsIntersect(e.picture->GetRect(), worldRect);
  };
  for (const TDrawListEntry& e : DrawList.entries)
    if (!e.seeThrough && shown(e)) DrawObjectPicture(layer, e.picture);
  for (const TDrawListEntry& e : DrawList.entries)
    if (e.seeThrough && shown(e)) DrawObjectPicture(layer, e.picture);
  for (const TDrawListEntry& e : DrawList.entries)
    if (e.seeThrough && shown(e)) DrawObjectPictureTranslucent(layer, e.picture);
}

void obj_draw_jednotka_opustila_mapu(const tclovek* u) {
  TUnitDraw& d = UnitDraw(u);
  try {
    ReleaseUnitDrawPictures(d);
  } catch (const std::exception& e) {
    d.previous = d.current = nullptr;
    throw std::runtime_error(std::string("procedure obj_draw_jednotka_opustila_mapu(obj:pjednotka); ") + e.what());
  }
}

}  // namespace zk
