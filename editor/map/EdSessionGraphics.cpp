/*
 * Keeps one flag saying that the session's drawing data exists and tears that data down, dropping
 * the flag first so that a repeated call returns at once.
 */
#include "editor/map/EdSessionGraphics.h"

#include <string>

#include "engine/graphics/UGr.h"
#include "engine/render/UEffects.h"
#include "engine/render/UWorldFrame.h"

namespace zk::editor {
namespace {
bool Created = false;
}  // namespace

void MarkSessionGraphicsCreated() { Created = true; }
bool SessionGraphicsCreated() { return Created; }

void ReleaseLaserSets() {
  // The lasers go before their picture slots, of which each type has two.
  ClearLasers();
  for (int type = 1; type <= 3; ++type) {
    const std::string n = std::to_string(type);
    SpriteSlots.erase("efects\\lasers\\lasseg_" + n + ".gma");
    SpriteSlots.erase("efects\\lasers\\lasseg_end_" + n + ".gma");
  }
}

void ReleaseSessionGraphics() {
  if (!Created) return;
  Created = false;
  EndWorldDrawing();
  ReleaseLaserSets();
  ClearLapserParticles();
  ClearSiberiteSparkles();
  ClearWarpFlashes();
  ClearLaserBeams();
}

}  // namespace zk::editor
