// The session's drawing data released once at the end of the editor, the designer's water image
// kept.
#include <gtest/gtest.h>

#include "editor/map/EdSessionGraphics.h"
#include "editor/map/EdWaterImage.h"
#include "engine/graphics/UGr.h"
#include "engine/render/UEffects.h"

namespace zk::editor {
namespace {

bool AnyLaserSet() {
  for (const char* n : {"efects\\lasers\\lasseg_1.gma", "efects\\lasers\\lasseg_end_3.gma"})
    if (FindSpriteSlot(n)) return true;
  return false;
}

TEST(SessionGraphics, ReleasedOnceAfterTheyWereMadeAndTheWaterImageIsKept) {
  ReleaseSessionGraphics();  // what earlier tests of this program made
  InitLaserSets();
  Lasers().push_back(TLaserBeam{});
  ASSERT_TRUE(AnyLaserSet());
  // Nothing was made: nothing is released.
  ReleaseSessionGraphics();
  EXPECT_TRUE(AnyLaserSet());
  EXPECT_EQ(Lasers().size(), 1u);
  MarkSessionGraphicsCreated();
  WaterImage().width = 3;
  WaterImage().waves.push_back(TWave{1, 2, 3, {4}});
  ReleaseSessionGraphics();
  EXPECT_FALSE(SessionGraphicsCreated());
  EXPECT_FALSE(AnyLaserSet());
  EXPECT_TRUE(Lasers().empty());
  EXPECT_EQ(WaterImage().width, 3);
  EXPECT_EQ(WaterImage().waves.size(), 1u);
  // A second release does nothing.
  InitLaserSets();
  ReleaseSessionGraphics();
  EXPECT_TRUE(AnyLaserSet());
  WaterImage() = {};
  ClearSpriteSlots();
}

}  // namespace
}  // namespace zk::editor
