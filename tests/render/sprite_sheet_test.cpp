// The generated sample sprite sets: the catalogue finds them, and one picture of every set drawn
// through the blitters onto one sheet (written as a PNG beside the build) looks as it did.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "engine/graphics/Colors.h"
#include "engine/graphics/GrFiles.h"
#include "engine/graphics/Layers.h"
#include "engine/graphics/PngFiles.h"
#include "engine/graphics/U_pic2.h"
#include "engine/graphics/UGr.h"
#include "engine/render/ColourProfiles.h"
#include "engine/render/UColors.h"
#include "engine/render/UGroundImage.h"
#include "engine/foundation/UGameState.h"
#include "engine/world/UMapBuilder.h"
#include "engine/world/GameInit.h"
#include "engine/world/RuleTables.h"

namespace zk {
namespace {

namespace fs = std::filesystem;
const fs::path kArt = fs::path(ZK_BINARY_DIR) / "generated" / "Data1";

struct SampleArt : ::testing::Test {
  bool saved565 = IsDisplay565;
  std::vector<std::string> requested;
  void SetUp() override {
    IsDisplay565 = true;
    ResetSoftwareGamma();
    ResetRuleTables();
    SetGameDataFolder(fs::path(ZK_SOURCE_DIR) / "data/sample/Data1");
    LoadGameInit();
    GraphicsHooks.loadFile = [this](const std::string& name) {
      requested.push_back(name);
      return ReadDiskFile((kArt / DiskPath(name)).string());
    };
    InstallSpritePaletteHooks();
    ProfilePaletteList.clear();
  }
  void TearDown() override {
    GraphicsHooks.loadFile = nullptr;
    ClearSpriteSlots();
    ProfilePaletteList.clear();
    SetGameDataFolder(".");
    ResetRuleTables();
    IsDisplay565 = saved565;
  }
  bool Requested(const std::string& name) const {
    return std::find(requested.begin(), requested.end(), name) != requested.end();
  }
};

TEST_F(SampleArt, TheCatalogueFindsTheGeneratedSets) {
  ASSERT_TRUE(fs::exists(kArt / "people")) << "the sample game's sprite sets are not built";
  LoadGameSpriteSets();
  EXPECT_TRUE(DamagedSpriteSets.empty()) << DamagedSpriteSets.front();
  EXPECT_TRUE(MissingSpriteFiles.empty()) << MissingSpriteFiles.front();
  EXPECT_EQ(TimeLapserSetCount, 4);  // the series of files 0 to 3
  EXPECT_EQ(SibContSetCount, 6);
  ASSERT_NE(FindSpriteSlot("misc\\box1"), nullptr);
  EXPECT_TRUE(FindSpriteSlot("misc\\box1")->Loaded());
  EXPECT_FALSE(CursorSlots[1].copies[0].empty());
  // every person of the rules: the picture count matches the class's frames
  for (int cls = 1; cls <= 21; ++cls)
    for (int nation = 0; nation <= 3; ++nation)
      for (int sex = 1; sex <= 2; ++sex) {
        if (PersonSpriteBase(nation, cls, sex).empty()) continue;
        EXPECT_NO_THROW(LoadPersonPicSets(1, nation, cls, sex, 1)) << cls << " " << nation << " " << sex;
      }
  EXPECT_TRUE(Requested("people\\am_soldier_m.fst"));  // fluent animation off: aliases asked for
  // a second person of the same kind loads nothing
  requested.clear();
  LoadPersonPicSets(2, 1, 1, 1, 1);
  EXPECT_TRUE(requested.empty());
  // with fluent animation on no alias table is asked for
  SpriteFluentAnimation = true;
  LoadVehiclePicSets(1, 0, 0, 0);
  SpriteFluentAnimation = false;
  EXPECT_FALSE(Requested(VehicleChassisBase(1) + ".fst"));
  EXPECT_TRUE(FindSpriteSlot(VehicleChassisBase(1))->Loaded());
  // engines and controls of a chassis that takes them are drawn
  MissingSpriteFiles.clear();
  LoadVehiclePicSets(1, 1, 2, 2);
  EXPECT_TRUE(MissingSpriteFiles.empty()) << MissingSpriteFiles.front();
  ASSERT_NE(FindSpriteSlot("vehicles\\e-" + defvehicles.chassis[1].symbol + "-" + defvehicles.engines[1].symbol), nullptr);
  ASSERT_NE(FindSpriteSlot("vehicles\\c-" + defvehicles.chassis[1].symbol + "-" + defvehicles.controls[2].symbol), nullptr);
  // a ridden animal, a behemoth and its parts with the parts their creation gives them
  LoadVehiclePicSets(31, 3, 4, 0);
  LoadVehiclePicSets(25, 3, 3, 59);
  for (int weapon : {56, 57, 58}) LoadVehiclePicSets(26, 3, 3, weapon);
  EXPECT_TRUE(MissingSpriteFiles.empty()) << MissingSpriteFiles.front();
  // an engine the chassis does not take has no art: listed, not fatal
  ASSERT_FALSE(defvehicles.engines[2].chassisAllowed[21]);
  LoadVehiclePicSets(21, 2, 1, 0);
  EXPECT_FALSE(MissingSpriteFiles.empty());
  ASSERT_NE(FindSpriteSlot(WeaponSpriteBase(2)), nullptr);
  EXPECT_TRUE(FindSpriteSlot(WeaponSpriteBase(2))->Loaded());
  // a person whose set does not hold 6 x F pictures is an error naming it
  const std::string base = PersonSpriteBase(1, 1, 2);
  defhuman.classes[1].animCount = 5;
  try {
    LoadPersonPicSets(7, 1, 1, 2, 1);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "unit:7 narod:1povolani:1pohlaqv:2 " + base + ".count=72 != 6*5(30)");
  }
}

TEST_F(SampleArt, GrassGridsOfEveryGroundType) {
  LoadGameSpriteSets();
  GlobalColourProfile = ParseColourProfile("begin ? type grass ? subtype 7 ! all 0 end", "g");
  RegisterGroundPalettes();
  GlobalColourProfile.reset();
  ASSERT_EQ(GrassGrids.count({1, 1, 2}), 1u);  // Meadow: three kinds, two trampled
  EXPECT_EQ(GrassGrids.count({1, 2, 1}), 1u);
  EXPECT_EQ(GrassGrids.count({1, 2, 2}), 0u);
  const TGrassGrid& grid = GrassGrids.at({1, 1, 0});
  // row 7 was blackened by its own rule before the grid was built from it; row 6 lies halfway
  for (int c = 0; c < 7; ++c) EXPECT_EQ(grid[6][size_t(c)][5], 0) << c;
  EXPECT_NE(grid[5][3][5], 0);
  EXPECT_NE(grid[3][3][5], 0);
  uint8_t r1, g1, b1, r2, g2, b2;
  Color16ToRGB(grid[3][0][5], r1, g1, b1);
  Color16ToRGB(grid[3][6][5], r2, g2, b2);
  EXPECT_LT(int(r1) + g1 + b1, int(r2) + g2 + b2);  // darker to the left, brighter to the right
  GrassGrids.clear();
}

// The tufts of every grass type of the sample rules, untrampled and trampled, draw into the ground.
TEST_F(SampleArt, TuftsOfEveryGrassTypeDrawIntoTheGround) {
  LoadGameSpriteSets();
  RegisterGroundPalettes();
  BuildFlatMap(12, 12);
  ViewOrigin = {0, 0};
  ViewSize = {200, 160};
  TLayer* ground = NewFloatLayerZ(200, 160);
  for (int kind = 1; kind <= 3; ++kind)
    for (bool trampled : {false, true}) {
      for (int r = CurrentMap->firstNodeRow; r <= CurrentMap->lastNodeRow; ++r)
        for (int c = CurrentMap->nodeRowFirstCol[r]; c <= CurrentMap->nodeRowLastCol[r]; ++c) {
          FogNodeRecord& n = NodeRows[r][c];
          n.cover = uint8_t(kind << 4);
          SetNodeCoverHeight(n, 40 + (c * 13 + r * 7) % 80);
          SetNodeStiffness(n, trampled ? 3 : 28);
          n.grassColour = uint8_t(c + r);
        }
      ClearLayer(ground, 0x1234);
      DrawGrass(ground, {0, 0, 200, 160});
      int drawn = 0;
      for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 200; ++x) drawn += ground->Row(y)[x] != 0x1234;
      // Heather has no trampled sets: its untrampled ones stand in.
      EXPECT_GT(drawn, 500) << "grass type " << kind << (trampled ? " trampled" : "");
      if (kind == 1 && !trampled) {  // the meadow, to be looked at
        TRgbaImage image;
        image.width = 200;
        image.height = 160;
        for (int y = 0; y < 160; ++y)
          for (int x = 0; x < 200; ++x) {
            uint8_t r, g, b;
            Color16ToRGB(ground->Row(y)[x], r, g, b);
            image.rgba.insert(image.rgba.end(), {r, g, b, 255});
          }
        std::string why;
        EXPECT_TRUE(WritePngFile((fs::path(ZK_BINARY_DIR) / "grass_tufts.png").string(), image, why)) << why;
      }
    }
  FreeLayer(ground);
  FreeHexMap(CurrentMap);
  ViewSize = {};
  GrassGrids.clear();
}

TEST(SpriteCatalogue, WeaponKindEightBringsKindFifteen) {
  ResetRuleTables();
  defvehicles.weapons[8].symbol = "w8";
  defvehicles.weapons[15].symbol = "w15";
  const auto r = WeaponSpriteRequests(8);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[1].base, "vehicles\\w15");
  ResetRuleTables();
}

// A remote-controlled behemoth also asks for the manual control's set.
TEST(SpriteCatalogue, ARemoteBehemothBringsTheManualControl) {
  ResetRuleTables();
  defvehicles.chassis[5].symbol = "big";
  defvehicles.controls[1].symbol = "manual";
  defvehicles.controls[2].symbol = "remote";
  auto bases = [] {
    std::vector<std::string> out;
    for (const auto& r : VehicleSpriteRequests(5, 0, 2, 0)) out.push_back(r.base);
    return out;
  };
  if (VehicleChassisBase(5).empty()) GTEST_SKIP() << "the chassis needs more rule rows for a sprite base";
  EXPECT_EQ(bases().size(), 2u);
  defvehicles.chassis[5].vehicleType = 2;
  const auto behemoth = bases();
  ASSERT_EQ(behemoth.size(), 3u);
  EXPECT_EQ(behemoth[1], "vehicles\\c-big-remote");
  EXPECT_EQ(behemoth[2], "vehicles\\c-big-manual");
  ResetRuleTables();
}

uint64_t Fnv1a(const uint8_t* p, size_t n) {
  uint64_t h = 1469598103934665603ull;
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

TEST_F(SampleArt, SheetOfEveryGeneratedSet) {
  ASSERT_TRUE(fs::exists(kArt / "people")) << "the sample game's sprite sets are not built";
  std::vector<std::string> sets;
  for (const auto& e : fs::recursive_directory_iterator(kArt)) {
    const std::string ext = e.path().extension().string();
    // (".gms" are the sets' side files, ".gmg" the editor's terrain texture set.)
    if (e.is_regular_file() && ext.size() == 4 && ext.rfind(".gm", 0) == 0 && ext != ".gms" && ext != ".gmg")
      sets.push_back(fs::relative(e.path(), kArt).string());
  }
  std::sort(sets.begin(), sets.end());
  ASSERT_GT(sets.size(), 300u);
  // shelf packing: pictures left to right, a new shelf when the row is full
  const int sheetW = 1600;
  struct Placed {
    std::string name;
    int x, y;
  };
  std::vector<Placed> placed;
  std::vector<std::unique_ptr<TPicSet>> loaded;
  int x = 0, y = 0, shelf = 0;
  for (const auto& s : sets) {
    std::string name = s;
    std::replace(name.begin(), name.end(), '/', '\\');
    auto set = std::make_unique<TPicSet>(name);
    ASSERT_TRUE(set->loaded) << name << ": " << set->error;
    const TPic* pic = set->GetPic(uint32_t(1 + set->Count() / 3));
    const int w = pic->width + 4, h = pic->height + 4;
    if (x + w > sheetW) {
      x = 0;
      y += shelf;
      shelf = 0;
    }
    placed.push_back({name, x - pic->hotX + 2, y - pic->hotY + 2});
    x += w;
    shelf = std::max(shelf, h);
    loaded.push_back(std::move(set));
  }
  const int sheetH = y + shelf;
  TLayer* sheet = NewLayerZ(sheetW, sheetH);
  for (int yy = 0; yy < sheetH; ++yy)
    for (int xx = 0; xx < sheetW; ++xx)
      LayerPutPixel(sheet, xx, yy, ((xx / 8 + yy / 8) % 2) ? RGBToColor16(70, 110, 60) : RGBToColor16(80, 122, 68));
  ClearLayerZBuffer(sheet, 32);
  const uint32_t sides[] = {0x3030D0, 0xD05030, 0x30B040, 0x20C0E0, 0xC040C0};
  std::unique_ptr<TPicSet> head = std::make_unique<TPicSet>("people\\m-1head.gmz");
  TPalette16 headPalette = LoadPicPalette16("people\\m-1head.p16");
  PaintRampBlock(headPalette, 2, 0x80A0E0);
  PaintRampBlock(headPalette, 7, 0x203050);
  for (size_t i = 0; i < placed.size(); ++i) {
    TPicSet& set = *loaded[i];
    const uint32_t n = uint32_t(1 + set.Count() / 3);
    const std::string base = placed[i].name.substr(0, placed[i].name.size() - 4);
    TPalette16 palette = LoadPicPalette16(base + ".p16");
    if (!palette.empty() && set.type == 'Z') {
      PaintRampBlock(palette, 1, sides[i % 5]);
      PaintRampBlock(palette, 2, 0x80A0E0);
    }
    const int px = placed[i].x, py = placed[i].y;
    switch (set.type) {
      case 'Z': {
        TPicSet shadow(base + ".gms");
        if (shadow.loaded) shadow.DrawPicZ(sheet, px, py, n, nullptr, 100);
        set.DrawPicZ(sheet, px, py, n, palette.data(), 100);
        const TPic* pic = set.GetPic(n);
        if (base.rfind("people\\", 0) == 0 && pic->GetExtra().size() >= 10) {
          TExtraCursor cur = TExtraCursor::Of(pic);
          int16_t ax, ad, ay;
          SkipExtraPair(cur);
          ReadExtraTriple(cur, ax, ad, ay);
          const uint32_t dir = uint32_t((n - 1) / std::max(1, set.Count() / 6));
          head->DrawPicZ(sheet, px + ax, py + ay, dir + 1, headPalette.data(), 100 + ad);
        }
        break;
      }
      case 'T': draw_tr(set.GetPic(n), sheet, px, py); break;
      default: set.DrawPic(sheet, px, py, n, palette.empty() ? nullptr : palette.data()); break;
    }
  }
  // the sheet as a PNG beside the build, and its hash
  TRgbaImage image;
  image.width = sheetW;
  image.height = sheetH;
  image.rgba.resize(size_t(sheetW) * sheetH * 4);
  for (int yy = 0; yy < sheetH; ++yy)
    for (int xx = 0; xx < sheetW; ++xx) {
      uint8_t r, g, b;
      Color16ToRGB(LayerGetPixel(sheet, xx, yy), r, g, b);
      uint8_t* o = &image.rgba[size_t(4 * (yy * sheetW + xx))];
      o[0] = r;
      o[1] = g;
      o[2] = b;
      o[3] = 255;
    }
  FreeLayer(sheet);
  std::string why;
  const std::string out = (fs::path(ZK_BINARY_DIR) / "sprite_sheet.png").string();
  ASSERT_TRUE(WritePngFile(out, image, why)) << why;
  const uint64_t hash = Fnv1a(image.rgba.data(), image.rgba.size());
  RecordProperty("sheet", out);
  EXPECT_EQ(hash, 0x0c3f70e2079c4a67ull) << "sheet " << out << " (" << sheetW << " x " << sheetH << ", " << sets.size()
                        << " sets) has hash 0x" << std::hex << hash;
}

}  // namespace
}  // namespace zk
