// The map's objects that are not units: environment elements (trees and boulders), crates, dead
// bodies and battle flags. Like a unit, each keeps two registered pictures (last frame's and this
// frame's), swapped, composed afresh and compared every frame. The pictures are drawing's own,
// kept by the object's address: an object that is no longer listed in a frame (removed from the
// world, or out of sight) has its last area redrawn without it and its pictures freed.
#pragma once
#include <cstdint>

#include "engine/render/URegPic.h"
#include "engine/world/UDestroy.h"
#include "engine/world/UUnitTable.h"
#include "engine/world/U_Map.h"

namespace zk {

// The pool frame of a dead body aged `age` ticks whose pool has `count` frames (0: none left), and
// how far the body has sunk into the ground.
int32_t DeadBodyPoolFrame(int32_t age, int32_t count);
int32_t DeadBodySink(int32_t age);

// The composers: they add the object's pictures to `picture`.
void ComposeObstacle(const ObstacleRecord& o, TRegPic& picture);
void ComposeCrate(const tclovek* crate, TRegPic& picture, int32_t tick);
void ComposeDeadBody(const TDeadBody& body, TRegPic& picture);
void ComposeBattleFlag(const BattleFlagRecord& flag, TRegPic& picture, int32_t tick);

// The per-frame draw operations (palette mode 0 normal, 1 shaded, 2 hidden); each returns the
// object's current picture.
TRegPic* DrawObstacleObject(const ObstacleRecord& o, uint8_t mode);
TRegPic* DrawCrateObject(const tclovek* crate, uint8_t mode);
TRegPic* DrawDeadBodyObject(const TDeadBody& body, uint8_t mode);
TRegPic* DrawBattleFlagObject(const BattleFlagRecord& flag, uint8_t mode);
// The current picture an object was last composed into (nil when none).
TRegPic* ObjectPicture(const void* object);

// The object pass after the units: every environment element, visible crate, dead body and
// battle flag on the map composed and listed; then the pictures of objects not listed this frame
// are released.
void ListWorldObjects(int32_t tick);
// The object is about to be freed: its last area is redrawn without it and its pictures go at
// once (a record made later at the same address starts afresh).
void ReleaseObjectPictures(const void* object);
// Frees every object picture (the world is emptied).
void ClearWorldObjectPictures();

}  // namespace zk
