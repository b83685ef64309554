// The environment elements, crates, dead bodies and battle flags of the map (see UObjDrawWorld.h).
#include "engine/render/UObjDrawWorld.h"
#include "engine/render/UFogView.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#include "engine/foundation/UGameState.h"
#include "engine/graphics/Geometry.h"
#include "engine/graphics/UGr.h"
#include "engine/render/UDirtyRects.h"
#include "engine/render/UFogNodes.h"
#include "engine/render/UObjDraw.h"
#include "engine/render/UObjLayer.h"
#include "engine/render/UnitPalettes.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/UPlacement.h"
#include "engine/world/USight.h"

namespace zk {

namespace {

// Composes the map's environment elements, crates, dead bodies and battle flags into registered
// pictures and lists them for drawing. ListWorldObjects drives a frame: it advances the frame
// number, then passes the visible objects to the Draw functions. Each of those swaps the object's
// picture pair in BeginPicture, lets a Compose function fill the current picture when the object
// may show, and compares it with last frame's in EndPicture. The pairs live in one table shared by
// all four kinds and keyed by object address. Whatever was not stamped with the new frame number
// is freed at the end of the pass.
struct TObjectPictures {
  TRegPic* previous = nullptr;
  TRegPic* current = nullptr;
  uint32_t frame = 0;  // the frame the object was last listed in
};
// The table owns both pictures of each entry. Its keys are bare addresses, so a new object at a
// reused address would inherit the old one's pair unless that was released first.
std::unordered_map<const void*, TObjectPictures> ObjectPictures;
uint32_t ObjectFrame = 1;

// Gives nil for an empty name, an unknown set or one not loaded yet, so callers need a single test
// before they use the set.
TSpriteSlot* LoadedSlot(const std::string& base) {
  TSpriteSlot* s = base.empty() ? nullptr : FindSpriteSlot(base);
  return s && s->Loaded() ? s : nullptr;
}
TPicSet* ShadowOf(TSpriteSlot* s) { return s && s->companion && s->companion->loaded ? s->companion.get() : nullptr; }
const uint16_t* PaletteOf(TSpriteSlot* s) { return s && !s->palette.empty() ? s->palette.data() : nullptr; }

// The box round a screen point reaches `side` pixels left and right, `up` above and `down` below.
bool ViewHas(int32_t x, int32_t y, int32_t side, int32_t up, int32_t down) {
  return RectIntersectsView(TRect{x - side, y - up, x + side, y + down});
}

// Swaps the object's two pictures, empties the new current one and sets its attributes.
TRegPic& BeginPicture(const void* object, const char* name, uint8_t mode, bool seeThrough, uint8_t zVariant) {
  TObjectPictures& o = ObjectPictures[object];
  if (!o.current) o.current = new TRegPic(name), o.previous = new TRegPic(name);
  // Swapping before the clear leaves last frame's picture intact in `previous` for the comparison
  // in EndPicture.
  std::swap(o.previous, o.current);
  // Without this stamp the sweep at the end of ListWorldObjects would free the pair.
  o.frame = ObjectFrame;
  TRegPic& p = *o.current;
  p.Clear();
  p.paletteMode = mode;
  p.seeThrough = seeThrough;
  p.zVariant = zVariant;
  p.reduced = false;
  p.ghostLevel = 0;
  return p;
}

// Needs BeginPicture first for the same object: the lookup here would otherwise create an entry
// with nil pictures and follow them. The comparison must come after composing, when the current
// picture is complete.
TRegPic* EndPicture(const void* object) {
  TObjectPictures& o = ObjectPictures[object];
  o.current->changed = !o.current->Equals(o.previous);
  if (o.current->changed) TRegPic::CopyOldBounds(*o.current, *o.previous);
  return o.current;
}

// 0 means in plain view, which is also the answer for every hex while fog is not drawn.
uint8_t HexViewMode(int32_t x, int32_t y) { return FogIsDrawn() ? GetHexVisibility(x, y) : 0; }

}  // namespace

// The pool grows for 50 ticks of age, holds its full size until 1000, then shrinks. With a count
// of 10, age 0 gives frame 1, age 24 frame 6, age 49 frame 11, age 5500 frame 6 and age 10000
// frame 1; from 10900 on it is 0, which the caller takes as no pool.
int32_t DeadBodyPoolFrame(int32_t age, int32_t count) {
  count = std::max(count, 0);
  if (age < 50) return (std::max(age, 0) + 1) * count / 50 + 1;
  if (age < 1000) return count + 1;
  return std::max(0, (10000 - std::min(age, 11000)) * count / 9000 + 1);
}

// Sinks from 0 to 16 pixels between ages 1000 and 11000 and stays there: age 6000 gives 5000 * 16
// / 10000 = 8.
int32_t DeadBodySink(int32_t age) { return age < 1000 ? 0 : (std::min(age, 11000) - 1000) * 16 / 10000; }

void ComposeObstacle(const ObstacleRecord& o, TRegPic& picture) {
  // The type indexes the definition table below, so this range test has to come first.
  if (o.type < 1 || o.type > 100) return;
  const tdefenviroment& def = defenviroments.sets[o.type];
  const std::string base = EnvironmentSpriteBase(o.type);
  // the sets of a type are loaded when its first element is drawn
  if (!base.empty() && !FindSpriteSlot(base)) LoadEnvironmentPicSets(o.type);
  TSpriteSlot* set = LoadedSlot(base);
  if (!set || (o.cls != 2 && o.cls != 3)) return;
  int x = 0, y = 0;
  HexToScreen(o.x, o.y, x, y);
  const int32_t variant = std::max<int32_t>(o.variant, 1);
  if (decltype(def.pictureOffsets)::Contains(variant)) {
    x += def.pictureOffsets[variant].x;
    y += def.pictureOffsets[variant].y;
  }
  // Class 2 sets hold a run of animCount pictures per variant, of which the first is shown; class
  // 3 sets hold one. Variant 3 with an animCount of 4 gives picture 4 * 2 + 1 = 9 in class 2, but
  // 3 in class 3.
  const int32_t perVariant = o.cls == 2 ? std::max(def.animCount, 1) : 1;
  const uint16_t pic = uint16_t(perVariant * (variant - 1) + 1);
  if (o.cls == 2) picture.AddPicture(x, y, 82, ShadowOf(set), pic, nullptr);
  picture.AddPicture(x, y, 32, set->set.get(), pic, PaletteOf(set));
}

void ComposeCrate(const tclovek* c, TRegPic& picture, int32_t tick) {
  // a crate still falling from the sky shows from its appear tick on
  if (c->animState3 >= 0 && tick < c->animState3) return;
  int x = 0, y = 0;
  HexToScreen(c->x, c->y, x, y);
  const int32_t size = std::clamp(c->animState2, 1, 5);
  if (c->crateType >= 1 && c->crateType <= 3) {
    TSpriteSlot* set = LoadedSlot("misc\\box" + std::to_string(c->crateType));
    if (!set) return;
    // Five pictures per direction, the largest size first: direction 2 gives picture 15 for size 1
    // and 11 for size 5.
    picture.AddPicture(x, y, 32, set->set.get(), uint16_t(5 * (c->dir % 6) + 6 - size), PaletteOf(set));
  } else if (c->crateType == 4) {
    if (TSpriteSlot* set = LoadedSlot("misc\\art" + std::to_string(size)))
      picture.AddPicture(x, y, 32, set->set.get(), 1, PaletteOf(set));
  }
}

void ComposeDeadBody(const TDeadBody& b, TRegPic& picture) {
  // Must stay ahead of the LoadedSlot calls, which accept loaded sets only.
  const uint16_t* palette = DeadBodyPalette(b);  // loads the body's sets on first use
  TSpriteSlot* set = nullptr;
  if (b.chassis != 0) {
    set = LoadedSlot(VehicleChassisBase(b.chassis));
  } else {
    const std::string base = PersonSpriteBase(b.nation, b.class_, b.sex);
    set = base.empty() ? nullptr : LoadedSlot("people\\" + base + "-fal");
  }
  if (!set) return;
  // the pool of its kind spreads on its hex, dries up and goes; the body lies where its last step
  // started and sinks with its age
  if (const int32_t frame = DeadBodyPoolFrame(b.age, b.bodyKind); frame > 0)
    if (TSpriteSlot* pool = LoadedSlot(DeadBodyPoolBase(b.variant)))
      picture.AddPicture(b.screenX, b.screenY, 32, pool->set.get(), uint16_t(frame), PaletteOf(pool));
  const int32_t sink = DeadBodySink(b.age);
  const int32_t dir = b.dir % 6;
  // The last picture of the direction's block, with 89 pictures a direction for a chassis and 12
  // for a person: direction 2 gives 267 or 36.
  const int32_t pic = b.chassis != 0 ? 89 * dir + 89 : 12 * dir + 12;
  // The sink is added to y and taken from the depth, so their sum stays the same as the body goes
  // down.
  picture.AddPicture(b.fromScreenX, b.fromScreenY + sink, 32 - sink, set->set.get(), uint16_t(pic), palette);
}

void ComposeBattleFlag(const BattleFlagRecord& f, TRegPic& picture, int32_t tick) {
  int x = 0, y = 0;
  HexToScreen(f.x, f.y, x, y);
  // Four pixels for every ten units of height: 25 raises the cloth by 10.
  const int32_t h = int32_t(std::lround(4.0 * f.height / 10.0));
  if (TSpriteSlot* flag = LoadedSlot("misc\\vlajka-vlajka")) {
    const int32_t n = std::max(flag->set->Count(), 1);
    // the cloth takes the side-coloured palette
    TSpriteSlot* cloth = LoadedSlot("misc\\vlajka-masha");
    // y and depth again add up to y + 32, the same as for the pole, however high the cloth hangs.
    // Each frame lasts six ticks; with 8 frames, tick 50 is back at frame 1.
    picture.AddPicture(x, y - h - 20, h + 52, flag->set.get(), uint16_t((std::max(tick, 0) / 6) % n + 1),
                       cloth ? PaletteOf(cloth) : PaletteOf(flag));
  }
  if (TSpriteSlot* pole = LoadedSlot("misc\\vlajka-zerd")) picture.AddPicture(x, y, 32, pole->set.get(), 1, PaletteOf(pole));
}

TRegPic* DrawObstacleObject(const ObstacleRecord& o, uint8_t mode) {
  TRegPic& p = BeginPicture(&o, "prekazka ", mode, false, 0);
  int x = 0, y = 0;
  HexToScreen(o.x, o.y, x, y);
  // Outside the view the picture stays empty, which still counts as a change if the last one was
  // not. Unlike the other kinds, environment elements are composed in every mode, hidden ones too.
  if (RectIntersectsView(TRect{x - 300, y - 500, x + 300, y + 300})) ComposeObstacle(o, p);
  return EndPicture(&o);
}

TRegPic* DrawCrateObject(const tclovek* c, uint8_t mode) {
  TRegPic& p = BeginPicture(c, "bedna ", mode, true, 1);
  int x = 0, y = 0;
  HexToScreen(c->x, c->y, x, y);
  if (mode <= 1 && ViewHas(x, y, 80, 80, 80)) ComposeCrate(c, p, ObjDrawHooks.gameTick ? ObjDrawHooks.gameTick() : 0);
  return EndPicture(c);
}

TRegPic* DrawDeadBodyObject(const TDeadBody& b, uint8_t mode) {
  TRegPic& p = BeginPicture(&b, "mrtvola ", mode, false, 1);
  int x = 0, y = 0;
  HexToScreen(b.x, b.y, x, y);
  // The test uses the body's hex while the pictures use its stored screen points, hence the wide
  // margin.
  if (mode <= 1 && ViewHas(x, y, 200, 200, 200)) ComposeDeadBody(b, p);
  return EndPicture(&b);
}

TRegPic* DrawBattleFlagObject(const BattleFlagRecord& f, uint8_t mode) {
  TRegPic& p = BeginPicture(&f, "vlajka ", mode, false, 1);
  if (mode <= 1) ComposeBattleFlag(f, p, ObjDrawHooks.gameTick ? ObjDrawHooks.gameTick() : 0);
  return EndPicture(&f);
}

// Looks up without creating an entry; the result is valid only until the object's pair is released
// or swept.
TRegPic* ObjectPicture(const void* object) {
  auto it = ObjectPictures.find(object);
  return it == ObjectPictures.end() ? nullptr : it->second.current;
}

void ListWorldObjects(int32_t tick) {
  (void)tick;
  // Has to precede the drawing, so that this frame's stamps differ from those of objects last
  // listed earlier.
  ++ObjectFrame;
  if (CurrentMap) {
    for (int32_t i = 1; i <= MapObjectCount && i <= kMaxMapObjects; ++i) {
      const ObstacleRecord* o = MapObjects[i];
      if (!o || IsHexOutsideMap(o->x, o->y)) continue;
      AddToDrawList(DrawObstacleObject(*o, HexViewMode(o->x, o->y)), kDrawKindEnvironment);
    }
    for (const TCrateNode* n = CrateList; n; n = n->next) {
      const tclovek* c = n->unit;
      // A crate out of plain view is not listed at all, so the sweep below frees its pictures.
      if (!c || !c->placed || IsHexOutsideMap(c->x, c->y) || HexViewMode(c->x, c->y) != 0) continue;
      AddToDrawList(DrawCrateObject(c, 0), kDrawKindUnit);
    }
    for (const TDeadBody* b = DeadBodyList; b; b = b->next) {
      if (IsHexOutsideMap(b->x, b->y)) continue;
      // A body out of view is listed in mode 2 instead: it composes nothing but keeps its pair.
      AddToDrawList(DrawDeadBodyObject(*b, HexViewMode(b->x, b->y) != 0 ? 2 : 0), kDrawKindDeadBody);
    }
    for (int32_t i = 1; i <= BattleFlagCount && i <= kMaxBattleFlags; ++i) {
      const BattleFlagRecord& f = BattleFlags[i];
      if (IsHexOutsideMap(f.x, f.y)) continue;
      // The local player's own flags show even where the hex is hidden.
      uint8_t mode = HexViewMode(f.x, f.y) == 0 || f.side == LocalPlayerSide ? 0 : 2;
      if (mode == 2) {
        // a flag on a building the viewing side has seen stays in view
        const tclovek* on = HexAt(f.x, f.y).unit;
        if (on && on->kind == kKindBuilding && ObjDrawHooks.viewerSees && ObjDrawHooks.viewerSees(on)) mode = 0;
      }
      AddToDrawList(DrawBattleFlagObject(f, mode), kDrawKindFlag);
    }
  }
  // Without a map nothing was stamped above, so this empties the whole table. erase returns the
  // next entry, so the loop advances by itself only past kept ones.
  for (auto it = ObjectPictures.begin(); it != ObjectPictures.end();) {
    if (it->second.frame == ObjectFrame) {
      ++it;
      continue;
    }
    FreeObjectPicturePair(it->second.previous, it->second.current);
    it = ObjectPictures.erase(it);
  }
}

void ReleaseObjectPictures(const void* object) {
  auto it = ObjectPictures.find(object);
  if (it == ObjectPictures.end()) return;
  FreeObjectPicturePair(it->second.previous, it->second.current);
  ObjectPictures.erase(it);
}

void ClearWorldObjectPictures() {
  for (auto& [object, pictures] : ObjectPictures) {
    delete pictures.previous;
    delete pictures.current;
  }
  ObjectPictures.clear();
}

}  // namespace zk
