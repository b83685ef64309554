#include "engine/world/USight.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/world/RuleTables.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/UMoveData.h"
#include "engine/world/UPlacement.h"
#include "engine/world/USpecialHexes.h"
#include "engine/world/UUnitRegions.h"
#include "engine/world/UWorldHooks.h"
#include "engine/world/U_Map.h"

namespace zk {

uint8_t sightGroup[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
uint8_t viewGroup = 1;
uint8_t fogOff = 2;
SightSource* SightSources = nullptr;
TSightHooks SightHooks;

namespace {

constexpr int kRings = 100;
constexpr int kSlots = 120;

struct TRingTables {
  int8_t spanLow[kRings + 1][6][kRings + 1];
  int8_t spanHigh[kRings + 1][6][kRings + 1];
  int8_t slotX[kRings + 1][kSlots];
  int8_t slotY[kRings + 1][kSlots];
  int8_t offX[kRings + 1][6][kRings + 1];  // offset of position q of side p on ring n
  int8_t offY[kRings + 1][6][kRings + 1];
  // The same cells one ring after another, as the circle walks them: offset, sight distance and
  // the angle slots covered (the first, modulo 120, and how many).
  struct TCell {
    int8_t dx, dy;
    uint8_t firstSlot, slots;
    int32_t dist;
    uint64_t reciprocal;  // of dist, for SlopeOver
  };
  TCell cells[3 * kRings * (kRings + 1)];
  int32_t ringStart[kRings + 2];
  int32_t nearest[kRings + 1];  // the least sight distance of a cell of each ring
  uint8_t mostSlots[kRings + 1];  // the most slots a cell of each ring covers
  uint8_t wrapped[2 * kSlots];    // slot i modulo 120
  // The span of slots of each offset (dx, dy) within 100 (at [dx + 100][dy + 100]) and its ring.
  struct TSpan {
    int8_t low = 0, high = -1;
    uint8_t ring = 0;
  };
  TSpan spanOf[2 * kRings + 1][2 * kRings + 1];
  bool built = false;
};
TRingTables Rings;

int Slot(int v) { return ((v % kSlots) + kSlots) % kSlots; }

int8_t ClampSlot(int32_t e) { return static_cast<int8_t>(e < -128 ? -128 : (e > 127 ? 127 : e)); }

}  // namespace

// A slope of the sight walk is a difference of heights (bytes, and 8 below) times 1000 over a
// distance within 100 rings (below 2^14): |numerator| < 2^19. Over such numerators the quotient
// truncated towards zero is the product with the reciprocal ceil(2^33 / d), shifted: with
// e = reciprocal x d - 2^33 < d, the product overshoots a / d by a x e / (d x 2^33) < 1 / d, which
// never reaches the next whole quotient.
uint64_t SlopeReciprocal(int32_t d) { return ((uint64_t(1) << 33) + uint64_t(d) - 1) / uint64_t(d); }

bool SlopeAbove(int32_t numerator, int32_t d, int32_t m) {
  // The quotient truncated towards zero is above m: for m >= 0 the numerator is (m + 1) x d or
  // more; for m < 0 a quotient of m + 1 or more is one of a numerator above m x d.
  return m >= 0 ? numerator >= (m + 1) * d : numerator > m * d;
}

int32_t SlopeOver(int32_t numerator, uint64_t reciprocal) {
  const uint64_t magnitude = uint64_t(numerator < 0 ? -int64_t(numerator) : int64_t(numerator));
  const int32_t q = int32_t((magnitude * reciprocal) >> 33);
  return numerator < 0 ? -q : q;
}

namespace {

void BuildRingTables() {
  if (Rings.built) return;
  if (HexLengthTable[101][100] == 0) InitHexLengthTable();
  int cell = 0;
  for (int n = 1; n <= kRings; ++n) {
    Rings.ringStart[n] = cell;
    int x = -n, y = 0;
    for (int p = 0; p < 6; ++p)
      for (int q = 1; q <= n; ++q, x += HexDX[p], y += HexDY[p]) {
        Rings.offX[n][p][q] = static_cast<int8_t>(x);
        Rings.offY[n][p][q] = static_cast<int8_t>(y);
        const int lo = static_cast<int>(std::nearbyint((q - 1.5) * 20 / n + 20 * p + 0.501));
        const int hi = static_cast<int>(std::nearbyint((q - 0.5) * 20 / n + 20 * p - 0.499));
        Rings.spanLow[n][p][q] = static_cast<int8_t>(lo);
        Rings.spanHigh[n][p][q] = static_cast<int8_t>(hi);
        Rings.spanOf[x + kRings][y + kRings] = {static_cast<int8_t>(lo), static_cast<int8_t>(hi), static_cast<uint8_t>(n)};
        const int32_t dist = SightDistance(x, y);
        Rings.cells[cell++] = {static_cast<int8_t>(x), static_cast<int8_t>(y), static_cast<uint8_t>(Slot(lo)),
                               static_cast<uint8_t>(hi >= lo ? hi - lo + 1 : 0), dist, SlopeReciprocal(dist)};
        for (int v = lo; v <= hi; ++v) {
          Rings.slotX[n][Slot(v)] = static_cast<int8_t>(x);
          Rings.slotY[n][Slot(v)] = static_cast<int8_t>(y);
        }
      }
  }
  Rings.ringStart[kRings + 1] = cell;
  for (int n = 1; n <= kRings; ++n) {
    Rings.nearest[n] = INT32_MAX;
    Rings.mostSlots[n] = 0;
    for (int c = Rings.ringStart[n]; c < Rings.ringStart[n + 1]; ++c) {
      Rings.nearest[n] = std::min(Rings.nearest[n], Rings.cells[c].dist);
      Rings.mostSlots[n] = std::max(Rings.mostSlots[n], Rings.cells[c].slots);
    }
  }
  for (int i = 0; i < 2 * kSlots; ++i) Rings.wrapped[i] = static_cast<uint8_t>(i % kSlots);
  Rings.built = true;
}

bool EnvironmentBlocksSight(const HexRecord& h) {
  if (!h.environment) return false;
  const int t = h.environment->type;
  return t >= 1 && t <= 100 && defenviroments.sets[t].camera;
}

bool BuildingBlocks(const tclovek* u) {
  return u && u->kind == kKindBuilding && SightHooks.buildingBlocksSight &&
         SightHooks.buildingBlocksSight(u->building.btype);
}

// The detection level of a special hex: oil is found by any detector, siberite by the better one.
int DetectionLevel(uint8_t kind) {
  if (kind == kSpecialOil) return 1;
  if (kind == kSpecialSiberite) return 2;
  return 0;
}

void DetectResource(pjednotka viewer, int32_t x, int32_t y, int32_t detect, int32_t group) {
  const HexRecord& h = HexAt(x, y);
  if (!viewer || h.specialHex == 0 || h.specialHex > SpecialHexCount) return;
  SpecialHexEntry& e = SpecialHexes[h.specialHex];
  const int k = DetectionLevel(e.kind);
  if (k <= 0 || k > detect || e.known[group]) return;
  if (const tclovek* b = h.unit; b && b->kind == kKindBuilding) {
    if (sightGroup[b->side % 9] != sightGroup[viewer->side % 9]) return;
    const int32_t kind = defbuildings.buildings[b->building.btype].kind;
    if (kind == 29 || kind == 30) return;
  }
  e.known[group] = 1;
  if (viewer->side == RuleLocalSide()) {
    if (SightHooks.playExclamation) SightHooks.playExclamation(viewer, 6, k == 1 ? 24 : 25);
    if (RuleTick() != 0) {
      if (SightHooks.addHint) SightHooks.addHint(382, 30000, x, y);
      if (SightHooks.addDialogLogEntry) SightHooks.addDialogLogEntry(382, x, y);
    }
  }
}

void SetDrawnFog(int32_t x, int32_t y, uint8_t fog) {
  HexAt(x, y).drawnFog = fog;
  if (SightHooks.setHexVisibility) SightHooks.setHexVisibility(x, y, fog);
}

template <typename F>
void ForConcernedSides(const SightSource* s, F&& f) {
  for (int side = 1; side <= 8; ++side)
    if (s->side < 0 || s->side == side) f(side);
}

void DrawSource(const SightSource* s, bool add) {
  const int32_t sign = add ? 1 : -1;
  ForConcernedSides(s, [&](int side) {
    if (s->ticks <= 0)
      SightCircle(nullptr, s->x, s->y, 0, sign * kSightFull, sign * kSightEdge, sightGroup[side],
                  s->range, (s->range + 1) * 2 / 3);
    else
      SightDisc(s->x, s->y, s->range, sign * kSightFull, sightGroup[side]);
  });
}

bool IsStepVehicleSkip(const tclovek* u, int32_t x, int32_t y) {
  if (u->kind != kKindVehicle || (u->footprintKind != 3 && u->footprintKind != 4)) return false;
  for (int k = 2; k <= 4; ++k) {
    const int d = (u->stepDir + k) % 6;
    if (u->x + HexDX[d] == x && u->y + HexDY[d] == y) return true;
  }
  return false;
}

}  // namespace

int32_t SightDistance(int32_t dx, int32_t dy) {
  if (dx >= -100 && dx <= 100 && dy >= -100 && dy <= 100) {
    if (HexLengthTable[101][100] == 0) InitHexLengthTable();
    return HexLengthTable[dx + 100][dy + 100];
  }
  return HexOffsetPixelLength(dx, dy);
}

namespace {
int32_t SightGroupOfSide(int32_t side) { return sightGroup[((side % 9) + 9) % 9]; }
}  // namespace

void InstallSightRuleHooks() {
  WorldRuleHooks.applyUnitSight = ApplyUnitSight;
  WorldRuleHooks.sightGroup = SightGroupOfSide;
  WorldRuleHooks.fogOn = [] { return FogIsOn(); };
  WorldRuleHooks.repaintFog = RepaintFogForView;
  WorldRuleHooks.recomputeAllSight = RecomputeAllSight;
  MapRefreshHooks.refreshFogDisplay = FogRefreshDisplay;
  MapRefreshHooks.refreshFogNode = FogRefreshNode;
  MapRefreshHooks.refreshFogNodesAroundHex = FogRefreshNodesAroundHex;
  WorldRuleHooks.removeSightSourcesAt = [](int32_t x, int32_t y) { RemoveSightSource(-1, x, y); };
}

void ResetSight() {
  for (int s = 0; s < 9; ++s) sightGroup[s] = static_cast<uint8_t>(s);
  viewGroup = 1;
  fogOff = 2;
  while (SightSources) {
    SightSource* n = SightSources->next;
    delete SightSources;
    SightSources = n;
  }
  // The hooks stay: they are filled once at start-up, and every map read resets the world.
}

void ApplyUnitSight(pjednotka u, bool add) {
  if (!u || u->sight == -1 || !CurrentMap) return;
  int32_t detect = 0;
  if (add && u->kind == kKindPerson && u->person.class_ == 4)
    detect = RuleResearched(u->side, 8) ? 2 : 1;
  const int32_t sign = add ? 1 : -1;
  SightCircle(u, u->x, u->y, detect, sign * kSightFull, sign * kSightEdge, sightGroup[u->side % 9],
              u->sight, (2 * u->sight + 2) / 3);
}

void ApplyUnitSightAll(pjednotka u, bool add) {
  if (!u) return;
  ApplyUnitSight(u, add);
  if (!u->moveFlag) return;
  const int32_t x = u->x, y = u->y;
  const uint8_t d = u->dir;
  u->x = u->moveX;
  u->y = u->moveY;
  u->dir = u->moveDir;
  ApplyUnitSight(u, add);
  u->x = x;
  u->y = y;
  u->dir = d;
}

namespace {

// Whether the unit of a hex is seen at the sight count v of a group: its hidden value (a byte) is
// below v, which a count above 255 always is and one of 0 or less never.
bool SeenAtCount(const tclovek* u, int32_t v) { return u && (v > 255 || (v > 0 && u->hidden < v)); }

// The fog shown of the view group's hex that its count made seen or unseen; whether a fog object
// covered the hex.
[[gnu::noinline]] bool ShowHexFog(HexRecord& h, int32_t x, int32_t y, int32_t before, int32_t after) {
  bool covered = false;
  if (after > 0 && before <= 0) {
    covered = h.fogObjectMark != 0;
    SetDrawnFog(x, y, 129);
    if (SightHooks.refreshHexFog) SightHooks.refreshHexFog(x, y);
    FogRefreshNodesAroundHex(x, y);
  } else if (after == 0) {
    SetDrawnFog(x, y, 130);
    if (SightHooks.refreshGroundSpots) SightHooks.refreshGroundSpots(x, y);
    FogRefreshNodesAroundHex(x, y);
  }
  return covered;
}

// ChangeHexSight of the hex record h at (x, y).
[[gnu::always_inline]] inline void ChangeSightAt(HexRecord& h, int32_t x, int32_t y, int32_t group, int32_t weight) {
  const pjednotka u = h.unit;
  const int32_t before = h.sightCount[group];
  const bool wasSeen = SeenAtCount(u, before);
  const int32_t after = before + weight;
  h.sightCount[group] = static_cast<int16_t>(after);
  if (after >= 0) h.explored |= kExploredBit[group];
  bool covered = false;
  if (group == viewGroup && FogIsOn() && (after == 0 || (after > 0 && before <= 0)))
    covered = ShowHexFog(h, x, y, before, after);
  const bool isSeen = SeenAtCount(u, after);
  if (isSeen != wasSeen) UnitSeenChanged(group, x, y, covered, isSeen ? 1 : -1);
  if (after >= 1) h.lastSeenKind[group] = u ? u->kind : 0;
}

// Whether a hex of ring n around (x, y) on the map lies low enough below the height h0 of the
// centre to take a weight of a circle of reach Q and inner reach I.
bool RingInReach(int32_t x, int32_t y, int n, int32_t h0, int32_t Q, int32_t I) {
  for (int c = Rings.ringStart[n]; c < Rings.ringStart[n + 1]; ++c) {
    const TRingTables::TCell& cell = Rings.cells[c];
    const int hx = x + cell.dx, hy = y + cell.dy;
    if (IsHexOutsideMap(hx, hy)) continue;
    const int32_t t = MaxInt(h0 - HexAt(hx, hy).height, 0);
    if (I + 12 * t + 15 >= cell.dist || Q + 24 * t + 30 >= cell.dist) return true;
  }
  return false;
}

// A cell a circle weighted, as the memo keeps it: its offset and whether it took the full weight.
struct TSightMemoCell {
  HexRecord* hex;
  int16_t x, y;
  bool full;
};

// A sight circle being walked: its centre, reach and weights, the lowest slope still open in each
// of the 120 slots of angle, and for a detector the weight of the last hex seen.
struct TSightWalk {
  pjednotka viewer;
  int32_t x, y, h0, Q, I, full, edge, group, detect;
  bool blockingBuildings;
  int32_t lastWeight;
  std::vector<TSightMemoCell>* record;  // the weighted cells, for the memo; or none
  int8_t horizon[kSlots];
};

// One ring of the walk. The spans of a ring's cells part the 120 slots among them, so a cell reads
// and raises only its own slots: a walk of K steps for each cell whatever its count (K of 0 counts
// each cell's own). kLos: the line of sight is heeded (range not below -1). Whether the ring gave a
// hex a weight.
template <int K, bool kLos>
bool WalkSightRing(TSightWalk& w, int n, bool onMap) {
  bool seen = false;
  for (int c = Rings.ringStart[n]; c < Rings.ringStart[n + 1]; ++c) {
    const TRingTables::TCell& cell = Rings.cells[c];
    const int hx = w.x + cell.dx, hy = w.y + cell.dy;
    if (!onMap && IsHexOutsideMap(hx, hy)) continue;
    HexRecord& h = HexAt(hx, hy);
    const int32_t height = h.height;
    const int32_t D = cell.dist;
    bool inSight = true;
    if constexpr (kLos) {
      // The slope to the top of the hex (its cover's top) against the lowest horizon of its slots,
      // and the slope to its ground (8 below; a blocker closes the slots) raising them.
      const int32_t top = MaxInt(height, h.coverHeight);
      int8_t ebSlot;
      if ((n > 2 && EnvironmentBlocksSight(h)) || (w.blockingBuildings && BuildingBlocks(h.unit))) ebSlot = 127;
      else ebSlot = ClampSlot(SlopeOver((height - w.h0 - 8) * 1000, cell.reciprocal));
      int8_t m = 127;
      const uint8_t* slot = &Rings.wrapped[cell.firstSlot];
      const int slots = cell.slots;
      for (int k = 0; k < (K > 0 ? K : slots); ++k) {
        int8_t& s = w.horizon[slot[k]];
        const int8_t old = s;
        const bool mine = K == 0 || k < slots;
        m = mine && old < m ? old : m;
        s = mine && ebSlot > old ? ebSlot : old;
      }
      inSight = SlopeAbove((top - w.h0) * 1000, D, m);
    }
    if (inSight) {
      const int32_t t = MaxInt(w.h0 - height, 0);
      const int32_t weight = w.I + 12 * t + 15 >= D ? w.full : (w.Q + 24 * t + 30 >= D ? w.edge : 0);
      w.lastWeight = weight;
      if (weight != 0) {
        ChangeSightAt(h, hx, hy, w.group, weight);
        if (w.record) w.record->push_back({&h, static_cast<int16_t>(hx), static_cast<int16_t>(hy), weight == w.full});
        seen = true;
      }
    }
    if (w.detect > 0 && w.lastWeight > 0 && (inSight || (h.unit && h.unit->kind == kKindBuilding)))
      DetectResource(w.viewer, hx, hy, w.detect, w.group);
  }
  return seen;
}

using TSightRingWalk = bool (*)(TSightWalk&, int, bool);
template <int... K>
constexpr std::array<TSightRingWalk, sizeof...(K)> SightRingWalks(std::integer_sequence<int, K...>) {
  return {&WalkSightRing<K + 1, true>...};
}
// The plain walk by the most slots of a cell of the ring (20, on the first ring).
constexpr auto kSightRingWalks = SightRingWalks(std::make_integer_sequence<int, kSlots / 6>{});

}  // namespace

bool SightCircleMemoOn = true;

namespace {

// The circles remembered while a memo scope is open: by centre, range and inner range, the run of
// `cells` that each weighted, in the order it weighted them. The cells keep their room from one
// scope to the next.
struct TSightMemo {
  int32_t depth = 0;
  bool busy = false;    // a circle is being recorded or laid again (a circle laid meanwhile is walked)
  bool forget = false;  // forgotten while busy: at the end of the circle
  std::vector<TSightMemoCell> cells;
  std::unordered_map<uint64_t, std::pair<uint32_t, uint32_t>> byKey;  // the first cell and the end
};
TSightMemo SightMemo;

uint64_t MemoKey(int32_t x, int32_t y, int32_t range, int32_t inner) {
  return (uint64_t(uint16_t(x)) << 48) | (uint64_t(uint16_t(y)) << 32) | (uint64_t(uint16_t(range)) << 16) |
         uint64_t(uint16_t(inner));
}

}  // namespace

TSightCircleMemo::TSightCircleMemo() { ++SightMemo.depth; }

TSightCircleMemo::~TSightCircleMemo() {
  if (--SightMemo.depth == 0) ForgetSightCircles();
}

void ForgetSightCircles() {
  if (SightMemo.busy) {
    SightMemo.forget = true;
    return;
  }
  SightMemo.forget = false;
  if (SightMemo.byKey.empty()) return;
  SightMemo.cells.clear();
  SightMemo.byKey.clear();
}

void SightCircle(pjednotka viewer, int32_t x, int32_t y, int32_t detect, int32_t full,
                 int32_t edge, int32_t group, int32_t range, int32_t inner) {
  if (!CurrentMap || IsHexOutsideMap(x, y)) return;
  BuildRingTables();
  const bool ignoreLos = range < -1;
  if (ignoreLos) {
    range = std::abs(range);
    inner = std::abs(inner);
  }
  const int32_t Q = range * 86, I = inner * 86;
  const int32_t h0 = HexAt(x, y).height;
  // Within a memo scope a plain circle is walked once for its centre and reaches, and laid again
  // from its cells: the walk reads only the ground, its cover and its environment, which stay.
  std::vector<TSightMemoCell>* record = nullptr;
  std::pair<uint32_t, uint32_t>* recorded = nullptr;
  if (SightMemo.depth > 0 && !SightMemo.busy && SightCircleMemoOn && detect == 0 && !SightHooks.buildingBlocksSight) {
    const auto [known, added] = SightMemo.byKey.try_emplace(MemoKey(x, y, range, inner));
    SightMemo.busy = true;
    if (!added) {
      ChangeHexSight(x, y, group, full);
      const TSightMemoCell* cells = SightMemo.cells.data();
      const uint32_t end = known->second.second;
      for (uint32_t k = known->second.first; k < end; ++k) {
        // The hexes lie apart in memory: ask for those a few cells on while changing this one.
        if (k + 8 < end) {
          const char* ahead = reinterpret_cast<const char*>(cells[k + 8].hex);
          __builtin_prefetch(ahead, 1);
          __builtin_prefetch(ahead + sizeof(HexRecord) - 1, 1);
        }
        ChangeSightAt(*cells[k].hex, cells[k].x, cells[k].y, group, cells[k].full ? full : edge);
      }
      SightMemo.busy = false;
      if (SightMemo.forget) ForgetSightCircles();
      return;
    }
    recorded = &known->second;
    recorded->first = static_cast<uint32_t>(SightMemo.cells.size());
    record = &SightMemo.cells;
  }
  ChangeHexSight(x, y, group, full);
  TSightWalk walk{viewer, x, y, h0, Q, I, full, edge, group, detect, SightHooks.buildingBlocksSight != nullptr, 0, record, {}};
  for (int8_t& s : walk.horizon) s = -128;
  // Whether every hex of ring n lies on the map (those of rows y - n to y + n, columns x - n to
  // x + n, do), which spares its cells the test.
  const HexGrid& grid = *CurrentMap;
  const auto ringOnMap = [&grid, x, y](int n) {
    if (y - n < std::max<int>(grid.firstRow, 0) || y + n > std::min<int>(grid.lastRow, kMaxHexRows - 1)) return false;
    for (int r = y - n; r <= y + n; ++r)
      if (x - n < grid.firstCol[r] || x + n > grid.lastCol[r]) return false;
    return true;
  };
  // A detector walks each cell's own count of slots; the plain walk a fixed count for its ring.
  const TSightRingWalk anyWalk = ignoreLos ? &WalkSightRing<1, false> : &WalkSightRing<0, true>;
  bool onMap = ringOnMap(1);
  for (int n = 1; n <= kRings; ++n) {
    const bool nextOnMap = onMap && n < kRings && ringOnMap(n + 1);
    // A ring beyond the reach of the sight over level ground is seen only where it lies low
    // enough: where none of it does, it is the ring that ends the walk, whatever its horizon.
    // (A detector goes on walking it: it may find resources under buildings out of sight.)
    if (detect == 0 && Rings.nearest[n] > Q + 30 && Rings.nearest[n] > I + 15 && !RingInReach(x, y, n, h0, Q, I)) break;
    const TSightRingWalk ring = detect == 0 && !ignoreLos ? kSightRingWalks[Rings.mostSlots[n] - 1u] : anyWalk;
    if (!ring(walk, n, onMap)) break;
    onMap = nextOnMap;
  }
  if (recorded) {
    recorded->second = static_cast<uint32_t>(SightMemo.cells.size());
    SightMemo.busy = false;
    if (SightMemo.forget) ForgetSightCircles();
  }
}

void SightDisc(int32_t x, int32_t y, int32_t radius, int32_t weight, int32_t group) {
  if (!CurrentMap) return;
  BuildRingTables();
  if (!IsHexOutsideMap(x, y)) ChangeHexSight(x, y, group, weight);
  for (int n = 1; n <= radius && n <= kRings; ++n)
    for (int p = 0; p < 6; ++p)
      for (int q = 1; q <= n; ++q) {
        const int hx = x + Rings.offX[n][p][q], hy = y + Rings.offY[n][p][q];
        if (!IsHexOutsideMap(hx, hy)) ChangeHexSight(hx, hy, group, weight);
      }
}

void ChangeHexSight(int32_t x, int32_t y, int32_t group, int32_t weight) { ChangeSightAt(HexAt(x, y), x, y, group, weight); }

void UnitSeenChanged(int32_t group, int32_t x, int32_t y, bool covered, int32_t delta) {
  const pjednotka u = HexAt(x, y).unit;
  if (!u) return;
  if (u->moveFlag) {
    if (u->footprintKind == 1 && x == u->x && y == u->y) return;
    if (IsStepVehicleSkip(u, x, y)) return;
  }
  u->seenBy[group] = static_cast<uint8_t>(u->seenBy[group] + delta);
  if (delta > 0) NoteUnitSeen(u, group);
  if (group != viewGroup || !FogIsOn()) return;
  const bool becameSeen = delta > 0 && u->seenBy[group] == 1;
  const bool becameUnseen = u->seenBy[group] == 0;
  if (!becameSeen && !becameUnseen) return;
  const int32_t local = RuleLocalSide();
  switch (u->kind) {
    case kKindPerson:
    case kKindVehicle:
      if (becameSeen && local != u->side && x == u->x && y == u->y &&
          RuleAttitude(local, u->side) == 2 && u->seenBy[sightGroup[local % 9]] > 0 &&
          RuleUnitUsable(u)) {
        const pjednotka p = FindNearestFreeHumanOfSide(x, y, local);
        if (p && SightHooks.playExclamation) SightHooks.playExclamation(p, 6, 27);
      }
      break;
    case kKindBuilding:
      if (becameSeen && SightHooks.touchShapeHexes) SightHooks.touchShapeHexes(u);
      if (becameUnseen && SightHooks.addBuildingFogObject) SightHooks.addBuildingFogObject(u);
      break;
    case kKindCrate:
      if (becameUnseen) {
        if (SightHooks.addCrateFogObject) SightHooks.addCrateFogObject(u);
      } else if (!covered && u->seenBy[viewGroup] > 0 && u->crateType != 4) {
        const pjednotka p = FindNearestFreeHumanOfSide(x, y, local);
        if (p && SightHooks.playExclamation) SightHooks.playExclamation(p, 6, 26);
        if (SightHooks.addDialogLogEntry) SightHooks.addDialogLogEntry(381, x, y);
      }
      break;
    default: break;
  }
}

bool UnitCanSeeHex(const tclovek* u, int32_t x, int32_t y, int32_t maxRange, int32_t minRange) {
  const int32_t D = SightDistance(x - u->x, y - u->y);
  if (D < minRange * 86) return false;
  int32_t dh = 0;
  if (!IsHexOutsideMap(u->x, u->y) && !IsHexOutsideMap(x, y))
    dh = MaxInt(HexAt(u->x, u->y).height - HexAt(x, y).height, 0);
  return maxRange * 86 + 24 * dh + 30 >= D;
}

bool UnitCanSeeUnit(const tclovek* viewer, const tclovek* target, int32_t minRange,
                    int32_t maxRange) {
  if (!viewer || !target || !CurrentMap) return false;
  const int d = HexDistance(viewer->x, viewer->y, target->x, target->y);
  if (d > 100) return false;
  if (IsHexOutsideMap(viewer->x, viewer->y) || IsHexOutsideMap(target->x, target->y)) return false;
  BuildRingTables();
  const int32_t dx = viewer->x - target->x, dy = viewer->y - target->y;
  const int32_t D = SightDistance(dx, dy);
  if (D < minRange * 86) return false;
  const HexRecord& th = HexAt(target->x, target->y);
  const int32_t f = th.height, g = MaxInt(th.height, th.coverHeight);
  const int32_t hv = HexAt(viewer->x, viewer->y).height;
  if (maxRange * 86 + 24 * MaxInt(hv - f, 0) + 30 < D) return false;
  if (d < 2) return true;
  const int32_t E = (hv - g) * 1000 / D;
  // The offset's place on ring d, and the slots it covers there.
  int lo = 0, hi = -1;
  if (const TRingTables::TSpan& span = Rings.spanOf[dx + kRings][dy + kRings]; span.ring == d) {
    lo = span.low;
    hi = span.high;
  }
  for (int r = 1; r <= d - 1; ++r) {
    int32_t lowest = 127;
    int lastX = 1000, lastY = 1000;
    for (int v = lo; v <= hi; ++v) {
      const int ox = Rings.slotX[r][Slot(v)], oy = Rings.slotY[r][Slot(v)];
      if (ox == lastX && oy == lastY) continue;
      lastX = ox;
      lastY = oy;
      const int hx = target->x + ox, hy = target->y + oy;
      if (IsHexOutsideMap(hx, hy)) continue;
      const HexRecord& h = HexAt(hx, hy);
      int32_t e;
      const tclovek* b = h.unit;
      if (EnvironmentBlocksSight(h) && d - r > 2) e = 127;
      else if (b && b != viewer && b != target && BuildingBlocks(b) &&
               HexAt(viewer->x, viewer->y).unit != b)
        e = 127;
      else e = (h.height - g - 8) * 1000 / SightDistance(ox, oy);
      if (e < lowest) lowest = e;
      // The ring lets the line through once one of its hexes lies below it.
      if (lowest < E) break;
    }
    if (lowest >= E) return false;
  }
  return true;
}

void MarkHexExplored(int32_t side, int32_t x, int32_t y) {
  if (IsHexOutsideMap(x, y)) return;
  const int32_t g = sightGroup[side % 9];
  HexRecord& h = HexAt(x, y);
  if (h.explored & kExploredBit[g]) return;
  h.explored |= kExploredBit[g];
  if (g != viewGroup) return;
  SetDrawnFog(x, y, 130);
  FogRefreshNodesAroundHex(x, y);
  if (h.unit && h.unit->kind == kKindBuilding && h.unit->seenBy[viewGroup] == 0 && FogIsOn() &&
      SightHooks.fogBuildingHexes)
    SightHooks.fogBuildingHexes(h.unit);
}

void RepaintFogForView() {
  ForEachMapHex([](int x, int y) {
    const HexRecord& h = HexAt(x, y);
    uint8_t fog = 132;
    if (h.sightCount[viewGroup] >= 1) fog = 129;
    else if (h.explored & kExploredBit[viewGroup]) fog = 130;
    SetDrawnFog(x, y, fog);
  });
}

namespace {

template <typename F>
void ForEachUnit(F&& f) {
  for (int32_t id = 1; id <= UnitCount; ++id)
    if (pjednotka u = UnitTable[id]) f(u);
}

void ReplaceUnitsWithSight() {
  ForEachUnit([](pjednotka u) {
    if (!u->placed) return;
    const bool take = u->kind == kKindVehicle || u->kind == kKindBuilding ||
                      (u->kind == kKindPerson && !u->person.container);
    if (!take) return;
    RemoveUnitWithEntrance(u, false);
    PlaceUnitWithEntrance(u, true);
    if (u->moveFlag && !IsHexOutsideMap(u->moveX, u->moveY))
      HexAt(u->moveX, u->moveY).occupancy &= static_cast<uint8_t>(~(kBodyRowStart | kBodyUnitHex));
  });
}

void ClearSeenBy() {
  ForEachUnit([](pjednotka u) {
    for (uint8_t& s : u->seenBy) s = 0;
  });
  for (TCrateNode* c = CrateList; c; c = c->next)
    for (uint8_t& s : c->unit->seenBy) s = 0;
  if (SightHooks.clearTemporarySeenBy) SightHooks.clearTemporarySeenBy();
}

}  // namespace

void RecomputeAllSight() {
  if (!CurrentMap) return;
  ForEachMapHex([](int x, int y) {
    // The marks of scripts survive: never visible, and always visible.
    for (int16_t& c : HexAt(x, y).sightCount) c = c < kNeverVisibleMark ? -16384 : c > -kNeverVisibleMark ? 16384 : 0;
  });
  ClearSeenBy();
  ReplaceUnitsWithSight();
  for (SightSource* s = SightSources; s; s = s->next) DrawSource(s, true);
  RepaintFogForView();
}

void ResetFogOfWar() {
  if (!CurrentMap) return;
  ForEachMapHex([](int x, int y) {
    HexRecord& h = HexAt(x, y);
    h.explored = 0;
    for (int16_t& c : h.sightCount) c = 0;
    for (uint8_t& k : h.lastSeenKind) k = 255;
  });
  ClearSeenBy();
  ReplaceUnitsWithSight();
  if (SightHooks.refreshFogObjects) SightHooks.refreshFogObjects();
  RepaintFogForView();
}

SightSource* NewSightSource(int32_t side, int32_t x, int32_t y, int32_t ticks, int32_t range) {
  SightSources = new SightSource{static_cast<int8_t>(side), x, y, range, ticks, SightSources};
  return SightSources;
}

SightSource* AddSightSource(int32_t side, int32_t x, int32_t y, int32_t ticks, int32_t range) {
  SightSource* s = NewSightSource(side, x, y, ticks, range);
  DrawSource(s, true);
  return s;
}

void RemoveSightSource(int32_t side, int32_t x, int32_t y) {
  SightSource** link = &SightSources;
  while (*link) {
    SightSource* s = *link;
    if (s->x == x && s->y == y && (side < 0 || s->side == side)) {
      DrawSource(s, false);
      *link = s->next;
      delete s;
    } else {
      link = &s->next;
    }
  }
}

void TickTimedSight() {
  SightSource** link = &SightSources;
  while (*link) {
    SightSource* s = *link;
    if (s->ticks > 0 && --s->ticks == 0) {
      ForConcernedSides(s, [&](int side) {
        SightDisc(s->x, s->y, s->range, -kSightFull, sightGroup[side]);
      });
      *link = s->next;
      delete s;
    } else {
      link = &s->next;
    }
  }
}

void ClearSightSources() {
  // The list owns its nodes: a new session frees the old sources (dropping the pointer leaked them).
  while (SightSources) {
    SightSource* n = SightSources->next;
    delete SightSources;
    SightSources = n;
  }
}

void RefreshSightSourceRanges() {
  for (SightSource* s = SightSources; s; s = s->next) {
    if (s->ticks >= 0) continue;
    DrawSource(s, false);
    s->range = RuleParameter(35, s->side < 0 ? 1 : s->side);
    DrawSource(s, true);
  }
}

void RefreshSightSourcesNear(int32_t x, int32_t y, int32_t radius, bool add) {
  for (SightSource* s = SightSources; s; s = s->next) {
    if (s->ticks >= 0) continue;
    const int d = HexDistance(s->x, s->y, x, y);
    if (d >= 1 && d <= radius) DrawSource(s, add);
  }
}

void FogRefreshNode(int32_t nx, int32_t ny) {
  FogNodeRecord* n = NodeAt(nx, ny);
  if (!n) return;
  n->flags &= static_cast<uint8_t>(~kNodeChanged);
  const uint8_t top = n->cover2 & 0xC0;
  if (n->cover == n->drawnCover && top == n->drawnCover2 && n->flags == n->drawnFlags) return;
  int c, r;
  NodeToHexXY(nx, ny, c, r);
  const bool show = IsHexOutsideMap(c, r) || !FogIsOn() || HexAt(c, r).sightCount[viewGroup] > 0;
  if (!show) return;
  n->drawnCover = n->cover;
  n->drawnCover2 = top;
  n->drawnFlags = n->flags;
  if (SightHooks.markHexDirty) SightHooks.markHexDirty(c, r);
}

void FogRefreshNodesAroundHex(int32_t x, int32_t y) {
  if (IsHexOutsideMap(x, y)) return;
  const HexRecord& h = HexAt(x, y);
  const bool show = h.sightCount[viewGroup] > 0 || !FogIsOn() ||
                    (h.unit && h.unit->seenBy[viewGroup] > 0);
  int nx, ny;
  HexToNodeXY(x, y, nx, ny);
  bool changed = false;
  for (int d = 0; d < 7; ++d) {
    FogNodeRecord* n = NodeAt(nx + HexDX[d], ny + HexDY[d]);
    if (!n) continue;
    n->flags &= static_cast<uint8_t>(~kNodeChanged);
    const uint8_t top = n->cover2 & 0xC0;
    if (!show || (n->cover == n->drawnCover && top == n->drawnCover2 && n->flags == n->drawnFlags))
      continue;
    n->drawnCover = n->cover;
    n->drawnCover2 = top;
    n->drawnFlags = n->flags;
    changed = true;
  }
  // The hex is marked for drawing once, however many of its nodes changed (marking it again
  // marks nothing more).
  if (changed && SightHooks.markHexDirty) SightHooks.markHexDirty(x, y);
}

void FogRefreshDisplay() {
  const HexGrid* g = CurrentMap;
  if (!g) return;
  for (int r = g->firstNodeRow; r <= g->lastNodeRow; ++r)
    for (int c = g->nodeRowFirstCol[r]; c <= g->nodeRowLastCol[r]; ++c)
      if (FogNodeRecord* n = NodeAt(c, r)) {
        n->drawnCover = n->cover;
        n->drawnCover2 = n->cover2 & 0xC0;
        n->drawnFlags = n->flags;
      }
}

}  // namespace zk

namespace zk {

// Every slot of the table and whether it is filled.
THookSlots SightHookSlots() {
  const auto& h = SightHooks;
  return {
      {"setHexVisibility", HookSet(h.setHexVisibility)},
      {"refreshHexFog", HookSet(h.refreshHexFog)},
      {"refreshGroundSpots", HookSet(h.refreshGroundSpots)},
      {"markHexDirty", HookSet(h.markHexDirty)},
      {"touchShapeHexes", HookSet(h.touchShapeHexes)},
      {"addBuildingFogObject", HookSet(h.addBuildingFogObject)},
      {"addCrateFogObject", HookSet(h.addCrateFogObject)},
      {"fogBuildingHexes", HookSet(h.fogBuildingHexes)},
      {"refreshFogObjects", HookSet(h.refreshFogObjects)},
      {"playExclamation", HookSet(h.playExclamation)},
      {"addHint", HookSet(h.addHint)},
      {"addDialogLogEntry", HookSet(h.addDialogLogEntry)},
      {"buildingBlocksSight", HookSet(h.buildingBlocksSight)},
      {"clearTemporarySeenBy", HookSet(h.clearTemporarySeenBy)},
  };
}

}  // namespace zk
