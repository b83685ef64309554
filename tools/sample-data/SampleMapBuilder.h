// The sample world: a map built with the engine's own map builder from a fixed seed, with hills,
// varied ground, a river with a ford, woods, boulders, oil and siberite deposits and named areas.
// Shared by the sample-map generator and the map-state benchmark (which builds the largest map).
// The environment elements need the rule tables to be loaded first.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundation/UGameState.h"
#include "engine/foundation/URandom.h"
#include "engine/session/SMapState.h"
#include "engine/session/SMapValues.h"
#include "engine/behaviour/TTaskNode.h"
#include "engine/session/SSessionRecords.h"
#include "engine/world/UAreas.h"
#include "engine/world/UBases.h"
#include "engine/world/UCreation.h"
#include "engine/world/UDestroy.h"
#include "engine/world/UMapBuilder.h"
#include "engine/world/UMoveData.h"
#include "engine/world/USight.h"
#include "engine/world/USpecialHexes.h"
#include "engine/world/U_Map.h"

namespace zk::sample_map {

// Ground rows of the sample rule set.
enum : uint8_t { kGrass = 1, kSand = 2, kRock = 3, kMud = 4, kShallow = 5, kDeep = 6, kRoad = 7 };
// Environment element rows of the sample rule set.
enum : uint8_t { kPine = 1, kOak = 2, kBush = 3, kBoulder = 4, kRidge = 5 };

// Draws from stream 1, which the generator seeds itself.
inline int32_t Draw(int32_t n) { return RandomStream1(n); }

struct TSampleLayout {
  int width = 0, height = 0;
  std::vector<int> riverCol;  // per row the first column index of the deep water
  int fordRow = 0;
  int fordHalf = 1;  // the ford's shallow rows reach this far from fordRow
  int westBase = 0, eastBase = 0;  // column indexes of the two base sites, on the middle row
  std::vector<uint8_t> heights, grounds;
  uint8_t& H(int i, int y) { return heights[static_cast<size_t>(y) * width + i]; }
  uint8_t& G(int i, int y) { return grounds[static_cast<size_t>(y) * width + i]; }
};

inline int Dist2(int i1, int y1, int i2, int y2) { return (i1 - i2) * (i1 - i2) + (y1 - y2) * (y1 - y2); }

inline void LayOutSampleTerrain(TSampleLayout& L) {
  const int w = L.width, h = L.height;
  L.heights.assign(static_cast<size_t>(w) * h, 4);
  L.grounds.assign(static_cast<size_t>(w) * h, kGrass);
  L.westBase = w / 6;
  L.eastBase = w - 1 - w / 6;
  L.fordRow = h / 2;
  // Hills away from the base sites.
  const int hills = std::max(3, w * h / 700);
  for (int k = 0; k < hills; ++k) {
    const int ci = Draw(w), cy = Draw(h), r = 5 + Draw(9), peak = 8 + Draw(28);
    if (Dist2(ci, cy, L.westBase, h / 2) < 144 || Dist2(ci, cy, L.eastBase, h / 2) < 144) continue;
    for (int y = std::max(0, cy - r); y <= std::min(h - 1, cy + r); ++y)
      for (int i = std::max(0, ci - r); i <= std::min(w - 1, ci + r); ++i) {
        const int d2 = Dist2(i, y, ci, cy);
        if (d2 >= r * r) continue;
        const int v = 4 + peak * (r * r - d2) / (r * r);
        L.H(i, y) = static_cast<uint8_t>(std::max<int>(L.H(i, y), std::min(v, 250)));
      }
  }
  // A river from the top to the bottom, winding, three hexes of deep water between shallow banks.
  L.riverCol.assign(h, 0);
  int c = w / 2 + Draw(5) - 2;
  for (int y = 0; y < h; ++y) {
    c = std::clamp(c + Draw(3) - 1, w / 3, 2 * w / 3);
    L.riverCol[y] = c;
    for (int i = c - 3; i <= c + 5; ++i) {
      if (i < 0 || i >= w) continue;
      const bool deep = i >= c && i < c + 3 && (y < L.fordRow - L.fordHalf || y > L.fordRow + L.fordHalf);
      const bool bank = i == c - 3 || i == c + 5;
      L.G(i, y) = bank ? kSand : deep ? kDeep : kShallow;
      L.H(i, y) = static_cast<uint8_t>(bank ? 2 : 0);
    }
  }
  // A road along the middle row from base to base, through the ford.
  for (int i = L.westBase; i <= L.eastBase; ++i)
    if (L.G(i, L.fordRow) == kGrass || L.G(i, L.fordRow) == kSand) {
      L.G(i, L.fordRow) = kRoad;
      L.H(i, L.fordRow) = static_cast<uint8_t>(std::min<int>(L.H(i, L.fordRow), 6));
    }
  // Bare rock on the hill tops, mud and sand patches in the plains.
  for (int y = 0; y < h; ++y)
    for (int i = 0; i < w; ++i)
      if (L.G(i, y) == kGrass && L.H(i, y) > 26) L.G(i, y) = kRock;
  for (int k = 0; k < w * h / 600 + 2; ++k) {
    const int ci = Draw(w), cy = Draw(h), r = 1 + Draw(3);
    const uint8_t g = Draw(2) ? kMud : kSand;
    for (int y = std::max(0, cy - r); y <= std::min(h - 1, cy + r); ++y)
      for (int i = std::max(0, ci - r); i <= std::min(w - 1, ci + r); ++i)
        if (L.G(i, y) == kGrass && Dist2(i, y, ci, cy) <= r * r) L.G(i, y) = g;
  }
  // Level ground for the two bases.
  for (int base : {L.westBase, L.eastBase})
    for (int y = std::max(0, h / 2 - 6); y <= std::min(h - 1, h / 2 + 6); ++y)
      for (int i = std::max(0, base - 6); i <= std::min(w - 1, base + 6); ++i) {
        L.H(i, y) = 4;
        if (L.G(i, y) != kRoad) L.G(i, y) = kGrass;
      }
}

// The skirmish's map: the hills between the two bases are levelled along the road, so that
// vehicles find a way from base to base through the ford. The river keeps its water and banks.
inline void LevelSkirmishCorridor(TSampleLayout& L) {
  const int mid = L.height / 2;
  for (int y = std::max(0, mid - 3); y <= std::min(L.height - 1, mid + 3); ++y)
    for (int i = L.westBase; i <= L.eastBase; ++i)
      if (i < L.riverCol[y] - 3 || i > L.riverCol[y] + 5) L.H(i, y) = 4;
}

// The ground before each base's factory, whose exit faces north, down to the level way: a
// vehicle leaving it must find level ground around it and a way on. Only the heights change (the
// grounds decide where the woods draw). Hex columns shift by half a hex per row (the map's first
// column of row y is (y + 1) / 2), so the strip keeps the factory's hex column from row to row.
inline void LevelFactoryFronts(TSampleLayout& L) {
  const int mid = L.height / 2;
  for (const auto& [base, facing] : {std::pair{L.westBase, 1}, std::pair{L.eastBase, -1}}) {
    const int factoryX = (mid + 1) / 2 + base + 4 * facing;
    for (int y = std::max(0, mid - 11); y < mid; ++y)
      for (int i = factoryX - (y + 1) / 2 - 4; i <= factoryX - (y + 1) / 2 + 4; ++i)
        if (i >= 0 && i < L.width) L.H(i, y) = 4;
  }
}

inline int Col(int i, int y) { return CurrentMap->firstCol[y] + i; }

inline void PlaceElement(int i, int y, uint8_t type, uint8_t variant) {
  TEnvironmentCreate rec;
  rec.x = Col(i, y);
  rec.y = y;
  rec.set = type;
  rec.element = variant;
  if (CanCreateEnvironment(rec)) CreateObstacle(rec);
}

inline TAreaBitmap* DiscArea(int ci, int cy, int r) {
  auto* b = new TAreaBitmap{};
  b->x0 = Col(ci, cy) - r;
  b->y0 = cy - r;
  b->width = 2 * r + 1;
  b->height = 2 * r + 1;
  b->cells.assign(static_cast<size_t>(b->width) * b->height, 0);
  for (int j = 0; j < b->height; ++j)
    for (int i = 0; i < b->width; ++i) {
      // Hex columns shift by half a hex per row: compare in the row's own column index.
      const int y = b->y0 + j;
      const int x = b->x0 + i;
      if (y < 0 || y >= CurrentMap->lastRow + 1) continue;
      const int idx = x - CurrentMap->firstCol[y];
      if (Dist2(idx, y, ci, cy) <= r * r) b->cells[static_cast<size_t>(j) * b->width + i] = 1;
    }
  return b;
}

// ---- the sides of the sample mission ----------------------------------------------------------

// Building rows of the sample rule set for nation 1; nation 2 has the same kinds 21 rows later.
enum : int { kDepot = 1, kFactory = 4, kLab = 7, kOilMine = 17, kBreastwork = 19, kTurret = 21 };

inline void FillBlock(TCreationBlock& b, int side, int nation, int x, int y, int lives, bool place) {
  b.place = place;
  b.x = x;
  b.y = y;
  b.side = static_cast<uint8_t>(side);
  b.nation = static_cast<uint8_t>(nation);
  b.lives = lives;
  b.dir = static_cast<uint8_t>(Draw(6));
}

inline pjednotka AddPerson(int side, int nation, int cls, int x, int y, bool place, const std::string& name) {
  thumancreate r;
  FillBlock(r, side, nation, x, y, 1000, place);
  r.name = name;
  r.class_ = static_cast<uint8_t>(cls);
  r.sex = static_cast<uint8_t>(1 + Draw(2));
  r.attr[0] = 9 + Draw(4);
  r.attr[1] = 9 + Draw(4);
  for (int i = 0; i < 4; ++i) r.basicSkill[i] = Draw(3);
  r.basicSkill[(cls - 1) & 3] = 4 + Draw(4);
  r.randomSeed = Draw(100000);
  if (!CanCreateHuman(r)) return nullptr;
  return CreateHuman(r, false);
}

inline pjednotka AddVehicle(int side, int nation, int x, int y, int chassis, int weapon) {
  TVehicleCreate r;
  FillBlock(r, side, nation, x, y, 1000, true);
  r.chassis = chassis;
  r.engine = 1;
  r.control = 1;
  r.weapon = weapon;
  if (!CanCreateVehicle(r)) return nullptr;
  return CreateVehicle(r);
}

inline pjednotka AddBuilding(int side, int nation, int type, int x, int y, int16_t base) {
  // The site is moved a little when something stands in the way.
  static const int kShifts[][2] = {{0, 0}, {1, 0}, {-1, 0}, {0, 2}, {0, -2}, {2, 1}, {-2, -1}};
  for (const auto& shift : kShifts) {
    TBuildingCreate r;
    FillBlock(r, side, nation, x + shift[0], y + shift[1], 1000, true);
    r.dir = 0;
    r.type = type + (nation == 2 ? 21 : 0);
    r.base = base;
    int32_t code = 0;
    if (CanCreateBuilding(r, false, code, false)) return CreateBuilding(r);
  }
  return nullptr;
}

// A person inside a building is in the world (it works, rests and is stepped) but has no hex of
// its own.
inline void Occupy(pjednotka building, pjednotka person) {
  if (!building || !person || building->building.insideCount >= 5) return;
  building->building.inside[building->building.insideCount++] = person;
  person->person.container = building;
  person->placed = true;
}

// A base at the site: depot, factory, laboratory, an oil mine when a source is near, two
// breastworks and a turret, staffed; people of each class around it, vehicles with drivers,
// crates, and a patrol.
inline void AddSampleSide(int side, int nation, int ci, int cy, int facing) {
  const int x = Col(ci, cy), y = cy;
  const std::string prefix = side == 1 ? "West " : side == 2 ? "East " : "North ";
  pjednotka depot = AddBuilding(side, nation, kDepot, x, y, -1);
  pjednotka factory = AddBuilding(side, nation, kFactory, x + 4 * facing, y - 3, 0);
  pjednotka lab = AddBuilding(side, nation, kLab, x + 4 * facing, y + 3, 0);
  pjednotka wall1 = AddBuilding(side, nation, kBreastwork, x + 6 * facing, y - 1, 0);
  pjednotka wall2 = AddBuilding(side, nation, kBreastwork, x + 6 * facing, y + 1, 0);
  AddBuilding(side, nation, kTurret, x + 7 * facing, y, 0);
  int n = 0;
  const auto name = [&prefix, &n] { return prefix + std::to_string(++n); };
  for (int k = 0; k < 2; ++k) Occupy(factory, AddPerson(side, nation, 3, x + 4 * facing, y - 3, false, name()));
  for (int k = 0; k < 2; ++k) Occupy(lab, AddPerson(side, nation, 4, x + 4 * facing, y + 3, false, name()));
  Occupy(wall1, AddPerson(side, nation, 1, x + 6 * facing, y - 1, false, name()));
  Occupy(wall2, AddPerson(side, nation, 1, x + 6 * facing, y + 1, false, name()));
  Occupy(depot, AddPerson(side, nation, 2, x, y, false, name()));
  for (int cls : {1, 1, 2, 3, 4}) {
    // One draw a statement: the order of a call's arguments is the compiler's choice.
    const int px = x - 2 * facing + Draw(3);
    const int py = y - 4 + 2 * Draw(5);
    AddPerson(side, nation, cls, px, py, true, name());
  }
  for (int k = 0; k < 2; ++k) {
    pjednotka v = AddVehicle(side, nation, x + 2 * facing, y - 5 + 10 * k, 1 + k, 1 + k);
    pjednotka driver = AddPerson(side, nation, 3, x + 2 * facing, y - 5 + 10 * k, false, name());
    if (v && driver) {
      v->vehicle.driver = driver;
      driver->person.container = v;
      driver->placed = true;
    }
  }
  for (int k = 0; k < 3; ++k) {
    TCrateCreate c;
    FillBlock(c, 0, 0, x - 3 * facing, y - 2 + 2 * k, 200, true);
    c.id = -1;
    c.amount = 1 + Draw(5);
    c.crateType = static_cast<uint8_t>(1 + k % 2);
    if (CanCreateCrate(c)) CreateCrate(c);
  }
  // A soldier walking a patrol between two points in front of the base.
  if (pjednotka guard = AddPerson(side, nation, 1, x + 8 * facing, y - 4, true, name())) {
    for (int k = 0; k < 2; ++k) {
      TTaskNode* t = AppendTask(guard, 1);
      t->code = 'M';
      t->x = x + 8 * facing;
      t->y = y + (k == 0 ? 4 : -4);
      t->repeat = 1;
    }
  }
  if (depot && depot->building.base > 0)
    if (MaterialPool* pool = BasePool(depot->building.base)) {
      pool->cans = 150 + 10 * side;
      pool->oil = 60;
      pool->siberite = 20 * (side - 1);
    }
}

inline void PopulateSampleWorld(const TSampleLayout& L) {
  const int mid = L.height / 2;
  AddSampleSide(1, 1, L.westBase, mid, 1);
  AddSampleSide(2, 2, L.eastBase, mid, -1);
  AssignBasesToBuildings();
  // Sides 1 and 2 are at war; side 3 keeps to itself and is friendly to side 1.
  SideAttitudes[1][2] = SideAttitudes[2][1] = 2;
  SideAttitudes[1][3] = SideAttitudes[3][1] = 1;
  SideAttitudes[2][3] = SideAttitudes[3][2] = 2;
  for (int t = 1; t <= 6; ++t) {
    TechStates[t][1].researched = 1;
    TechStates[t][2].researched = t <= 4;
  }
  TechStates[7][1].value = 240;
  TechStates[5][2].value = 120;
  SessionRecords.alliedVictory[1] = SessionRecords.alliedVictory[3] = true;
}

// Builds the sample world of width x height hexes from the seed as the current world; the
// skirmish's variant has a level way between the bases, the skirmish game's also level ground
// before the factories and a wider ford (everything else is the same world).
inline void BuildSampleWorld(int width, int height, uint32_t seed, bool skirmish = false, bool factoryFronts = false) {
  ClearMapState();
  SeedRandomStreams(seed);
  TSampleLayout L;
  L.width = width;
  L.height = height;
  // A vehicle keeps a hex away from deep water: the skirmish game's ford is wide enough for two
  // lanes, so that a vehicle stopped in it or meeting another does not shut the way.
  if (factoryFronts) L.fordHalf = 3;
  LayOutSampleTerrain(L);
  if (skirmish) LevelSkirmishCorridor(L);
  if (factoryFronts) LevelFactoryFronts(L);
  BuildTestMap(width, height, L.heights, L.grounds);
  LocalPlayerSide = 1;
  MapValues.waves = 12;
  MapValues.birds[0] = 3;
  MapValues.birds[1] = 1;

  const int mid = height / 2;
  auto freeGround = [&L, mid](int i, int y) {
    const uint8_t g = L.G(i, y);
    if (g != kGrass && g != kMud && g != kRock) return false;
    for (int base : {L.westBase, L.eastBase})
      if (Dist2(i, y, base, mid) <= 64) return false;
    return true;
  };
  // Woods: pines with oaks and bushes around a few centres.
  const int woods = std::max(3, width * height / 1200);
  std::vector<std::pair<int, int>> woodCentres;
  for (int k = 0; k < woods; ++k) {
    const int ci = Draw(width), cy = Draw(height), r = 3 + Draw(4);
    woodCentres.push_back({ci, cy});
    for (int y = std::max(0, cy - r); y <= std::min(height - 1, cy + r); ++y)
      for (int i = std::max(0, ci - r); i <= std::min(width - 1, ci + r); ++i) {
        if (Dist2(i, y, ci, cy) > r * r || !freeGround(i, y) || Draw(100) >= 55) continue;
        const int pick = Draw(10);
        if (pick < 6)
          PlaceElement(i, y, kPine, static_cast<uint8_t>(1 + Draw(2)));
        else if (pick < 8)
          PlaceElement(i, y, kOak, 1);
        else
          PlaceElement(i, y, kBush, 1);
      }
  }
  // Boulders on the rocks and here and there, a few ridges.
  for (int k = 0; k < width * height / 150; ++k) {
    const int i = Draw(width), y = Draw(height);
    if (freeGround(i, y)) PlaceElement(i, y, L.G(i, y) == kRock && Draw(4) == 0 ? kRidge : kBoulder, 1);
  }
  // Deposits: oil and siberite beside each base and in the middle of the map.
  auto deposit = [&](int i, int y, uint8_t kind) {
    for (int t = 0; t < 40; ++t) {
      const int ii = std::clamp(i + Draw(5) - 2, 1, width - 2), yy = std::clamp(y + Draw(5) - 2, 1, height - 2);
      const HexRecord& hex = HexAt(Col(ii, yy), yy);
      if (hex.environment || hex.specialHex || (L.G(ii, yy) != kGrass && L.G(ii, yy) != kMud)) continue;
      if (AddSpecialHex(Col(ii, yy), yy, kind, -1)) return;
    }
  };
  for (int base : {L.westBase, L.eastBase}) {
    deposit(base, mid - 9, kSpecialOil);
    deposit(base, mid + 9, kSpecialSiberite);
  }
  deposit(width / 2 - 8, height / 5, kSpecialOil);
  deposit(width / 2 + 8, height / 5, kSpecialOil);
  deposit(width / 2, 4 * height / 5, kSpecialSiberite);

  // Named areas.
  AddArea("WestBase", 0x3050E0, 1, true, '1', DiscArea(L.westBase, mid, 6));
  AddArea("EastBase", 0xE05030, 2, true, '2', DiscArea(L.eastBase, mid, 6));
  AddArea("Ford", 0x30C0E0, 3, false, ' ', DiscArea(L.riverCol[L.fordRow] + 1, L.fordRow, 3));
  AddArea("NorthOil", 0x202020, 0, false, ' ', DiscArea(width / 2, height / 5, 10));
  AddArea("Woods", 0x20A020, 0, false, ' ', DiscArea(woodCentres[0].first, woodCentres[0].second, 6));
  MarkAllAreas();
  PopulateSampleWorld(L);
  RecomputeMapMoveData();
  RecomputeBasePower(0);
  RecomputeAllSight();
}

}  // namespace zk::sample_map
