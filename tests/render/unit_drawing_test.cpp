// The composers of people, vehicles and buildings on the generated sample art: which pictures a
// unit's registered picture lists (set, picture, place and depth) for the frame choices that
// matter, a fingerprint of every action code, the draw list's order, and that drawing never
// writes what the simulation reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>

#include "engine/foundation/UGameState.h"
#include "engine/graphics/GrFiles.h"
#include "engine/graphics/U_pic2.h"
#include "engine/graphics/UGr.h"
#include "engine/render/ColourProfiles.h"
#include "engine/render/UColors.h"
#include "engine/render/UObjDraw.h"
#include "engine/graphics/BuildingAnims.h"
#include "engine/render/UObjDrawWorld.h"
#include "engine/render/URegPic.h"
#include "engine/render/UObjLayer.h"
#include "engine/render/UTerrainSections.h"
#include "engine/render/UWorldFrame.h"
#include "engine/render/UnitPalettes.h"
#include "engine/world/USight.h"
#include "tools/sample-data/TerrainArt.h"
#include "engine/world/GameInit.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UMapBuilder.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/U_Map.h"
#include "engine/render/UStatusMarks.h"
#include "engine/world/USpecialHexes.h"
#include "engine/world/UDamage.h"
#include "engine/world/UDestroy.h"
#include "engine/world/UPlacement.h"
#include "engine/world/UUnitStats.h"
#include "engine/world/UNameLookup.h"
#include "engine/world/UAreas.h"

namespace zk {
namespace {

namespace fs = std::filesystem;
const fs::path kUnitArt = fs::path(ZK_BINARY_DIR) / "generated" / "Data1";

struct UnitDrawing : ::testing::Test {
  void SetUp() override {
    if (!fs::exists(kUnitArt / "people")) GTEST_SKIP() << "the sample game's sprite sets are not built";
    ResetRuleTables();
    SetGameDataFolder(fs::path(ZK_SOURCE_DIR) / "data/sample/Data1");
    LoadGameInit();
    GraphicsHooks.loadFile = [](const std::string& name) { return ReadDiskFile((kUnitArt / DiskPath(name)).string()); };
    InstallSpritePaletteHooks();
    LoadGameSpriteSets();
    BuildFlatMap(30, 30);
    ViewSize = {800, 600};
    ViewOrigin = {0, 0};
    SeedUnitDrawing(7);
  }
  void TearDown() override {
    ClearUnitDrawing();
    ResetUnitTable();
    if (CurrentMap) FreeHexMap(CurrentMap);
    GraphicsHooks.loadFile = nullptr;
    ClearSpriteSlots();
    ProfilePaletteList.clear();
    SetGameDataFolder(".");
    ResetRuleTables();
    ViewSize = {};
  }
  pjednotka Make(uint8_t kind, int x, int y, uint8_t dir) {
    TCreationBlock b;
    b.x = x, b.y = y, b.dir = dir, b.side = 1, b.nation = 1, b.lives = 1000;
    pjednotka u = NewUnitRecord(b, kind, 0);
    u->placed = true;
    return u;
  }
  pjednotka Person(int x = 10, int y = 10, uint8_t dir = 2) {
    pjednotka u = Make(kKindPerson, x, y, dir);
    u->person.sex = 1;
    u->person.class_ = 1;
    u->person.colorDigit = 0;
    LoadPersonPicSets(u->id, u->nation, 1, 1, 0);
    return u;
  }
  pjednotka Vehicle(int x = 12, int y = 12, uint8_t dir = 0) {
    pjednotka u = Make(kKindVehicle, x, y, dir);
    for (int ch = 1; ch <= 100; ++ch)
      if (!VehicleChassisBase(ch).empty()) {
        u->vehicle.chassis = uint8_t(ch);
        break;
      }
    u->vehicle.engine = 1, u->vehicle.control = 1;
    u->footprintKind = 3;
    u->vehicle.movementType = 1;
    LoadVehiclePicSets(u->vehicle.chassis, 1, 1, 0);
    return u;
  }
  static void Act(pjednotka u, int32_t action, int32_t phase, int32_t count) {
    u->action = action, u->actionDone = phase, u->actionTotal = count;
  }
  // The items of a picture as text: picture number, place and depth of each.
  static std::string Items(const TRegPic* p) {
    std::string s;
    for (const TRegPicItem* i : p->items)
      s += std::to_string(i->picture) + "@" + std::to_string(i->x) + "," + std::to_string(i->y) + "z" +
           std::to_string(i->depth) + " ";
    return s;
  }
  static uint64_t Fnv(const std::string& s, uint64_t h = 1469598103934665603ull) {
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    return h;
  }
  // World frames on the painted sample ground, fog off, every option on; `Now` is the game tick.
  static inline int32_t Now = 0;
  TLayer* Screen = nullptr;
  TLayer* Full = nullptr;
  uint8_t SavedFog = 0;
  void StartFrames() {
    SavedFog = fogOff;
    fogOff = 2;
    std::string error;
    ASSERT_TRUE(ParseTerrainSections("groundbi\\painted", terrain_art::TerrainSectionFile(), error)) << error;
    ViewSize = {240, 180};
    ViewOrigin = {60, 60};
    EOptions.fill(1);
    PrepareWorldDrawing();
    TerrainSectionsChosen = true;
    StartWorldDrawing();
    Now = 0;
    ObjDrawHooks.gameTick = [] { return Now; };
    WorldLayerHooks.collectObjectChanges = [] { ComposeObjectLayer(Now); };
    WorldLayerHooks.drawObjects = DrawObjectsInRect;
    WorldLayerHooks.prepareUnitDrawMoves = PrepareUnitDrawMoves;
    Screen = NewLayer(240, 180);
    Full = NewLayer(240, 180);
  }
  // One tick and frame drawn from what changed, then the same frame redrawn from nothing.
  void ExpectIncrementalFrameEqualsFull(const std::string& what) {
    ResetObjectDrawing();
    DrawWorldFrame();
    PresentWorldLayer(Screen);
    InvalidateWorldView();
    DrawWorldFrame();
    PasteLayerToLayer(GetWorldLayer(), Full);
    for (int y = 0; y < 180; ++y)
      for (int x = 0; x < 240; ++x)
        ASSERT_EQ(LayerRow(Screen, y)[x], LayerRow(Full, y)[x]) << what << " pixel " << x << "," << y;
    PresentWorldLayer(Screen);
  }
  void EndFrames() {
    WorldLayerHooks.collectObjectChanges = nullptr;
    WorldLayerHooks.drawObjects = nullptr;
    WorldLayerHooks.prepareUnitDrawMoves = nullptr;
    ObjDrawHooks = {};
    FreeLayer(Screen);
    FreeLayer(Full);
    Screen = Full = nullptr;
    EndWorldDrawing();
    fogOff = SavedFog;
  }
};

TEST_F(UnitDrawing, WalkFramesFollowThePhaseAndTheStepFoot) {
  // class 1 walks with group 8+16: phase 5 of 10, foot clear: 8 + 1 + 8 * 4 / 10 = 12
  EXPECT_EQ(WalkFrame(8, 16, 5, 10, false), 12);
  EXPECT_EQ(WalkFrame(8, 16, 5, 10, true), 20);
  EXPECT_EQ(WalkFrame(8, 16, 10, 10, true), 24);  // never past the group
  pjednotka u = Person();
  Act(u, 2, 5, 10);
  PrepareUnitDrawMoves();
  UnitDraw(u).stepFoot = false;
  DrawPersonObject(u, 0);
  const TRegPic* p = UnitDraw(u).current;
  ASSERT_GE(p->Count(), 3);  // shadow, body, head
  const int32_t perDir = defhuman.classes[1].animCount;
  EXPECT_EQ(p->items[1]->picture, 12 + perDir * 2);
  // halfway to the neighbour in direction 2
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  HexToScreen(10, 10, x0, y0);
  HexToScreen(10 + HexDX[2], 10 + HexDY[2], x1, y1);
  EXPECT_EQ(p->items[1]->x, x0 + (x1 - x0) * 5 / 10);
  // the head from the first head block of direction 2, at the body's anchor
  EXPECT_EQ(p->items[2]->picture, 13);
}

TEST_F(UnitDrawing, TheAnimationTableTurnsAndQuantises) {
  // entry 5: six frames, the last three two directions further
  int d = 1;
  EXPECT_EQ(PersonAnimFrame(1, 12, 5, d), 52);
  EXPECT_EQ(d, 1);
  d = 1;
  EXPECT_EQ(PersonAnimFrame(12, 12, 5, d), 52);
  EXPECT_EQ(d, 3);
  // the phase the current frame began at: six jumps over twelve phases
  EXPECT_EQ(QuantizePhase(1, 12, 5), 0);
  EXPECT_EQ(QuantizePhase(4, 12, 5), 2);
  EXPECT_EQ(QuantizePhase(12, 12, 5), 10);
}

TEST_F(UnitDrawing, AVehicleTiltsInThirdsOfItsMove) {
  pjednotka v = Vehicle();
  Act(v, 2, 1, 9);
  v->moveX = v->x + 1, v->moveY = v->y, v->moveDir = 1;
  PrepareUnitDrawMoves();
  TUnitDraw& d = UnitDraw(v);
  d.tiltStart = 0, d.tiltEnd = 2;
  // tilt 0 through the first two thirds, 1 in the last third, 2 only at the last phase
  const int expected[10] = {0, 0, 0, 0, 0, 0, 1, 1, 1, 2};
  for (int p = 1; p <= 9; ++p) {
    v->actionDone = p;
    DrawVehicleObject(v, 0);
    EXPECT_EQ(d.tilt, expected[p]) << "phase " << p;
  }
}

TEST_F(UnitDrawing, TiltedPicturesShowOnlyAtTheMainHeadings) {
  pjednotka v = Vehicle(12, 12, 1);
  v->vehicle.movementType = 2;  // no jolt lifts the nose
  const std::string base = VehicleChassisBase(v->vehicle.chassis);
  auto chassisPicture = [&](int8_t tilt) {
    PrepareUnitDrawMoves();
    UnitDraw(v).tiltStart = UnitDraw(v).tiltEnd = tilt;
    DrawVehicleObject(v, 0);
    for (const TRegPicItem* i : UnitDraw(v).current->items)
      if (i->set == FindSpriteSlot(base)->set.get()) return int32_t(i->picture);
    return int32_t(0);
  };
  Act(v, 0, 0, 1);
  EXPECT_EQ(chassisPicture(2), 31 + 1 + 6 * 2);   // heading 6, tilt 2
  EXPECT_EQ(chassisPicture(-1), 49 + 1 + 6 * 1);  // tilt -1
  EXPECT_EQ(chassisPicture(0), 7);
  Act(v, 8, 1, 6);  // turning: heading 7, the plain picture whatever the tilt
  v->x = 13;        // a new move
  EXPECT_EQ(chassisPicture(2), 8);
}

TEST_F(UnitDrawing, AVehicleTurningFromFiveToZeroPassesThirtyToThirtySix) {
  pjednotka v = Vehicle(12, 12, 5);
  Act(v, 8, 1, 6);
  PrepareUnitDrawMoves();
  for (int p = 1; p <= 6; ++p) {
    v->actionDone = p;
    DrawVehicleObject(v, 0);
    EXPECT_EQ(UnitDraw(v).heading, (30 + p) % 36) << p;
  }
}

TEST_F(UnitDrawing, EveryActionCodeOfAPersonAndAVehicleComposesAsBefore) {
  pjednotka u = Person();
  pjednotka v = Vehicle();
  std::string person, vehicle;
  for (int32_t a = 0; a <= 60; ++a)
    for (int32_t p : {1, 4, 8}) {
      Act(u, a, p, 8);
      Act(v, a, p, 8);
      u->x = v->x = 10;  // a new action each time
      u->y = 10 + a % 2, v->y = 14 + a % 2;
      PrepareUnitDrawMoves();
      DrawPersonObject(u, 0);
      DrawVehicleObject(v, 0);
      person += std::to_string(a) + ":" + Items(UnitDraw(u).current) + "\n";
      vehicle += std::to_string(a) + ":" + Items(UnitDraw(v).current) + "\n";
    }
  // The composed items of every action code at three phases, as they were when the composers were
  // written: a change of any frame choice, place or depth shows here.
  EXPECT_EQ(Fnv(person), 0x552a3cfa5574f014ull) << person;
  EXPECT_EQ(Fnv(vehicle), 0x3aa22fc118dbf439ull) << vehicle;
}

TEST_F(UnitDrawing, GhostLevelsOfActions42And43) {
  pjednotka u = Person();
  Act(u, 42, 1, 4);
  const int32_t levels[4] = {3, 2, 1, 2};
  for (int32_t t = 0; t < 20; t += 5) {
    ObjDrawHooks.gameTick = nullptr;
    static int32_t now;
    now = t;
    ObjDrawHooks.gameTick = [] { return now; };
    DrawPersonObject(u, 0);
    EXPECT_EQ(UnitDraw(u).current->ghostLevel, levels[t / 5]) << t;
  }
  Act(u, 43, 1, 4);
  ObjDrawHooks.sharesPlayerTeam = [](int32_t) { return false; };
  DrawPersonObject(u, 0);
  EXPECT_EQ(UnitDraw(u).current->ghostLevel, 4);
  ObjDrawHooks.sharesPlayerTeam = [](int32_t) { return true; };
  DrawPersonObject(u, 0);
  EXPECT_EQ(UnitDraw(u).current->ghostLevel, 2);
  ObjDrawHooks = {};
}

TEST_F(UnitDrawing, AHiddenVehicleEndsWithAnEmptyChangedPicture) {
  pjednotka v = Vehicle();
  DrawVehicleObject(v, 0);
  ASSERT_GT(UnitDraw(v).current->Count(), 0);
  DrawVehicleObject(v, 2);
  EXPECT_EQ(UnitDraw(v).current->Count(), 0);
  EXPECT_TRUE(UnitDraw(v).current->changed);
}

TEST_F(UnitDrawing, ActionTwentyOneLeavesAPersonEmptyAndDyingShowsTheFall) {
  pjednotka u = Person();
  Act(u, 21, 1, 4);
  DrawPersonObject(u, 0);
  EXPECT_EQ(UnitDraw(u).current->Count(), 0);
  Act(u, 0, 0, 1);
  u->dying = 40;  // frame min(39 / 3 + 1, 12) = 12 of direction 2
  DrawPersonObject(u, 0);
  ASSERT_EQ(UnitDraw(u).current->Count(), 2);
  EXPECT_EQ(UnitDraw(u).current->items[1]->picture, 12 * 2 + 12);
}

// A building stands as high as a person on its hex: both at the height of the hex's centre node,
// and a vehicle's tilt reads the same heights.
TEST_F(UnitDrawing, BuildingsAndPeopleStandAtTheCentreNodesHeight) {
  int nx = 0, ny = 0;
  HexToNodeXY(14, 14, nx, ny);
  NodeAt(nx, ny)->height = 24;
  HexAt(14, 14).height = 12;  // the coarse hex byte differs from the drawn height
  EXPECT_EQ(HexDrawHeight(14, 14), 24);
  EXPECT_EQ(HexDrawHeight(-1, 14), 0);
  pjednotka b = Make(kKindBuilding, 14, 14, 1);
  b->building.btype = 1;
  b->maxLives = 1000;
  DrawBuildingObject(b, 0);
  EXPECT_EQ(UnitDraw(b).drawY, 18 * 14 - 24);
  pjednotka p = Person(14, 14);
  PrepareUnitDrawMoves();
  DrawPersonObject(p, 0);
  EXPECT_EQ(UnitDraw(p).drawY, UnitDraw(b).drawY);
}

// A building's main picture follows its variant: the construction stage, healthy, damaged and
// heavily damaged are blocks of six directions of the sample set; a set without the block shows
// the first.
TEST_F(UnitDrawing, TheMainPictureFollowsTheConstructionAndDamageStages) {
  EXPECT_EQ(BuildingVariantPicture(0, 3, 24), 4);
  EXPECT_EQ(BuildingVariantPicture(2, 3, 24), 16);
  EXPECT_EQ(BuildingVariantPicture(3, 5, 24), 24);
  EXPECT_EQ(BuildingVariantPicture(4, 5, 24), 6);  // no such block
  EXPECT_EQ(BuildingVariantPicture(1, -1, 6), 6);
  pjednotka b = Make(kKindBuilding, 14, 14, 1);
  b->building.btype = 1;
  b->maxLives = 1000;
  LoadBuildingPicSets(1, 0, 0);
  const std::string base = BuildingSpriteBase(1, 0);
  ASSERT_NE(FindSpriteSlot(base), nullptr);
  ASSERT_EQ(FindSpriteSlot(base)->set->Count(), 24);
  const auto mainPicture = [&] {
    DrawBuildingObject(b, 0);
    for (const TRegPicItem* i : UnitDraw(b).current->items)
      if (i->set == FindSpriteSlot(base)->set.get()) return int32_t(i->picture);
    return 0;
  };
  const struct {
    int32_t action, done, lives, livesAtStart, picture;
  } cases[] = {{18, 5, 300, 1000, 0 * 6 + 2},  // under construction: the stage
               {0, 0, 1000, 1000, 1 * 6 + 2},  // healthy
               {0, 0, 400, 400, 2 * 6 + 2},    // damaged from the start: the damage group
               {0, 0, 200, 200, 3 * 6 + 2},
               {0, 0, 400, 1000, 0 * 6 + 2}};  // damaged after standing whole: back to the stage
  for (const auto& c : cases) {
    b->action = c.action, b->actionDone = c.done, b->actionTotal = 30;
    b->lives = c.lives;
    b->building.livesAtStart = c.livesAtStart;
    EXPECT_EQ(mainPicture(), c.picture) << c.action << " " << c.lives << " " << c.livesAtStart;
  }
  // a skilled builder's site above level 5 shows the pictures of level 5
  EXPECT_EQ(BuildingSpriteBase(1, 9), BuildingSpriteBase(1, 5));
  EXPECT_EQ(BuildingSpriteBase(1, -1), "");
  b->building.level = 9;
  LoadBuildingPicSets(1, 9, 0);
  DrawBuildingObject(b, 0);
  EXPECT_GE(UnitDraw(b).current->Count(), 2);
}

TEST_F(UnitDrawing, BuildingsOverTheirMaximumAreClampedNotRaised) {
  pjednotka b = Make(kKindBuilding, 14, 14, 1);
  b->building.btype = 1;
  b->maxLives = 1000;
  b->lives = 5000;
  EXPECT_EQ(BuildingStageVariant(b), 0);
  b->lives = 400;
  EXPECT_EQ(BuildingStageVariant(b), 1);
  b->lives = 100;
  EXPECT_EQ(BuildingStageVariant(b), 2);
  // stage 1 of a construction at its first phase
  b->action = 18, b->actionDone = 1, b->actionTotal = 30;
  EXPECT_EQ(BuildingStageVariant(b), 0);
  EXPECT_NO_THROW(DrawBuildingObject(b, 0));
}

TEST_F(UnitDrawing, TheDrawListSortsUnitsFromTheTopOfTheScreenDown) {
  pjednotka low = Person(10, 14), high = Person(10, 8), mid = Person(10, 11);
  ComposeObjectLayer(0);
  const TDrawList& list = ObjectDrawList();
  ASSERT_EQ(list.entries.size(), 3u);
  EXPECT_EQ(list.entries[0].picture, UnitDraw(high).current);
  EXPECT_EQ(list.entries[1].picture, UnitDraw(mid).current);
  EXPECT_EQ(list.entries[2].picture, UnitDraw(low).current);
  // a unit that left the table is no longer listed
  const int32_t id = low->id;
  UnitTable[id] = nullptr;
  ComposeObjectLayer(1);
  EXPECT_EQ(ObjectDrawList().entries.size(), 2u);
  UnitTable[id] = low;
}

// A crowded view lists every visible picture: none is lost past the list's usual size.
TEST_F(UnitDrawing, EveryVisiblePictureIsListedBeyondFiveHundred) {
  std::vector<pjednotka> crowd;
  for (int y = 1; y <= 28; ++y)
    for (int x = y / 2 + 1; x <= y / 2 + 26; ++x) crowd.push_back(Person(x, y));
  ComposeObjectLayer(0);
  size_t visible = 0;
  for (pjednotka u : crowd) {
    TRegPic* p = UnitDraw(u).current;
    if (p && RectsIntersect(p->GetRect(), ViewRectInWorld())) ++visible;
  }
  EXPECT_GT(visible, size_t(kDrawListLimit));
  EXPECT_EQ(ObjectDrawList().entries.size(), visible);
  // and still in drawing order
  const auto& e = ObjectDrawList().entries;
  for (size_t i = 1; i < e.size(); ++i) {
    if (e[i].kind == kDrawKindUnit && e[i - 1].kind == kDrawKindUnit) {
      EXPECT_GE(e[i - 1].key, e[i].key) << i;
    }
  }
}

TEST_F(UnitDrawing, DrawingWritesNothingOfTheUnitRecord) {
  pjednotka u = Person();
  Act(u, 2, 3, 10);
  u->actionFlag = true;
  const uint8_t before = u->dir;
  const int32_t drawX = u->drawX, fromX = u->fromX, anim = u->animState1;
  PrepareUnitDrawMoves();
  ComposeObjectLayer(0);
  EXPECT_TRUE(u->actionFlag);
  EXPECT_EQ(u->dir, before);
  EXPECT_EQ(u->drawX, drawX);
  EXPECT_EQ(u->fromX, fromX);
  EXPECT_EQ(u->animState1, anim);
}

// A frame drawn from what changed shows what a frame redrawn from nothing shows, while units walk,
// turn, enter a building, die and leave the table, and the view scrolls.
TEST_F(UnitDrawing, AnIncrementalFrameEqualsAFullRedrawWithUnitsMoving) {
  StartFrames();
  std::vector<pjednotka> people;
  for (int k = 0; k < 8; ++k) people.push_back(Person(6 + k % 4, 6 + k / 4 * 2, uint8_t(k % 6)));
  pjednotka v = Vehicle(9, 10, 1);
  pjednotka b = Make(kKindBuilding, 12, 8, 0);
  for (int t = 1; t <= 100 && BuildingSpriteBase(t, 0).empty(); ++t) b->building.btype = uint8_t(t + 1);
  LoadBuildingPicSets(b->building.btype, 0, 0);
  DrawWorldFrame();
  PresentWorldLayer(Screen);
  std::mt19937 random(53);
  for (int step = 0; step < 120; ++step) {
    ++Now;
    const int what = int(random() % 8);
    pjednotka u = people[random() % people.size()];
    if (what < 3 && UnitTable[u->id] == u) {  // a step or a turn
      const int32_t a = int32_t(random() % 9);
      if (u->action != a || u->actionDone >= u->actionTotal) Act(u, a, 1, 6);
      else ++u->actionDone;
    } else if (what == 3) {  // the vehicle drives on
      if (v->actionDone >= v->actionTotal) Act(v, 2, 1, 8), v->moveX = v->x + 1, v->moveY = v->y, v->moveDir = 1;
      else if (++v->actionDone == v->actionTotal) v->x = v->moveX;
    } else if (what == 4 && UnitTable[u->id] == u) {  // into the building and out again
      u->placed = !u->placed;
    } else if (what == 5 && UnitTable[u->id] == u) {  // dying, then gone from the table
      if (u->dying < 40) u->dying += 7;
      else UnitTable[u->id] = nullptr;
    } else if (what == 6) {
      ViewOrigin.x += int(random() % 41) - 20;
      ViewOrigin.y += int(random() % 41) - 20;
      ClampViewport();
    } else {
      b->lives = b->lives > 300 ? 200 : 900;  // damage shows another variant
    }
    ExpectIncrementalFrameEqualsFull("step " + std::to_string(step) + " (" + std::to_string(what) + ")");
    if (HasFatalFailure()) break;
  }
  for (pjednotka p : people) UnitTable[p->id] = p;
  EndFrames();
}

TEST_F(UnitDrawing, AnimalsChooseTheirFramesByClassActionAndState) {
  struct Case {
    int cls, action, phase, count, state, aim;
    bool foot;
    int frame, dir;  // the animal faces direction 1, came from 2, goes to 3, moves along 4
  } cases[] = {
      {14, 1, 1, 10, 0, 0, false, 20, 2},   // the tiger: entry 30 facing where it came from
      {14, 2, 6, 10, 0, 0, false, 12, 1},   // entry 29 facing its direction
      {14, 11, 1, 4, 19, -1, false, 70, 1}, // state 19 by aim 255: entry 49
      {14, 11, 1, 4, 19, 7, false, 2, 1},   // an aim not listed
      {14, 11, 1, 4, 5, 0, false, 2, 1},
      {21, 4, 3, 6, 0, 0, false, 1, 3},     // the horse: frame 1 facing where it goes
      {21, 11, 1, 10, 27, 0, false, 8, 1},  // entry 80
      {18, 2, 1, 6, 0, 0, true, 10, 4},     // the phororhacos: entry 44 with the step foot
      {18, 2, 1, 6, 0, 0, false, 16, 4},    // else 45
      {19, 11, 1, 5, 21, 0, false, 22, 1},  // the frog: entry 63
      {13, 3, 0, 5, 0, 0, false, 13, 4},    // class 13: the entry's picture itself, phase 0 kept
      {20, 4, 1, 6, 0, 0, false, 20, 2},    // class 20: entry 69 turned four directions on
      {20, 7, 1, 6, 0, 0, false, 1, 1},     // an action no animal lists
  };
  for (const Case& c : cases) {
    pjednotka u = Make(kKindPerson, 10, 10, 1);
    u->person.class_ = uint8_t(c.cls);
    Act(u, c.action, c.phase, c.count);
    u->animState1 = c.state;
    u->turretDir = int8_t(c.aim);
    u->moveDir = 4;
    TUnitDraw d;
    d.fromDir = 2, d.toDir = 3, d.stepFoot = c.foot;
    int32_t dir = -1;
    EXPECT_EQ(AnimalFrame(u, d, dir), c.frame) << "class " << c.cls << " action " << c.action;
    EXPECT_EQ(dir, c.dir) << "class " << c.cls << " action " << c.action;
  }
}

TEST_F(UnitDrawing, CarriedBoxesAndPlaceholderFigures) {
  EXPECT_EQ(CarriedBoxBase(1, 1, 2, 1), "people\\u-m-eng-box1");
  EXPECT_EQ(CarriedBoxBase(3, 2, 2, 3), "people\\r-f-eng-box3");
  EXPECT_EQ(CarriedBoxBase(2, 1, 6, 2), "people\\opicak-box2");
  EXPECT_EQ(CarriedBoxBase(1, 1, 2, 0), "");
  // an engineer standing with a box of cans: box frame 45 - 44 + 2 = 3 of its direction
  pjednotka u = Make(kKindPerson, 10, 10, 2);
  u->person.sex = 1, u->person.class_ = 2;
  LoadPersonPicSets(u->id, 1, 2, 1, 0);
  u->person.cargoKind = 1, u->person.cargoAmount = 10;
  DrawPersonObject(u, 0);
  const TRegPic* p = UnitDraw(u).current;
  std::string sets;
  for (const TRegPicItem* i : p->items) sets += (i->setType == 'S' ? "S" : "") + std::to_string(i->picture) + " ";
  EXPECT_EQ(sets.substr(sets.find("S39")), "S39 39 13 ") << sets;  // after the body, before the head
  u->person.cargoAmount = 0;
  DrawPersonObject(u, 0);
  EXPECT_EQ(UnitDraw(u).current->Count(), p->Count() - 2);

  // a class without a sprite set for the nation and sex: the figure and its three lines
  int cls = 1, nation = 1;
  while (cls <= 21 && !PersonSpriteBase(nation, cls, 1).empty())
    if (++nation > 3) nation = 1, ++cls;
  ASSERT_LE(cls, 21);
  pjednotka w = Make(kKindPerson, 12, 12, 4);
  w->nation = uint8_t(nation), w->person.sex = 1, w->person.class_ = uint8_t(cls);
  Act(w, 11, 3, 8);
  DrawPersonObject(w, 0);
  std::string items;
  for (const TRegPicItem* i : UnitDraw(w).current->items) items += std::to_string(i->picture) + " ";
  // figure 5 (direction 4) and 8 (sex 1); the class's character; "11"; "3/8"
  const std::string classPicture = cls + 13 <= 26 ? std::to_string(cls + 13) + " " : "";
  EXPECT_EQ(items, "5 8 " + classPicture + "2 2 4 11 9 ");
}

TEST(BuildingAnimations, LoopsAndBackAndForthFollowTheTick) {
  TBuildingAnimEntry loop;
  loop.speed = 35, loop.pause = 100;  // ten frames over 100 ticks, then 100 ticks of nothing
  TBuildingAnimEntry swing = loop;
  swing.style = 1, swing.pause = 20, swing.pause2 = 30;
  TBuildingAnimEntry still = loop;
  still.speed = 0;
  struct Case {
    const TBuildingAnimEntry* e;
    int32_t tick, frame;
  } cases[] = {{&loop, 0, 1},     {&loop, 99, 10},   {&loop, 100, 0},   {&loop, 199, 0},   {&loop, 200, 1},
               {&loop, -1, 0},    {&swing, 0, 1},    {&swing, 100, 0},  {&swing, 120, 10}, {&swing, 219, 1},
               {&swing, 220, 0},  {&swing, 250, 1},  {&still, 5, 0}};
  for (const Case& c : cases) EXPECT_EQ(BuildingAnimFrame(*c.e, 10, c.tick), c.frame) << c.e->style << " at " << c.tick;
}

TEST_F(UnitDrawing, BuildingsChooseTheirVariantByDamageStageAndWork) {
  pjednotka b = Make(kKindBuilding, 14, 14, 1);
  int t = 1;
  while (t <= 100 && BuildingSpriteBase(t, 0).empty()) ++t;
  b->building.btype = uint8_t(t);
  b->maxLives = 1000, b->lives = 1000, b->building.livesAtStart = 1000;
  // the sample types: phase 0 the construction stage 1, phase 1 the healthy variant
  EXPECT_EQ(BuildingAnimVariant(t, BuildingDrawState(b)), 1);
  Act(b, 18, 1, 30);
  EXPECT_EQ(BuildingDrawState(b).stage, 1);
  EXPECT_EQ(BuildingAnimVariant(t, BuildingDrawState(b)), 0);
  Act(b, 0, 0, 1);
  b->lives = 400;  // damaged: no variant of group 2
  EXPECT_EQ(BuildingDrawState(b).group, 2);
  // with three damage stages: stage 3 at 400 hit points, (3 - 2) x 100 / 250 + 1 = 1 at 100
  const int32_t stages = defbuildings.buildings[t].bPhaseCount;
  defbuildings.buildings[t].bPhaseCount = 3;
  EXPECT_EQ(BuildingDrawState(b).stage, 3);
  b->lives = 100;
  EXPECT_EQ(BuildingDrawState(b).stage, 1);
  b->building.livesAtStart = 300;  // never healthy: no stage
  EXPECT_EQ(BuildingDrawState(b).stage, 0);
  defbuildings.buildings[t].bPhaseCount = stages;
  b->lives = 5000;  // above the maximum: healthy, no fault
  EXPECT_EQ(BuildingDrawState(b).group, 1);
  b->building.insideCount = 1;
  EXPECT_TRUE(BuildingDrawState(b).manned);
  EXPECT_FALSE(BuildingDrawState(b).idle);
  b->building.insideCount = 0;

  // damaged animation entries of the rules draw nothing and raise nothing: an effect number
  // beyond the table, a part number beyond 3, a speed of 0
  b->lives = 1000;
  const auto saved = defbuildings.buildings[t].phases[1];
  auto phase = std::make_shared<tdefbuildingphase>(*saved);
  for (auto& dir : phase->directions) dir.items.clear();
  for (int16_t set : {int16_t(-1), int16_t(5000), int16_t(-7)}) {
    TBuildingAnimEntry e;
    e.set = set;
    e.speed = 0;
    phase->directions[1].items.push_back(EncodeBuildingAnimItem(e));
  }
  defbuildings.buildings[t].phases[1] = phase;
  LoadBuildingPicSets(t, 0, 0);
  EXPECT_NO_THROW(DrawBuildingObject(b, 0));
  EXPECT_EQ(UnitDraw(b).current->Count(), 2);  // the building and its shadow
  defbuildings.buildings[t].phases[1] = saved;
}

TEST(CrewFlashes, PositionsFaceOutOfTheCentreAndEachIsTakenOnce) {
  // the directions of offsets from the centre, y measured upwards
  struct Case {
    int32_t dx, dy, direction;
  } const cases[] = {{10, 0, 4}, {-10, 0, 22}, {0, -10, 31}, {0, 10, 13}, {10, -10, 0}, {0, 0, -1}};
  for (const Case& c : cases) EXPECT_EQ(CrewSlotDirection(c.dx, c.dy), c.direction) << c.dx << "," << c.dy;
  const std::vector<TCrewSlot> slots = {{0, 0, -1}, {5, 0, 10}, {6, 0, 12}, {7, 0, 8}, {8, 0, 30}};
  // three members aiming the same way take three different positions, nearest first, the
  // centre never; a fourth finds the last one, a fifth none
  EXPECT_EQ(AssignCrewSlots(slots, {11, 11, 11, 11, 11}), (std::vector<int32_t>{1, 2, 3, 4, -1}));
  EXPECT_EQ(AssignCrewSlots(slots, {9}), std::vector<int32_t>{1});  // ties: the first
  // the tables of armouries and barracks of the three nations; none for other kinds
  for (int kind : {4, 5})
    for (int nation = 1; nation <= 3; ++nation) {
      const auto& list = CrewFiringSlots(kind, nation, 2);
      ASSERT_GT(list.size(), 3u);
      EXPECT_EQ(list[0].aim, -1);
    }
  EXPECT_TRUE(CrewFiringSlots(6, 1, 0).empty());
  EXPECT_TRUE(CrewFiringSlots(4, 0, 0).empty());
}

TEST_F(UnitDrawing, CrewsFireFromTheirBuildingAndLaboratoriesShowTheirExtensionParts) {
  auto typeOfKind = [](int32_t kind) {
    for (int t = 1; t <= 100; ++t)
      if (defbuildings.buildings[t].kind == kind && !BuildingSpriteBase(t, 0).empty()) return t;
    return 0;
  };
  pjednotka b = Make(kKindBuilding, 14, 14, 1);
  b->building.btype = uint8_t(typeOfKind(5));
  ASSERT_NE(b->building.btype, 0);
  b->maxLives = 1000;
  LoadBuildingPicSets(b->building.btype, 0, 0);
  static int32_t frame;
  ObjDrawHooks.frameCounter = [] { return frame; };
  frame = 2;
  std::vector<pjednotka> crew;
  for (int k = 0; k < 3; ++k) {
    pjednotka m = Person(14, 14, 1);
    m->placed = false;
    m->turretDir = 20, m->firePhase = 2;
    b->building.inside[k] = m;
    crew.push_back(m);
  }
  b->building.insideCount = 3;
  const TSpriteSlot* flash = FindSpriteSlot(FlashSpriteBase(1));
  auto flashes = [&] {
    DrawBuildingObject(b, 0);
    std::set<std::pair<int32_t, int32_t>> at;
    int32_t n = 0;
    for (const TRegPicItem* i : UnitDraw(b).current->items)
      if (i->set == flash->set.get()) {
        at.insert({i->x, i->y}), ++n;
        EXPECT_EQ(i->depth, -112);
      }
    return std::make_pair(n, int32_t(at.size()));
  };
  EXPECT_EQ(flashes(), std::make_pair(3, 3));  // three firing members, three places
  crew[1]->firePhase = 0;
  EXPECT_EQ(flashes(), std::make_pair(2, 2));
  crew[1]->firePhase = 2;
  crew[1]->action = 11;  // a member not standing fires only with its flag
  EXPECT_EQ(flashes(), std::make_pair(2, 2));
  crew[1]->attackFlag = true;
  EXPECT_EQ(flashes(), std::make_pair(3, 3));
  b->building.insideCount = 0;
  for (auto& m : b->building.inside) m = nullptr;

  // a bunker: its weapon turns on the mount of its aim-following animation, the first crew
  // member's head over it; the shot leaves the weapon's muzzle
  b->building.btype = uint8_t(typeOfKind(32));
  ASSERT_NE(b->building.btype, 0);
  b->building.turretWeapon = 2;
  LoadUnitPictures(b);
  b->turretDir = 7;
  pjednotka gunner = Person(14, 14, 1);
  gunner->placed = false;
  b->building.inside[0] = gunner;
  b->building.insideCount = 1;
  DrawBuildingObject(b, 0);
  const TSpriteSlot* mount = FindSpriteSlot(BuildingAnimSpriteBase(b->building.btype, 0, 3));
  const TSpriteSlot* gun = FindSpriteSlot(WeaponSpriteBase(2));
  const TSpriteSlot* head = FindSpriteSlot("people\\m-0head");
  ASSERT_TRUE(mount && mount->Loaded() && gun && gun->Loaded() && head && head->Loaded());
  const TRegPicItem *mountItem = nullptr, *gunItem = nullptr, *headItem = nullptr;
  for (const TRegPicItem* i : UnitDraw(b).current->items) {
    if (i->set == mount->set.get()) mountItem = i;
    if (i->set == gun->set.get()) gunItem = i;
    if (i->set == head->set.get()) headItem = i;
  }
  ASSERT_TRUE(mountItem && gunItem && headItem) << Items(UnitDraw(b).current) << !!mountItem << !!gunItem << !!headItem;
  EXPECT_EQ(mountItem->picture, 1);  // an own set while the building does not work: aim 0
  EXPECT_EQ(gunItem->picture, 7 + 1);
  EXPECT_EQ(headItem->picture, 7 + 1);
  TExtraCursor mc = TExtraCursor::Of(mount->set->GetPic(1));
  int16_t A[3], B[3];
  SkipExtraPair(mc);
  ReadExtraTriple(mc, A[0], A[1], A[2]);
  ReadExtraTriple(mc, B[0], B[1], B[2]);
  EXPECT_EQ(gunItem->x, mountItem->x + A[0]);
  EXPECT_EQ(gunItem->y, mountItem->y + A[2]);
  EXPECT_EQ(gunItem->depth, A[1] + 32);
  EXPECT_EQ(headItem->x, gunItem->x + B[0]);
  EXPECT_EQ(headItem->y, gunItem->y + B[2]);
  EXPECT_EQ(headItem->depth, B[1] + 32);
  b->building.insideCount = 0;  // no crew: no head
  b->building.inside[0] = nullptr;
  DrawBuildingObject(b, 0);
  for (const TRegPicItem* i : UnitDraw(b).current->items) EXPECT_NE(i->set, head->set.get());
  b->building.turretWeapon = 0;

  // a laboratory with its two parts: each part's pictures at its own hex
  b->building.btype = uint8_t(typeOfKind(6));
  const int32_t part = typeOfKind(9);
  ASSERT_NE(b->building.btype, 0);
  ASSERT_NE(part, 0);
  LoadBuildingPicSets(b->building.btype, 0, 0);
  DrawBuildingObject(b, 0);
  const int32_t alone = UnitDraw(b).current->Count();
  b->building.isLab = true;
  b->building.labKind1 = b->building.labKind2 = uint8_t(part);
  b->building.labX1 = 16, b->building.labY1 = 15, b->building.labDir1 = 4;
  b->building.labX2 = 0, b->building.labY2 = -3;  // off the map: not drawn
  DrawBuildingObject(b, 0);
  ASSERT_GE(UnitDraw(b).current->Count(), alone + 2);  // its shadow, its picture and its animations
  const TRegPicItem* shadow = UnitDraw(b).current->items[size_t(alone)];
  EXPECT_EQ(shadow->x, 28 * 16 - 14 * 15);
  EXPECT_EQ(shadow->picture, 6 * 1 + 4 + 1);  // direction 4 of the healthy variant (the second block)
  FreeUnitPalettes(b);
  ObjDrawHooks = {};
}

TEST_F(UnitDrawing, TheEffectsPassAddsTheAnimatedPartsBuildingsSkip) {
  pjednotka b = Make(kKindBuilding, 8, 8, 0);
  HexAt(8, 8).unit = b;
  HexAt(8, 8).occupancy |= 2;
  HexAt(9, 8).unit = b;  // a footprint hex: not visited again
  TSpriteSlot* flame = FindSpriteSlot("efects\\ohen\\plamen");
  ASSERT_TRUE(flame && flame->Loaded());
  TRegPic* p = new TRegPic("budova ");
  p->reduced = true;
  p->AddPicture(200, 140, -40, flame->set.get(), 1, nullptr);
  p->AddPicture(210, 130, 44, flame->set.get(), 2, nullptr);
  UnitDraw(b).current = p;
  UnitDraw(b).previous = new TRegPic("budova ");
  TLayer* layer = NewLayer(800, 600);
  TRegBack back;
  back.SetLayer(layer);
  ViewOrigin = {20, 10};
  AddUnitEffectItems(back);
  EXPECT_EQ(back.ItemCount(), 2);
  p->reduced = false;  // not a building's reduced picture: nothing
  back.Reset();
  AddUnitEffectItems(back);
  EXPECT_EQ(back.ItemCount(), 0);
  HexAt(8, 8).unit = HexAt(9, 8).unit = nullptr;
  FreeLayer(layer);
}

TEST_F(UnitDrawing, BurningVehiclesShowFlamesAndSmokeAndDetectedUnitsTheirMarks) {
  struct Case {
    int8_t fire;
    int32_t lives;
    uint8_t chassisClass;
    int32_t picture;  // of 8 flame frames; 0 none
  } const cases[] = {
      {0, 200, 1, 0},    // not burning
      {7, 251, 1, 0},    // burning but not hurt enough
      {7, 250, 1, 3},    // |7| div 3 + 1
      {-26, 100, 1, 1},  // the counter's sign does not matter: 26 div 3 = 8, mod 8
      {9, 100, 3, 0},    // a ridden animal never burns
  };
  pjednotka v = Vehicle(10, 10, 0);
  for (const Case& c : cases) {
    v->firePhase = c.fire, v->lives = c.lives, v->vehicle.chassisClass = c.chassisClass;
    EXPECT_EQ(VehicleFlamePicture(v, 8), c.picture) << int(c.fire) << " " << c.lives;
  }
  v->vehicle.chassisClass = 1;
  HexAt(10, 10).unit = v;
  HexAt(10, 10).occupancy |= 2;
  DrawVehicleObject(v, 0);
  const TUnitDraw& d = UnitDraw(v);
  // a ring of two live puffs and one unborn
  TSmokeRing& ring = v->vehicle.smoke;
  ring = {};
  ring.puffs[0] = {100 * 300, 100 * 200, 0, 0, 2, 3};
  ring.puffs[1] = {100 * 302, 100 * 196, 0, 0, 3, 1};
  ring.puffs[2] = {0, 0, 0, 0, 2, -4};
  ring.head = 0, ring.tail = 3;
  v->firePhase = 7, v->lives = 200;
  static int32_t now;
  now = 40;
  ObjDrawHooks.gameTick = [] { return now; };
  TLayer* layer = NewLayer(800, 600);
  TRegBack back;
  back.SetLayer(layer);
  auto listed = [&] {
    std::string s;
    for (int i = 0; i < back.ItemCount(); ++i) {
      const TRegBackItem& it = back.Item(i);
      std::string name;
      for (const char* base : {"efects\\ohen\\plamen", "efects\\ohen\\obl1", "efects\\ohen\\obl2",
                               "misc\\loga\\logo_biodetect", "misc\\loga\\logo_sibdetect"})
        if (FindSpriteSlot(base)->set.get() == it.set) name = base;
      s += name + " " + std::to_string(it.picture) + "@" + std::to_string(it.x) + "," + std::to_string(it.y) + "; ";
    }
    back.Reset();
    back.SetLayer(layer);
    return s;
  };
  const std::string at = std::to_string(d.drawX) + "," + std::to_string(d.drawY - 45);
  AddUnitEffectItems(back);
  EXPECT_EQ(listed(), "efects\\ohen\\plamen 3@" + at + "; efects\\ohen\\obl2 1@302,173; efects\\ohen\\obl1 3@300,177; ");
  // fog on and the viewer does not see it: no fire nor smoke, but the mark of its detection
  const uint8_t savedFog = fogOff;
  fogOff = 0;
  ObjDrawHooks.viewerSees = [](const tclovek*) { return false; };
  EXPECT_EQ(listed(), "");
  AddUnitEffectItems(back);
  EXPECT_EQ(listed(), "");
  const int32_t frames = FindSpriteSlot("misc\\loga\\logo_sibdetect")->set->Count();
  const std::string mark = std::to_string((now + 20) / 4 % frames + 1) + "@" + std::to_string(d.drawX) + "," +
                           std::to_string(d.drawY - 10) + "; ";
  for (uint8_t state : {1, 2}) {
    v->minimapMark = state;
    AddUnitEffectItems(back);
    EXPECT_EQ(listed(), std::string(DetectionMarkSet(state)) + " " + mark);
  }
  // seen, it shows no mark
  ObjDrawHooks.viewerSees = [](const tclovek*) { return true; };
  v->firePhase = 0;
  ring.head = ring.tail;  // an empty ring draws nothing
  AddUnitEffectItems(back);
  EXPECT_EQ(listed(), "");
  fogOff = savedFog;
  HexAt(10, 10).unit = nullptr;
  ObjDrawHooks = {};
  FreeLayer(layer);
}

TEST(MuzzleFlashes, PicturesFollowTheStyleTheFireCounterAndTheAim) {
  struct Case {
    int32_t style, counter, aim, frame, picture;
  } const cases[] = {
      {1, 1, 10, 2, 11}, {1, 1, 10, 4, 0},  {1, 0, 10, 2, 0},   // style 1: odd halves of the frame count
      {2, 1, 5, 0, 42},  {2, 3, 5, 0, 42},  {2, 4, 5, 0, 6},    // style 2: small, full, small, fading
      {2, 8, 5, 0, 42},  {2, 12, 5, 0, 78}, {2, 13, 5, 0, 0},   {4, 10, 35, 0, 108},
      {3, -30, 0, 0, 1}, {3, -28, 0, 0, 1}, {3, -27, 0, 0, 0},  // style 3: three ticks of a long count
      {5, -10, 2, 0, 3}, {5, -7, 2, 0, 0},                      // style 5: the short one
      {6, 1, 20, 0, 1},  {6, 6, 20, 0, 6},  {6, 7, 20, 0, 0},   // style 6: the counter is the picture
      {7, 1, 0, 0, 0},   {2, 2, -1, 0, 72},                     // no such style; aims wrap
  };
  for (const Case& c : cases)
    EXPECT_EQ(MuzzleFlashPicture(c.style, c.counter, c.aim, c.frame), c.picture)
        << c.style << " " << c.counter << " " << c.aim << " " << c.frame;
}

TEST_F(UnitDrawing, FiringPeopleAndTurretsFlashAtTheirMuzzles) {
  static int32_t now, frame;
  ObjDrawHooks.gameTick = [] { return now; };
  ObjDrawHooks.frameCounter = [] { return frame; };
  auto flashes = [](const tclovek* u, int32_t set) {
    const TSpriteSlot* slot = FindSpriteSlot(FlashSpriteBase(set));
    std::string s;
    for (const TRegPicItem* i : UnitDraw(u).current->items)
      if (slot && i->set == slot->set.get())
        s += std::to_string(i->picture) + "@" + std::to_string(i->x) + "," + std::to_string(i->y) + "z" +
             std::to_string(i->depth) + " ";
    return s;
  };
  // a soldier of flash style 1 standing and firing: flash set 1 at his shot origin, depth negated
  pjednotka p = Person(10, 10, 2);
  ASSERT_EQ(defhuman.classes[1].attacks[1].anim[1], 1);
  ASSERT_EQ(defhuman.classes[1].attacks[1].anim[3], 1);
  p->turretDir = 14;
  p->firePhase = 3;
  frame = 2;
  DrawPersonObject(p, 0);
  const TUnitDraw& pd = UnitDraw(p);
  const std::string at = "@" + std::to_string(pd.shotX) + "," + std::to_string(pd.shotY) + "z" + std::to_string(-pd.shotZ) + " ";
  EXPECT_EQ(flashes(p, 1), std::to_string(pd.aim + 1) + at);
  frame = 4;  // the even halves of the frame count show none
  DrawPersonObject(p, 0);
  EXPECT_EQ(flashes(p, 1), "");
  frame = 2;
  p->action = 1, p->actionDone = 1, p->actionTotal = 10;  // walking with a counter: no flash
  DrawPersonObject(p, 0);
  EXPECT_EQ(flashes(p, 1), "");
  p->attackFlag = true;  // the firing flag shows it in any action
  DrawPersonObject(p, 0);
  EXPECT_FALSE(flashes(p, 1).empty());

  // a light gun (flash type 2 of flash set 2) on a vehicle: the flash at the muzzle anchor
  pjednotka v = Vehicle(14, 14, 1);
  const int32_t gun = 3;
  tdefweapon& w = defvehicles.weapons[gun];
  const tdefweapon saved = w;
  ASSERT_EQ(w.attack.anim[2], 2);
  v->vehicle.weapon = uint8_t(gun);
  LoadWeaponPicSets(gun);
  v->turretDir = 0;
  v->firePhase = 5;  // 4 to 6: the full flash, a + 1
  DrawVehicleObject(v, 0);
  const TUnitDraw& vd = UnitDraw(v);
  // the flash shows the turret's direction D: the turret's picture is D + 1
  TPicSet* turret = FindSpriteSlot(WeaponSpriteBase(gun))->set.get();
  int32_t D = -1;
  for (const TRegPicItem* i : vd.current->items)
    if (i->set == turret) D = i->picture - 1;
  ASSERT_GE(D, 0);
  EXPECT_EQ(flashes(v, 2), std::to_string(D + 1) + "@" + std::to_string(vd.shotX) + "," + std::to_string(vd.shotY) + "z" +
                               std::to_string(-vd.shotZ) + " ");
  // two and three flash points: the second muzzle, and the midpoint between them
  TExtraCursor c = TExtraCursor::Of(turret->GetPic(uint32_t(D + 1)));
  int16_t A[3], B[3];
  SkipExtraPair(c);
  ReadExtraTriple(c, A[0], A[1], A[2]);
  ReadExtraTriple(c, B[0], B[1], B[2]);
  const int32_t x = vd.shotX - A[0], y = vd.shotY - A[2], z = vd.shotZ - A[1];
  auto item = [&](int32_t ax, int32_t az, int32_t ay) {
    return std::to_string(D + 1) + "@" + std::to_string(x + ax) + "," + std::to_string(y + ay) + "z" + std::to_string(-(z + az)) + " ";
  };
  w.attack.anim[1] = 3;
  DrawVehicleObject(v, 0);
  EXPECT_EQ(flashes(v, 2), item(A[0], A[1], A[2]) + item((A[0] + B[0]) / 2, (A[1] + B[1]) / 2, (A[2] + B[2]) / 2) +
                               item(B[0], B[1], B[2]));
  w.attack.anim[1] = 0;  // no flash points: no flash
  DrawVehicleObject(v, 0);
  EXPECT_EQ(flashes(v, 2), "");
  w.attack.anim[1] = 1;
  // a turning barrel moves its flash through the picture's first six anchors, two ticks each
  w.dischargeType = 3;
  for (now = 0; now < 14; now += 2) {
    TExtraCursor e = TExtraCursor::Of(turret->GetPic(uint32_t(D + 1)));
    SkipExtraPair(e);
    int16_t k[3] = {0, 0, 0};
    for (int32_t n = 0; n <= (now / 2) % 6; ++n) ReadExtraTriple(e, k[0], k[1], k[2]);
    DrawVehicleObject(v, 0);
    EXPECT_EQ(flashes(v, 2), item(k[0], k[1], k[2])) << now;
  }
  w.dischargeType = saved.dischargeType;
  v->firePhase = 0;
  DrawVehicleObject(v, 0);
  EXPECT_EQ(flashes(v, 2), "");
  w = saved;

  // weapon kind 8 works in action 55 with the blinking light of kind 15's set at its second
  // anchor: still in the first fifth of the phases, then every four ticks
  tdefweapon& w8 = defvehicles.weapons[8];
  tdefweapon& w15 = defvehicles.weapons[15];
  const tdefweapon saved8 = w8, saved15 = w15;
  w8 = saved, w15 = defvehicles.weapons[2];
  LoadWeaponPicSets(8);
  v->vehicle.weapon = 8;
  const TSpriteSlot* light = FindSpriteSlot(WeaponSpriteBase(15));
  ASSERT_TRUE(light && light->Loaded());
  auto lights = [&] {
    DrawVehicleObject(v, 0);
    std::vector<int32_t> p;
    for (const TRegPicItem* i : UnitDraw(v).current->items)
      if (i->set == light->set.get() && i->depth < 0) p.push_back(i->picture);
    return p;
  };
  EXPECT_TRUE(lights().empty());  // not at work
  const int32_t facing = vd.heading / 6;
  Act(v, 55, 2, 10);
  now = 4;
  EXPECT_EQ(lights(), std::vector<int32_t>{facing + 1});
  Act(v, 55, 3, 10);
  EXPECT_EQ(lights(), std::vector<int32_t>{facing + 6 + 1});  // (4 div 4) mod 2 = 1
  now = 8;
  EXPECT_EQ(lights(), std::vector<int32_t>{facing + 1});
  w8 = saved8, w15 = saved15;
  ObjDrawHooks = {};
}

TEST_F(UnitDrawing, EngineAndControlPartsFollowTheirStylesAndTheDriverShowsHisHead) {
  pjednotka v = Vehicle(12, 12, 1);
  tdefchassis& ch = defvehicles.chassis[v->vehicle.chassis];
  const tdefchassis saved = ch;
  static int32_t now;
  ObjDrawHooks.gameTick = [] { return now; };
  // the pictures the vehicle shows of one set
  auto pictures = [&](const std::string& base) {
    DrawVehicleObject(v, 0);
    const TSpriteSlot* slot = FindSpriteSlot(base);
    std::vector<int32_t> p;
    for (const TRegPicItem* i : UnitDraw(v).current->items)
      if (slot && i->set == slot->set.get()) p.push_back(i->picture);
    return p;
  };
  const std::string engine = VehicleEngineBase(v->vehicle.chassis, 1);
  const int32_t heading = 6 + 1;  // heading 6 of direction 1
  // the chassis picture: the heading's, or a tilted one when the wheels' jolt lifts the nose
  const std::vector<int32_t> chassis = pictures(VehicleChassisBase(v->vehicle.chassis));
  ASSERT_EQ(chassis.size(), 1u);
  const int32_t F = chassis[0];
  EXPECT_TRUE(F == heading || F == 31 + 1 + 6) << F;
  // two frames, five ticks each: the engine's block alternates with k = (tick + number + engine) / 5
  ch.anim[1].animEngine[1] = 2, ch.anim[2].animEngine[1] = 5;
  for (now = 0; now < 20; now += 3) {
    const int32_t k = (now + v->id + 1) / 5;
    EXPECT_EQ(pictures(engine), std::vector<int32_t>{F + 72 * (k % 2)}) << now;
  }
  ch.anim[1].animEngine[1] = 0;  // no style: no engine picture
  EXPECT_TRUE(pictures(engine).empty());
  ch.anim[1].animEngine[1] = 1;
  EXPECT_EQ(pictures(engine), std::vector<int32_t>{F});
  // four wheels of style 1 at their anchors: heading + 1 standing still
  EXPECT_EQ(pictures(VehicleWheelBase(ch.wheelNumbers[1])), std::vector<int32_t>(size_t(ch.wheelCount), heading));
  // a driver: his head at the chassis' head anchor, heading + 1
  pjednotka driver = Person(12, 12, 1);
  v->vehicle.driver = driver;
  EXPECT_EQ(pictures("people\\m-0head"), std::vector<int32_t>{heading});
  v->vehicle.driver = nullptr;
  ch = saved;
  ObjDrawHooks = {};
}

TEST_F(UnitDrawing, HoveringVehiclesFloatOverTheirShadowsAndFlagsAndNumbersShow) {
  struct Lift {
    int action, p, n, counter, lift;
  } const lifts[] = {{0, 0, 1, 20, 18},  // hovering in place: round(2 sin(pi / 2)) + 16
                     {9, 0, 1, 40, 16},  {0, 0, 1, 0, 0},     {12, 5, 10, 0, 8}, {12, 10, 10, 0, 16},
                     {13, 5, 20, 3, 12}, {13, 5, 20, 0, 0},   {1, 3, 10, 7, 16}, {1, 3, 10, 0, 0}};
  for (const Lift& c : lifts) EXPECT_EQ(HoverLift(c.action, c.p, c.n, c.counter), c.lift) << c.action << " " << c.counter;
  pjednotka v = Vehicle(12, 12, 2);
  const TSpriteSlot* chassis = FindSpriteSlot(VehicleChassisBase(v->vehicle.chassis));
  auto shadows = [&] {
    DrawVehicleObject(v, 0);
    std::vector<std::array<int32_t, 3>> at;
    for (const TRegPicItem* i : UnitDraw(v).current->items)
      if (i->set == chassis->companion.get()) at.push_back({i->x, i->y, i->depth});
    return at;
  };
  const auto ground = shadows();
  ASSERT_EQ(ground.size(), 1u);
  v->vehicle.movementType = 7;
  v->animState3 = 20;  // the engine has run 20 ticks in place
  const auto hovering = shadows();
  ASSERT_EQ(hovering.size(), 2u);
  // the ground shadow moved by (5, -2), the body and its own shadow 18 pixels up
  EXPECT_EQ(hovering[0], (std::array<int32_t, 3>{ground[0][0] + 5, ground[0][1] - 2, 27 + 34 + 2}));
  EXPECT_EQ(hovering[1], (std::array<int32_t, 3>{ground[0][0], ground[0][1] - 18, 34 + 9 + 2}));
  v->vehicle.movementType = 1;
  v->animState3 = 0;
  // the flag at the weapon anchor, the picture of the heading
  const TSpriteSlot* flag = FindSpriteSlot(kVehicleFlagSet);
  ASSERT_TRUE(flag && flag->Loaded());
  auto flags = [&] {
    DrawVehicleObject(v, 0);
    std::string s;
    for (const TRegPicItem* i : UnitDraw(v).current->items)
      if (i->set == flag->set.get())
        s += std::to_string(i->picture) + "@" + std::to_string(i->x - UnitDraw(v).shotX) + "," +
             std::to_string(i->y - UnitDraw(v).shotY);
    return s;
  };
  EXPECT_EQ(flags(), "");
  v->mark = 1;
  EXPECT_EQ(flags(), "13@0,0");  // heading 12 of direction 2
  // the number in the vehicle's marks
  v->displayNumber = 105;
  v->selected = true;
  HexAt(12, 12).unit = v, HexAt(12, 12).occupancy |= 2;
  TMarkList marks;
  AddUnitStatusMarks(0, 0, LoadedSpriteMarkContext(0, 0), marks);
  std::string digits;
  for (const TMarkItem& m : marks)
    if (m.set == "people\\sada") digits += std::to_string(m.picture - 1);
  EXPECT_EQ(digits, "105");
  HexAt(12, 12).unit = nullptr;
}

TEST(VehicleWheels, PhasesAndPicturesByStyle) {
  struct Phase {
    int action, p, n, length, L;
  } phases[] = {{2, 1, 9, 3, 1}, {2, 2, 9, 3, 2}, {2, 3, 9, 3, 0}, {4, 1, 9, 3, 1}, {4, 2, 9, 3, 0},
                {4, 3, 9, 3, 2}, {25, 1, 27, 3, 1}, {25, 1, 36, 4, 1}, {19, 5, 9, 3, 0}, {0, 0, 1, 3, 0}};
  for (const Phase& c : phases) EXPECT_EQ(WheelPhase(c.action, c.p, c.n, c.length), c.L) << c.action << " " << c.p;
  EXPECT_EQ(WheelPicture(1, 10, 40, 2, true, 0), 11 + 72);
  EXPECT_EQ(WheelPicture(2, 10, 40, 1, true, 0), 40 + 72);
  EXPECT_EQ(WheelPicture(4, 10, 40, 0, true, 5), 40 + 144);
  EXPECT_EQ(WheelPicture(4, 10, 40, 0, false, 5), 40);
  EXPECT_EQ(WheelPicture(3, 10, 40, 0, true, 5), 0);  // style 3 off a walking chassis: none
  EXPECT_EQ(WheelPicture(3, 10, 40, 0, true, 5, 371), 371);
  // walking (5) and landing (6) chassis: standing states 6 and 1, the take-off in between
  struct State {
    int kind, action, p, n, state;
  } const states[] = {{5, 0, 0, 1, 6}, {6, 0, 0, 1, 1}, {5, 10, 1, 10, 2}, {5, 10, 5, 10, 4},
                      {5, 10, 10, 10, 5}, {6, 10, 1, 10, 5}, {6, 10, 10, 10, 2}, {1, 10, 5, 10, 0}};
  for (const State& c : states)
    EXPECT_EQ(WalkingChassisState(c.kind, c.action, c.p, c.n), c.state) << c.kind << " " << c.action << " " << c.p;
  struct Picture {
    int state, action, p, n, picture;
  } const pictures[] = {{1, 0, 0, 1, 72 * 2 + 40}, {2, 10, 1, 10, 40}, {3, 10, 4, 10, 256}, {4, 10, 6, 10, 328},
                        {5, 10, 9, 10, 10 + 361}, {6, 0, 0, 1, 371},
                        {6, 2, 2, 6, 36 * 2 + 371},   // forward: the walk cycle counts up
                        {6, 4, 2, 6, 10 - 72 + 541},  // backward: down from 541
                        {6, 2, 6, 6, 371}};           // round(6 p / n) mod 6 wraps
  for (const Picture& c : pictures)
    EXPECT_EQ(WalkingChassisPicture(c.state, c.action, c.p, c.n, 10, 40, 2), c.picture) << c.state << " " << c.p;
  // the bounce table: the same byte for the same seed, any seed taken round 256
  EXPECT_EQ(VehicleBounce(3), VehicleBounce(3 + 256));
  EXPECT_EQ(VehicleBounce(-1), VehicleBounce(255));
}

TEST(Turrets, RotateTypesChooseThePictureAndDirection) {
  struct Case {
    int rotate, discharge;
    bool building;
    int aim, heading, sway, base;
    bool firing, manned;
    int frame, tick, I, D;
  } cases[] = {
      {1, 0, false, 10, 12, 0, 13, false, true, 0, 0, 13, 12},      // fixed: the chassis picture
      {2, 1, false, 4, 12, 0, 13, true, true, 2, 0, 17, 16},        // even frame while firing
      {2, 1, false, 4, 12, 0, 13, true, true, 3, 0, 17 + 216, 16},  // odd frame: the second block
      {2, 1, false, 4, 12, 0, 13, false, true, 3, 0, 17, 16},       // not firing
      {2, 2, false, 4, 12, 0, 13, true, true, 4, 0, 17 + 432, 16},
      {2, 0, false, 4, 30, 0, 13, false, true, 0, 0, 35, 34},       // (30 + 4) of 36
      {2, 0, false, 4, 0, 0, 40, false, true, 0, 0, 5 * 40 + 4 - 146, 4},  // a tilted chassis
      {2, 0, true, 7, 0, 0, 1, false, true, 0, 0, 8, 7},            // a building aims itself
      {3, 0, false, 35, 12, 2, 13, false, true, 0, 0, 2, 1},        // free: aim and sway
      {3, 0, false, 5, 12, 0, 44, false, true, 0, 0, 5 + 36 * 1 + 73, 5},  // tilt stage 2
      {3, 0, false, 5, 12, 0, 38, false, true, 0, 0, 6, 5},         // tilt stage 1: plain
      {4, 0, false, 5, 12, 0, 13, false, true, 0, 0, 6, 5},
      {4, 0, false, 5, 12, -1, 13, false, true, 0, 0, 5, 4},
      {7, 0, false, 5, 12, 0, 13, false, true, 0, 75, 37 % 36 + 1, 5},  // spinning while manned
      {7, 0, false, 5, 12, 0, 13, false, false, 0, 75, 1, 5},
  };
  for (const Case& c : cases) {
    int32_t I = 0, D = 0;
    EXPECT_TRUE(TurretPicture(c.rotate, c.discharge, c.building, c.aim, c.heading, c.sway, c.base, c.firing, c.manned,
                              c.frame, c.tick, I, D));
    EXPECT_EQ(I, c.I) << "rotate " << c.rotate << " base " << c.base << " frame " << c.frame;
    EXPECT_EQ(D, c.D) << "rotate " << c.rotate << " base " << c.base;
  }
  int32_t I = 0, D = 0;
  EXPECT_FALSE(TurretPicture(5, 0, false, 0, 0, 0, 1, false, true, 0, 0, I, D));
  // the recoil: one or two pixels back from the direction the barrel points
  struct Recoil {
    int direction, magnitude, dx, dy;
  } recoils[] = {{6, 1, -1, 0}, {6, 2, -2, 0}, {24, 1, 1, 0}, {15, 1, 0, -1}, {15 + 36, 1, 0, -1}};
  for (const Recoil& r : recoils) {
    int32_t dx = 9, dy = 9;
    TurretRecoil(r.direction, r.magnitude, dx, dy);
    EXPECT_EQ(dx, r.dx) << r.direction;
    EXPECT_EQ(dy, r.dy) << r.direction;
  }
}

// The set and picture of every item, and what lies where relative to the draw point.
std::string ItemsBySet(const TRegPic* p, const TUnitDraw& d) {
  std::string s;
  for (const TRegPicItem* i : p->items) {
    std::string set = "?";
    for (const std::string& base : {VehicleChassisBase(31), VehicleControlBase(31, 4), VehicleChassisBase(25),
                                    std::string("people\\m-0head"), WeaponSpriteBase(56), WeaponSpriteBase(58)})
      if (const TSpriteSlot* slot = FindSpriteSlot(base); slot && i->set == slot->set.get()) set = base.substr(base.rfind('\\') + 1);
    if (const TSpriteSlot* slot = FindSpriteSlot(VehicleChassisBase(31)); slot && i->set == slot->companion.get()) set = "shadow";
    if (const TSpriteSlot* slot = FindSpriteSlot(VehicleChassisBase(25)); slot && i->set == slot->companion.get()) set = "shadow";
    s += set + ":" + std::to_string(i->picture) + "@" + std::to_string(i->x - d.drawX) + "," + std::to_string(i->y - d.drawY) +
         "z" + std::to_string(i->depth) + " ";
  }
  return s;
}

TEST_F(UnitDrawing, ARiddenMastodontShowsItsFramesItsSaddleAndItsRider) {
  pjednotka v = Vehicle(12, 12, 2);
  v->vehicle.chassis = 31, v->vehicle.chassisClass = 3, v->vehicle.control = 4, v->vehicle.movementType = 4;
  LoadVehiclePicSets(31, 1, 4, 0);
  const TSpriteSlot* saddle = FindSpriteSlot(VehicleControlBase(31, 4));
  ASSERT_TRUE(saddle && saddle->Loaded());
  ASSERT_EQ(saddle->set->Count(), 6 * kMastodonPictures + 72);
  auto frame = [&] {
    DrawVehicleObject(v, 0);
    int32_t D = 0;
    const int32_t F = MastodonFrame(v, UnitDraw(v), D);
    return std::to_string(D) + "/" + std::to_string(F);
  };
  // standing, its steps by the step foot, its turns, its attacks by their animation state
  EXPECT_EQ(frame(), "2/1");
  Act(v, 2, 5, 10);
  const std::string walk = frame();
  EXPECT_EQ(walk, UnitDraw(v).stepFoot ? "2/8" : "2/14");
  Act(v, 7, 9, 10);  // entry 26 turns the picture five directions on
  EXPECT_EQ(frame(), "1/73");
  Act(v, 8, 1, 10);
  EXPECT_EQ(frame(), "2/59");
  Act(v, 11, 1, 10);
  v->animState1 = 10;  // entry 37
  EXPECT_EQ(frame(), "2/20");
  v->animState1 = 3;  // no attack of its own: standing
  EXPECT_EQ(frame(), "2/1");
  Act(v, 0, 1, 1);
  // without a rider the animal alone; with one, the saddle, the rider at its anchor turned to his
  // aim, and his head
  DrawVehicleObject(v, 0);
  EXPECT_EQ(ItemsBySet(UnitDraw(v).current, UnitDraw(v)), "shadow:179@0,0z32 p-ar_mastodont:179@0,0z32 ");
  pjednotka rider = Person(12, 12, 2);
  rider->person.class_ = 11;
  rider->turretDir = 7;
  v->vehicle.driver = rider;
  DrawVehicleObject(v, 0);
  std::array<std::array<int16_t, 3>, 9> R{}, H{};
  auto anchors = [&](int32_t pic, std::array<std::array<int16_t, 3>, 9>& a) {
    TExtraCursor c = TExtraCursor::Of(saddle->set->GetPic(uint32_t(pic)));
    SkipExtraPair(c);
    for (auto& t : a) ReadExtraTriple(c, t[0], t[1], t[2]);
  };
  anchors(179, R);
  anchors(535 + 7, H);
  auto at = [](int32_t x, int32_t y, int32_t z) {
    return "@" + std::to_string(x) + "," + std::to_string(y) + "z" + std::to_string(z) + " ";
  };
  EXPECT_EQ(ItemsBySet(UnitDraw(v).current, UnitDraw(v)),
            "shadow:179@0,0z32 p-ar_mastodont:179@0,0z32 c-ar_mastodont-rider:179@0,0z34 c-ar_mastodont-rider:542" +
                at(R[0][0], R[0][2], R[0][1] + 34) + "m-0head:8" +
                at(R[0][0] + H[0][0], R[0][2] + H[0][2], R[0][1] + H[0][1] + 34));
  // firing, the rider shows his firing pose
  rider->attackFlag = true;
  DrawVehicleObject(v, 0);
  EXPECT_EQ(UnitDraw(v).current->items[3]->picture, 571 + 7);
  rider->attackFlag = false;
  // dying, it falls over at the hex behind it along its move
  v->dying = 7;
  v->moveDir = 2;
  DrawVehicleObject(v, 0);
  int bx = 0, by = 0;
  HexToScreen(12 - HexDX[2], 12 - HexDY[2], bx, by);
  const TRegPic* p = UnitDraw(v).current;
  ASSERT_EQ(p->Count(), 2);
  EXPECT_EQ(p->items[1]->picture, 89 * 2 + 74 + 3);
  EXPECT_EQ(std::make_pair(p->items[1]->x, p->items[1]->y), std::make_pair(bx, by));
}

TEST_F(UnitDrawing, ABehemothCarriesTheTurretsOfItsPartsAtItsAnchors) {
  pjednotka v = Vehicle(14, 14, 1);
  v->vehicle.chassis = 25, v->vehicle.chassisClass = 2, v->vehicle.control = 3, v->vehicle.movementType = 3;
  v->vehicle.weapon = 0;
  v->footprintKind = 5;
  LoadVehiclePicSets(25, 1, 3, 0);
  const TSpriteSlot* platform = FindSpriteSlot(VehicleChassisBase(25));
  ASSERT_TRUE(platform && platform->Loaded());
  static constexpr int32_t kOffsets[9] = {4, 14, 22, 32, 8, 26, 0, 12, 24};
  for (int k = 1; k <= 9; ++k) {
    pjednotka part = Make(kKindVehicle, 14, 14, 1);
    part->placed = false;
    part->vehicle.chassis = 26;
    part->vehicle.weapon = uint8_t(k <= 6 ? 56 : 58);
    part->vehicle.partIndex = uint8_t(kOffsets[k - 1]);
    part->turretDir = int8_t(k <= 6 ? 1 : 3 * k);
    part->vehicle.parts[1] = v;
    v->vehicle.parts[k] = part;
  }
  LoadWeaponPicSets(56);
  LoadWeaponPicSets(58);
  std::array<std::array<int16_t, 3>, 9> A{};
  TExtraCursor c = TExtraCursor::Of(platform->set->GetPic(7));
  SkipExtraPair(c);
  for (auto& t : A) ReadExtraTriple(c, t[0], t[1], t[2]);
  DrawVehicleObject(v, 0);
  const TUnitDraw& d = UnitDraw(v);
  int sx = 0, sy = 0;
  HexToScreen(14, 14, sx, sy);
  EXPECT_EQ(std::make_pair(d.drawX, d.drawY), std::make_pair(sx, sy));
  // the shadow on the ground, the platform raised 5 pixels; the six rim parts turned by their
  // mounting offsets (a limited turret shows heading + offset + its deflection), the middle ones
  // by their own aim
  std::string expected = "shadow:7@0,0z34 p-ru_behemoth:7@0,-5z37 ";
  for (int k = 1; k <= 6; ++k)
    expected += "ru_behemoth_gun:" + std::to_string((6 + kOffsets[k - 1] + 1) % 36 + 1) + "@" + std::to_string(A[k][0]) + "," +
                std::to_string(A[k][2] - 5) + "z" + std::to_string(37 + A[k][1]) + " ";
  for (int k = 7; k <= 9; ++k) expected += "ru_behemoth_machine_gun:" + std::to_string(3 * k + 1) + "@0,-5z37 ";
  EXPECT_EQ(ItemsBySet(d.current, d), expected);
  EXPECT_EQ(std::make_tuple(d.shotX - sx, d.shotY - sy, d.shotZ), std::make_tuple(int32_t(A[0][0]), A[0][2] - 5, 37 + A[0][1]));
  // rising out of its factory the platform climbs to its height
  Act(v, 57, 2, 10);
  DrawVehicleObject(v, 0);
  EXPECT_EQ(ItemsBySet(UnitDraw(v).current, UnitDraw(v)).substr(0, 40), "shadow:7@0,0z34 p-ru_behemoth:7@0,-1z33 ");
}

TEST_F(UnitDrawing, ATurretIsMannedByItsDriverOrController) {
  pjednotka v = Vehicle();
  pjednotka p = Person();
  v->vehicle.control = 1;
  EXPECT_FALSE(IsTurretManned(v));
  v->vehicle.driver = p;
  EXPECT_TRUE(IsTurretManned(v));
  v->vehicle.control = 2;
  EXPECT_FALSE(IsTurretManned(v));
  v->vehicle.remoteDriver = p;
  EXPECT_TRUE(IsTurretManned(v));
  v->vehicle.control = 3;  // a computer
  v->vehicle.driver = v->vehicle.remoteDriver = nullptr;
  EXPECT_TRUE(IsTurretManned(v));
}

TEST(DeadBodyPools, PoolFramesGrowThenShrinkWhileTheBodySinks) {
  struct Case {
    int32_t age, count, frame, sink;
  } cases[] = {
      {0, 9, 1, 0},      {49, 9, 10, 0},     {50, 9, 10, 0},    {999, 9, 10, 0}, {1000, 9, 10, 0},
      {6000, 9, 5, 8},   {11000, 9, 0, 16}, {11000, 8, 1, 16}, {0, 0, 1, 0},    {11000, 0, 1, 16},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DeadBodyPoolFrame(c.age, c.count), c.frame) << c.age << "/" << c.count;
    EXPECT_EQ(DeadBodySink(c.age), c.sink) << c.age;
  }
}

TEST_F(UnitDrawing, TreesBouldersCratesAndBodiesComposeTheirPictures) {
  auto element = [](int x, int y, uint8_t set, uint8_t variant) {
    TEnvironmentCreate rec;
    rec.x = x, rec.y = y, rec.set = set, rec.element = variant;
    return CreateObstacle(rec);
  };
  auto items = [](const TRegPic* p) {
    std::string s;
    for (const TRegPicItem* i : p->items) s += std::to_string(i->picture) + "z" + std::to_string(i->depth) + " ";
    return s;
  };
  int sx = 0, sy = 0;
  // a tree: its shadow (depth 82) and itself, the first picture of its variant
  ObstacleRecord* tree = element(5, 5, 1, 2);
  ASSERT_NE(tree, nullptr);
  const int32_t perVariant = std::max(defenviroments.sets[1].animCount, 1);
  const TRegPic* p = DrawObstacleObject(*tree, 0);
  EXPECT_EQ(items(p), std::to_string(perVariant + 1) + "z82 " + std::to_string(perVariant + 1) + "z32 ");
  HexToScreen(5, 5, sx, sy);
  EXPECT_EQ(p->items[1]->x, sx + defenviroments.sets[1].pictureOffsets[2].x);
  // a boulder: itself only
  ObstacleRecord* boulder = element(7, 5, 4, 1);
  ASSERT_NE(boulder, nullptr);
  EXPECT_EQ(items(DrawObstacleObject(*boulder, 2)), "1z32 ");

  // a crate shows from its appear tick on: picture 5 x direction + 6 - size
  TCreationBlock block;
  block.x = 9, block.y = 9, block.dir = 2;
  pjednotka crate = NewUnitRecord(block, kKindCrate, -1);
  crate->crateType = 1, crate->animState2 = 4, crate->animState3 = 100, crate->placed = true;
  static int32_t now;
  ObjDrawHooks.gameTick = [] { return now; };
  now = 99;
  EXPECT_EQ(DrawCrateObject(crate, 0)->Count(), 0);
  now = 100;
  EXPECT_EQ(items(DrawCrateObject(crate, 0)), "12z32 ");
  EXPECT_TRUE(ObjectPicture(crate)->seeThrough);
  crate->crateType = 4;  // an artefact: the set of its number
  EXPECT_EQ(items(DrawCrateObject(crate, 0)), "1z32 ");
  crate->crateType = 9;  // no such kind
  EXPECT_EQ(DrawCrateObject(crate, 0)->Count(), 0);
  ObjDrawHooks = {};

  // a body lies on its fall picture where its last step started and sinks with its age, over the
  // pool of its kind on its hex, whose 12 frames spread, stay and dry up; hidden bodies are not
  // composed
  pjednotka person = Person(11, 11, 3);
  person->stepDir = 1;
  TDeadBody* body = AddHumanCorpse(person);
  ASSERT_NE(body, nullptr);
  ASSERT_EQ(body->bodyKind, 12);
  const TSpriteSlot* pool = FindSpriteSlot(DeadBodyPoolBase(body->variant));
  ASSERT_TRUE(pool && pool->Loaded());
  EXPECT_EQ(items(DrawDeadBodyObject(*body, 0)), "1z32 48z32 ");
  body->age = 6000;
  p = DrawDeadBodyObject(*body, 0);
  EXPECT_EQ(items(p), "6z32 48z24 ");
  EXPECT_EQ(p->items[0]->set, pool->set.get());
  HexToScreen(11, 11, sx, sy);
  EXPECT_EQ(std::make_pair(p->items[0]->x, p->items[0]->y), std::make_pair(sx, sy));
  HexToScreen(10, 11, sx, sy);
  EXPECT_EQ(std::make_pair(p->items[1]->x, p->items[1]->y), std::make_pair(sx, sy + 8));
  body->age = 11000;
  EXPECT_EQ(items(DrawDeadBodyObject(*body, 0)), "48z16 ");
  EXPECT_EQ(DrawDeadBodyObject(*body, 2)->Count(), 0);
  RemoveDeadBody(body);
  DestroyObstacle(tree);
  DestroyObstacle(boulder);
}

// Objects that leave the world, or the sight, leave no picture behind; bodies are composed with
// the corpses option off but not drawn.
TEST_F(UnitDrawing, AnIncrementalFrameEqualsAFullRedrawWithObjectsComingAndGoing) {
  StartFrames();
  auto element = [](int x, int y, uint8_t set) {
    TEnvironmentCreate rec;
    rec.x = x, rec.y = y, rec.set = set, rec.element = 1;
    return CreateObstacle(rec);
  };
  ObstacleRecord* tree = element(8, 7, 1);
  ObstacleRecord* boulder = element(10, 9, 4);
  TCreationBlock block;
  block.x = 9, block.y = 8;
  pjednotka crate = NewUnitRecord(block, kKindCrate, -1);
  crate->crateType = 2, crate->animState2 = 3, crate->animState3 = -1, crate->placed = true;
  pjednotka person = Person(11, 8, 1);
  TDeadBody* body = AddHumanCorpse(person);
  UnitTable[person->id] = nullptr;
  ExpectIncrementalFrameEqualsFull("all in view");
  ASSERT_NE(ObjectPicture(tree), nullptr);
  ASSERT_GT(ObjectPicture(tree)->Count(), 0);
  DestroyObstacle(tree);
  ExpectIncrementalFrameEqualsFull("the tree felled");
  EXPECT_EQ(ObjectPicture(tree), nullptr);
  crate->placed = false;
  ExpectIncrementalFrameEqualsFull("the crate picked up");
  EOptions[kOptionColdMeats] = 0;
  body->age = 5000;
  ExpectIncrementalFrameEqualsFull("bodies hidden");
  EXPECT_GT(ObjectPicture(body)->Count(), 0);
  EOptions[kOptionColdMeats] = 1;
  ExpectIncrementalFrameEqualsFull("bodies shown");
  RemoveDeadBody(body);
  ExpectIncrementalFrameEqualsFull("the body gone");
  DestroyObstacle(boulder);
  UnitTable[person->id] = person;
  EndFrames();
}

// What the world tells drawing: a record about to be freed loses its pictures and drawing at
// once (its last area redrawn), so that a record the allocator hands out again at the same
// address starts afresh; a unit put on the map is redrawn even where its look did not change.
TEST_F(UnitDrawing, FreedRecordsStartAfreshAndPlacedUnitsAreRedrawn) {
  StartFrames();
  pjednotka walker = Person(8, 7, 2);
  Act(walker, 2, 5, 10);
  pjednotka stander = Person(11, 9, 4);
  TCreationBlock block;
  block.x = 9, block.y = 8;
  pjednotka crate = NewUnitRecord(block, kKindCrate, -1);
  crate->crateType = 2, crate->animState2 = 3, crate->animState3 = -1, crate->placed = true;
  ExpectIncrementalFrameEqualsFull("all in view");
  ASSERT_NE(FindUnitDraw(walker), nullptr);
  ASSERT_TRUE(FindUnitDraw(walker)->prepared);
  ASSERT_NE(ObjectPicture(crate), nullptr);

  FreeUnitPictures(walker);
  FreeUnitPictures(crate);
  EXPECT_EQ(FindUnitDraw(walker), nullptr);
  EXPECT_EQ(ObjectPicture(crate), nullptr);
  crate->placed = false;
  UnitTable[walker->id] = nullptr;
  ExpectIncrementalFrameEqualsFull("the walker and the crate gone");
  // the same record as a new person standing where the walker was
  UnitTable[walker->id] = walker;
  Act(walker, 0, 0, 1);
  ExpectIncrementalFrameEqualsFull("a new person in the old record");
  EXPECT_FALSE(FindUnitDraw(walker)->forceRedraw);

  ExpectIncrementalFrameEqualsFull("nothing changed");
  ASSERT_FALSE(UnitDraw(stander).current->changed);
  UnitPutOnMap(stander);
  ComposeObjectLayer(Now);
  EXPECT_TRUE(UnitDraw(stander).current->changed);
  EXPECT_FALSE(FindUnitDraw(stander)->forceRedraw);  // cleared by the pass that listed it
  ExpectIncrementalFrameEqualsFull("put on the map again");
  ExpectIncrementalFrameEqualsFull("and left alone");
  EXPECT_FALSE(UnitDraw(stander).current->changed);
  EndFrames();
}

// A bunker given another weapon, and an element burnt to another type, get the sets they now
// show: the new weapon's set and its turret palette in the side's colours, the new type's set.
TEST_F(UnitDrawing, AnotherTurretWeaponOrElementTypeBringsItsPictures) {
  int32_t bunker = 0;
  for (int t = 1; t <= 100 && !bunker; ++t)
    if (defbuildings.buildings[t].kind == 32 && !BuildingSpriteBase(t, 0).empty()) bunker = t;
  ASSERT_NE(bunker, 0);
  // weapon 2 and another whose set nothing has loaded yet
  std::vector<int32_t> guns{2};
  for (int w = 3; w <= 100 && guns.size() < 2; ++w)
    if (!WeaponSpriteBase(w).empty() && WeaponSpriteBase(w) != WeaponSpriteBase(2) && !FindSpriteSlot(WeaponSpriteBase(w)))
      guns.push_back(w);
  ASSERT_EQ(guns.size(), 2u);
  pjednotka b = Make(kKindBuilding, 14, 14, 1);
  b->building.btype = uint8_t(bunker);
  b->maxLives = 1000;
  b->building.turretWeapon = uint8_t(guns[0]);
  LoadUnitPictures(b);
  const uint16_t* before = UnitPalette(b, kBuildingWeaponPalette);
  ASSERT_NE(before, nullptr);
  EXPECT_FALSE(FindSpriteSlot(WeaponSpriteBase(guns[1])));
  b->building.turretWeapon = uint8_t(guns[1]);
  TurretWeaponChanged(b);
  const TSpriteSlot* gun = FindSpriteSlot(WeaponSpriteBase(guns[1]));
  ASSERT_TRUE(gun && gun->Loaded());
  const uint16_t* after = UnitPalette(b, kBuildingWeaponPalette);
  ASSERT_NE(after, nullptr);
  EXPECT_TRUE(UnitPaletteChanged(b));
  DrawBuildingObject(b, 0);
  bool shown = false;
  for (const TRegPicItem* i : UnitDraw(b).current->items) shown |= i->set == gun->set.get() && i->palette == after;
  EXPECT_TRUE(shown) << Items(UnitDraw(b).current);
  TurretWeaponChanged(nullptr);  // nothing to do
  FreeUnitPalettes(b);

  int32_t burnt = 0;
  for (int t = 1; t <= 100 && !burnt; ++t)
    if (!EnvironmentSpriteBase(t).empty() && !FindSpriteSlot(EnvironmentSpriteBase(t))) burnt = t;
  ASSERT_NE(burnt, 0);
  TEnvironmentCreate rec;
  rec.x = 5, rec.y = 5, rec.set = 1, rec.element = 1;
  ObstacleRecord* tree = CreateObstacle(rec);
  ASSERT_NE(tree, nullptr);
  tree->type = uint8_t(burnt);
  ReloadEnvironmentPictures(tree);
  const TSpriteSlot* set = FindSpriteSlot(EnvironmentSpriteBase(burnt));
  EXPECT_TRUE(set && set->Loaded());
  tree->type = 0;
  ReloadEnvironmentPictures(tree);  // no such type: nothing
  ReloadEnvironmentPictures(nullptr);
  tree->type = uint8_t(burnt);
  DestroyObstacle(tree);
}

TEST_F(UnitDrawing, SpecialHexLogosReachTheOverlayOnlyWhereTheViewerKnowsThem) {
  ResetSpecialHexes();
  const uint8_t savedFog = fogOff, savedGroup = viewGroup;
  viewGroup = 1;
  fogOff = 0;
  SpecialHexCount = 3;
  SpecialHexes[1] = {5, 5, kSpecialOil, {}, 0};
  SpecialHexes[2] = {8, 6, kSpecialSiberite, {}, 0};
  SpecialHexes[3] = {9, 9, 40, {}, 0};  // a kind without a logo
  SpecialHexes[1].known[1] = 1;
  SpecialHexes[3].known[1] = 1;
  const TMarkContext c = LoadedSpriteMarkContext(100, 0);
  ASSERT_GT(c.pictureCount("misc\\loga\\logo_ropa"), 0);
  TMarkList marks;
  AddSpecialHexMarks(0, 0, c, marks);
  ASSERT_EQ(marks.size(), 1u);
  int sx = 0, sy = 0;
  HexToScreen(5, 5, sx, sy);
  EXPECT_EQ(marks[0].x, sx);
  EXPECT_EQ(marks[0].y, sy);
  fogOff = 1;
  marks.clear();
  AddSpecialHexMarks(10, 20, c, marks);
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_EQ(marks[0].x, sx - 10);

  // Items of sets that are not loaded, pictures out of range and empty lines are left out.
  const auto item = [](TMarkItem::Kind kind, const char* set, int32_t picture, int32_t x2 = 0, int32_t y2 = 0) {
    TMarkItem m;
    m.kind = kind;
    m.set = set;
    m.picture = picture;
    if (kind == TMarkItem::Line) m.x = m.y = 3, m.x2 = x2, m.y2 = y2;
    return m;
  };
  marks.push_back(item(TMarkItem::Picture, "misc\\no_such_set", 1));
  marks.push_back(item(TMarkItem::Picture, "misc\\loga\\logo_ropa", 9999));
  marks.push_back(item(TMarkItem::Line, "", 0, 3, 3));
  marks.push_back(item(TMarkItem::Line, "", 0, 40, 9));
  TMarkItem name;
  name.kind = TMarkItem::Text;
  name.x = 300, name.y = 200;
  marks.push_back(name);  // an empty text: nothing
  name.text = u"Depot";
  marks.push_back(name);
  TLayer* layer = NewLayer(800, 600);
  TRegBack back;
  back.SetLayer(layer);
  AddMarkItemsToOverlay(back, marks);
  EXPECT_EQ(back.ItemCount(), 4);
  back.Reset();
  FreeLayer(layer);
  fogOff = savedFog;
  viewGroup = savedGroup;
  ResetSpecialHexes();
}

// An area's display mode chooses its marker: the logo on every hex, or only on the hexes with
// a neighbour on the map outside the area; a plain tint or an area off the view marks nothing.
TEST_F(UnitDrawing, AreaMarkersCoverTheAreaOrItsEdgeAndKeyHintsStackTheirLetters) {
  const struct {
    int32_t mode, logo;
    bool edge;
  } modes[] = {{0, 0, false}, {3, 0, false}, {6, 1, false}, {8, 3, false}, {9, 4, true}, {10, 5, true}, {11, 0, false}};
  for (const auto& m : modes) {
    EXPECT_EQ(AreaMarkerOf(m.mode).logo, m.logo) << m.mode;
    EXPECT_EQ(AreaMarkerOf(m.mode).edgeOnly, m.edge) << m.mode;
  }
  // a block of 3 x 3 hexes at (5, 5), and one in the map's corner
  const auto block = [](int32_t x0, int32_t y0) {
    auto* b = new TAreaBitmap{x0, y0, 3, 3, std::vector<uint8_t>(9, 1)};
    return b;
  };
  const int32_t inner = AddArea("Inner", 0xFF0000, 6, true, ' ', block(5, 5));
  const int32_t rim = AddArea("Rim", 0x00FF00, 9, true, ' ', block(0, 0));
  for (int32_t n : {inner, rim}) RecomputeAreaBounds(n);
  const TMarkContext c = LoadedSpriteMarkContext(40, 0);
  for (int logo = 0; logo < 5; ++logo)
    ASSERT_GT(c.pictureCount("misc\\loga\\logo_area_" + std::to_string(logo)), 0) << logo;
  TMarkList marks;
  AddAreaMarkers(0, 0, 800, 600, c, marks);
  std::map<std::string, std::set<std::pair<int32_t, int32_t>>> at;
  for (const TMarkItem& m : marks) {
    EXPECT_EQ(m.y % 2, 0) << "raised to an even row";
    EXPECT_EQ(m.picture, (40 / 4) % c.pictureCount(m.set) + 1);
    at[m.set].insert({m.x, m.y});
  }
  const auto point = [](int32_t x, int32_t y) {
    int32_t sx = 0, sy = 0;
    HexToScreen(x, y, sx, sy);
    return std::pair<int32_t, int32_t>{sx, sy + (sy & 1)};
  };
  EXPECT_EQ(at["misc\\loga\\logo_area_0"].size(), 9u);
  EXPECT_TRUE(at["misc\\loga\\logo_area_0"].count(point(6, 6)));
  // the corner block: its hexes with a neighbour inside the map outside it; (0, 0) has none
  const auto& edge = at["misc\\loga\\logo_area_3"];
  EXPECT_FALSE(edge.count(point(0, 0)));
  EXPECT_FALSE(edge.count(point(1, 1)));
  EXPECT_TRUE(edge.count(point(2, 2)));
  EXPECT_EQ(edge.count(point(2, 0)), IsHexOnMap(2, 0) ? 1u : 0u);
  // a view far away marks nothing
  marks.clear();
  AddAreaMarkers(20000, 20000, 800, 600, c, marks);
  EXPECT_TRUE(marks.empty());
  FreeAllAreas();

  // "scL": L ending 2 pixels above the point, c a letter's height and 2 pixels above it, s as much
  // again (the sample letters are 16 pixels high and reach 8 below their point); other letters
  // are skipped.
  marks.clear();
  AddKeyHintMarks("sxcL", 100, 50, marks);
  ASSERT_EQ(marks.size(), 3u);
  const int32_t pictures[] = {1, 5, 4}, ys[] = {40, 22, 4};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(marks[i].set, kKeyHintSet);
    EXPECT_EQ(marks[i].picture, pictures[i]);
    EXPECT_EQ(marks[i].x, 100);
    EXPECT_EQ(marks[i].y, ys[i]);
  }
  EXPECT_GT(c.pictureCount(kKeyHintSet), 0);
}

TEST_F(UnitDrawing, SelectedUnitsGetTheirMarksAtTheirDrawPoints) {
  pjednotka person = Person(10, 10);
  person->maxLives = 1000;
  person->lives = 1;
  pjednotka vehicle = Vehicle(14, 12);
  vehicle->maxLives = 1000;
  vehicle->lives = 5000;  // above the maximum: a full bar, no fault
  vehicle->selGroup = 3;
  pjednotka other = Person(5, 5);
  // the marks pass visits the units whose anchor hex lies in the window over the view
  for (pjednotka u : {person, vehicle, other}) HexAt(u->x, u->y).unit = u, HexAt(u->x, u->y).occupancy |= 2;
  const TMarkContext c = LoadedSpriteMarkContext(0, 0);
  TMarkList marks;
  AddUnitStatusMarks(0, 0, c, marks);
  EXPECT_TRUE(marks.empty());
  person->selected = vehicle->selected = true;
  PrepareUnitDrawMoves();
  AddUnitStatusMarks(20, 10, c, marks);
  const TUnitDraw& d = UnitDraw(person);
  ASSERT_GE(marks.size(), 4u);
  EXPECT_EQ(marks[0].set, "misc\\selekce\\hp_lidi");
  EXPECT_EQ(marks[0].picture, 2);
  // at the draw point moved by the class's mark offset
  EXPECT_EQ(marks[0].x, d.drawX + defhuman.classes[1].selX - 20 - 1);
  EXPECT_EQ(marks[0].y, d.drawY + defhuman.classes[1].selY - 10 - 5);
  std::string sets;
  for (const auto& m : marks) sets += m.set + ":" + std::to_string(m.picture) + " ";
  EXPECT_EQ(sets,
            "misc\\selekce\\hp_lidi:2 misc\\selekce\\ramecky:2 misc\\selekce\\ramecky:4 "
            "misc\\selekce\\hp_auta:41 misc\\selekce\\partner:1 ");
  // the leader takes the first frame of the pair; a hostile side's units the frames 22 further
  static const tclovek* leader;
  leader = person;
  ObjDrawHooks.selectionLeader = [] { return leader; };
  SideAttitudes[LocalPlayerSide][person->side] = 2;
  marks.clear();
  AddUnitStatusMarks(20, 10, c, marks);
  EXPECT_EQ(marks[1].picture, 22 + 1);
  SideAttitudes[LocalPlayerSide][person->side] = 0;
  // the person whose line plays gets the talk mark over the head, the others none
  const auto talkMarks = [&] {
    marks.clear();
    AddUnitStatusMarks(20, 10, c, marks);
    return std::count_if(marks.begin(), marks.end(), [](const TMarkItem& m) { return m.set == "misc\\talk"; });
  };
  EXPECT_EQ(talkMarks(), 0);
  ObjDrawHooks.talkingUnit = [] { return leader; };
  EXPECT_EQ(talkMarks(), 1);
  leader = other;
  EXPECT_EQ(talkMarks(), 0) << "the speaker is not selected";
  ObjDrawHooks = {};
  // an unselected unit of another side shows its marks while the stamp of a hit by the player's
  // side or a friend of it is set; hit by anybody else, or once the stamp went out, it shows none,
  // and neither does the player's own unit
  person->selected = vehicle->selected = false;
  const int32_t me = std::clamp(LocalPlayerSide, 0, MaxSides - 1);
  const int8_t third = int8_t(me == 3 ? 4 : 3);
  const uint8_t savedSelf = SideAttitudes[me][me], savedThird = SideAttitudes[me][third];
  SideAttitudes[me][me] = 1;
  struct HitCase {
    int32_t side;
    int8_t by;
    uint32_t stamp;
    uint8_t attitude;
    bool shown;
  } hits[] = {{third, int8_t(me), 5, 2, true},  {3 - me % 2, third, 5, 1, true}, {3 - me % 2, third, 5, 2, false},
              {third, int8_t(me), 0, 2, false}, {third, -1, 5, 1, false},       {me, int8_t(me), 5, 1, false}};
  for (const HitCase& h : hits) {
    other->side = uint8_t(h.side);
    other->hitBySide = h.by;
    other->uiTimes[kHitMarksStamp] = h.stamp;
    SideAttitudes[me][third] = h.attitude;
    marks.clear();
    AddUnitStatusMarks(0, 0, c, marks);
    EXPECT_EQ(!marks.empty(), h.shown) << h.side << " hit by " << int(h.by) << " stamp " << h.stamp;
  }
  SideAttitudes[me][me] = savedSelf, SideAttitudes[me][third] = savedThird;
  other->uiTimes[kHitMarksStamp] = 0;
  // a unit whose hex lies outside the window gets no marks
  marks.clear();
  AddUnitStatusMarks(2000, 2000, c, marks);
  EXPECT_TRUE(marks.empty());
  for (pjednotka u : {person, vehicle, other}) HexAt(u->x, u->y).unit = nullptr;
}

TEST_F(UnitDrawing, TheActingUnitsRouteJoinsItsDrawPointToItsTaskMarks) {
  pjednotka walker = Person(10, 10);
  pjednotka vehicle = Vehicle(14, 12);
  pjednotka driver = Person(3, 3);
  driver->placed = false;  // inside the vehicle: it stands where the vehicle does
  driver->person.container = vehicle;
  PrepareUnitDrawMoves();
  const TMarkContext c = LoadedSpriteMarkContext(0, 0);
  auto screen = [](int32_t hx, int32_t hy) {
    int x = 0, y = 0;
    HexToScreen(hx, hy, x, y);
    return std::pair<int32_t, int32_t>(x - 20, y - 10);
  };
  const std::vector<std::pair<int32_t, int32_t>> marks = {
      {-1, walker->id}, {15, 12}, {-1, driver->id},  // the acting unit's own route
      {-3, vehicle->id}, {5, 5},                       // another unit's, in grey
      {-2, 999}, {7, 7}};                              // a gone unit's marks are skipped
  TMarkList out;
  AddTaskRouteMarks(marks, 3, 20, 10, c, out);
  std::vector<TMarkItem> lines;
  for (const TMarkItem& m : out)
    if (m.kind == TMarkItem::Line) lines.push_back(m);
  ASSERT_EQ(lines.size(), 3u);
  const TUnitDraw& v = UnitDraw(vehicle);
  const TUnitDraw& w = UnitDraw(walker);
  EXPECT_EQ(std::pair(lines[0].x, lines[0].y), std::pair(v.drawX - 20, v.drawY - 10));
  EXPECT_EQ(std::pair(lines[0].x2, lines[0].y2), screen(5, 5));
  EXPECT_EQ(lines[0].colour, 0x7F7F7Fu);
  EXPECT_EQ(std::pair(lines[1].x, lines[1].y), std::pair(w.drawX - 20, w.drawY - 10));
  EXPECT_EQ(std::pair(lines[1].x2, lines[1].y2), screen(15, 12));
  EXPECT_EQ(std::pair(lines[2].x2, lines[2].y2), screen(14, 12));  // the driver's hex is the vehicle's
  EXPECT_EQ(lines[2].colour, 0xFFFFFFu);
  // a flag at every point reached
  EXPECT_EQ(std::count_if(out.begin(), out.end(), [](const TMarkItem& m) { return m.set == "misc\\vlajka"; }), 3);

  // Without Shift the marks hold only the acting unit: nothing is drawn.
  out.clear();
  AddTaskRouteMarks({{-1, walker->id}}, 1, 20, 10, c, out);
  AddTaskRouteMarks({}, 0, 20, 10, c, out);
  EXPECT_TRUE(out.empty());
}

TEST_F(UnitDrawing, ANamedBuildingShowsItsNameInItsSidesColourOnceSeen) {
  pjednotka b = Make(kKindBuilding, 12, 12, 0);
  b->building.btype = 1;
  b->maxLives = 1000;
  b->side = 2;
  b->selected = true;
  HexAt(12, 12).unit = b, HexAt(12, 12).occupancy |= 2;
  NameLists.bNames.Clear();
  NameLists.bNames.Add(u"Keep");
  NameLists.bNames.Add(u"The Keep");
  const TMarkContext c = LoadedSpriteMarkContext(0, 0);
  auto names = [&] {
    TMarkList marks;
    AddUnitStatusMarks(0, 0, c, marks);
    std::u16string texts;
    uint32_t colour = 0;
    for (const TMarkItem& m : marks)
      if (m.kind == TMarkItem::Text) texts += m.text + u";", colour = m.colour;
    return std::make_pair(texts, colour);
  };
  EXPECT_EQ(names().first, u"");  // no name
  SetShortString(b->building.advantage, "Keep");
  const uint32_t ref = uint32_t(defsides.sides[2].color);
  EXPECT_EQ(names(), std::make_pair(std::u16string(u"The Keep;"), (ref & 0xFF) << 16 | (ref & 0xFF00) | (ref >> 16 & 0xFF)));
  SetShortString(b->building.advantage, "Tower");  // a name without a translation shows nothing
  EXPECT_EQ(names().first, u"");
  // under fog only once the viewer has seen it
  SetShortString(b->building.advantage, "Keep");
  const uint8_t savedFog = fogOff, savedGroup = viewGroup;
  fogOff = 0, viewGroup = 1;
  b->seenBy[1] = 0;
  EXPECT_EQ(names().first, u"");
  b->seenBy[1] = 1;
  EXPECT_EQ(names().first, u"The Keep;");
  fogOff = savedFog, viewGroup = savedGroup;
  NameLists.bNames.Clear();
  HexAt(12, 12).unit = nullptr;
}

}  // namespace
}  // namespace zk
