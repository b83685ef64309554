// The composers of people, vehicles and buildings on the generated sample art: which pictures a
// unit's registered picture lists (set, picture, place and depth) for the frame choices that
// matter, a fingerprint of every action code, the draw list's order, and that drawing never
// writes what the simulation reads.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "engine/foundation/UGameState.h"
#include "engine/graphics/GrFiles.h"
#include "engine/graphics/UGr.h"
#include "engine/render/ColourProfiles.h"
#include "engine/render/UColors.h"
#include "engine/render/UObjDraw.h"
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
  EXPECT_EQ(Fnv(vehicle), 0x2cacb110604595f9ull) << vehicle;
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
  const uint8_t savedFog = fogOff;
  fogOff = 2;
  std::string error;
  ASSERT_TRUE(ParseTerrainSections("groundbi\\painted", terrain_art::TerrainSectionFile(), error)) << error;
  ViewSize = {240, 180};
  ViewOrigin = {60, 60};
  EOptions.fill(1);
  PrepareWorldDrawing();
  TerrainSectionsChosen = true;
  StartWorldDrawing();
  static int32_t now = 0;
  ObjDrawHooks.gameTick = [] { return now; };
  WorldLayerHooks.collectObjectChanges = [] { ComposeObjectLayer(now); };
  WorldLayerHooks.drawObjects = DrawObjectsInRect;
  WorldLayerHooks.prepareUnitDrawMoves = PrepareUnitDrawMoves;
  std::vector<pjednotka> people;
  for (int k = 0; k < 8; ++k) people.push_back(Person(6 + k % 4, 6 + k / 4 * 2, uint8_t(k % 6)));
  pjednotka v = Vehicle(9, 10, 1);
  pjednotka b = Make(kKindBuilding, 12, 8, 0);
  for (int t = 1; t <= 100 && BuildingSpriteBase(t, 0).empty(); ++t) b->building.btype = uint8_t(t + 1);
  LoadBuildingPicSets(b->building.btype, 0, 0);
  TLayer* screen = NewLayer(240, 180);
  TLayer* full = NewLayer(240, 180);
  DrawWorldFrame();
  PresentWorldLayer(screen);
  std::mt19937 random(53);
  for (int step = 0; step < 120; ++step) {
    ++now;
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
    ResetObjectDrawing();
    DrawWorldFrame();
    PresentWorldLayer(screen);
    InvalidateWorldView();
    DrawWorldFrame();
    PasteLayerToLayer(GetWorldLayer(), full);
    for (int y = 0; y < 180; ++y)
      for (int x = 0; x < 240; ++x)
        ASSERT_EQ(LayerRow(screen, y)[x], LayerRow(full, y)[x]) << "step " << step << " (" << what << ") pixel " << x << "," << y;
    PresentWorldLayer(screen);
  }
  for (pjednotka p : people) UnitTable[p->id] = p;
  WorldLayerHooks.collectObjectChanges = nullptr;
  WorldLayerHooks.drawObjects = nullptr;
  WorldLayerHooks.prepareUnitDrawMoves = nullptr;
  ObjDrawHooks = {};
  FreeLayer(screen);
  FreeLayer(full);
  EndWorldDrawing();
  fogOff = savedFog;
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
  marks.push_back({TMarkItem::Picture, "misc\\no_such_set", 1});
  marks.push_back({TMarkItem::Picture, "misc\\loga\\logo_ropa", 9999});
  marks.push_back({TMarkItem::Line, "", 0, 3, 3, 3, 3});
  marks.push_back({TMarkItem::Line, "", 0, 3, 3, 40, 9});
  TLayer* layer = NewLayer(800, 600);
  TRegBack back;
  back.SetLayer(layer);
  AddMarkItemsToOverlay(back, marks);
  EXPECT_EQ(back.ItemCount(), 3);
  back.Reset();
  FreeLayer(layer);
  fogOff = savedFog;
  viewGroup = savedGroup;
  ResetSpecialHexes();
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
  EXPECT_EQ(marks[0].x, d.drawX - 20 - 1);
  EXPECT_EQ(marks[0].y, d.drawY - 10 - 5);
  std::string sets;
  for (const auto& m : marks) sets += m.set + ":" + std::to_string(m.picture) + " ";
  EXPECT_EQ(sets,
            "misc\\selekce\\hp_lidi:2 misc\\selekce\\ramecky:2 misc\\selekce\\ramecky:4 "
            "misc\\selekce\\hp_auta:41 misc\\selekce\\partner:1 ");
  (void)other;
}

}  // namespace
}  // namespace zk
