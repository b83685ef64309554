// The remembered images under fog joined to the world: the sight code's notices, the unit loop's
// crate notice, the questions of the orders, the life cycle, and their records in the map state.
#include "engine/behaviour/UUnitLoop.h"
#include "engine/behaviour/UWorldQueries.h"
#include "engine/render/UFogObjects.h"
#include "engine/render/UnitPalettes.h"
#include "engine/session/SMapEffectSections.h"
#include "engine/session/USessionState.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UCreation.h"
#include "engine/world/USight.h"
#include "programs/game/GameStartup.h"

namespace zk {
namespace {

// The images were made from the records read (world drawing started); until then a write keeps
// the records as they were read.
bool ImagesHeld = false;

// A building image as the map state keeps it.
TFogObject SavedBuilding(const TFogImage& image) {
  TFogObject o;
  o.kind = 1;
  const tclovek& u = *image.copy;
  TFogBuilding& b = o.building;
  b.x = u.x, b.y = u.y, b.dir = u.dir, b.side = u.side, b.nation = u.nation, b.lives = u.lives;
  b.type = u.building.btype, b.level = u.building.level, b.base = u.building.base;
  b.labKind1 = u.building.labKind1, b.labKind2 = u.building.labKind2;
  b.action = u.action, b.actionFlag = u.actionFlag, b.actionX = u.actionX, b.actionY = u.actionY;
  b.move[0] = u.moveX, b.move[1] = u.moveY, b.move[2] = u.moveDir, b.move[3] = u.stepDir;
  b.moving = u.moveFlag;
  b.state = u.state, b.stateValue = u.nervousness;
  b.weaponLoad[0] = u.weaponLoad, b.weaponLoad[1] = u.weaponLoad2;
  b.attack[0] = u.attackMode, b.attack[1] = uint8_t(u.firePhase);
  b.attackFlag = u.attackFlag, b.attackValue = u.fireCooldown;
  b.plan = u.plan, b.planFlag = u.planActive;
  b.anim[0] = u.animState1, b.anim[1] = u.animState2, b.anim[2] = u.animState3, b.anim[3] = u.animState4;
  b.dying = u.dying;
  b.draw[0] = u.drawX, b.draw[1] = u.drawY, b.draw[2] = u.drawZ;
  b.turretWeapon = u.building.turretWeapon;
  for (const HexOffset& h : image.hexes.pairs) b.shape.push_back({h.x, h.y});
  return o;
}

// The copy a saved building image brings: made like a loaded building, in the state it was
// remembered in, with its pictures and palettes.
pjednotka RestoredBuilding(const TFogBuilding& b) {
  // a damaged record's building type that the rules do not hold brings no image
  if (b.type < 1 || !decltype(defbuildings.buildings)::Contains(b.type)) return nullptr;
  TBuildingCreate rec;
  rec.x = b.x, rec.y = b.y, rec.dir = uint8_t(b.dir), rec.side = uint8_t(b.side), rec.nation = uint8_t(b.nation);
  rec.lives = b.lives;
  rec.type = b.type;
  rec.level = uint8_t(b.level);
  rec.base = int16_t(b.base);
  rec.labKind1 = uint8_t(b.labKind1), rec.labKind2 = uint8_t(b.labKind2);
  pjednotka u = CreateBuildingForLoad(rec);
  if (!u) return nullptr;
  // The base it belonged to when it was remembered, which the next save writes again.
  u->building.base = int16_t(b.base);
  u->action = b.action, u->actionFlag = b.actionFlag, u->actionX = b.actionX, u->actionY = b.actionY;
  NoteUnitAction(u);
  u->moveX = b.move[0], u->moveY = b.move[1], u->moveDir = uint8_t(b.move[2]), u->stepDir = uint8_t(b.move[3]);
  u->moveFlag = b.moving;
  u->state = uint8_t(b.state), u->nervousness = b.stateValue;
  u->weaponLoad = uint8_t(b.weaponLoad[0]), u->weaponLoad2 = uint8_t(b.weaponLoad[1]);
  u->attackMode = uint8_t(b.attack[0]), u->firePhase = int8_t(b.attack[1]);
  u->attackFlag = b.attackFlag, u->fireCooldown = b.attackValue;
  u->plan = b.plan, u->planActive = b.planFlag;
  u->animState1 = b.anim[0], u->animState2 = b.anim[1], u->animState3 = b.anim[2], u->animState4 = b.anim[3];
  u->dying = b.dying;
  u->drawX = b.draw[0], u->drawY = b.draw[1], u->drawZ = uint8_t(b.draw[2]);
  u->building.turretWeapon = uint8_t(b.turretWeapon);
  LoadUnitPictures(u);
  return u;
}

}  // namespace

void TakeSavedFogImages() {
  // The ground spots taken from the same save keep the visibility they remembered.
  ClearFogObjectImages();
  ImagesHeld = true;
  for (const TFogObject& o : EffectRecords.fogObjects) {
    if (o.kind == 2) {
      AddSavedCrateImage(o.x, o.y, uint8_t(o.dir), o.amount, o.material);
    } else if (o.kind == 1) {
      std::vector<HexOffset> hexes;
      for (const auto& [x, y] : o.building.shape) hexes.push_back({x, y});
      if (hexes.empty()) hexes.push_back({int16_t(o.building.x), int16_t(o.building.y)});
      AddSavedBuildingImage(RestoredBuilding(o.building), hexes);
    }
  }
}

void CollectFogImages() {
  if (!ImagesHeld) return;
  auto& list = EffectRecords.fogObjects;
  list.clear();
  for (const TFogImage& image : FogObjectImages()) {
    if (image.kind == 1 && image.copy) {
      list.push_back(SavedBuilding(image));
    } else if (image.kind == 2) {
      TFogObject o;
      o.kind = 2;
      o.x = image.x, o.y = image.y, o.dir = image.dir, o.amount = image.crateAmount, o.material = image.crateKind;
      list.push_back(o);
    }
  }
}

void ReleaseFogImages() {
  RefreshFogObjects();
  ImagesHeld = false;
}

void InstallFogImageJoins() {
  SightHooks.refreshHexFog = RefreshHexFog;
  SightHooks.touchShapeHexes = [](pjednotka u) { TouchShapeHexes(u); };
  SightHooks.addBuildingFogObject = [](pjednotka u) { AddBuildingFogObject(u); };
  SightHooks.addCrateFogObject = [](pjednotka u) { AddCrateFogObject(u); };
  SightHooks.fogBuildingHexes = [](pjednotka u) { FogBuildingHexes(u); };
  SightHooks.refreshFogObjects = RefreshFogObjects;
  SightHooks.clearTemporarySeenBy = ClearFogImageSeenBy;
  UnitLoopHooks.fogCrateHex = [](pjednotka crate) { FogCrateHex(crate); };
  SessionHooks().refreshFogObjects = RefreshFogObjects;
  WorldQueryHooks.fogImageCount = FogObjectCount;
  WorldQueryHooks.fogImageAt = [](int32_t index, TFogImageView& view) {
    const auto& images = FogObjectImages();
    if (index < 0 || index >= int32_t(images.size())) return false;
    const TFogImage& image = images[size_t(index)];
    view.kind = image.kind;
    view.x = image.x, view.y = image.y;
    view.shape = &image.hexes;
    view.unit = image.copy;
    return true;
  };
  // Before the map state is written the images go into its records (after the effects'); when
  // world drawing starts the records read from a file become images.
  static void (*collect)() = nullptr;
  collect = MapEffectHooks.collect;
  MapEffectHooks.collect = [] {
    if (collect) collect();
    CollectFogImages();
  };
  static void (*start)() = nullptr;
  start = SessionHooks().startWorldDrawing;
  SessionHooks().startWorldDrawing = [] {
    if (start) start();
    TakeSavedFogImages();
  };
  static void (*end)() = nullptr;
  end = SessionHooks().endWorldDrawing;
  SessionHooks().endWorldDrawing = [] {
    if (end) end();
    ReleaseFogImages();
  };
}

}  // namespace zk
