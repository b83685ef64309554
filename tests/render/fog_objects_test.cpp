// The remembered images under fog: a building's image outlives the building until one of its
// hexes is seen, a crate's image goes with its hex, overlapping images keep their own marks, the
// table's limit, the copy's own palettes and its shaded drawing, a crate image's own pictures.
#include "engine/render/UFogObjects.h"

#include <gtest/gtest.h>

#include <tuple>

#include "engine/render/UObjDraw.h"
#include "engine/render/UObjDrawWorld.h"
#include "engine/render/UObjLayer.h"
#include "engine/render/UnitPalettes.h"
#include "engine/world/UUnitTable.h"
#include "engine/world/UWorldState.h"
#include "engine/world/U_Map.h"
#include "tests/common/SampleArt.h"

namespace zk {
namespace {

class FogImages : public ::testing::Test {
 protected:
  void SetUp() override { CreateHexMap(30, 20); }
  void TearDown() override {
    RefreshFogObjects();
    ClearUnitDrawing();
    ResetWorldModel();
  }
  // A building at (x, y) covering its hex and the given offsets.
  pjednotka Building(int32_t x, int32_t y, std::vector<HexOffset> offsets) {
    TCreationBlock b;
    b.x = x, b.y = y, b.side = 2, b.nation = 1, b.lives = 800;
    pjednotka u = NewUnitRecord(b, kKindBuilding, 0);
    u->placed = true;
    u->footprintKind = 0;
    u->footprint = new HexList;
    u->footprint->pairs = std::move(offsets);
    u->footprint->count = int32_t(u->footprint->pairs.size());
    return u;
  }
  pjednotka Crate(int32_t x, int32_t y, uint8_t kind) {
    TCreationBlock b;
    b.x = x, b.y = y;
    pjednotka c = NewUnitRecord(b, kKindCrate, -1);
    c->crateType = kind;
    c->animState2 = 30;
    return c;
  }
  static uint8_t Mark(int32_t x, int32_t y) { return HexAt(x, y).fogObjectMark; }
  void Destroy(pjednotka u) {
    UnitTable[u->id] = nullptr;
    FreeUnitRecord(u);
  }
};

TEST_F(FogImages, ABuildingsImageOutlivesItUntilOneOfItsHexesIsSeen) {
  pjednotka b = Building(10, 8, {{1, 0}, {0, 1}});
  b->building.btype = 7;
  AddBuildingFogObject(b);
  Destroy(b);
  ASSERT_EQ(FogObjectCount(), 1);
  const TFogImage& image = FogObjectImages()[0];
  EXPECT_EQ(image.copy->building.btype, 7);
  EXPECT_EQ(image.copy->lives, 800);
  EXPECT_EQ(image.hexes.pairs, (std::vector<HexOffset>{{10, 8}, {11, 8}, {10, 9}}));
  EXPECT_EQ(Mark(11, 8), 1);
  // a hex beside it comes into view: nothing changes; one of its own: the image goes
  RefreshHexFog(12, 8);
  EXPECT_EQ(FogObjectCount(), 1);
  RefreshHexFog(10, 9);
  EXPECT_EQ(FogObjectCount(), 0);
  for (const auto& [x, y] : {std::pair{10, 8}, {11, 8}, {10, 9}}) EXPECT_EQ(Mark(x, y), 0);
}

TEST_F(FogImages, ACratesImageGoesWithItsHexEvenWhenTheCrateIsGone) {
  pjednotka c = Crate(5, 5, 3);
  AddCrateFogObject(c);
  UnlinkCrate(c);
  FreeUnitRecord(c);
  EXPECT_TRUE(FogObjectAtHex(5, 5));
  EXPECT_FALSE(FogObjectAtHex(6, 5));
  EXPECT_EQ(FogObjectImages()[0].crateKind, 3);
  EXPECT_EQ(FogObjectImages()[0].crateAmount, 30);
  RefreshHexFog(5, 5);
  EXPECT_FALSE(FogObjectAtHex(5, 5));
  EXPECT_EQ(FogObjectCount(), 0);
}

TEST_F(FogImages, OverlappingImagesKeepTheirOwnMarks) {
  // Two saved images share the hex (11, 8): the second's other hex going leaves the first's mark.
  pjednotka first = NewDetachedBuildingRecord({});
  first->x = 10, first->y = 8;
  pjednotka second = NewDetachedBuildingRecord({});
  second->x = 12, second->y = 8;
  ASSERT_TRUE(AddSavedBuildingImage(first, {{10, 8}, {11, 8}}));
  ASSERT_TRUE(AddSavedBuildingImage(second, {{11, 8}, {12, 8}}));
  EXPECT_EQ(Mark(11, 8), 2);
  RefreshHexFog(12, 8);
  ASSERT_EQ(FogObjectCount(), 1);
  EXPECT_EQ(Mark(11, 8), 1);
  EXPECT_EQ(Mark(10, 8), 1);
  // A new image over the same hexes replaces both older ones there.
  pjednotka b = Building(11, 8, {{-1, 0}});
  AddBuildingFogObject(b);
  EXPECT_EQ(FogObjectCount(), 1);
  EXPECT_EQ(FogObjectImages()[0].x, 11);
  EXPECT_EQ(Mark(11, 8), 1);
  EXPECT_EQ(Mark(10, 8), 1);
  // Two images on one hex both go when it is seen.
  AddSavedCrateImage(20, 10, 1, 5, 2);
  AddSavedCrateImage(20, 10, 2, 5, 1);
  EXPECT_EQ(Mark(20, 10), 2);
  RefreshHexFog(20, 10);
  EXPECT_EQ(FogObjectCount(), 1);
  EXPECT_EQ(Mark(20, 10), 0);
}

TEST_F(FogImages, AFullTableAddsNothingAndAHexOfManyImagesIsRecounted) {
  for (int i = 0; i < kMaxFogImages; ++i) ASSERT_TRUE(AddSavedCrateImage(3 + i % 2, 4, 0, 1, 1));
  EXPECT_EQ(Mark(3, 4), 255);
  EXPECT_EQ(Mark(4, 4), 255);
  pjednotka b = Building(15, 10, {});
  AddBuildingFogObject(b);
  EXPECT_EQ(FogObjectCount(), kMaxFogImages);
  EXPECT_EQ(Mark(15, 10), 0);
  EXPECT_FALSE(AddSavedCrateImage(15, 10, 0, 1, 1));
  pjednotka copy = NewDetachedBuildingRecord({});
  EXPECT_FALSE(AddSavedBuildingImage(copy, {{15, 10}}));  // and the copy is freed
  // The 500 images of one hex go: the hex beside it, counted past 255, still holds its 500.
  RefreshHexFog(3, 4);
  EXPECT_EQ(FogObjectCount(), kMaxFogImages / 2);
  EXPECT_EQ(Mark(3, 4), 0);
  EXPECT_EQ(Mark(4, 4), 255);
  RefreshFogObjects();
  EXPECT_EQ(Mark(4, 4), 0);
  EXPECT_EQ(FogObjectCount(), 0);
}

TEST_F(FogImages, TheCopyKeepsItsOwnPalettesAndIsDrawnShaded) {
  pjednotka b = Building(10, 8, {});
  auto* palette = new uint16_t[512]();
  palette[5] = 0x1234;
  b->building.palettes[0] = palette;
  const size_t held = HeldUnitPaletteCount();
  AddBuildingFogObject(b);
  const tclovek* copy = FogObjectImages()[0].copy;
  ASSERT_NE(UnitPalette(copy, kBuildingBasePalette), nullptr);
  EXPECT_NE(UnitPalette(copy, kBuildingBasePalette), palette);
  EXPECT_EQ(UnitPalette(copy, kBuildingBasePalette)[5], 0x1234);
  EXPECT_EQ(HeldUnitPaletteCount(), held + 1);
  EXPECT_EQ(copy->id, 0);
  EXPECT_EQ(copy->tasks, nullptr);
  EXPECT_EQ(copy->building.insideCount, 0);
  ComposeFogImages();
  ASSERT_NE(UnitDraw(copy).current, nullptr);
  EXPECT_EQ(UnitDraw(copy).current->paletteMode, 1);
  // The building seen again: its image, copy and palettes go.
  TouchShapeHexes(b);
  EXPECT_EQ(FogObjectCount(), 0);
  EXPECT_EQ(HeldUnitPaletteCount(), held);
  delete[] palette;
  b->building.palettes[0] = nullptr;
}

// A crate's image holds two registered pictures of its own: composed shaded and see-through
// among the units, the crate's pictures whatever its appear tick, unchanged from frame to frame
// while the image stays, and freed with the image.
TEST_F(FogImages, ACratesImageIsDrawnShadedFromItsOwnPictures) {
  const test::TSampleArt art;
  if (!art.loaded) GTEST_SKIP() << "the sample game's sprite sets are not built";
  ViewSize = {800, 600};
  ViewOrigin = {0, 0};
  static int32_t now = 0;
  ObjDrawHooks.gameTick = [] { return now; };
  pjednotka c = Crate(6, 5, 2);
  c->dir = 3, c->animState2 = 4, c->animState3 = 500, c->placed = true;
  now = 600;
  const std::vector<TRegPicItem*> seen = DrawCrateObject(c, 0)->items;
  ASSERT_EQ(seen.size(), 1u);
  const TRegPicItem real = *seen[0];
  AddCrateFogObject(c);
  UnlinkCrate(c);
  FreeUnitRecord(c);
  now = 10;  // before the crate's appear tick: the image shows all the same
  ObjectDrawList().entries.clear();
  ComposeFogImages();
  const TFogImage& image = FogObjectImages()[0];
  ASSERT_NE(image.current, nullptr);
  EXPECT_EQ(image.current->name, "fogobj - bedna");
  EXPECT_EQ(image.current->paletteMode, 1);
  EXPECT_TRUE(image.current->seeThrough);
  ASSERT_EQ(image.current->Count(), 1);
  const TRegPicItem& drawn = *image.current->items[0];
  EXPECT_EQ(std::tie(drawn.x, drawn.y, drawn.depth, drawn.picture, drawn.set),
            std::tie(real.x, real.y, real.depth, real.picture, real.set));
  ASSERT_EQ(ObjectDrawList().entries.size(), 1u);
  EXPECT_EQ(ObjectDrawList().entries[0].picture, image.current);
  EXPECT_TRUE(image.current->changed);
  ComposeFogImages();
  EXPECT_FALSE(FogObjectImages()[0].current->changed);
  RefreshHexFog(6, 5);
  EXPECT_EQ(FogObjectCount(), 0);
  ObjectDrawList().entries.clear();
  ObjDrawHooks = {};
  ClearWorldObjectPictures();
  ViewSize = {};
}

// New colours (the profiles applied again) reach a building's remembered copy as they reach the
// building: both end with the same palette, in the new side colour.
TEST_F(FogImages, ACopyTakesTheNewColoursWithTheBuildings) {
  const test::TSampleArt art("buildings");
  if (!art.loaded) GTEST_SKIP() << "the sample game's sprite sets are not built";
  int32_t btype = 1;
  while (btype < 100 && BuildingSpriteBase(btype, 0).empty()) ++btype;
  ASSERT_LT(btype, 100);
  pjednotka b = Building(10, 8, {});
  b->building.btype = uint8_t(btype);
  LoadUnitPictures(b);
  AddBuildingFogObject(b);
  const tclovek* copy = FogObjectImages()[0].copy;
  auto palette = [](const tclovek* u) {
    const uint16_t* p = UnitPalette(u, kBuildingBasePalette);
    return p ? std::vector<uint16_t>(p, p + 512) : std::vector<uint16_t>{};
  };
  const std::vector<uint16_t> before = palette(b);
  ASSERT_FALSE(before.empty());
  ASSERT_EQ(palette(copy), before);
  defsides.sides[2].color = defsides.sides[2].color ^ 0x00FFFF;
  PrepareAllUnitPalettes();
  EXPECT_NE(palette(b), before);
  EXPECT_EQ(palette(copy), palette(b));
  FreeUnitPalettes(b);  // the game's picture hooks would free them with the unit
}

}  // namespace
}  // namespace zk
