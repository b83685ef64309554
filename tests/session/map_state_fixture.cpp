/*
 * Builds the worlds that the map-state tests save and load, and holds their small text helpers.
 * Everything is placed in the engine's globals, so the order matters: rules are loaded first, the
 * old state is cleared, the map is built, and only then are objects, areas and session values
 * added. BuildEveryKindWorld uses fixed seeds and formulas, so each call sets up the same values,
 * and other tests rely on its exact numbers. SetUp and TearDown clear the state around each test.
 */
#include "tests/session/map_state_fixture.h"

#include "engine/foundation/UGameState.h"
#include "engine/foundation/URandom.h"
#include "engine/session/SMapEffectSections.h"
#include "engine/session/SMapValues.h"
#include "engine/session/SSessionRecords.h"
#include "engine/world/UBases.h"
#include "engine/world/USight.h"
#include "engine/world/GameInit.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UAreas.h"
#include "engine/world/UDestroy.h"
#include "engine/world/UExplosions.h"
#include "engine/world/UMapBuilder.h"
#include "engine/world/USpecialHexes.h"
#include "engine/world/U_Map.h"

namespace zk::map_state_test {

void LoadSampleRules() {
  // Loaded once, and again after another test emptied the rule tables.
  if (highestGround > 0 && highestEnviroment > 0) return;
  SetGameDataFolder(std::string(ZK_SOURCE_DIR) + "/data/sample/Data1");
  LoadGameInit();
}

void BuildEveryKindWorld() {
  ClearMapState();
  SeedRandomStreams(99);
  constexpr int w = 22, h = 14;
  std::vector<uint8_t> heights(w * h), grounds(w * h);
  for (int k = 0; k < w * h; ++k) {
    // The height wraps within a byte, so hex 7 gets 259 % 256 = 3. Grounds run from 1 to 20 and
    // start again, and 0 is not used.
    heights[k] = static_cast<uint8_t>((k * 37) % 256);
    grounds[k] = static_cast<uint8_t>(1 + k % 20);
  }
  BuildTestMap(w, h, heights, grounds);
  // The values the map builder does not set, each in several hexes.
  int k = 0;
  ForEachMapHex([&k](int x, int y) {
    HexRecord& hex = HexAt(x, y);
    // The different divisors make the values overlap in some hexes: hex 15 gets both a cover
    // height and an explored value, hex 21 a cover height and a block.
    if (k % 3 == 0) hex.coverHeight = static_cast<uint8_t>(k % 200);
    if (k % 5 == 0) hex.explored = static_cast<uint8_t>(k % 256);
    if (k % 7 == 0) hex.blocked = 1;
    if (k % 11 == 0) hex.keptFlag = 1;
    ++k;
  });
  HexAt(5, 3).height = 200;
  for (uint8_t type = 1; type <= 5; ++type) {
    TEnvironmentCreate rec;
    // The five elements stand three columns apart, at x 6, 9, 12, 15 and 18, and are created only
    // where the rules allow it.
    rec.x = 3 + 3 * type;
    rec.y = 6;
    rec.set = type;
    rec.element = 1;
    if (CanCreateEnvironment(rec)) CreateObstacle(rec);
  }
  AddArea("Alpha", 0x102030, 4, true, '3', nullptr);
  auto* cells = new TAreaBitmap{};
  cells->x0 = 2;
  cells->y0 = 1;
  cells->width = 3;
  cells->height = 3;
  // Rows of three starting at hex 2,1: the first row holds hexes 2 and 4 but not 3, the second
  // holds none and the third all three.
  cells->cells = {1, 0, 1, 0, 0, 0, 1, 1, 1};
  // The quotes in the name make the text writer and reader deal with a quote inside a quoted
  // string.
  AddArea("Beta \"two\"", 0xABCDEF, 0, false, ' ', cells);
  auto* thin = new TAreaBitmap{};
  thin->x0 = 4;
  // The width stays 0, so this area has rows but no cells.
  thin->y0 = 4;
  thin->height = 2;
  AddArea("", 0, 0, false, ' ', thin);
  MarkAllAreas();
  AddSpecialHex(8, 2, kSpecialOil, -1);
  AddSpecialHex(10, 9, kSpecialSiberite, 2);
  AddTimedCharge(12, 4, 1);
  SpecialHexes[1].owner = 17;  // charges come first
  AddBattleFlag(2, 9, 9);
  AddBattleFlag(3, 11, 7);
  const int32_t damage[3] = {100, 200, 300};
  ScheduleExplosion(50, 7, nullptr, damage, 4, 5, 2, -1, -1);
  ScheduleExplosion(60, 9, nullptr, damage, 6, 7, 6, 44, 3);
  MapValues.tick = 1234;
  MapValues.fogType = 1;
  // The save takes its fog type from fogOff, so it is set to agree with fogType.
  fogOff = 1;
  MapValues.fogSides[2] = 3;
  MapValues.animGround.push_back({2, "waterfall", 100, 200});
  MapValues.mouseTexts = true;
  MapValues.groundImage = "plains.gbi";
  MapValues.fliesRect[0] = 5;
  MapValues.fliesRect[1] = 6;
  MapValues.fliesRect[2] = 70;
  MapValues.fliesRect[3] = 80;
  MapValues.waves = 30;
  MapValues.pathBudget = 400;
  MapValues.unitLoopStart = 9;
  // Wind values are exact binary fractions, so they can be compared for equality after passing
  // through decimal text.
  MapValues.windCurrent = 41.25;
  MapValues.windScatter = 3.5;
  MapValues.activeArea = 2;
  MapValues.lastArea = 1;
  // With side 2 playing, the fog side after a load is fogSides[2], which is 3.
  LocalPlayerSide = 2;

  // Sides and session.
  SideAttitudes[1][3] = 1;
  SideAttitudes[4][2] = 0;
  SessionRecords.alliedVictory[3] = true;
  TechStates[5][2].researched = 1;
  TechStates[7][1].enabled = 0;
  TechStates[9][3].value = 450;
  SessionRecords.artifactResearch[4] = true;
  SideAvailability[12][2] = 0;
  SideSlots15[3][4] = {7, -2};
  SessionRecords.objectives = {{u"Hold the ford", 1, "ford", 'O'}, {u"Take \u0160ilo's oil", 3, "oil", 'F'}};
  Pools[1] = new MaterialPool{};
  Pools[1]->oil = 5;
  Pools[2] = new MaterialPool{};
  Pools[2]->cans = 100;
  PoolCount = 2;
  Bases[1] = {2, Pools[2], nullptr};
  BaseCount = 1;
  SightSources = new SightSource{1, 4, 5, 6, 0, new SightSource{-1, 7, 8, -3, 40, nullptr}};
  SessionRecords.groups[3].units = {4, 9};
  SessionRecords.groups[3].flag = 1;
  SessionRecords.viewExtra[1] = 12;
  SessionRecords.exclamationsOff = true;
  SessionRecords.commanders[5] = {261, 0};
  // One more than the highest slot in use, which is 5; its identifier 261 is 256 + 5.
  SessionRecords.commanderCount = 6;
  TStatSnapshot a;
  a.values[2] = 4;
  TStatSnapshot b = a;
  b.hasEvents = true;
  b.events = {{3, 200}};
  // Mixes a run of equal snapshots, a run of empty ones, one with events and a single repeat of
  // the first kind after it, so that each way of storing a line is used.
  SessionRecords.statistics[1] = {a, a, a, TStatSnapshot{}, TStatSnapshot{}, b, a};
  // As in a running game, the sight of the sources is counted.
  RecomputeAllSight();
}

std::string TextOf(const TMapImage& image) { return std::string(image.map.begin(), image.map.end()); }

std::string LinesOf(const TMapImage& image) {
  std::string text = TextOf(image);
  // The text form is stripped of carriage returns so that expected strings can use plain line
  // breaks.
  std::erase(text, '\r');
  return text;
}

TMapImage TextImage(const std::string& text) {
  TMapImage image;
  // The node part stays empty, so such an image carries map text only.
  image.map.assign(text.begin(), text.end());
  return image;
}

std::string LoadErrorOf(const std::string& text) {
  try {
    ReadMapImage(TextImage(text), false);
  } catch (const EReadException& e) {
    return e.what();
  }
  return "";
}

void AddEffects() {
  for (int i = 0; i < 3; ++i) {
    TDeadBody b;
    b.x = 2 + i;
    b.y = 3;
    b.class_ = static_cast<uint8_t>(i == 1 ? 14 : 1);
    SetShortString(b.colourCode, "FF00AA");
    // The age is set on the body that CreateDeadBody returns, not on the local record it was made
    // from.
    CreateDeadBody(b)->age = 10 * i;
  }
  TFogObject crate;
  crate.kind = 2;
  crate.x = 4;
  crate.amount = 5;
  TFogObject building;
  building.building.type = 4;
  building.building.turretWeapon = 3;
  building.building.shape = {{1, 2}, {2, 2}};
  building.building.planFlag = true;
  EffectRecords.fogObjects = {building, crate};
  TProjectile p;
  p.values[3] = 77;
  p.flag = true;
  p.trail.assign(10, {1, 2, 3});
  // The second projectile keeps its defaults, so a cleared flag is saved beside a set one.
  EffectRecords.projectiles = {p, TProjectile{}};
  EffectRecords.explosions = {{1, 2, 3, 4, 5, 6}};
  EffectRecords.groundSpots = {{1, 2, 3, 4, 5, 6, 7}, {7, 6, 5, 4, 3, 2, 1}};
  EffectRecords.lapserParticles = {{9, 8, 7, 6}};
  EffectRecords.laserBeams = {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}};
}

void MapStateTest::SetUp() {
  LoadSampleRules();
  ClearMapState();
}

void MapStateTest::TearDown() {
  ClearMapState();
  // BuildEveryKindWorld makes side 2 the local player, which must not carry over into the next
  // test.
  LocalPlayerSide = 0;
}

}  // namespace zk::map_state_test
