// The minimap picture: zoom, hex placement at every zoom, fog colours and the refresh cadence.
#include "engine/render/UMiniMap.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/graphics/Colors.h"
#include "engine/graphics/Layers.h"
#include "engine/render/UFogObjects.h"
#include "engine/world/UBases.h"
#include "engine/world/UExplosions.h"
#include "engine/foundation/UGameState.h"
#include "engine/world/RuleTables.h"
#include "engine/world/USight.h"
#include "engine/world/USpecialHexes.h"
#include "engine/world/UUnitTable.h"
#include "engine/world/UWorldState.h"
#include "engine/world/U_Map.h"

namespace zk {
namespace {

// XORs each pixel into the running value and then multiplies, so a pixel's colour and its place
// both count. The expected hashes further down depend on this start value, multiplier and order.
uint64_t MiniLayerHash() {
  const TLayer* l = MiniMapLayer();
  uint64_t h = 1469598103934665603ull;
  for (int y = 0; y < l->height; ++y)
    for (int x = 0; x < l->width; ++x) h = (h ^ l->Row(y)[x]) * 1099511628211ull;
  return h;
}

// SetUp prepares the pixel format, the ground colours and the surface; a test then calls MakeMap
// and usually Paint. The state is global, so a test that turns the fog on relies on TearDown to
// turn it off again.
class MiniMap : public ::testing::Test {
 protected:
  void SetUp() override {
    IsDisplay565 = true;
    for (int g = 1; g <= 20; ++g) defgrounds.grounds[g].dummyColor = 0x102030 + g * 0x050301;
    fogOff = 1;
    InitMiniMapSurface();
  }
  void TearDown() override {
    fogOff = 1;
    RefreshFogObjects();
    MiniMapOptions() = {};
    ResetWorldModel();
    FreeMiniMapSurface();
  }
  // A map of varied grounds and slopes, every hex visible.
  void MakeMap(int w, int h) {
    CreateHexMap(w, h);
    ForEachMapHex([](int x, int y) {
      HexRecord& r = HexAt(x, y);
      // The ground stays within 1 to 20, the range SetUp colours. The slope packs 0 to 7 into the
      // low three bits and 0 to 3 above them: hex (3, 5) gets ground 15 and slope 5 | 3 << 3 = 29.
      r.ground = uint8_t(1 + (x * 3 + y) % 20);
      r.slope = uint8_t(((x + 2 * y) % 8) | (((x * y) % 4) << 3));
      r.drawnFog = 129;
    });
  }
  // Draws the whole picture at a given zoom. The zoom is set after InitMiniMap so that the
  // requested one holds, and the terrain colours are computed before the refresh that needs them.
  // The refresh runs at time 1000; tests that refresh again pass later times.
  void Paint(int zoom) {
    InitMiniMap(kMiniMapWidth, kMiniMapHeight);
    SetMiniMapZoom(zoom);
    ComputeTerrainColours();
    SetMiniMapTimes(0, 0);
    RefreshMiniMap(0, 0, 0, 1000);
  }
};

TEST(MiniMapZoom, FollowsLayoutAndMapSize) {
  struct Case {
    int w, h, columns, rows, zoom;
  } cases[] = {
      {200, 150, 100, 100, 6},  // min(8, 6)
      {200, 150, 801, 100, 1},  // wider than four layouts
      {244, 180, 20, 20, 8},    // limited to 8
      {400, 320, 200, 160, 5},  // a layout larger than the layer counts as 256 x 200
  };
  // The zoom is four times the layout divided by the map size, the smaller of both directions,
  // kept within 1 to 8. The first case gives 800 / 100 = 8 and 600 / 100 = 6, so 6. The last is
  // cut to 256 x 200 and gives 1024 / 200 = 5 and 800 / 160 = 5, where the uncut layout would give
  // 8.
  for (const Case& c : cases) EXPECT_EQ(MiniMapZoomFor(c.w, c.h, c.columns, c.rows), c.zoom) << c.w << "x" << c.h;
}

TEST_F(MiniMap, HexPlacesFollowTheZoom) {
  MakeMap(40, 30);
  const int32_t x = 20, y = 9;  // d = 15, first column of row 9 is 5
  // Pixel columns count from the row's first column, which moves right further down the map. At
  // zoom 4 the hex lands at 20 - 5 = 15 and at zoom 8 at 30; at zoom 6 four hexes take six pixels,
  // so integer division gives 15 / 4 * 6 + 1 = 19.
  const int32_t g = CurrentMap->firstCol[y];
  struct Case {
    int zoom, px, py;
  } cases[] = {{1, 7, 4}, {2, 7, 4}, {3, 12, 7}, {4, 15, 9}, {5, 15, 9},
               {6, (x - g) / 4 * 6 + 1, 13}, {8, 2 * (x - g), 18}};
  for (const Case& c : cases) {
    SetMiniMapZoom(c.zoom);
    int32_t px = -1, py = -1;
    HexToMiniMap(x, y, px, py);
    EXPECT_EQ(px, c.px) << c.zoom;
    EXPECT_EQ(py, c.py) << c.zoom;
  }
}

// The hashes pin the exact pixels, so a change to the colours in SetUp, the formulas in MakeMap,
// the pixel format or MiniLayerHash needs new values even when the drawing code stays the same.
TEST_F(MiniMap, PicturesTileWithoutHolesAndKeepTheirHashes) {
  MakeMap(60, 50);
  struct Case {
    int zoom;
    uint64_t hash;
  } cases[] = {{1, 0xff26e281c4a68612ull}, {4, 0x609b554d54112cd0ull}, {6, 0x787c525720f37badull}, {8, 0x0d36ff0b9679f5bfull}};
  for (const Case& c : cases) {
    Paint(c.zoom);
    const TMiniMapBounds& b = MiniMapBounds();
    ASSERT_GE(b.maxX, b.minX) << c.zoom;
    EXPECT_EQ(b.minX, 0) << c.zoom;
    EXPECT_EQ(b.minY, 0) << c.zoom;
    // Zoom 1 halves both sides; 6 gives 3 pixels for 2 hexes; 8 doubles.
    const int wide[] = {0, 30, 0, 0, 60, 0, 90, 0, 120};
    // The table is indexed by zoom and filled only for the zooms tested; a new case needs its own
    // entry, or its width is compared with 0.
    EXPECT_EQ(b.maxX + 1, wide[c.zoom]) << c.zoom;
    if (c.zoom >= 4) {
      // Every pixel of the drawn picture belongs to some hex: no black holes between them.
      int holes = 0;
      for (int py = b.minY; py <= b.maxY; ++py)
        for (int px = b.minX; px <= b.maxX; ++px) holes += MiniMapLayer()->Row(py)[px] == 0;
      EXPECT_EQ(holes, 0) << c.zoom;
    }
    EXPECT_EQ(MiniLayerHash(), c.hash) << c.zoom;
  }
}

TEST_F(MiniMap, FogDarkensExploredAndHidesUnexplored) {
  MakeMap(20, 20);
  // With the fog on, drawnFog decides what a hex shows: 129 gives the plain terrain, 130 half its
  // brightness and 132 black.
  fogOff = 0;
  viewGroup = 1;
  ComputeTerrainColours();
  const uint16_t terrain = uint16_t(HexAt(10, 10).miniMapColour);
  ASSERT_NE(terrain, 0);
  EXPECT_EQ(HexMiniMapColour(10, 10), terrain);
  HexAt(10, 10).drawnFog = 130;
  EXPECT_EQ(HexMiniMapColour(10, 10), HalfPixel(terrain));
  // An enemy standing unseen on an unexplored hex leaves it black.
  HexAt(10, 10).drawnFog = 132;
  tclovek enemy{};
  enemy.side = 3, enemy.placed = true, enemy.x = 10, enemy.y = 10, enemy.kind = kKindVehicle;
  HexAt(10, 10).unit = &enemy;
  EXPECT_EQ(HexMiniMapColour(10, 10), 0);
  // Seen, it shows in its side's colour.
  defsides.sides[3].color = 0x0000FF;
  // seenBy is indexed by the view group, set to 1 above. The low byte of a side colour is red, so
  // 0x0000FF comes out as (255, 0, 0).
  enemy.seenBy[1] = 1;
  EXPECT_EQ(HexMiniMapColour(10, 10), RGBToColor16(255, 0, 0));
  // Without fog every hex shows its terrain (and every unit).
  enemy.seenBy[1] = 0;
  fogOff = 1;
  EXPECT_EQ(HexMiniMapColour(10, 10), RGBToColor16(255, 0, 0));
  HexAt(10, 10).unit = nullptr;
  EXPECT_EQ(HexMiniMapColour(10, 10), terrain);
}

TEST_F(MiniMap, RefreshesAtMostEvery500ms) {
  MakeMap(20, 20);
  InitMiniMap(200, 150);
  // The first call computes the terrain colours and draws nothing else.
  EXPECT_TRUE(UpdateMiniMapTick(false, 10000));
  // The bounds are still empty although the call returned true; a maxX below 0 tells so.
  EXPECT_LT(MiniMapBounds().maxX, 0);
  EXPECT_TRUE(UpdateMiniMapTick(true, 10001));
  EXPECT_GE(MiniMapBounds().maxX, 0);
  // Counted from the forced refresh at 10001, 399 ms is too soon and the 501 ms of the next call
  // is enough. A forced call goes through after just 1 ms.
  EXPECT_FALSE(UpdateMiniMapTick(false, 10400));
  EXPECT_TRUE(UpdateMiniMapTick(false, 10502));
  EXPECT_TRUE(UpdateMiniMapTick(true, 10503));
}

TEST_F(MiniMap, TerrainColoursFollowTreesGrassAndSlope) {
  MakeMap(20, 20);
  auto plain = [](int x, int y) {
    HexRecord& h = HexAt(x, y);
    h.zone = 1, h.slope = 0, h.ground = 1;
  };
  ForEachMapHex(plain);
  defgrounds.grounds[1].dummyColor = 0x204080;  // red 0x80, green 0x40, blue 0x20
  ObstacleRecord tree{}, rock{};
  tree.x = 10, tree.y = 10, tree.cls = 2;
  rock.x = 4, rock.y = 4, rock.cls = 3;
  HexAt(10, 10).environment = &tree;
  HexAt(11, 10).environment = &tree;  // the tree's body beside it
  HexAt(4, 4).environment = &rock;
  HexAt(5, 4).environment = &rock;   // a boulder's body away from any tree
  // Grass cover is kept on nodes, so the hex is converted first; the result is dereferenced
  // unchecked, so the hex must have a node.
  auto node = [](int x, int y) -> FogNodeRecord& {
    int nx = 0, ny = 0;
    HexToNodeXY(x, y, nx, ny);
    return *NodeAt(nx, ny);
  };
  struct Grass {
    int x, y;
    uint8_t cover, cover2;
    uint8_t r, g, b;
  } grass[] = {
      {14, 14, 0, 0, 0x80, 0x40, 0x20},                                            // none
      {15, 14, 3, 8, (5 * 0x80 + 3 * 80) / 8, (5 * 0x40 + 3 * 112) / 8, (5 * 0x20 + 3 * 8) / 8},  // 3 of 8
      {16, 14, 9, 8, 80, 112, 8},                                                  // 8 and more
      {17, 14, 0x0C, 0, (2 * 0x80 + 6 * 80) / 8, (2 * 0x40 + 6 * 112) / 8, (2 * 0x20 + 6 * 8) / 8},  // bits 1..3
  };
  // Grass mixes its colour (80, 112, 8) into the ground in eighths. With cover2 at 8, a cover of 3
  // gives red (5 * 128 + 3 * 80) / 8 = 110. With cover2 at 0 the share sits in bits 1 to 3 of
  // cover: 0x0C gives 6, so red is (2 * 128 + 6 * 80) / 8 = 92.
  for (const Grass& c : grass) node(c.x, c.y).cover = c.cover, node(c.x, c.y).cover2 = c.cover2;
  // The direction is in the low three bits and the steepness above them, so the value is 3 | 48 =
  // 51. Red 128 then becomes 128 * 60 / 100 = 76.
  HexAt(10, 14).slope = uint8_t(3 | (6 << 3));  // steepest, facing direction 3: 60 %
  ComputeTerrainColours();
  auto colour = [](int x, int y) { return uint16_t(HexAt(x, y).miniMapColour); };
  EXPECT_EQ(colour(10, 10), RGBToColor16(0, 56, 16));
  EXPECT_EQ(colour(11, 10), RGBToColor16(0, 56, 16));
  EXPECT_EQ(colour(4, 4), RGBToColor16(128, 128, 128));
  EXPECT_EQ(colour(5, 4), RGBToColor16(0x80, 0x40, 0x20));
  for (const Grass& c : grass) EXPECT_EQ(colour(c.x, c.y), RGBToColor16(c.r, c.g, c.b)) << c.x;
  EXPECT_EQ(colour(10, 14), RGBToColor16(0x80 * 60 / 100, 0x40 * 60 / 100, 0x20 * 60 / 100));
  // The obstacle records are locals, so the hexes must let go of them before the test returns; the
  // six neighbours take in the tree's body at (11, 10).
  for (int d = 0; d < 6; ++d) HexAt(10 + HexDX[d], 10 + HexDY[d]).environment = nullptr;
  HexAt(10, 10).environment = nullptr;
  HexAt(4, 4).environment = HexAt(5, 4).environment = nullptr;
}

TEST_F(MiniMap, LargeUnitsCountNearTheirHexAndAreasTintTheGround) {
  MakeMap(30, 30);
  defsides.sides[2].color = 0x00FF00;
  tclovek u{};
  u.side = 2, u.placed = true, u.kind = kKindVehicle, u.x = 15, u.y = 15;
  const uint16_t side = RGBToColor16(0, 255, 0);
  struct Case {
    uint8_t length;
    int dx, dy;
    bool counted;
  } cases[] = {{1, 0, 0, true}, {1, 1, 0, false}, {3, 1, 0, true}, {4, 1, 1, true}, {3, 2, 0, false},
               {5, 2, 0, true}, {5, 3, 0, false}, {7, 0, 0, false}};
  // The length decides how far from its own hex a unit still counts: 1 covers that hex alone, 3
  // and 4 reach one step, 5 reaches two, and 7 fails even on its own hex. The pointer is cleared
  // after each check because u is a local.
  for (const Case& c : cases) {
    u.footprintKind = c.length;
    HexAt(15 + c.dx, 15 + c.dy).unit = &u;
    EXPECT_EQ(HexMiniMapColour(15 + c.dx, 15 + c.dy) == side, c.counted) << int(c.length) << " " << c.dx;
    HexAt(15 + c.dx, 15 + c.dy).unit = nullptr;
  }
  // A building with a shape shows on every hex of it.
  u.kind = kKindBuilding, u.footprintKind = 0;
  // This hex is two steps from the unit's own (15, 15) and still counts, since a footprintKind of
  // 0 sets no such reach for a building.
  HexAt(17, 16).unit = &u;
  EXPECT_EQ(HexMiniMapColour(17, 16), side);
  HexAt(17, 16).unit = nullptr;
  // An area's colour index tints its hexes halfway.
  ComputeTerrainColours();
  defsides.sides[4].minimapColor = 0xF80000;  // blue
  HexAt(3, 3).areaColour = 4;
  const uint16_t ground = uint16_t(HexAt(3, 3).miniMapColour), tint = RGBToColor16(0, 0, 0xF8);
  // Each channel of 5, 6 and 5 bits is averaged on its own and rounded down, as averaging the
  // packed values would carry bits between colours: a blue of 5 with the tint's 31 gives 18.
  const uint16_t expected = uint16_t((((ground >> 11) + (tint >> 11)) / 2) << 11 |
                                     ((((ground >> 5) & 63) + ((tint >> 5) & 63)) / 2) << 5 |
                                     ((ground & 31) + (tint & 31)) / 2);
  EXPECT_EQ(HexMiniMapColour(3, 3), expected);
  HexAt(3, 3).areaColour = 9;  // beyond the sides: no tint
  EXPECT_EQ(HexMiniMapColour(3, 3), ground);
}

TEST_F(MiniMap, RemembersImagesAndShowsKnownDeposits) {
  MakeMap(30, 30);
  fogOff = 0;
  viewGroup = 1;
  ForEachMapHex([](int x, int y) { HexAt(x, y).drawnFog = 130; });
  defsides.sides[5].color = 0xFF0000;
  pjednotka copy = NewDetachedBuildingRecord({});
  copy->side = 5;
  ASSERT_TRUE(AddSavedBuildingImage(copy, {{10, 10}, {11, 10}}));
  ASSERT_TRUE(AddSavedCrateImage(20, 20, 0, 10, 2));
  ResetSpecialHexes();
  ASSERT_TRUE(AddSpecialHex(5, 5, kSpecialOil, 0));
  ASSERT_TRUE(AddSpecialHex(6, 5, kSpecialSiberite, 0));
  ASSERT_TRUE(AddSpecialHex(7, 5, kSpecialOil, 0));
  // Entries count from 1, so this is the oil at (5, 5), made known to view group 1; the oil at (7,
  // 5) stays unknown for comparison.
  SpecialHexes[1].known[1] = 1;
  Paint(4);
  auto at = [](int x, int y) {
    int32_t px = 0, py = 0;
    HexToMiniMap(x, y, px, py);
    return MiniMapLayer()->Row(py)[px];
  };
  EXPECT_EQ(at(10, 10), RGBToColor16(0, 0, 255));
  EXPECT_EQ(at(11, 10), RGBToColor16(0, 0, 255));
  EXPECT_EQ(at(20, 20), RGBToColor16(232, 224, 176));
  EXPECT_EQ(at(5, 5), RGBToColor16(232, 224, 176));  // known oil
  EXPECT_EQ(at(6, 5), HexMiniMapColour(6, 5));       // siberite not known
  EXPECT_EQ(at(7, 5), HexMiniMapColour(7, 5));
  MiniMapOptions().siberiteDetection = true;
  RefreshMiniMap(0, 0, 0, 1100);
  EXPECT_EQ(at(6, 5), RGBToColor16(184, 232, 184));
  ResetSpecialHexes();
}

TEST(MiniMapMarkers, CratesAnnounceTheirArrival) {
  struct Case {
    int ahead;
    bool shown;
    double radius;
    bool firstHalf, early;
  } cases[] = {
      {-1, false, 0, false, false},  {30, false, 0, false, false}, {45, true, 2.5, true, false},
      {20, true, 100.0 / 60, false, false}, {0, true, 5, false, false},  {61, false, 0, false, false},
      {70, true, 4 * std::sin(2 * 3.14159265358979323846 * 70 / 60) + 8, false, true},
      {525, true, 4 * std::sin(2 * 3.14159265358979323846 * 525 / 60) + 8, false, true}, {526, false, 0, false, false},
  };
  IsDisplay565 = true;
  // Within the last 60 ticks the radius is |300 - 10 * ahead| / 60: it shrinks to nothing at 30
  // ahead and grows to 5 at arrival, so 45 ahead gives 150 / 60 = 2.5. The early marker swings
  // between 4 and 12: 525 ahead is 8.75 turns, where the sine is -1, so the radius is 4.
  for (const Case& c : cases) {
    TMiniMapMarker m;
    ASSERT_EQ(CrateArrivalMarker(1000 + c.ahead, 1000, m), c.shown) << c.ahead;
    if (!c.shown) continue;
    EXPECT_NEAR(m.radius, c.radius, 1e-9) << c.ahead;
    EXPECT_EQ(m.early, c.early) << c.ahead;
    if (!c.early) {
      EXPECT_EQ(m.colour, c.firstHalf ? RGBToColor16(128, 128, 0) : RGBToColor16(255, 255, 0)) << c.ahead;
    }
    // The replot value is the largest radius of the phase, 8 + 4 = 12 or 300 / 60 = 5, not the
    // current one.
    EXPECT_EQ(m.replot, c.early ? 12 : 5);
  }
}

TEST_F(MiniMap, CirclesKeepTheirRadiusInsideThePicture) {
  MakeMap(40, 40);
  Paint(4);  // ten hexes are ten rows: radius r is r pixels
  const uint16_t c = 0xFFFF;
  struct Case {
    double radius;
    int pixels;
  } cases[] = {{0.2, 1}, {2.5, 2}, {3.5, 4}, {6, 6}};
  // Radii round to whole pixels, halves going to the even number, with a minimum of 1: 2.5 draws
  // at 2, 3.5 at 4 and 0.2 at 1.
  for (const Case& k : cases) {
    Paint(4);
    DrawMiniMapCircle(20, 20, c, k.radius);
    int32_t cx = 0, cy = 0;
    HexToMiniMap(20, 20, cx, cy);
    const TLayer* l = MiniMapLayer();
    EXPECT_EQ(l->Row(cy - k.pixels)[cx], c) << k.radius;
    EXPECT_EQ(l->Row(cy + k.pixels)[cx], c) << k.radius;
    EXPECT_EQ(l->Row(cy)[cx - k.pixels], c) << k.radius;
    EXPECT_EQ(l->Row(cy)[cx + k.pixels], c) << k.radius;
    EXPECT_NE(l->Row(cy)[cx], c) << k.radius;
    EXPECT_NE(l->Row(cy - k.pixels - 1)[cx], c) << k.radius;
  }
  // Near the corner the circle stops at the picture's edge: nothing outside the drawn bounds.
  Paint(4);
  const TMiniMapBounds before = MiniMapBounds();
  // At zoom 4 this hex is pixel (0, 0), so an unclipped circle would reach -5 in both directions.
  DrawMiniMapCircle(CurrentMap->firstCol[0], 0, c, 5);
  EXPECT_EQ(MiniMapBounds().minX, before.minX);
  EXPECT_EQ(MiniMapBounds().minY, before.minY);
}

// The units the viewing side does not see show where the side detects them: siberite detection
// finds siberite carried, driven, loaded or fired and the buildings that hold or work siberite,
// unit detection finds people and manned vehicles (and with level 2 manned buildings) and wins
// where both find a unit; seen units, own units and the fog off get no mark.
TEST_F(MiniMap, DetectionMarksUnitsTheSideDoesNotSee) {
  MakeMap(30, 30);
  fogOff = 0;
  viewGroup = 1;
  LocalPlayerSide = 1;
  ForEachMapHex([](int x, int y) { HexAt(x, y).drawnFog = 130; });
  defvehicles.weapons[7].siberium = 0;
  defvehicles.weapons[9].siberium = 20;
  defbuildings.buildings[3].kind = 32, defbuildings.buildings[4].kind = 11, defbuildings.buildings[5].kind = 6;
  int32_t next = 2;
  // Each unit stands two columns on from the last, so the hex behind it stays free for a siberite
  // mark; dir 1 is what puts that hex at x - 1.
  auto unit = [&next](uint8_t kind, uint8_t side = 3) {
    TCreationBlock b;
    b.x = next, b.y = 4 + (next % 2) * 10, b.side = side, b.dir = 1;
    next += 2;
    pjednotka u = NewUnitRecord(b, kind, 0);
    u->placed = true;
    return u;
  };
  struct Case {
    const char* what;
    pjednotka u;
    uint8_t mark;         // with both detections, level 2
    uint8_t siberiteOnly; // with siberite detection alone
  };
  pjednotka carrier = unit(kKindPerson);
  carrier->person.cargoKind = 3, carrier->person.cargoAmount = 5;
  pjednotka carried = unit(kKindPerson);
  carried->transport = carrier;
  pjednotka sibEngine = unit(kKindVehicle);
  sibEngine->vehicle.engine = 3, sibEngine->vehicle.control = 3;
  pjednotka loaded = unit(kKindVehicle);
  loaded->vehicle.cargo[3] = 40, loaded->vehicle.control = 2;
  pjednotka laser = unit(kKindVehicle);
  laser->vehicle.weapon = 9, laser->vehicle.control = 1;
  laser->vehicle.driver = carrier;
  pjednotka plain = unit(kKindVehicle);
  plain->vehicle.weapon = 7, plain->vehicle.control = 3;
  pjednotka apeDriven = unit(kKindVehicle);
  apeDriven->vehicle.control = 5;
  pjednotka special = unit(kKindVehicle);
  // The siberite engine does not make siberite detection mark this chassis, while unit detection
  // finds it even at level 0.
  special->vehicle.chassis = 31, special->vehicle.engine = 3;
  pjednotka turret = unit(kKindBuilding);
  turret->building.btype = 3, turret->building.turretWeapon = 9;
  pjednotka siberiteKind = unit(kKindBuilding);
  siberiteKind->building.btype = 4;
  pjednotka manned = unit(kKindBuilding);
  manned->building.btype = 5, manned->building.insideCount = 2;
  pjednotka depot = unit(kKindBuilding);
  depot->building.btype = 5, depot->building.base = 1;
  MaterialPool pool;
  pool.siberite = 10;
  // The pool is a local, so Bases[1] has to be cleared before the test ends.
  Bases[1].depot = depot, Bases[1].pool = &pool;
  pjednotka seen = unit(kKindPerson);
  seen->seenBy[1] = 1;
  pjednotka own = unit(kKindPerson, 1);
  const Case cases[] = {
      {"a person carrying siberite", carrier, 1, 2}, {"a person carried", carried, 0, 0},
      {"a siberite engine", sibEngine, 2, 2},       {"a siberite load", loaded, 2, 2},
      {"a manned siberite weapon", laser, 1, 2},    {"a computer-driven plain vehicle", plain, 0, 0},
      {"an apeman's vehicle", apeDriven, 1, 0},     {"chassis 31", special, 1, 0},
      {"a siberite turret", turret, 2, 2},          {"a siberite building kind", siberiteKind, 2, 2},
      {"a manned building", manned, 1, 0},          {"the depot of a siberite base", depot, 2, 2},
      {"a person seen", seen, 0, 0},                {"an own person", own, 0, 0},
  };
  Paint(4);
  auto at = [](int x, int y) {
    int32_t px = 0, py = 0;
    HexToMiniMap(x, y, px, py);
    return MiniMapLayer()->Row(py)[px];
  };
  MiniMapOptions().siberiteDetection = true;
  MiniMapOptions().unitDetection = true;
  MiniMapOptions().detectionLevel = 2;
  RefreshMiniMap(0, 0, 0, 1100);
  const uint16_t red = RGBToColor16(255, 0, 0), siberite = RGBToColor16(184, 232, 184);
  for (const Case& c : cases) {
    EXPECT_EQ(c.u->minimapMark, c.mark) << c.what;
    if (c.mark == 1) {
      EXPECT_EQ(at(c.u->x, c.u->y), red) << c.what;
    }
  }
  // a vehicle's siberite shows on the hex behind it
  EXPECT_EQ(at(loaded->x - 1, loaded->y), siberite);
  // The marks are worked out afresh by the refresh: the carrier goes from 1 to 2 and the manned
  // building from 1 to 0.
  MiniMapOptions().unitDetection = false;
  RefreshMiniMap(0, 0, 0, 1200);
  for (const Case& c : cases) EXPECT_EQ(c.u->minimapMark, c.siberiteOnly) << c.what << " (siberite alone)";
  // level 0: no manned vehicle is found, chassis 31 still is
  MiniMapOptions() = {};
  MiniMapOptions().unitDetection = true;
  RefreshMiniMap(0, 0, 0, 1300);
  EXPECT_EQ(laser->minimapMark, 0);
  EXPECT_EQ(special->minimapMark, 1);
  EXPECT_EQ(carrier->minimapMark, 1);
  // fog off: nothing is detected, the marks stay as they were
  fogOff = 1;
  // No case above expects a 7, so finding it again shows that the refresh left the field alone.
  carrier->minimapMark = 7;
  RefreshMiniMap(0, 0, 0, 1400);
  EXPECT_EQ(carrier->minimapMark, 7);
  Bases[1] = {};
  LocalPlayerSide = 0;
}

TEST(MiniMapMarkers, TimedEventsGrowUntilTheirFullSize) {
  struct Case {
    int remaining, total;
    bool drawing, shown;
    double radius;
  } cases[] = {
      {125, 125, false, true, 0},  {120, 125, false, true, 1},      {119, 125, false, false, 0},
      {119, 125, true, true, 1.2}, {10, 125, false, true, 23},  {5, 125, false, false, 0},       {0, 125, false, false, 0},
      {0, 125, true, false, 0},    {10, 0, true, false, 0},
  };
  IsDisplay565 = true;
  // With a total of 125 the radius is the ticks gone divided by 5: 6 gone give 1.2 and 115 give
  // 23. With drawing false, 120 left is shown but 119 and 5 are not. Nothing is shown for 0 left,
  // nor for a total of 0, which has no share to work out.
  for (const Case& c : cases) {
    TMiniMapMarker m;
    ASSERT_EQ(TimedEventMarker(c.remaining, c.total, c.drawing, m), c.shown) << c.remaining << "/" << c.total;
    if (!c.shown) continue;
    EXPECT_NEAR(m.radius, c.radius, 1e-9) << c.remaining;
    EXPECT_EQ(m.replot, int32_t(std::nearbyint(c.radius))) << c.remaining;
    EXPECT_EQ(m.colour, RGBToColor16(0, 128, 0));
  }
}

// The marker pass draws the circles of crates and people to come and of a timed event, each by
// its switch, every third tick.
TEST_F(MiniMap, TheMarkerPassFollowsTheSidesSwitches) {
  MakeMap(40, 40);
  fogOff = 0;
  viewGroup = 1;
  ForEachMapHex([](int x, int y) { HexAt(x, y).drawnFog = 130; });
  Paint(4);
  const int32_t tick = 300;
  TCreationBlock b;
  b.x = 10, b.y = 10;
  pjednotka person = NewUnitRecord(b, kKindPerson, 0);
  // The circle belongs on the drop hex, (10 + 2, 10 + 1) = (12, 11), and at 200 ticks ahead only
  // the early marker applies.
  person->animState3 = tick + 200, person->dropDX = 2, person->dropDY = 1;
  b.x = 30, b.y = 30;
  pjednotka crate = NewUnitRecord(b, kKindCrate, -1);
  crate->animState3 = tick + 40, crate->crateType = 1;
  ExplosionList = new TExplosion;
  ExplosionList->kind = 24, ExplosionList->tick = 50, ExplosionList->x = 20, ExplosionList->y = 25;
  defgameconstants.siberiteexplosion_duration = 125;
  auto lit = [](int x, int y, double radius, uint16_t colour) {
    int32_t cx = 0, cy = 0;
    HexToMiniMap(x, y, cx, cy);
    // Only the topmost pixel of the circle is read, at the rounded radius: the pulse of 8 + 4 *
    // 0.866 = 11.46 is looked for 11 rows up, which for row 11 is the picture's first row.
    return MiniMapLayer()->Row(cy - int(std::nearbyint(radius)))[cx] == colour;
  };
  const uint16_t early = RGBToColor16(0, 128, 0), firstHalf = RGBToColor16(128, 128, 0);
  const double pulse = std::sin(2 * 3.14159265358979323846 * 200 / 60) * 4 + 8;
  struct Case {
    const char* what;
    // The cases fill the options by position: arrivals, early arrivals, out of sight, timed event.
    // Reordering those members would silently change what each case tests.
    TMiniMapOptions options;
    bool drew, personPulse, crateCircle, event;
  } cases[] = {
      {"nothing on", {}, false, false, false, false},
      {"arrivals, the crate out of sight", {true}, false, false, false, false},
      {"arrivals seen out of sight", {true, false, true}, true, false, true, false},
      {"early arrivals", {true, true, true}, true, true, true, false},
      {"the timed event", {false, false, false, true}, true, false, false, true},
  };
  for (const Case& c : cases) {
    MiniMapOptions() = c.options;
    // The forced refresh repaints the picture without the last case's circles and makes tick 300
    // due. The next call comes 1 ms later, too soon for another whole refresh, so its result tells
    // whether the marker pass drew.
    UpdateMiniMapTick(true, 2000, tick - 3);  // a whole refresh three ticks before
    EXPECT_EQ(UpdateMiniMapTick(false, 2001, tick), c.drew) << c.what;
    EXPECT_EQ(lit(12, 11, pulse, early), c.personPulse) << c.what;
    // (300 - 400) / 60: the first half's colour, radius 5/3
    EXPECT_EQ(lit(30, 30, 5.0 / 3, firstHalf), c.crateCircle) << c.what;
    EXPECT_EQ(lit(20, 25, 15, early), c.event) << c.what;  // 75 of 125 ticks gone: radius 15
  }
  // the ticks between every third draw nothing
  EXPECT_FALSE(UpdateMiniMapTick(false, 2002, tick + 1));
  EXPECT_FALSE(UpdateMiniMapTick(false, 2003, tick + 2));
  EXPECT_TRUE(UpdateMiniMapTick(false, 2004, tick + 3));
  ResetExplosions();
}

}  // namespace
}  // namespace zk
